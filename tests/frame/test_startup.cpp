// The module's process and its signal exchange with the host.
#include <chrono>

#include "FrameFixture.h"
#include "lm_alg.h"
#include "ose/SimOse.h"

using namespace std::chrono_literals;

namespace {
TestAlg* g_alg = nullptr;
DEVPARMS g_parms{};
KVAlgorithm* MakeAlg() { return g_alg = TestAlg::Create(&g_parms); }
KVAlgorithm* MakeNothing() { return nullptr; }
}  // namespace

struct Startup : FrameFixture {
  SimOse ose;
  SimOsePeer peer{ose};
  PROCESS Start(AlgoFactory factory) {
    AlgoFactorySet(factory);
    PROCESS pid = ose.Start(lm_alg_main);
    EXPECT_TRUE(ose.WaitIdle(pid, 10s));
    return pid;
  }
};

TEST_F(Startup, ExchangeThenDestroyAndAnswerEverySignal4) {
  PROCESS alg = Start(MakeAlg);
  peer.SendPtr(alg, 3, static_cast<FlashProgAPI*>(&host));
  auto reply = peer.Receive(10s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->no, 3u);
  EXPECT_EQ(reply->bytes.size(), sizeof(SIGSELECT) == 4 && sizeof(void*) == 4 ? 8u : sizeof(SimOsePtrSignal));
  // The reply carries the KVAlgorithm interface, not the start of the object.
  EXPECT_EQ(reply->Ptr(), static_cast<KVAlgorithm*>(g_alg));
  EXPECT_NE(reply->Ptr(), static_cast<void*>(g_alg));
  EXPECT_EQ(g_alg->m_flash_api_p, &host);
  EXPECT_EQ(LM_Phapi::m_flashapi_p, &host);
  EXPECT_TRUE(dbg.Contains("LmAlgInit():  Received ptr to ProgAPI\n"));
  EXPECT_TRUE(dbg.WaitFor("LmAlgInit():  Sent ptr to KVAlgorithm.\n", 10s));  // printed after the reply

  for (int round = 0; round < 2; ++round) {
    peer.Send(alg, 4);
    auto done = peer.Receive(10s);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->no, 4u);
    EXPECT_EQ(done->bytes.size(), 4u);
    EXPECT_EQ(TestAlg::destroyed, 1);  // the second signal 4 destroys nothing
  }
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
  ASSERT_TRUE(ose.WaitIdle(alg, 10s));
  EXPECT_EQ(ose.LiveBuffers(), 0u);
}

TEST_F(Startup, EarlySignal4StaysQueuedUntilTheExchange) {
  PROCESS alg = Start(MakeAlg);
  peer.Send(alg, 4);
  peer.Send(alg, 7);
  ASSERT_TRUE(ose.WaitIdle(alg, 10s));
  EXPECT_EQ(ose.QueueLength(alg), 2u);
  EXPECT_EQ(TestAlg::live, 1);
  peer.SendPtr(alg, 3, static_cast<FlashProgAPI*>(&host));
  auto first = peer.Receive(10s);
  auto second = peer.Receive(10s);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->no, 3u);
  EXPECT_EQ(second->no, 4u);
  ASSERT_TRUE(ose.WaitIdle(alg, 10s));
  EXPECT_EQ(TestAlg::live, 0);
  EXPECT_TRUE(dbg.Contains("LmAlgInit(): Received unknown signal\n"));
}

TEST_F(Startup, WithoutAnObjectSignal3IsDroppedAndSignal4Answered) {
  PROCESS alg = Start(MakeNothing);
  EXPECT_TRUE(dbg.Contains("LmAlgInit():  Unable to create algorithm.\n"));
  peer.SendPtr(alg, 3, static_cast<FlashProgAPI*>(&host));
  EXPECT_FALSE(peer.Receive(100ms));
  EXPECT_TRUE(dbg.WaitFor("LmAlgInit(): Received unknown signal\n", 10s));
  peer.Send(alg, 4);
  auto done = peer.Receive(10s);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->no, 4u);
}

TEST_F(Startup, ARaiseDuringTheExchangeDoesNotEndTheProcess) {
  SimRegisterFile unknown_board(0);
  unknown_board.Bind();
  PROCESS alg = Start(MakeAlg);
  peer.SendPtr(alg, 3, static_cast<FlashProgAPI*>(&host));
  EXPECT_FALSE(peer.Receive(200ms));  // no reply is made up
  ASSERT_TRUE(ose.WaitIdle(alg, 10s));
  ASSERT_FALSE(ose.Ended(alg));
  ASSERT_EQ(host.raises.size(), 1u);
  EXPECT_EQ(host.raises[0].code, (u32)EXC_BOARD_TYPE);
  peer.Send(alg, 4);
  auto done = peer.Receive(10s);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->no, 4u);
  EXPECT_EQ(TestAlg::live, 0);
  regs.Bind();
}

TEST(StartupTables, ProcessTableAndBlocks) {
  EXPECT_STREQ(lm_process_table[0].name, "lm_alg_main");
  EXPECT_EQ(lm_process_table[0].entry, &lm_alg_main);
  EXPECT_EQ(lm_process_table[0].stack_size, 4000u);
  EXPECT_EQ(lm_process_table[0].priority, 13u);
  const unsigned char* sig = AlgSignatureBlock();
  EXPECT_STREQ(reinterpret_cast<const char*>(sig), "Tamsolex Corporation Algorithm");
  for (int i = 30; i < 40; ++i) EXPECT_EQ(sig[i], 0) << i;
  std::string lines(reinterpret_cast<const char*>(sig + 40));
  EXPECT_EQ(lines.rfind("OS=OSE 4.3.1\nCompiler=", 0), 0u);
  size_t at = lines.find("\nSignature=");
  ASSERT_NE(at, std::string::npos);
  std::string hex = lines.substr(at + 11);
  EXPECT_EQ(hex.size(), 58u);
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(lines.find("\nEncryption=1\n"), std::string::npos);
  for (unsigned i = 40 + lines.size(); i < kAlgSignatureBytes; ++i) ASSERT_EQ(sig[i], 0) << i;
  std::string cfg(lm_configuration, lm_configuration_size);
  EXPECT_NE(cfg.find("OSE load module"), std::string::npos);
  EXPECT_NE(cfg.find("OSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\n"), std::string::npos);
  EXPECT_NE(cfg.find("OSE_LM_MAIN_PRIORITY=20\n"), std::string::npos);
}

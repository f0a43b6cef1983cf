// The bit-array BCH encoder of the MTK V310 layout.
#include <gtest/gtest.h>

#include "Bch.h"
#include "BchReference.h"
#include "BchV310.h"
#include "HostException.h"
#include "host/SimHost.h"

using namespace bchref;
namespace v310 = ecc::BBMgr_MTK_WCT_V310;

namespace {

Bits G13(int t) {
  using ecc::bch::Code;
  Code c = t == 4 ? Code::G13_T4 : t == 6 ? Code::G13_T6 : t == 8 ? Code::G13_T8 : t == 10 ? Code::G13_T10 : Code::G13_T12;
  const ecc::bch::Generator& g = ecc::bch::Get(c);
  Bits b(g.Degree() + 1);
  for (u32 i = 0; i <= g.Degree(); ++i) b[i] = g.Coefficient(i);
  return b;
}

struct V310 : ::testing::Test {
  SimHost host;
  v310::BchState st;
  V310() { st.host.api = &host; }
  ~V310() override { v310::BCHECC_DeInit(st); }

  // A sector bit array with random message bits and marked spare bits.
  std::vector<char> Sector(std::mt19937& rng, int k, int spare) {
    std::vector<char> bits(8 * (k + spare), 7);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = (char)(rng() & 1);
    return bits;
  }
};

}  // namespace

// The scheme's layout (t 4, k 512, spare 16, s 8) and a wider one for every t:
// the parity is the bit-serial remainder of the message bits above it; the
// message and the bits below the parity are left as they were.
TEST_F(V310, ParityBelowTheMessageForEveryT) {
  std::mt19937 rng(310);
  struct Case {
    int t, k, spare, s;
  };
  const Case cases[] = {{4, 512, 16, 8}, {4, 512, 32, 8}, {6, 512, 32, 8}, {8, 512, 32, 8}, {10, 512, 32, 8}, {12, 512, 32, 8},
                        {8, 64, 20, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "t " << c.t << " spare " << c.spare);
    std::vector<char> bits = Sector(rng, c.k, c.spare), before = bits;
    const int p = 13 * c.t, base = 8 * (c.spare - c.s) - p, M = 8 * (c.k + c.s);
    v310::BCHECC_Init(st, c.t, c.k, c.spare, c.s);
    v310::BCHECC_Encode(st, bits.data());

    Bits msg;  // highest power (the last entry) first
    for (int i = M - 1; i >= 0; --i) msg.push_back(before[base + p + i] & 1);
    Bits par = Remainder(G13(c.t), msg);
    for (int i = 0; i < p; ++i) ASSERT_EQ(bits[base + i], par[i]) << "P_" << i;
    for (int i = 0; i < base; ++i) ASSERT_EQ(bits[i], before[i]) << i;
    for (int i = base + p; i < (int)bits.size(); ++i) ASSERT_EQ(bits[i], before[i]) << i;
  }
  // With t 8, spare 32, s 8 the parity fills entries 88 .. 191.
  EXPECT_EQ(8 * (32 - 8) - 104, 88);

  // An all-zero message leaves every parity entry 0.
  std::vector<char> zero(8 * 528, 0);
  for (int i = 0; i < 12; ++i) zero[i] = 1;
  v310::BCHECC_Init(st, 4, 512, 16, 8);
  v310::BCHECC_Encode(st, zero.data());
  for (int i = 0; i < 12; ++i) EXPECT_EQ(zero[i], 1);
  for (int i = 12; i < (int)zero.size(); ++i) ASSERT_EQ(zero[i], 0) << i;
}

// The buffers live from the first Init to DeInit: the same set-up takes none,
// another set-up gives the old ones back first.
TEST_F(V310, BuffersLiveFromInitToDeInit) {
  v310::BCHECC_Init(st, 4, 512, 16, 8);
  const u32 M = 8 * 520, n = M + 52, fill = (8 - n % 8) % 8;
  EXPECT_EQ(host.mem_requests,
            (std::vector<u32>{4 * M, 4 * M, 624, 4 * n, 4 * n, 4 * (n + fill), 4 * (n + fill), 100, 52, 48, 48}));
  EXPECT_EQ(host.LiveAllocations(), 11u);
  std::vector<char> bits(8 * 528, 0);
  for (int i = 0; i < 100; ++i) {
    v310::BCHECC_Init(st, 4, 512, 16, 8);
    v310::BCHECC_Encode(st, bits.data());
  }
  EXPECT_EQ(host.mem_requests.size(), 11u);

  v310::BCHECC_Init(st, 8, 512, 32, 8);
  EXPECT_EQ(host.mem_requests.size(), 22u);
  EXPECT_EQ(host.LiveAllocations(), 11u);
  v310::BCHECC_DeInit(st);
  EXPECT_EQ(host.LiveAllocations(), 0u);
  v310::BCHECC_DeInit(st);
  EXPECT_TRUE(host.misuse.empty());
}

TEST_F(V310, RefusedMemoryAndImpossibleLayoutsRaise553) {
  auto expect_553 = [&](const std::function<void()>& f) {
    host.raises.clear();
    EXPECT_THROW(f(), HostException);
    ASSERT_EQ(host.raises.size(), 1u);
    EXPECT_EQ(host.raises[0].code, 553u);
    EXPECT_FALSE(host.raises[0].message.empty());
  };
  std::vector<char> bits(8 * 528, 0);
  expect_553([&] { v310::BCHECC_Encode(st, bits.data()); });  // not set up
  host.MemExhaustAfter(4);
  expect_553([&] { v310::BCHECC_Init(st, 4, 512, 16, 8); });
  EXPECT_EQ(host.LiveAllocations(), 0u);
  host.MemRestore();
  expect_553([&] { v310::BCHECC_Encode(st, bits.data()); });
  expect_553([&] { v310::BCHECC_Init(st, 12, 512, 16, 8); });  // 156 parity bits in 64 spare bits
  expect_553([&] { v310::BCHECC_Init(st, 5, 512, 16, 8); });
  EXPECT_EQ(host.LiveAllocations(), 0u);
  // A refused set-up after a good one leaves nothing to encode with.
  v310::BCHECC_Init(st, 4, 512, 16, 8);
  expect_553([&] { v310::BCHECC_Init(st, 12, 512, 16, 8); });
  EXPECT_EQ(host.LiveAllocations(), 0u);
  expect_553([&] { v310::BCHECC_Encode(st, bits.data()); });
}

// The core routine on its own: parity right-aligned in the 156-entry register.
TEST(V310Core, EncoderHwLeavesTheParityRightAligned) {
  std::mt19937 rng(8);
  std::vector<s32> msg(4160);
  for (auto& b : msg) b = rng() & 1;
  Bits m(msg.rbegin(), msg.rend());
  for (int t : {4, 6, 8, 10, 12}) {
    std::vector<s32> reg(156, 9);
    char scratch[70] = {};
    v310::bch_encoder_hw(msg.data(), 0, (int)msg.size(), t, 8, 0, reg.data(), scratch, 0);
    Bits p = Remainder(G13(t), m);
    for (int i = 0; i < 13 * t; ++i) ASSERT_EQ(reg[156 - 13 * t + i], p[i]) << t << " P_" << i;
    for (int i = 0; i < 156 - 13 * t; ++i) ASSERT_EQ(reg[i], 9);
  }
}

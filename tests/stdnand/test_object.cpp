// The engine object: start-up exchange, construction forms, destruction.
#include <cstring>

#include "EngineOf.h"
#include "EngineRig.h"
#include "ose/SimOse.h"

namespace {
StdNandParamsPins PinsParams() { return alg_params; }
}  // namespace

TEST(EngineObject, StartUpExchangeGivesTheHostTheEngine) {
  SimOse ose;
  EngineRig rig;
  SimOsePeer hostproc(ose, "host");
  PROCESS alg = ose.Start(lm_alg_main);
  hostproc.SendPtr(alg, ALG_SIG_API_EXCHANGE, static_cast<FlashProgAPI*>(&rig.host()));
  auto reply = hostproc.Receive(std::chrono::seconds(10), {ALG_SIG_API_EXCHANGE});
  ASSERT_TRUE(reply.has_value());
  KVAlgorithm* kv = static_cast<KVAlgorithm*>(reply->Ptr());
  ASSERT_NE(kv, nullptr);
  StdNand* e = EngineOf(kv);

  // Type 5 although the object records that it lives in the pool.
  EXPECT_EQ(kv->AlgoTypeGet(), AlgorithmTypes::ALGO_TYPE_STDNAND);
  EXPECT_NE(e->m_algo_type & AlgorithmTypes::ALGO_TYPE_IN_POOL, 0u);
  EXPECT_EQ(kv->APITypeGet(), PROG_API_FLASH);
  EXPECT_EQ(e->m_flash_api_p, &rig.host());
  EXPECT_TRUE(rig.debug().Contains("StdNand CtorInit\n"));

  // This device: 1024 + 32 words of 16 bits, mark in the first spare word, known adapter.
  EXPECT_EQ(e->m_PageWords, 1056u);
  EXPECT_EQ(e->m_PageBytes, 2112u);
  EXPECT_EQ(e->m_BadBlkmarkOffset, 0u);
  EXPECT_EQ(e->m_DataCompMask, 0u);
  EXPECT_TRUE(e->m_bKnownAdapter);
  EXPECT_EQ(e->m_DevBlocks, 1024u);
  EXPECT_EQ(e->m_AleStyle, 2u);

  void* out = &out;
  AlgImagePaging* paging = e;
  EXPECT_TRUE(paging->IsSupported(AlgorithmTypes::ALG_SUPPORT_BASIC, &out));
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(paging->IsSupported((AlgorithmTypes::ALG_SUPPORT_QUERY_E)1, nullptr));
  // The Quillfast query needs the hardware interface that Initialize makes.
  SimHost::Raise r = rig.RaiseOf([&] { paging->IsSupported(AlgorithmTypes::ALG_SUPPORT_QF, nullptr); });
  EXPECT_EQ(r.code, (u32)EXC_INTERNAL);
  EXPECT_FALSE(r.has_message);
  EXPECT_EQ(r.file, "stdnand");

  kv->Initialize();
  EXPECT_EQ(static_cast<FlashAlg*>(e)->Protect(), OP_PASS);
  EXPECT_TRUE(rig.debug().Contains("StdNand::Protect()\n"));
  EXPECT_EQ(paging->VerifySecProt(), OP_PASS);
  EXPECT_EQ(e->ReadSecProt(), OP_PASS);
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 3);  // engine, hardware interface, scheme

  // Signal 4 destroys the engine with its scheme and hardware interface.
  const u32 live_before = rig.host().LiveAllocations();
  EXPECT_GT(live_before, 0u);
  hostproc.Send(alg, ALG_SIG_DESTRUCT);
  auto done = hostproc.Receive(std::chrono::seconds(10), {ALG_SIG_DESTRUCT});
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(rig.debug().Contains("StdNand dtor\n"));
  EXPECT_TRUE(rig.debug().Contains("BadBlockMgr: dtor\n"));
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
  EXPECT_EQ(rig.host().LiveAllocations(), 0u);
}

TEST(EngineObject, MarkPositionAndCompareMaskFromTheDeviceRecord) {
  EngineRig rig;
  struct Case {
    u8 bus_width;
    u32 bb_mark_pos;
    bool use8bit;
    u32 offset;
    u16 mask;
    u32 page_bytes;
  } cases[] = {
      {8, 0, false, 5, 0xFF00, 1056},     {16, 0, false, 0, 0x0000, 2112}, {16, 0, true, 2, 0x0000, 2112},
      {8, 0x8003, false, 3, 0xFF00, 1056}, {16, 0x8003, true, 3, 0x0000, 2112},
  };
  for (const Case& c : cases) {
    DEVPARMS parms = _parms;
    parms.bus_width = c.bus_width;
    parms.bb_mark_pos = c.bb_mark_pos;
    StdNandParamsPins p = PinsParams();
    StdNand* e = StdNand::CreateObj(&parms, _pins, _sects, &p, 0, 0, 0, 0, 0, c.use8bit);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_BadBlkmarkOffset, c.offset) << (int)c.bus_width << " " << c.bb_mark_pos;
    EXPECT_EQ(e->m_DataCompMask, c.mask) << (int)c.bus_width << " " << c.bb_mark_pos;
    EXPECT_EQ(e->m_PageBytes, c.page_bytes);
    EXPECT_EQ(e->m_DataWidth, c.bus_width);
    EXPECT_EQ(e->m_VerifyPageStep, 1u);
    EXPECT_EQ(e->m_ChipECCState, 0xF0u);
    KVAlgorithm::AlgorithmDestruct(e);
  }
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
}

TEST(EngineObject, AdapterQ917NeedsSePinA9) {
  EngineRig rig;
  DEVPARMS parms = _parms;
  parms.adapter_no = kAdapterQ917;
  StdNandParamsPins p = PinsParams();
  StdNand* e = StdNand::CreateObj(&parms, _pins, _sects, &p, 0, 0, 0, 0, 0, false);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->m_bKnownAdapter);
  KVAlgorithm::AlgorithmDestruct(e);

  p.pinSE = 0xA8;
  SimHost::Raise r = rig.RaiseOf([&] { StdNand::CreateObj(&parms, _pins, _sects, &p, 0, 0, 0, 0, 0, false); });
  EXPECT_EQ(r.code, (u32)EXC_INTERNAL);
  EXPECT_EQ(r.message, "m_pinSE must be A9 on adapter Q917");
  EXPECT_EQ(r.file, "stdnand");
  // The refused object gives its pool block back.
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
}

TEST(EngineObject, ObsoleteFormOnlyOnKnownAdapters) {
  EngineRig rig;
  StdNandParams old = {1024, 1024, 64, 20, 1024, 32, 2, 30, 500};
  StdNand* e = StdNand::CreateObj(&_parms, _pins, _sects, &old, false);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_pinALE, 165u);
  EXPECT_EQ(e->m_pinCLE, 164u);
  EXPECT_EQ(e->m_pinSE, 169u);
  EXPECT_EQ(e->m_pinWE, 166u);
  EXPECT_EQ(e->m_pinOE, 167u);
  EXPECT_EQ(e->m_pinCE, 8u);
  EXPECT_EQ(e->m_SchemeSFName, nullptr);
  EXPECT_EQ(e->m_WaitStates, 0u);
  KVAlgorithm::AlgorithmDestruct(e);

  DEVPARMS parms = _parms;
  parms.adapter_no = 4711;
  SimHost::Raise r = rig.RaiseOf([&] { StdNand::CreateObj(&parms, _pins, _sects, &old, false); });
  EXPECT_EQ(r.code, (u32)EXC_INTERNAL);
  EXPECT_EQ(r.message, "Obsolete ctor used; please use Parameterset with Pins");
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
}

TEST(EngineObject, SixtyFourBitFormKeepsTheGivenTypeAndValues) {
  EngineRig rig;
  StdNandParamsPins p = PinsParams();
  NandDieInfo dies[1] = {{0xB1, 8, 0, 1023}};
  StdNand* e = StdNand::CreateObj(&_parms, _pins, (DEVSECTORGROUPS*)nullptr, &p, nullptr, dies, nullptr,
                                  (AlgorithmTypes::ALGO_TYPE_E)8, 0x100000000ull, 2, 3, 4, 5, false);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->AlgoTypeGet(), (AlgorithmTypes::ALGO_TYPE_E)8);
  EXPECT_EQ(e->m_devsectors_p, nullptr);
  EXPECT_EQ(e->m_DieAvailStart, 0x100000000ull);
  EXPECT_EQ(e->m_DevAvailBytes, 5u);
  EXPECT_EQ(e->m_die_info_p, dies);
  KVAlgorithm::AlgorithmDestruct(e);
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
}

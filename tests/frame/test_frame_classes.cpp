// The frame classes' default operations and destruction.
#include "FrameFixture.h"

using Frame = FrameFixture;

TEST_F(Frame, RaisingDefaultsReport33AndTheirFixedResult) {
  TestAlg* alg = TestAlg::Create(&parms);
  alg->ProgApiPtrSet(&host);
  KVAlgorithm* kv = alg;
  FlashAlg* fa = alg;
  AlgImagePaging* ip = alg;
  ImagePageInfo info{};
  struct Case {
    const char* name;
    std::function<void()> call;
  } cases[] = {
      {"PowerUp", [&] { kv->PowerUp(); }},
      {"PowerDown", [&] { kv->PowerDown(); }},
      {"IDCheck", [&] { fa->IDCheck(); }},
      {"BlankCheck", [&] { fa->BlankCheck(); }},
      {"Erase", [&] { fa->Erase(); }},
      {"Program()", [&] { fa->Program(); }},
      {"Verify()", [&] { fa->Verify(); }},
      {"Read()", [&] { fa->Read(); }},
      {"Protect", [&] { fa->Protect(); }},
      {"EraseBlock", [&] { fa->EraseBlock(3); }},
      {"Function1", [&] { fa->Function1(nullptr, 0); }},
      {"Op3", [&] { fa->Op3(nullptr, 0); }},
      {"Program(info)", [&] { ip->Program(info); }},
      {"Verify(info)", [&] { ip->Verify(info); }},
      {"Read(info)", [&] { ip->Read(info); }},
      {"VerifySecProt", [&] { ip->VerifySecProt(); }},
      {"ReadSecProt", [&] { alg->ReadSecProt(); }},
  };
  for (auto& c : cases) {
    host.raises.clear();
    EXPECT_EQ(RaiseCode(c.call), (u32)EXC_NOT_SUPPORTED) << c.name;
    ASSERT_EQ(host.raises.size(), 1u) << c.name;
    EXPECT_TRUE(host.raises[0].message.empty()) << c.name;
  }
  EXPECT_TRUE(host.supply_calls.empty());  // FlashAlg's PowerUp raises instead of switching
  KVAlgorithm::AlgorithmDestruct(alg);
}

TEST_F(Frame, PlainKVAlgorithmSwitchesSupplies) {
  struct Plain : KVAlgorithm {
    using KVAlgorithm::KVAlgorithm;
  } plain(&parms, nullptr);
  plain.ProgApiPtrSet(&host);
  EXPECT_EQ(plain.APITypeGet(), PROG_API_BASIC);
  plain.PowerUp();
  plain.PowerDown();
  ASSERT_EQ(host.supply_calls.size(), 6u);
  const u32 expect[6][3] = {{1, 180, 1}, {2, 800, 1}, {3, 170, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(host.supply_calls[i].supply, expect[i][0]);
    EXPECT_EQ(host.supply_calls[i].level, expect[i][1]);
    EXPECT_EQ(host.supply_calls[i].flag, expect[i][2]);
  }
  // A basic host object is not registered with the platform binding.
  EXPECT_EQ(LM_Phapi::m_flashapi_p, nullptr);
}

TEST_F(Frame, InitializeFetchesHostAddressesOnlyWithAHost) {
  TestAlg* alg = TestAlg::Create(&parms);
  alg->Initialize();
  EXPECT_EQ(alg->m_cmp_data_addr, 0u);
  EXPECT_FALSE(dbg.Contains("KVAlgorithm Initialized"));
  alg->ProgApiPtrSet(&host);
  EXPECT_EQ(LM_Phapi::m_flashapi_p, &host);
  alg->Initialize();
  for (auto& pair : alg->m_port_addr) {
    EXPECT_EQ(pair.skt_data, host.SktDataAddrGet());
    EXPECT_EQ(pair.gang_data, host.GangSktBaseAddrGet());
  }
  EXPECT_EQ(alg->m_cmp_data_addr, host.CompareDataAddrGet());
  EXPECT_EQ(alg->m_cmp_mask_addr, host.CompareMaskAddrGet());
  EXPECT_TRUE(dbg.Contains("KVAlgorithm Constructed\n"));
  EXPECT_TRUE(dbg.Contains("KVAlgorithm Initialized\n"));
  KVAlgorithm::AlgorithmDestruct(alg);
}

TEST_F(Frame, IsSupportedAnswersOnlyTheBasicQuery) {
  TestAlg* alg = TestAlg::Create(&parms);
  EXPECT_TRUE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_BASIC, nullptr));
  void* out = &parms;
  EXPECT_FALSE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_QF, &out));
  EXPECT_EQ(out, nullptr);
  KVAlgorithm::AlgorithmDestruct(alg);
}

TEST_F(Frame, AlgorithmDestructOfAPoolObjectReleasesExactlyOneBlock) {
  int before = LM_Phapi::AlignedBufCount();
  TestAlg* alg = TestAlg::Create(&parms);
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), before + 1);
  KVAlgorithm::AlgorithmDestruct(alg);
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), before);
  EXPECT_EQ(TestAlg::destroyed, 1);
  EXPECT_EQ(dbg.Count("KVAlg Destruct: manual delete from LM_Phapi buffer\n"), 1u);
}

TEST_F(Frame, AlgorithmDestructLeavesOtherTypesAlive) {
  KVAlgorithm::AlgorithmDestruct(nullptr);
  TestAlg* alg = TestAlg::Create(&parms);
  for (u32 type : {1u, 2u, 7u}) {
    alg->m_algo_type = type;
    KVAlgorithm::AlgorithmDestruct(alg);
    EXPECT_EQ(TestAlg::live, 1) << type;
  }
  alg->m_algo_type = AlgorithmTypes::ALGO_TYPE_STDNAND | AlgorithmTypes::ALGO_TYPE_IN_POOL;
  KVAlgorithm::AlgorithmDestruct(alg);
  EXPECT_EQ(TestAlg::live, 0);
}

TEST_F(Frame, DeviceRecordsKeepTheirFields) {
  TestAlg* alg = TestAlg::Create(&parms);
  EXPECT_EQ(alg->GetDevParms(), &parms);
  EXPECT_EQ(alg->GetNumSectors(), 1024u);
  EXPECT_EQ(alg->KVAlgorithm::AlgoTypeGet(), AlgorithmTypes::ALGO_TYPE_STDNAND | AlgorithmTypes::ALGO_TYPE_IN_POOL);
  EXPECT_EQ(alg->APITypeGet(), PROG_API_FLASH);
  EXPECT_EQ(alg->GetDevSectorGroups(), nullptr);
  KVAlgorithm::AlgorithmDestruct(alg);
}

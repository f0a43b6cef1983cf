// Initialize: every setting it reads, the scheme it builds, its buffers and the Quillfast gate.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "EngineRig.h"
#include "NANDHardwareAPI.h"

namespace {
// One setting value and what it leaves in the engine, or the raise it makes.
struct SettingCase {
  const char* name;
  // False leaves the setting out of the host's table, so the row checks the default and value is
  // ignored.
  bool present;
  u32 value;
  std::function<bool(StdNand*)> effect;  // null when the case raises
  const char* raise;                     // 553 text, or null
  const char* post;                      // a post the case makes, or null
};

// Both sides are converted to u32, so members of different widths compare by value with plain
// literals.
bool Member(u32 got, u32 want) { return got == want; }
}  // namespace

TEST(Initialize, SettingsTable) {
  // Values out of range end in one of two ways. Some fall back quietly: 1024 allowed bad blocks
  // give 20, mark position 32 gives 0, 11 extra IDs give 0. Others raise: 15 error bits, verify
  // level 75, verify-after-programming 2. A new setting needs a row for its absence, for its
  // accepted limits and for the first value beyond them.
  const SettingCase cases[] = {
      {"BB: max allowed", false, 0, [](StdNand* e) { return Member(e->m_BlkBadMax, 20); }, nullptr, nullptr},
      {"BB: max allowed", true, 5,
       [](StdNand* e) { return Member(e->m_BlkBadMax, 5) && Member(e->m_bb_mgr_p->m_blk_bad_max, 5); }, nullptr,
       nullptr},
      {"BB: max allowed", true, 1023, [](StdNand* e) { return Member(e->m_BlkBadMax, 1023); }, nullptr, nullptr},
      {"BB: max allowed", true, 1024, [](StdNand* e) { return Member(e->m_BlkBadMax, 20); }, nullptr, nullptr},
      {"BB: mark position", false, 0, [](StdNand* e) { return Member(e->m_BadBlkmarkOffset, 0); }, nullptr, nullptr},
      {"BB: mark position", true, 16,
       [](StdNand* e) {
         // 1024 main words: the small-page mark table stays as it is.
         return Member(e->m_BadBlkmarkOffset, 16) && default_BBmark_16bitsmallpage[0] == 2 &&
                default_BBmark_16bitsmallpage[6] == 15 && default_BBmark_16bitsmallpage[16] == 0;
       },
       nullptr, nullptr},
      {"BB: mark position", true, 32, [](StdNand* e) { return Member(e->m_BadBlkmarkOffset, 0); }, nullptr, nullptr},
      {"BB: mark mask", false, 0, [](StdNand* e) { return Member(e->m_BBMarkCompMask, 0); }, nullptr, nullptr},
      {"BB: mark mask", true, 0xFF00, [](StdNand* e) { return Member(e->m_BBMarkCompMask, 0xFF00); }, nullptr, nullptr},
      {"BB: mark mask", true, 0xFFFF, [](StdNand* e) { return Member(e->m_BBMarkCompMask, 0); }, nullptr, nullptr},
      {"Check BB Marker In DataFile", false, 0, [](StdNand* e) { return e->m_bCheckBBMarkInDataFile == 1; }, nullptr,
       nullptr},
      {"Check BB Marker In DataFile", true, 0, [](StdNand* e) { return e->m_bCheckBBMarkInDataFile == 0; }, nullptr,
       nullptr},
      {"Check BB Marker In DataFile", true, 7, [](StdNand* e) { return e->m_bCheckBBMarkInDataFile == 1; }, nullptr,
       nullptr},
      {"Error bits allowed in one page", false, 0,
       [](StdNand* e) { return Member(e->m_PageErrorBitsSF, 0) && Member(e->m_PageErrorBitsAllowed, 0); }, nullptr,
       nullptr},
      {"Error bits allowed in one page", true, 14,
       [](StdNand* e) { return Member(e->m_PageErrorBitsSF, 14) && Member(e->m_PageErrorBitsAllowed, 14); }, nullptr,
       "Error bits allowed in one page=14"},
      {"Error bits allowed in one page", true, 15, nullptr, "Error bits allowed per page exceeds maximum of 14",
       "Error bits allowed in one page=15"},
      {"Force OTP Blank Check", false, 0, [](StdNand* e) { return e->m_bForceOTPBlankCheck == 0; }, nullptr, nullptr},
      {"Force OTP Blank Check", true, 3, [](StdNand* e) { return e->m_bForceOTPBlankCheck == 1; }, nullptr, nullptr},
      {"Bad block handling type", true, 0, [](StdNand* e) { return Member(e->m_BBHandlingType, 0); }, nullptr,
       "Bad blocking scheme = None"},
      {"Fill00 to Initial BB", false, 0, [](StdNand* e) { return e->m_bFill00InitialBB == 0; }, nullptr, nullptr},
      {"Fill00 to Initial BB", true, 1, [](StdNand* e) { return e->m_bFill00InitialBB == 1; }, nullptr, nullptr},
      {"Verify After Programming", false, 0, [](StdNand* e) { return e->m_bVerifyAfterProg == 0; }, nullptr, nullptr},
      {"Verify After Programming", true, 1, [](StdNand* e) { return e->m_bVerifyAfterProg == 1; }, nullptr,
       "Verify After Programming=1"},
      {"Verify After Programming", true, 2, nullptr, "Unexpected setting for Verify After Programming",
       "Verify After Programming=2"},
      {"Verify Level", false, 0, [](StdNand* e) { return Member(e->m_VerifyPageStep, 1); }, nullptr, nullptr},
      {"Verify Level", true, 100, [](StdNand* e) { return Member(e->m_VerifyPageStep, 1); }, nullptr, "Verify Level=100"},
      {"Verify Level", true, 50, [](StdNand* e) { return Member(e->m_VerifyPageStep, 2); }, nullptr, nullptr},
      {"Verify Level", true, 25, [](StdNand* e) { return Member(e->m_VerifyPageStep, 4); }, nullptr, nullptr},
      {"Verify Level", true, 10, [](StdNand* e) { return Member(e->m_VerifyPageStep, 10); }, nullptr, nullptr},
      {"Verify Level", true, 75, nullptr, "Unexpected setting for Verify Level", "Verify Level=75"},
      {"Skip Free Pages", false, 0, [](StdNand* e) { return e->m_bSkipFreePages == 0 && !e->m_pPageFreeStatus; },
       nullptr, nullptr},
      {"Skip Free Pages", true, 1,
       [](StdNand* e) {
         // Nothing may count as free before a block is examined, so the bitmap starts at 0 and the
         // last block's run start at 0xFFFF.
         return e->m_bSkipFreePages == 1 && e->m_pPageFreeStatus && e->m_pPageFreeStatus[0] == 0 &&
                e->m_pBlockLastFreeSpaceBgnPage[1023] == 0xFFFF;
       },
       nullptr, "Disable QF as Skip Free Pages enabled.\n"},
      {"Skip Last Free Space", true, 1, [](StdNand* e) { return e->m_bSkipLastFreeSpace == 1 && e->m_pPageFreeStatus; },
       nullptr, "Disable QF as Skip Free Pages enabled.\n"},
      {"bad block detection", false, 0, [](StdNand* e) { return Member(e->m_BBDetection, 0); }, nullptr, nullptr},
      {"bad block detection", true, 2,
       [](StdNand* e) { return Member(e->m_BBDetection, 2) && e->m_BBMarkStyle == BBMARK_DEFAULT; }, nullptr,
       "BBM Use BBMARK_DEFAULT BB mark style\n"},
      {"forcely close safety ID check", false, 0, [](StdNand* e) { return e->m_bNoSafetyIDCheck == 0; }, nullptr,
       nullptr},
      {"forcely close safety ID check", true, 1, [](StdNand* e) { return e->m_bNoSafetyIDCheck == 1; }, nullptr,
       "safety ID check(what is designed to make sure the chip is properly working while detect BB) had been forcely "
       "closed, NOT recommend!\n"},
      {"Hardware ECC", false, 0, [](StdNand* e) { return e->m_bHardwareECC == 0; }, nullptr, nullptr},
      {"Hardware ECC", true, 1, [](StdNand* e) { return e->m_bHardwareECC == 1; }, nullptr, nullptr},
      {"Hardware ECC", true, 2, [](StdNand* e) { return e->m_bHardwareECC == 0; }, nullptr, nullptr},
      {"extra ID: check extra IDs", false, 0, [](StdNand* e) { return Member(e->m_ExtraIDCount, 0); }, nullptr, nullptr},
      {"extra ID: check extra IDs", true, 11, [](StdNand* e) { return Member(e->m_ExtraIDCount, 0); }, nullptr, nullptr},
      {"extra ID: check extra IDs", true, 1,
       [](StdNand* e) { return Member(e->m_ExtraIDCount, 1) && e->m_ExtraIDs[0] == 0xFFFF; }, nullptr,
       "check #1 extra IDs: _0xFFFF"},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.present ? " = " + std::to_string(c.value) : " absent"));
    // A new rig for each row keeps the settings and posts of one row from reaching the next.
    EngineRig rig;
    if (c.present) rig.Set(c.name, c.value);
    SimHost::Raise r = rig.RaiseOf([&] { rig.Init(); });
    if (c.raise) {
      EXPECT_EQ(r.code, (u32)EXC_CONFIG);
      EXPECT_EQ(r.message, c.raise);
      EXPECT_EQ(r.file, "stdnand");
    } else {
      EXPECT_EQ(r.code, 0u) << r.message;
      // Rows that raise have a null effect, so it may be called only on this branch.
      EXPECT_TRUE(c.effect(rig.e));
    }
    // Checked for raising rows as well, because the value is posted before it is refused, as with
    // "Verify Level=75".
    if (c.post) {
      EXPECT_TRUE(rig.Posted(c.post));
    }
  }
}

TEST(Initialize, SettingsThatDependOnTheJobOrTheBoard) {
  {
    EngineRig rig;
    // The same setting passes in the table above, where the rig's job type is left alone; only the
    // job type makes it raise here.
    rig.host().job_type = 2;
    rig.Set("Fill00 to Initial BB", 1);
    SimHost::Raise r = rig.RaiseOf([&] { rig.Init(); });
    EXPECT_EQ(r.code, (u32)EXC_CONFIG);
    EXPECT_EQ(r.message, "\"Fill00 to Initial BB\" can only be used in Program Job");
  }
  {
    // FPGAs with bit-error records take larger page allowances; above 254 the
    // engine leaves the value unchecked.
    EngineRig rig(SimBoard::kAccelF116);
    // On the default board 15 is already refused, while this one takes 200 unchanged.
    rig.Set("Error bits allowed in one page", 200);
    rig.Init();
    EXPECT_EQ(rig.e->m_PageErrorBitsSF, 200u);
    rig.Set("Error bits allowed in one page", 300);
    // Initialize reads the settings again on the same engine, so the new value replaces the 200.
    rig.e->Initialize();
    // The requested value and the limit in use are kept apart: a request of 300 stays 300 in
    // m_PageErrorBitsSF, while m_PageErrorBitsAllowed stops at 254.
    EXPECT_EQ(rig.e->m_PageErrorBitsSF, 300u);
    EXPECT_TRUE(rig.Posted("We don't check SF <Error bits allowed in one page>"));
    // The counts stop at 255: a saturated count always fails.
    EXPECT_EQ(rig.e->m_PageErrorBitsAllowed, 254u);
    EXPECT_TRUE(rig.Posted("Error bits allowed in one page: counts above 254 cannot be told apart; 254 applies"));
  }
  {
    // Another accelerated board, but one that keeps the limit of 14, so the larger allowance can't
    // be tied to acceleration alone.
    EngineRig rig(SimBoard::kAccelF111);
    rig.Set("Error bits allowed in one page", 15);
    SimHost::Raise r = rig.RaiseOf([&] { rig.Init(); });
    EXPECT_EQ(r.message, "Error bits allowed per page exceeds maximum of 14");
  }
  {
    EngineRig rig;
    rig.Set("extra ID: check extra IDs", 2);
    // Only the first of the two values is given. Setting names count from 1 and the array from 0,
    // so this one lands in m_ExtraIDs[0] and the absent second leaves 0xFFFF in m_ExtraIDs[1].
    rig.Set("extra ID: 1th ID value", 0x5A);
    rig.Init();
    EXPECT_EQ(rig.e->m_ExtraIDCount, 2u);
    EXPECT_EQ(rig.e->m_ExtraIDs[0], 0x5A);
    EXPECT_EQ(rig.e->m_ExtraIDs[1], 0xFFFF);
    EXPECT_TRUE(rig.Posted("check #2 extra IDs: _0x5A_0xFFFF"));
  }
}

TEST(Initialize, BuildsTheSchemeOnceAndKeepsItsBuffers) {
  EngineRig rig;
  rig.Init();
  StdNand* e = rig.e;
  BadBlockMgr* scheme = e->m_bb_mgr_p;
  NANDHardwareAPI* api = e->m_nand_api_p;
  u8* page = e->m_pNewBadBlockPage;
  ASSERT_NE(scheme, nullptr);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(e->m_bSchemeReady);
  EXPECT_EQ(e->m_BBHandlingType, 1u);
  EXPECT_TRUE(rig.debug().Contains("*******StdNand was built at "));
  EXPECT_TRUE(rig.Posted("While an addressed error report, The address is formatted as:\n"));
  EXPECT_TRUE(rig.Posted("BITS[31~12] == block index, BITS[11 ~ 0] == page index with in the block\n"));
  // The hardware interface runs in legacy pin mode on this device's adapter.
  EXPECT_TRUE(api->m_legacy);
  EXPECT_EQ(e->m_DutDataReg_p[2].Addr(), rig.host().FPGARegAddrGet(15));
  // The built-in die entry.
  ASSERT_NE(e->m_die_info_p, nullptr);
  EXPECT_EQ(e->m_die_info_p[0].die_device_id, 0xB1u);
  EXPECT_EQ(e->m_die_info_p[0].die_last_block, 1023u);
  // Both counts are taken after the first Initialize, so they include everything the engine keeps.
  // The second Initialize must leave them equal; a higher count would mean that each job takes
  // more memory.
  const u32 live = rig.host().LiveAllocations();
  const int pool = LM_Phapi::AlignedBufCount();

  rig.e->Initialize();
  // The pointers must be the same objects, not just equal in content, since anything that kept one
  // from the first Initialize would otherwise point at a replaced object.
  EXPECT_EQ(e->m_bb_mgr_p, scheme);
  EXPECT_EQ(e->m_nand_api_p, api);
  EXPECT_EQ(e->m_pNewBadBlockPage, page);
  EXPECT_EQ(rig.host().LiveAllocations(), live);
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), pool);
  // Two Initialize calls but one post: the second keeps the scheme and doesn't announce it again.
  EXPECT_EQ(rig.PostCount("Bad blocking scheme = Skip Bad Blocks"), 1u);
}

TEST(Initialize, MissingHostMemoryIsRaisedNotDereferenced) {
  {
    EngineRig rig;
    // The cases here let the start-up get further each time, so that a different allocation is the
    // one that fails. Each must end in a raise that names its buffer.
    rig.host().MemExhaustAlways();
    SimHost::Raise r = rig.RaiseOf([&] { rig.Init(); });
    EXPECT_EQ(r.code, (u32)EXC_CONFIG);
    EXPECT_EQ(r.message, "No enough memory m_PrimaryBadBlockInfo_p");
  }
  {
    EngineRig rig;
    // One allocation succeeds and the second fails, which fixes the order: the primary table comes
    // before the secondary.
    rig.host().MemExhaustAfter(1);
    SimHost::Raise r = rig.RaiseOf([&] { rig.Init(); });
    EXPECT_EQ(r.message, "No enough memory m_SecondaryBadBlockInfo_p");
  }
  {
    // Blocks of a page and more are refused: the new-bad-block page.
    EngineRig rig;
    // One byte less than a page of 1056 words, or 2112 bytes, so the smaller tables before it
    // still succeed and the page is the first to be refused.
    rig.host().mem_max_block = 2111;
    SimHost::Raise r = rig.RaiseOf([&] { rig.Init(); });
    EXPECT_EQ(r.code, (u32)EXC_CONFIG);
    EXPECT_EQ(r.message, "No enough memory m_pNewBadBlockPage");
  }
  {
    EngineRig rig;
    rig.Set("Skip Free Pages", 1);
    // 1024 blocks of 64 pages need 65536 bits, which is 8192 bytes, so this limit is one byte
    // short. The page buffer of 2112 bytes still fits.
    rig.host().mem_max_block = 8191;  // the free-page bitmap is 8192 bytes
    SimHost::Raise r = rig.RaiseOf([&] { rig.Init(); });
    EXPECT_EQ(r.message, "No enough space for m_pPageFreeStatus");
  }
}

TEST(Initialize, SchemeMarkOffsetAndMissingScheme) {
  {
    // The low 8 bits of the scheme's offset.
    ResetTestScheme();
    // 0x110 & 0xFF is 0x10, or 16, which lies inside the 32 spare words and is accepted.
    g_test_scheme.mark_offset = 0x110;
    EngineRig rig;
    rig.UseTestScheme();
    rig.Init();
    EXPECT_EQ(rig.e->m_BadBlkmarkOffset, 0x10u);
  }
  // The check applies to the low byte: 0x130 becomes 0x30, or 48, and 0x20 is 32, the first offset
  // past the valid 0 to 31.
  for (u32 offset : {0x130u, 0x20u}) {
    // Past the 32 spare words: refused with its line.
    ResetTestScheme();
    g_test_scheme.mark_offset = offset;
    EngineRig rig;
    rig.UseTestScheme();
    SimHost::Raise r = rig.RaiseOf([&] { rig.Init(); });
    char want[96];
    // The message shows the offset after the cut to 8 bits, so 0x130 is printed as #48, not #304.
    std::snprintf(want, sizeof want, "Bad block mark offset #%u of the BBM is beyond the #32 spare words of a page\n",
                  offset & 0xFFu);
    EXPECT_EQ(r.code, (u32)EXC_CONFIG);
    EXPECT_EQ(r.message, want);
    // The same line has to be in the host's log as well as in the raise.
    EXPECT_NE(std::find(rig.host().evt_log.begin(), rig.host().evt_log.end(), want), rig.host().evt_log.end());
  }
  {
    EngineRig rig;
    // The rig's constructor gives this setting a value, so it has to be erased to test its
    // absence.
    rig.host().sf_values.erase("Bad block handling type");
    SimHost::Raise r = rig.RaiseOf([&] { rig.Init(); });
    EXPECT_EQ(r.code, (u32)EXC_CONFIG);
    EXPECT_EQ(r.message, "Missing parameter: Bad block handling type");
  }
}

TEST(Initialize, BusyPollDelayAndAddressParameters) {
  // Must come before Init, which works out the poll delay from it.
  _parms.flags2 = 0x300;  // n = 3
  EngineRig rig;
  rig.Init();
  EXPECT_EQ(rig.e->m_uSdelayBusyPoll, 350u);
  EXPECT_TRUE(rig.debug().Contains("m_uSdelayBusyPoll = #350(uS)\n"));
  NAND_API_PARMS p;
  // The fill makes a field that InitAPIParams leaves unwritten show up as wrong; without it,
  // wait_states could pass as 0 by luck.
  std::memset(&p, 0xAB, sizeof p);
  rig.e->InitAPIParams(&p);
  EXPECT_EQ(p.page_words, 1056u);
  EXPECT_EQ(p.addr_cycles, 4u);
  EXPECT_EQ(p.bus_width, 16u);
  EXPECT_EQ(p.wait_states, 0u);
  EXPECT_EQ(p.two_byte_read, 1u);
  EXPECT_EQ(p.busy_delay_us, 350u);
  // Indexed by m_AleStyle: style 0 takes 3 address cycles, style 3 takes 5. The style is set
  // directly, so InitAPIParams has to run again for each one.
  const u32 cycles[8] = {3, 4, 4, 5, 4, 5, 5, 5};
  for (u32 style = 0; style < 8; ++style) {
    rig.e->m_AleStyle = style;
    rig.e->InitAPIParams(&p);
    EXPECT_EQ(p.addr_cycles, cycles[style]) << style;
  }
  // The first value past the eight styles. It raises the internal code, not the configuration code
  // that bad settings give.
  rig.e->m_AleStyle = 8;
  SimHost::Raise r = rig.RaiseOf([&] { rig.e->InitAPIParams(&p); });
  EXPECT_EQ(r.code, (u32)EXC_INTERNAL);
  EXPECT_EQ(r.message, "m_AleStyle invalid");
}

TEST(Initialize, QuillfastGateFollowsEachInitializesSettings) {
  EngineRig rig(SimBoard::kQuillF117);
  rig.Init();
  EXPECT_TRUE(rig.e->IsSupported(AlgorithmTypes::ALG_SUPPORT_QF, nullptr));
  // The marker check in the data file is on when its setting is absent, as here. It brings only
  // this warning and leaves the gate open.
  EXPECT_TRUE(rig.Posted("WARNNING: Quillfast can't fully support checking BB mark within data file\n"));
  rig.Set("Disable Quillfast", 1);
  rig.e->Initialize();
  EXPECT_TRUE(rig.Posted("Disable QF as special feature disabled it\n"));
  EXPECT_FALSE(rig.e->IsSupported(AlgorithmTypes::ALG_SUPPORT_QF, nullptr));
  // The next job's settings decide again: no reason of an earlier job carries over.
  rig.host().sf_values.erase("Disable Quillfast");
  rig.e->Initialize();
  EXPECT_TRUE(rig.e->IsSupported(AlgorithmTypes::ALG_SUPPORT_QF, nullptr));
  // The flag is not a member of the engine, so a new value there has to come from Initialize; if
  // it stayed set, the gate would remain closed for later jobs.
  EXPECT_FALSE(bDisable_QF);
}

TEST(Initialize, OnChipEccOfASelectedBlockClosesTheQuillfastGate) {
  ResetTestScheme();
  // Block 700 is the only one with a nonzero ECC state, so the gate depends on whether that block
  // is selected.
  g_test_scheme.onchip_ecc = [](int block) { return block == 700 ? 15 : 0; };
  EngineRig rig(SimBoard::kQuillF117);
  rig.UseTestScheme();
  rig.host().SetBlockSelected(1, 700, false);
  rig.Init();
  // An unselected block with on-chip ECC must not close the gate.
  EXPECT_TRUE(rig.e->IsSupported(AlgorithmTypes::ALG_SUPPORT_QF, nullptr));
  rig.host().SetBlockSelected(1, 700, true);
  // The selection is looked at again in each Initialize, so the change above takes effect without
  // building a new engine.
  rig.e->Initialize();
  EXPECT_TRUE(rig.Posted("Disable QF as On-Chip ECC enabled.\n"));
  EXPECT_FALSE(rig.e->IsSupported(AlgorithmTypes::ALG_SUPPORT_QF, nullptr));
}

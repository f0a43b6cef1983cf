// The composite managers: a front scheme and FlashFX 4.1 side by side, built
// through the registry, with the mixed-layout signature on the block-map pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BBMgrDatalight_v41.h"
#include "BBMgr_Monahans.h"
#include "BBMgr_Monahans_FX41_MIX.h"
#include "BBMgr_QualcommMPF_21.h"
#include "BBMgr_QualcommMPF_21_FX4.h"
#include "ExpectedPages.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "SchemeKit.h"
#include "StdNand.h"

namespace {

const std::vector<u8> kSig = expect::kSignature;

// 2048 + 64 byte pages on a 16-bit bus, four pages per block to keep images small.
BadBlockMgr::BB_SCHEME_PARAMS Geometry(u32 blocks = 256, u32 main_words = 1024, u32 spare_words = 32) {
  BadBlockMgr::BB_SCHEME_PARAMS p = {};
  p.dev_blocks = blocks;
  p.img_blocks = blocks;
  p.pages_per_block = 4;
  p.max_bad_blocks = 20;
  p.page_main_words = main_words;
  p.page_spare_words = spare_words;
  p.bus_width = 16;
  return p;
}

u64 ImageOffset(const SchemeKit& kit, u32 block, u32 page) {
  return ((u64)block * kit.params.pages_per_block + page) * kit.PageBytes();
}

std::vector<u8> ImagePage(const SchemeKit& kit, u32 block, u32 page) {
  const u8* p = kit.host.image.data() + ImageOffset(kit, block, page);
  return std::vector<u8>(p, p + kit.PageBytes());
}

bool Logged(const SchemeKit& kit, const std::string& text) {
  return std::find(kit.host.evt_log.begin(), kit.host.evt_log.end(), text) != kit.host.evt_log.end();
}

size_t LoggedWith(const SchemeKit& kit, const std::string& part) {
  return std::count_if(kit.host.evt_log.begin(), kit.host.evt_log.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

void SetMon(SchemeKit& kit) { kit.Set("MON: Number of Reserved blocks", 8); }

// Two partitions: 0..15 and the FlashFX area 16..255.
void SetQmp(SchemeKit& kit, u32 offset_blocks = 0) {
  kit.Set("QMP Max Partitions", 2);
  kit.Set("QMP Data Offset", offset_blocks * (1024 + 32) * 4);
  kit.Set("QMP Partition 0 Start", 0);
  kit.Set("QMP Partition 0 End", 15);
  kit.Set("QMP Partition 0 Length", 12);
  kit.Set("QMP Partition 1 Start", 16);
  kit.Set("QMP Partition 1 End", 255);
  kit.Set("QMP Partition 1 Length", 230);
}

}  // namespace

// ---- Monahans_FX41_MIX ------------------------------------------------------

// F = 6, R = 8: FlashFX on 242 blocks with 5 reserve blocks, 237 data blocks, so
// C = 239, K = 243 and the composite programs 245 blocks.
TEST(MonahansFX41, SplitInnerGeometryAndSelection) {
  SchemeKit kit(Geometry());
  SetMon(kit);
  kit.Build(0xec);
  auto* c = kit.As<BBMgr_Monahans_FX41_MIX>();
  ASSERT_NE(c, nullptr);
  auto* front = dynamic_cast<BBMgr_Monahans*>(c->m_front_bbm_p);
  auto* fx = dynamic_cast<BBMgrDatalight_v41*>(c->m_fx_bbm_p);
  ASSERT_NE(front, nullptr);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(c->m_mon_blocks, 6u);
  EXPECT_EQ(c->m_mon_reserved_blocks, 8u);
  EXPECT_EQ(front->m_dev_blocks, 256u);
  EXPECT_EQ(front->m_img_blocks, 256u);
  EXPECT_EQ(fx->m_dev_blocks, 242u);
  EXPECT_EQ(fx->m_img_blocks, 242u);
  EXPECT_EQ(fx->NumBlocksProgGet(), 239u);
  EXPECT_EQ(c->NumBlocksProgGet(), 245u);
  EXPECT_EQ(c->NumBlocksReadGet(), 245u);
  EXPECT_TRUE(kit.host.BlockSelected(1, 243));
  EXPECT_TRUE(kit.host.BlockSelected(1, 244));
  EXPECT_EQ(LM_Phapi::m_BBMgr_p, c);
  EXPECT_TRUE(Logged(kit, "Bad blocking scheme = Monahans BBM"));
  EXPECT_TRUE(Logged(kit, "Bad blocking scheme = Datalight FlashFX Pro 4.1"));
  EXPECT_TRUE(Logged(kit,
                     "Monahans Managed Area takes #6 blocks(in the front of the chip) and reserved #8 blocks for "
                     "BB(at the end of the chip)\n"));
  EXPECT_EQ(c->QueryExpOnChipECCState(5), 0);
  EXPECT_EQ(c->QueryExpOnChipECCState(6), 0x0F);
  EXPECT_EQ(c->QueryExpOnChipECCState(200), 0x0F);
}

TEST(MonahansFX41, DefaultFrontAreaOnThisDevice) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  kit.Set("MON: Number of Reserved blocks", 16);
  kit.Build(0xec);
  auto* c = kit.As<BBMgr_Monahans_FX41_MIX>();
  EXPECT_EQ(c->m_mon_blocks, 6u);
  EXPECT_EQ(c->m_fx_bbm_p->m_dev_blocks, 1002u);
  EXPECT_EQ(c->m_fx_bbm_p->m_img_blocks, 1002u);
}

// Bad blocks: socket 0 at 3 (front only), socket 1 at 100 (both; FlashFX block 94),
// socket 3 at 50. The walk checks every page's source and the map pages' bytes.
TEST(MonahansFX41, ReportsTranslationAndPageRouting) {
  SchemeKit kit(Geometry());
  SetMon(kit);
  kit.Build(0xec);
  auto* c = kit.As<BBMgr_Monahans_FX41_MIX>();
  BadBlockMgr* front = c->m_front_bbm_p;
  BadBlockMgr* fx = c->m_fx_bbm_p;
  ASSERT_EQ(kit.PowerUp({{{3}, {100}, {}, {50}}}), 0);

  EXPECT_EQ(c->m_bb_listed[0], 1u);
  EXPECT_EQ(front->m_bb_listed[0], 1u);
  EXPECT_EQ(front->m_bb_list[0][0].dwBlock, 3u);
  EXPECT_EQ(fx->m_bb_listed[0], 0u);
  ASSERT_EQ(front->m_bb_listed[1], 1u);
  EXPECT_EQ(front->m_bb_list[1][0].dwBlock, 100u);
  ASSERT_EQ(fx->m_bb_listed[1], 1u);
  EXPECT_EQ(fx->m_bb_list[1][0].dwBlock, 94u);
  EXPECT_EQ(fx->m_bb_list[3][0].dwBlock, 44u);

  // Front: relocation to the top good block; FlashFX: its reserve (239) and map blocks (240, 241), + 6.
  EXPECT_EQ(kit.Translate(3), (std::array<u32, 4>{{255, 3, 3, 3}}));
  EXPECT_EQ(kit.Translate(100), (std::array<u32, 4>{{100, 245, 100, 100}}));
  EXPECT_EQ(kit.Translate(50), (std::array<u32, 4>{{50, 50, 50, 245}}));
  EXPECT_EQ(kit.Translate(6), (std::array<u32, 4>{{6, 6, 6, 6}}));
  EXPECT_EQ(kit.Translate(242), (std::array<u32, 4>{{242, 242, 242, 242}}));  // last FlashFX data block
  kit.debug.Clear();
  EXPECT_EQ(kit.Translate(243), (std::array<u32, 4>{{246, 246, 246, 246}}));
  EXPECT_EQ(kit.Translate(244), (std::array<u32, 4>{{247, 247, 247, 247}}));
  EXPECT_TRUE(kit.debug.Contains("BlockNumTranslate blk = 243 translated_block_nums[0] = 246\n"));

  const KitLayout l = kit.Walk();
  ASSERT_EQ(l.blocks, 245u);
  // Front pages: image positions, except the relocation-table page of block 0.
  for (u32 b = 0; b < 245; ++b)
    for (u32 p = 0; p < 4; ++p) {
      if (b >= 243 && p == 0) continue;
      if (b == 0 && p == 3) continue;
      for (int s = 0; s < 4; ++s)
        ASSERT_EQ(l.Page(s, b, p).image_offset, (s64)ImageOffset(kit, b, p)) << b << "/" << p << " skt " << s;
    }
  // Relocation tables (R = 8, pool 248..255): every listed block gets 255.
  const std::vector<std::pair<u32, u32>> relocated[4] = {{{3, 255}}, {{100, 255}}, {}, {{50, 255}}};
  for (int s = 0; s < 4; ++s) {
    const std::vector<u8> t = kit.Bytes(l.Page(s, 0, 3));
    ASSERT_EQ(t.size(), 2112u);
    EXPECT_EQ(t, expect::RelocationPage(8, relocated[s], ImagePage(kit, 0, 3))) << s;
  }
  EXPECT_EQ(l.mode[3], (u8)BadBlockMgr::DATA_MODE_PER_SOCKET);

  // Map pages (N = 242, R = 5): FlashFX blocks 94 and 44 in reserve block 239, below the pair.
  const expect::FxArea area = {242, 5, 4};
  const std::vector<u32> entries[4] = {{expect::kMapBlock, expect::kMapBlock},
                                       {expect::kMapBlock, expect::kMapBlock, expect::Replaces(94)},
                                       {expect::kMapBlock, expect::kMapBlock},
                                       {expect::kMapBlock, expect::kMapBlock, expect::Replaces(44)}};
  for (u32 copy = 0; copy < 2; ++copy) {
    const u32 b = 243 + copy;
    EXPECT_EQ(l.mode[b * 4], (u8)BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int s = 0; s < 4; ++s) {
      const std::vector<u8> pg = kit.Bytes(l.Page(s, b, 0));
      ASSERT_EQ(pg.size(), 2112u);
      EXPECT_EQ(std::vector<u8>(pg.begin() + 2048, pg.begin() + 2056), kSig) << b << " skt " << s;
      EXPECT_EQ(pg, expect::MapPage(area, entries[s], copy)) << b << " skt " << s;
    }
  }
  // Asked again, the page is the same.
  EXPECT_EQ(kit.Walk(), l);

  // Reads take every page at its image position.
  const KitLayout r = kit.Walk(KitOp::Read);
  ASSERT_EQ(r.blocks, 245u);
  for (u32 b : {0u, 243u, 244u})
    for (u32 p = 0; p < 4; ++p) EXPECT_EQ(r.Page(2, b, p).image_offset, (s64)ImageOffset(kit, b, p));
}

// Base judgement first, then the front scheme's, then the FlashFX scheme's; the first that says stop ends it.
TEST(MonahansFX41, JudgementsInOrder) {
  struct Case {
    const char* what;
    SocketBlocks bad;
    bool refuse;
    int result;
    size_t block0_lines, front_lines, fx_lines;
    u32 raise;
  };
  // A FlashFX reserve that runs out ends the operation once the socket is reported.
  const std::vector<Case> cases = {
      {"block 0 refused", {{{0}, {}, {}, {}}}, true, 1, 1, 0, 0, 0},
      {"block 0 accepted", {{{0}, {}, {}, {}}}, false, 0, 2, 0, 0, 0},
      {"front over its reserve", {{{}, {1, 2, 3, 4, 5, 7, 8, 9, 10}, {}, {}}}, true, 1, 0, 1, 0, 0},
      {"FlashFX reserve short, accepted", {{{}, {}, {20, 21, 22, 23}, {}}}, false, 0, 0, 0, 1, EXC_CONFIG},
      {"FlashFX reserve short, refused", {{{}, {}, {20, 21, 22, 23}, {}}}, true, 1, 0, 0, 1, EXC_CONFIG},
  };
  for (const Case& k : cases) {
    SchemeKit kit(Geometry());
    kit.fail_disables_socket = false;
    SetMon(kit);
    kit.Build(0xec);
    kit.host.report_false_always = k.refuse;
    std::string msg;
    const u32 code = SchemeKit::RaiseCode(
        [&] {
          if (!k.raise) {
            EXPECT_EQ(kit.PowerUp(k.bad), k.result) << k.what;
          } else {
            kit.PowerUp(k.bad);
          }
        },
        &msg);
    EXPECT_EQ(code, k.raise) << k.what;
    if (k.raise) {
      EXPECT_EQ(msg, "BlockMapGenerate found too many blocks!\n") << k.what;
    }
    EXPECT_EQ(LoggedWith(kit, "Block 0 is bad on Skt4"), k.block0_lines) << k.what;
    EXPECT_EQ(LoggedWith(kit, "Found too many bad blocks: 9, on DUT3, max allowed is 8"), k.front_lines) << k.what;
    EXPECT_EQ(LoggedWith(kit, "Reserved block array too small, need:4 blocks on DUT3"), k.fx_lines) << k.what;
  }
}

TEST(MonahansFX41, Refusals) {
  {
    SchemeKit kit(Geometry());
    SetMon(kit);
    kit.Build(0xec);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Translate(248); }, &msg), (u32)EXC_CONFIG);
    EXPECT_EQ(msg, "BlockNumTranslate() blk over range!");
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Translate(247); }), 0u);
    ImagePageInfo req = kit.WholeWindow();
    BadBlockMgr::DATA_MODE_E mode;
    u8* pages[4] = {};
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->PageDataGet(245, 0, mode, pages, req); }),
              (u32)EXC_BLOCK_RANGE);
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->PageDataGet(10, 4, mode, pages, req); }),
              (u32)EXC_BLOCK_RANGE);
    ImagePageInfo part = kit.Window(0, 10);
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->PageDataGet(10, 0, mode, pages, part); }),
              (u32)EXC_BLOCK_RANGE);
  }
  {
    // A front area so large the FlashFX area keeps no reserve for its map blocks.
    SchemeKit kit(Geometry());
    kit.Set("MON: Number of Reserved blocks", 20);
    kit.Set("MONFX41_MIX: Monahans blocks", 200);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xec); }, &msg), (u32)EXC_CONFIG);
    EXPECT_EQ(msg, "RBA area too small for the map blocks.");
  }
  {
    // Front area and reserve beyond the device.
    SchemeKit kit(Geometry());
    kit.Set("MON: Number of Reserved blocks", 250);
    kit.Set("MONFX41_MIX: Monahans blocks", 10);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xec); }, &msg), (u32)EXC_CONFIG);
    EXPECT_EQ(msg, "the value of 'MON: Number of Reserved blocks' is over range!");
  }
}

// ---- Qualcomm V2.1 FlashFXPro 4 ---------------------------------------------

// F = 16: FlashFX on 240 blocks with 5 reserve blocks, 235 data blocks, so C = 237,
// K = 251 and the composite programs 253 blocks; its map blocks are 254 and 255.
TEST(QualcommFX4, SplitTranslationAndPages) {
  SchemeKit kit(Geometry());
  SetQmp(kit);
  kit.Build(0x117);
  auto* c = kit.As<BBMgr_QualcommMPF_21_FX4>();
  ASSERT_NE(c, nullptr);
  auto* front = dynamic_cast<BBMgr_QualcommMPF_21*>(c->m_front_bbm_p);
  auto* fx = dynamic_cast<BBMgrDatalight_v41*>(c->m_fx_bbm_p);
  ASSERT_NE(front, nullptr);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(c->m_FXstartBlock, 16u);
  EXPECT_EQ(fx->m_dev_blocks, 240u);
  EXPECT_EQ(fx->m_img_blocks, 240u);
  EXPECT_EQ(c->NumBlocksProgGet(), 253u);
  EXPECT_TRUE(kit.host.BlockSelected(1, 251));
  EXPECT_TRUE(kit.host.BlockSelected(1, 252));
  EXPECT_TRUE(Logged(kit, "m_FXstartBlock= #16 \n"));
  EXPECT_TRUE(Logged(kit, "Bad blocking scheme = Qualcomm Multiple Partition v2.1"));
  EXPECT_EQ(c->QueryExpOnChipECCState(100), 0);

  ASSERT_EQ(kit.PowerUp({{{5}, {20}, {}, {255}}}), 0);
  // Front blocks to the front scheme only, the rest to FlashFX less F.
  EXPECT_EQ(front->m_bb_listed[0], 1u);
  EXPECT_EQ(fx->m_bb_listed[0], 0u);
  EXPECT_EQ(front->m_bb_listed[1], 0u);
  ASSERT_EQ(fx->m_bb_listed[1], 1u);
  EXPECT_EQ(fx->m_bb_list[1][0].dwBlock, 4u);
  EXPECT_EQ(fx->m_bb_list[3][0].dwBlock, 239u);
  EXPECT_EQ(c->m_bb_listed[3], 1u);

  EXPECT_EQ(kit.Translate(5), (std::array<u32, 4>{{6, 5, 5, 5}}));
  // FlashFX block 4 on socket 1 takes the top reserve block below the map pair (237); + 16. On socket 3 the
  // top reserve block (239) is bad, so the map pair moves down one.
  EXPECT_EQ(kit.Translate(20), (std::array<u32, 4>{{20, 253, 20, 20}}));
  EXPECT_EQ(kit.Translate(251), (std::array<u32, 4>{{254, 254, 254, 253}}));
  EXPECT_EQ(kit.Translate(252), (std::array<u32, 4>{{255, 255, 255, 254}}));

  const KitLayout l = kit.Walk();
  ASSERT_EQ(l.blocks, 253u);
  for (u32 b = 0; b < 253; ++b)
    for (u32 p = 0; p < 4; ++p) {
      if (b >= 251 && p == 0) continue;
      if (!l.Walked(b)) continue;
      ASSERT_EQ(l.Page(1, b, p).image_offset, (s64)ImageOffset(kit, b, p)) << b << "/" << p;
    }
  // Map pages (N = 240, R = 5): socket 1's FlashFX block 4 in reserve block 237; socket 3's bad
  // 255 is FlashFX reserve block 239.
  const expect::FxArea area = {240, 5, 4};
  const std::vector<u32> entries[4] = {{expect::kMapBlock, expect::kMapBlock},
                                       {expect::kMapBlock, expect::kMapBlock, expect::Replaces(4)},
                                       {expect::kMapBlock, expect::kMapBlock},
                                       {expect::kBadReserve, expect::kMapBlock, expect::kMapBlock}};
  for (u32 copy = 0; copy < 2; ++copy)
    for (int s = 0; s < 4; ++s) {
      const std::vector<u8> pg = kit.Bytes(l.Page(s, 251 + copy, 0));
      ASSERT_EQ(pg.size(), 2112u);
      EXPECT_EQ(std::vector<u8>(pg.begin() + 2048, pg.begin() + 2056), kSig) << copy << " skt " << s;
      EXPECT_EQ(pg, expect::MapPage(area, entries[s], copy)) << copy << " skt " << s;
    }
  EXPECT_EQ(l.Page(0, 251, 1).image_offset, (s64)ImageOffset(kit, 251, 1));
}

TEST(QualcommFX4, DataOffsetShiftsDataBlocksOnly) {
  SchemeKit kit(Geometry());
  SetQmp(kit, 1);
  kit.Set("QMP Partition 1 Length", 229);
  kit.Build(0x117);
  auto* c = kit.As<BBMgr_QualcommMPF_21_FX4>();
  EXPECT_EQ(c->m_data_offset_blocks, 1u);
  ASSERT_EQ(kit.PowerUp(), 0);
  std::array<u32, 4> front16 = {{0, 0, 0, 0}};
  c->m_front_bbm_p->BlockNumTranslate(16, front16.data());
  EXPECT_EQ(kit.Translate(16), front16);                                      // below F + offset: the front scheme
  EXPECT_EQ(kit.Translate(17), (std::array<u32, 4>{{16, 16, 16, 16}}));       // FlashFX block 0
  EXPECT_EQ(kit.Translate(250), (std::array<u32, 4>{{249, 249, 249, 249}}));  // FlashFX block 233
  kit.debug.Clear();
  EXPECT_EQ(kit.Translate(251), (std::array<u32, 4>{{254, 254, 254, 254}}));  // K: FlashFX map block, no shift
  EXPECT_TRUE(kit.debug.Contains("BlockNumTranslate blk = 251 translated_block_nums[0] = 254\n"));
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Translate(256); }, &msg), (u32)EXC_CONFIG);
  EXPECT_EQ(msg, "BlockNumTranslate() blk over range!");
}

TEST(QualcommFX4, LastPartitionStartAndMissingSettings) {
  {
    SchemeKit kit(Geometry());
    SetQmp(kit);
    kit.Set("QMP Max Partitions", 3);
    kit.Set("QMP Partition 1 End", 99);
    kit.Set("QMP Partition 1 Length", 80);
    kit.Set("QMP Partition 2 Start", 100);
    kit.Set("QMP Partition 2 End", 255);
    kit.Set("QMP Partition 2 Length", 140);
    kit.Build(0x117);
    auto* c = kit.As<BBMgr_QualcommMPF_21_FX4>();
    EXPECT_EQ(c->m_FXstartBlock, 100u);
    EXPECT_EQ(c->m_fx_bbm_p->m_dev_blocks, 156u);
  }
  struct Case {
    const char* unset;
    u32 partitions;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"QMP Max Partitions", 2, "Missing parameter: QMP Max Partitions"},
      {"QMP Partition 1 Start", 2, "Missing parameter: QMP Partition 1 Start"},
      {"QMP Data Offset", 2, "Missing parameter: QMP Data Offset"},
      {"", 0, "Image Error: Number of Partitions set to 0."},
  };
  for (const Case& k : cases) {
    SchemeKit kit(Geometry());
    SetQmp(kit);
    kit.Set("QMP Max Partitions", k.partitions);
    if (*k.unset) kit.Unset(k.unset);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x117); }, &msg), (u32)EXC_CONFIG) << k.message;
    EXPECT_EQ(msg, k.message);
    EXPECT_EQ(kit.As<BBMgr_QualcommMPF_21_FX4>()->m_front_bbm_p, nullptr) << k.message;
  }
}

// A spare area shorter than the signature takes the part that fits.
TEST(QualcommFX4, SignatureOnAShortSpareArea) {
  SchemeKit kit(Geometry(256, 1024, 2));
  SetQmp(kit);
  kit.Build(0x117);
  ASSERT_EQ(kit.PowerUp(), 0);
  const KitLayout l = kit.Walk();
  ASSERT_EQ(l.blocks, 253u);
  for (int s = 0; s < 4; ++s) {
    const std::vector<u8> pg = kit.Bytes(l.Page(s, 251, 0));
    ASSERT_EQ(pg.size(), 2052u);
    EXPECT_EQ(std::vector<u8>(pg.begin() + 2048, pg.end()), std::vector<u8>(kSig.begin(), kSig.begin() + 4));
    // No room for the status byte or the header code.
    EXPECT_EQ(pg, expect::MapPage({240, 5, 4, 2048, 4}, {expect::kMapBlock, expect::kMapBlock}, 0)) << s;
  }
}

TEST(QualcommFX4, LastPartitionBeyondTheDevice) {
  SchemeKit kit(Geometry());
  SetQmp(kit);
  kit.Set("QMP Partition 1 Start", 300);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x117); }, &msg), (u32)EXC_CONFIG);
  EXPECT_EQ(msg, "Partition End Address exceeds device size.");
  EXPECT_EQ(kit.As<BBMgr_QualcommMPF_21_FX4>()->m_fx_bbm_p, nullptr);
}

// ---- Both --------------------------------------------------------------------

// The expected-page builder against known values: the header code of three blocks and
// the header fields of a 1024-block device (1000 before the reserve, code 17, 24 reserve).
TEST(ExpectedPages, KnownValues) {
  std::vector<u8> blk(512, 0);
  EXPECT_EQ(expect::HeaderCode(blk.data(), 512), 0xFFFFFFFFu);
  blk[0] = 0x01;
  EXPECT_EQ(expect::HeaderCode(blk.data(), 512), 0xAAAAAAAAu);
  blk[0] = 0;
  blk[511] = 0x80;
  EXPECT_EQ(expect::HeaderCode(blk.data(), 512), 0xAA555555u);

  const std::vector<u8> pg = expect::PairsExchanged(expect::MapPage({1024, 24, 64}, {}, 1));
  EXPECT_EQ(std::vector<u8>(pg.begin(), pg.begin() + 32),
            (std::vector<u8>{0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C, 0xE8, 0x03, 0x00, 0x80, 0x11,
                             0x80, 0xFF, 0xFF, 0xE8, 0x03, 0x00, 0x80, 0x11, 0x80, 0x00, 0x08, 0xFF, 0xFF,
                             0x18, 0x80, 0x18, 0x80, 0xFF, 0xFF}));
}

TEST(Composite, OnlyPagesOf2048Bytes) {
  for (u32 id : {0xecu, 0x117u})
    for (u32 words : {256u, 2048u}) {
      SchemeKit kit(Geometry(256, words));
      SetMon(kit);
      SetQmp(kit);
      std::string msg;
      EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(id); }, &msg), (u32)EXC_CONFIG) << id << " " << words;
      EXPECT_EQ(msg, "Only 2048 page devices supportted by this BBM now");
    }
}

// The composite and both inner schemes fit beside the engine and its interface, and
// the pool is back to its count after the composite; a second Initialize keeps the inner schemes.
TEST(Composite, PoolBesideTheEngineAndBack) {
  for (u32 id : {0xecu, 0x117u}) {
    SchemeKit kit(SchemeKit::DeviceGeometry());
    kit.Set("MON: Number of Reserved blocks", 16);
    kit.Set("QMP Max Partitions", 1);
    kit.Set("QMP Data Offset", 0);
    kit.Set("QMP Partition 0 Start", 0);
    kit.Set("QMP Partition 0 End", 1023);
    kit.Set("QMP Partition 0 Length", 1000);
    const int before = LM_Phapi::AlignedBufCount();
    ASSERT_NE(LM_Phapi::AlignedObjGet(sizeof(StdNand), alignof(StdNand)), nullptr);
    ASSERT_NE(LM_Phapi::AlignedObjGet(sizeof(NANDHardwareAPI), alignof(NANDHardwareAPI)), nullptr);
    const int base = LM_Phapi::AlignedBufCount();
    kit.Build(id);
    ASSERT_NE(kit.scheme, nullptr);
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), base + 3) << id;
    kit.debug.Clear();
    kit.scheme->Initialize();
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), base + 3) << id;
    kit.Destroy();  // fails the test when the count is not back
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), base) << id;
    EXPECT_TRUE(kit.debug.Contains(id == 0xec ? "BBMgr_Monahans_FX41_MIX: dtor\n" : "BBMgr_QualcommMPF_21_FX4: dtor\n"));
    LM_Phapi::AlignedBufFree(nullptr);
    LM_Phapi::AlignedBufFree(nullptr);
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), before);
  }
}

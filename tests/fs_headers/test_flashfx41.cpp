// FlashFX Pro 4.1 and its OMAP form: spare-area additions of the map pages.
#include <gtest/gtest.h>

#include <map>

#include "BBMgrDatalight_v41.h"
#include "BBMgrDatalight_v41_OMAP.h"
#include "Kit11.h"

using namespace kit11;

namespace {

// 256 blocks, 2048 + 64 bytes: R = 6, map blocks logical 250 and 251.
BadBlockMgr::BB_SCHEME_PARAMS Large16() { return Geometry(256, 4, 1024, 32, 16); }

// The header code has 22 bits, sent high bits first: bits 21..14, 13..6, then 5..0 with the two
// unused low bits set to 1. A code of zero would give 00 00 03. It covers one 512-byte chunk of
// the page in logical byte order, so chunk 3 starts at byte 1536.
std::vector<u8> HeaderCode(const std::vector<u8>& logical, u32 chunk) {
  const u32 d = BBMgrDatalight_v3::DclEccGenerate(&logical[512 * chunk], 512);
  return {(u8)(d >> 14), (u8)(d >> 6), (u8)((d << 2) | 3)};
}

// Settings go in before Build, because the scheme picks them up while it is set up. The caller
// owns the kit and can go on asking the powered-up scheme. The checks are EXPECT rather than
// ASSERT, since ASSERT needs a function returning void.
std::vector<u8> MapPageOf(u32 id, const std::map<std::string, u32>& settings, SchemeKit& kit) {
  for (auto& s : settings) kit.Set(s.first, s.second);
  EXPECT_TRUE(kit.Build(id));
  EXPECT_EQ(kit.PowerUp({{{7}, {}, {}, {}}}), 0);
  return GeneratedPage(kit, 250, 0, 0);
}

// Which spare bytes (logical order) each setting changes against the 3.0 page.
TEST(FlashFX41, SpareAreaOfTheMapPage) {
  SchemeKit plain_kit(Large16());
  const std::vector<u8> plain = MapPageOf(0x4c, {}, plain_kit);
  ASSERT_EQ(plain.size(), 2112u);

  struct Case {
    const char* name;
    std::map<std::string, u32> settings;
    u32 status_buffer_at;                    // 0xFF: none
    std::vector<std::pair<u32, u32>> codes;  // (logical spare offset, chunk)
    const char* line;
  };
  // A code takes three bytes and consecutive chunks are packed: from 40, the four chunks sit at
  // 40, 43, 46 and 49 and end at 51. An offset of 62 would run past the 64 spare bytes, so the
  // default 12 stays in force.
  const std::vector<Case> cases = {
      {"defaults", {}, 7, {{12, 0}, {8, 0}}, "Two copies of ECC result stored from #12 and #8 of spare area, 0 based."},
      {"all four chunks",
       {{"ECC1 store from", 40}, {"ECC2 store from", 8}},
       7,
       {{40, 0}, {43, 1}, {46, 2}, {49, 3}, {8, 0}, {11, 1}, {14, 2}, {17, 3}},
       "Two copies of ECC result stored from #40 and #8 of spare area, 0 based."},
      {"out-of-range offset ignored", {{"ECC1 store from", 62}}, 7, {{12, 0}, {8, 0}}, nullptr},
      {"hardware ECC", {{"Hardware ECC", 1}}, 3, {}, "HW ECC will be used for the header."},
      {"status position", {{"Block Status Position", 20}}, 20, {{12, 0}, {8, 0}},
       "Block Status is stored at #20th byte of spare area, 0 based. will be updated"},
      {"no header ECC", {{"FlashFX: Header ECC", 0}}, 0xFF, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(Large16());
    std::vector<u8> raw = MapPageOf(0xd2, c.settings, kit);
    ASSERT_EQ(raw.size(), 2112u);
    std::vector<u8> want = plain;
    // The status position counts in buffer order while the codes count in logical order, so this
    // byte is set before the conversion. On the 16-bit bus the bytes of each pair trade places:
    // buffer offset 7 becomes logical 6.
    if (c.status_buffer_at != 0xFF) want[2048 + c.status_buffer_at] = 0x0F;
    std::vector<u8> want_l = Logical(want, 16);
    const std::vector<u8> plain_l = Logical(plain, 16);
    for (auto& at : c.codes) {
      // Taking the code from the plain page is enough: the chunks cover only the 2048 main bytes,
      // which the status byte in the spare area does not touch.
      std::vector<u8> code = HeaderCode(plain_l, at.second);
      for (int i = 0; i < 3; ++i) want_l[2048 + at.first + i] = code[i];
    }
    EXPECT_EQ(Logical(raw, 16), want_l);
    if (c.line) {
      EXPECT_TRUE(Logged(kit, c.line));
    }
    // Asked twice, the page is the same.
    EXPECT_EQ(GeneratedPage(kit, 250, 0, 0), raw);
    // The map itself is the 3.0 one: block 7 replaced from the device end.
    EXPECT_EQ(kit.Translate(7)[0], 253u);
  }
}

TEST(FlashFX41OMAP, SpareByteAndOnChipEcc) {
  SchemeKit plain_kit(Large16());
  const std::vector<u8> plain = MapPageOf(0x4c, {}, plain_kit);
  SchemeKit kit(Large16());
  std::vector<u8> raw = MapPageOf(0xd4, {}, kit);
  std::vector<u8> want = Logical(plain, 16);
  // Logical spare byte 3 is buffer byte 2 on the 16-bit bus, the #2 that the log line reports.
  want[2048 + 3] = 0x00;
  EXPECT_EQ(Logical(raw, 16), want);
  EXPECT_EQ(GeneratedPage(kit, 251, 0, 0)[2048 + 2], 0x00);  // copy 1 as well, buffer order
  EXPECT_TRUE(Logged(kit, "OMAP ECC result store from #2 byte of spare area, 0 based.\n"));
  // Each pair is a block and its expected state. By default blocks 0 to 3 give 0, and 4 onwards
  // gives 15.
  for (auto bc : std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {4, 15}, {200, 15}})
    EXPECT_EQ(kit.scheme->QueryExpOnChipECCState(bc.first), bc.second) << bc.first;
}

// An offset above the limit is logged and the default 2 kept, while the limit 51 itself is
// accepted. A block count of 10 moves the on-chip ECC boundary, so block 9 gives 0 and block 10
// gives 15.
TEST(FlashFX41OMAP, Settings) {
  {
    SchemeKit kit(Large16());
    kit.Set("ECC store from", 63);
    kit.Set("OMAP ECC Block Cnt", 10);
    ASSERT_TRUE(kit.Build(0xd4));
    EXPECT_TRUE(Logged(kit, "WARNNING! The value 63 of [ECC store from] is invalid, max #51 allowed\n"));
    EXPECT_EQ(kit.As<BBMgrDatalight_v41_OMAP>()->m_ECCStoreFrom_Byte, 2);
    EXPECT_EQ(kit.scheme->QueryExpOnChipECCState(9), 0);
    EXPECT_EQ(kit.scheme->QueryExpOnChipECCState(10), 15);
  }
  SchemeKit kit(Large16());
  kit.Set("ECC store from", 51);
  ASSERT_TRUE(kit.Build(0xd4));
  EXPECT_TRUE(Logged(kit, "OMAP ECC result store from #51 byte of spare area, 0 based.\n"));
}

}  // namespace

// The MM2012 layout: boot headers in three boot blocks, the RAW window, RSC and
// ARM-DSP windows skipped per socket, the reserve and the information page.
#include <gtest/gtest.h>

#include "BBMgr_Mixed_MM2012.h"
#include "Schemes8Kit.h"

namespace {

struct Mm {
  Mm() : kit(TableGeo()) {
    // Build reads all 256 attributes, even those behind the end of the list, so each one needs a
    // value. The Part calls below must come after this loop because they overwrite entries 1 to 8.
    for (u32 n = 1; n <= 256; ++n) kit.Set("MM2012 Partition " + std::to_string(n) + " Attribute", 0xFFFFFFFFu);
    Part(1, 0x20000000, 1, 0, 100000);
    Part(2, 0x21000000, 2, 0, 100000);
    Part(3, 0x22000000, 3, 0, 100000);
    Part(4, 0x30000000, 10, 0, 0);
    Part(5, 0x40000123, 20, 0, 4096 * 3);
    Part(6, 0x70000000, 7, 8, 9);
    Part(7, 0xA0000000, 100, 0, 2048 * 5);
    Part(8, 0xB0000000, 150, 0, 2048 * 3);
    kit.Set("MON: Number of Reserved blocks", 20);
    kit.Set("ARMDSP Checksum 0 ", 0xC0FFEE);
    kit.Set("bootHeaderVersion", 0);
    kit.Set("StartBootAddr", 0x1000);
    kit.fail_disables_socket = false;
  }
  void Part(u32 n, u32 attr, u32 start, u32 page, u32 size) {
    const std::string p = "MM2012 Partition " + std::to_string(n) + " ";
    kit.Set(p + "Attribute", attr);
    kit.Set(p + "StartBlk", start);
    kit.Set(p + "StartPage", page);
    kit.Set(p + "SizeByte", size);
  }
  SchemeKit kit;
};

TEST(Mm2012, BootHeadersAndTheBootBlocks) {
  Mm m;
  m.kit.host.SetBlockDefault(1, true);
  m.kit.Build(0x11f);
  // 1024 device blocks less the 20 reserved ones leave 1004, so block 1004 is the first one
  // deselected.
  EXPECT_EQ(m.kit.scheme->NumBlocksProgGet(), 1004u);
  EXPECT_FALSE(m.kit.host.BlockSelected(1, 1004));
  m.kit.PowerUp({{{}, {2}, {}, {}}});
  PageOut h = GetPage(m.kit, 1, 0);
  ASSERT_EQ(h.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  std::vector<u8> want(2112, 0xFF);
  // Word 1 is StartBootAddr, and word 2 is the boot image size in pages, rounded up: 100000 / 2048
  // gives 49.
  const u32 words[20] = {0xA1ACED00, 0x1000,     49,         1,          1,          0x40900000, 0x12345678,
                         0xA1ACEDEF, 0x0104886C, 0x00000700, 0x00800000, 0x00000080, 0x12923252, 0x000A0006,
                         0x1F20011F, 0x02F25F13, 0x0000C621, 0x00000759, 0x10912A0A, 0x00090005};
  // The header fills 80 bytes of a zeroed 512-byte area; the rest of the page stays 0xFF.
  std::fill(want.begin(), want.begin() + 512, 0);
  for (u32 j = 0; j < 20; ++j) le32_put(&want[4 * j], words[j]);
  EXPECT_EQ(Bytes(h.p[0], 2112), want);
  EXPECT_EQ(Bytes(h.p[0], 4), (std::vector<u8>{0x00, 0xED, 0xAC, 0xA1}));
  PageOut b2 = GetPage(m.kit, 2, 0);
  EXPECT_EQ(b2.p[1], nullptr);
  EXPECT_EQ(le32_get(b2.p[0] + 12), 2u);  // header copy 1
  EXPECT_EQ(GetPage(m.kit, 2, 1).p[0], ImagePage(m.kit, 2, 0));  // the image moves one page on
  // Block 0: only the last page, each socket's information page.
  EXPECT_EQ(GetPage(m.kit, 0, 0).p[0], nullptr);
  PageOut info = GetPage(m.kit, 0, 1);
  EXPECT_EQ(info.p[0][2044], 0x34);
  EXPECT_NE(info.p[0], info.p[1]);
}

TEST(Mm2012, RawWindowAndInformationPage) {
  Mm m;
  m.kit.Build(0x11f);
  // The RAW window needs three good blocks in a row. Bad block 11 lies in 10..12, so the window
  // restarts behind it at 12..14; block 15 is just outside and moves nothing.
  m.kit.PowerUp({{{11, 15, 21}, {}, {}, {}}});
  EXPECT_EQ(m.kit.Translate(10)[0], 12u);
  EXPECT_EQ(m.kit.Translate(11)[0], 13u);
  EXPECT_EQ(m.kit.Translate(12)[0], 14u);
  // This window skips block by block instead of moving as a whole: 20 stays, 21 goes to 22 and 22
  // to 23.
  EXPECT_EQ(m.kit.Translate(22)[0], 23u);  // RSC window skips 21
  EXPECT_EQ(m.kit.Translate(10)[1], 10u);
  PageOut raw = GetPage(m.kit, 10, 0);
  const std::vector<u8> p = Bytes(raw.p[0], 2112);
  auto w = [&](u32 at) { return le32_get(&p[at]); };
  // Bytes 400 and 404 hold the first and last physical block of the moved RAW window, so this page
  // differs between sockets with different bad blocks.
  EXPECT_EQ(w(400), 12u);
  EXPECT_EQ(w(404), 14u);
  EXPECT_EQ(w(408), 180u);
  EXPECT_EQ(w(412), 1023u);
  EXPECT_EQ(std::vector<u8>(p.begin() + 416, p.begin() + 420), (std::vector<u8>{1, 0, 0, 0}));
  // 0x123 comes from the low bits of partition 5's attribute, and 7, 8, 9 are partition 6's start
  // block, start page and size. Then follow partition 5's start block and page, its 12288 bytes as
  // 6 pages, and the byte size itself.
  const u32 rsc[8] = {0x123, 7, 8, 9, 20, 0, 6, 4096 * 3};
  for (u32 k = 0; k < 8; ++k) EXPECT_EQ(w(420 + 4 * k), rsc[k]) << k;
  // Start block, pages (10240 / 2048 = 5), size in bytes, and the checksum taken from the
  // settings.
  const u32 arm[4] = {100, 5, 2048 * 5, 0xC0FFEE};
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(w(4 * k), arm[k]) << k;
  const u32 dsp[6] = {150, 0, 3, 2048 * 3, 1, 1};
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(w(100 + 4 * k), dsp[k]) << k;
  EXPECT_EQ(std::vector<u8>(p.begin() + 2044, p.begin() + 2048), (std::vector<u8>{0x34, 0x12, 0x55, 0xAA}));
  EXPECT_EQ(p[2048], 0xFF);
  EXPECT_EQ(GetPage(m.kit, 10, 1).p[0], nullptr);
  EXPECT_EQ(GetPage(m.kit, 20, 0).mode, BadBlockMgr::DATA_MODE_SINGLE);
}

TEST(Mm2012, RefusalsAndFailures) {
  {
    Mm m;
    // 510 is the largest reserve accepted and 511 the first refused; RaiseCode gives 0 when
    // nothing is raised.
    m.kit.Set("MON: Number of Reserved blocks", 510);
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.kit.Build(0x11f); }), 0u);
  }
  {
    Mm m;
    m.kit.Set("MON: Number of Reserved blocks", 511);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.kit.Build(0x11f); }, &msg), 553u);
    EXPECT_EQ(msg, "No Enough space for the BB table\n");
  }
  {
    Mm m;
    m.kit.Unset("MM2012 Partition 200 Attribute");  // read although the list ended
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.kit.Build(0x11f); }, &msg), 553u);
    EXPECT_EQ(msg, "Missing parameter: MM2012 Partition 200 Attribute");
  }
  {
    Mm m;
    m.kit.Build(0x11f);
    // Losing all three boot blocks fails only the socket concerned, mask 1 << 2 = 4, and PowerUp
    // raises nothing. A single bad boot block, as in the first test, is tolerated.
    m.kit.PowerUp({{{}, {}, {1, 2, 3}, {}}});
    ASSERT_EQ(m.kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(m.kit.host.fail_reports[0].mask, 4u);
    EXPECT_TRUE(HasLine(m.kit, "All three bootloader block are bad. Bad device \n"));
  }
  {
    Mm m;
    m.kit.Build(0x11f);
    std::string msg;
    // Each bad block hits the window left by the one before: 10..12, 11..13, 14..16, 17..19. The
    // next start would be 20, where the RSC window begins. Unlike bad boot blocks, this raises out
    // of PowerUp.
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.kit.PowerUp({{{10, 13, 16, 19}, {}, {}, {}}}); }, &msg), 553u);
    EXPECT_EQ(msg, "Too many bad blocks in RAW Persitence Partition\n");
  }
}

}  // namespace

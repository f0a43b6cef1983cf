// L5000 bad-block table: SMP partitions, the signature page and per-socket map page
// in 519-byte chunks, the table block, four bad blocks in a row.
#include <gtest/gtest.h>

#include "BBMgr_L5000_MPF_BBT.h"
#include "Kit7.h"

using namespace s7;

namespace {

// The module's device with 2 pages per block (image of 1024 blocks stays small).
BadBlockMgr::BB_SCHEME_PARAMS Geo(u8 bus = 16) {
  BadBlockMgr::BB_SCHEME_PARAMS p = Device();
  p.pages_per_block = 2;
  p.bus_width = bus;
  if (bus == 8) p.page_main_words = 2048, p.page_spare_words = 64;
  return p;
}

std::vector<u8> At(const std::vector<u8>& v, u32 from, u32 n) { return std::vector<u8>(v.begin() + from, v.begin() + from + n); }

// The page as laid out, before any swap of a 16-bit bus.
std::vector<u8> Unswapped(std::vector<u8> v, bool swap) {
  for (u32 i = 0; swap && i + 1 < v.size(); i += 2) std::swap(v[i], v[i + 1]);
  return v;
}

const std::vector<u8> kFfChunk = {0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80};

BBMgr_L5000_MPF_BBT* Build(SchemeKit& kit) {
  SetParts(kit, {{0, 99, 90}, {100, 1019, 900}}, "SMP");
  kit.Build(0x75);
  return kit.As<BBMgr_L5000_MPF_BBT>();
}

}  // namespace

TEST(L5000, SignaturePage) {
  for (u8 bus : {8, 16}) {
    SCOPED_TRACE(bus);
    SchemeKit kit(Geo(bus));
    BBMgr_L5000_MPF_BBT* m = Build(kit);
    ASSERT_NE(m, nullptr);
    const std::vector<u8> p = Unswapped(std::vector<u8>(m->m_pFirstPage, m->m_pFirstPage + 2112), bus == 16);
    std::vector<u8> want(2112, 0xFF);
    want[3] = 0;
    want[28] = want[29] = 0xBB;
    want[30] = want[31] = 0xAC;
    const std::vector<u8> c0 = {0x9E, 0x4B, 0x78, 0x80, 0x5E, 0x19, 0xA0};
    std::copy(c0.begin(), c0.end(), want.begin() + 512);
    for (u32 k = 1; k < 4; ++k) std::copy(kFfChunk.begin(), kFfChunk.end(), want.begin() + 519 * k + 512);
    const std::vector<u8> tail = {0x13, 0x42, 0xA4, 0x88, 0xA1, 0x01, 0xD0};
    std::copy(tail.begin(), tail.end(), want.begin() + 2105);
    EXPECT_EQ(p, want);
    if (bus == 16) {
      EXPECT_EQ(m->m_pFirstPage[2], 0x00);  // byte 3 before the swap
      EXPECT_EQ(m->m_pFirstPage[28], 0xBB);
    }
  }
}

TEST(L5000, MapPagePerSocket) {
  SchemeKit kit(Geo());
  BBMgr_L5000_MPF_BBT* m = Build(kit);
  ASSERT_NE(m, nullptr);
  kit.PowerUp({{{}, {5, 255, 256}, {}, {}}});
  const std::vector<u8> empty = Unswapped(std::vector<u8>(m->m_pSecondPage[0], m->m_pSecondPage[0] + 2112), true);
  EXPECT_EQ(At(empty, 2084, 4), (std::vector<u8>{0xBB, 0xBB, 0xAC, 0xAC}));
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(At(empty, 519 * k + 512, 7), kFfChunk) << k;
  EXPECT_EQ(At(empty, 2105, 7), (std::vector<u8>{0x80, 0x1E, 0x86, 0xEC, 0x1F, 0x84, 0x90}));
  for (u32 i = 0; i < 2076; ++i) {
    if (i % 519 < 512) {
      ASSERT_EQ(empty[i], 0xFF) << i;
    }
  }
  const std::vector<u8> one = Unswapped(std::vector<u8>(m->m_pSecondPage[1], m->m_pSecondPage[1] + 2112), true);
  EXPECT_EQ(one[11], 0x3F);
  EXPECT_EQ(one[511], 0x3F);
  EXPECT_EQ(one[520], 0x3F);
  EXPECT_EQ(m->m_pSecondPage[1][10], 0x3F);  // as programmed on the 16-bit bus
  EXPECT_EQ(At(std::vector<u8>(m->m_pSecondPage[1], m->m_pSecondPage[1] + 2112), 2084, 4),
            (std::vector<u8>{0xBB, 0xBB, 0xAC, 0xAC}));
  EXPECT_NE(At(one, 512, 7), kFfChunk);
  EXPECT_NE(At(one, 1031, 7), kFfChunk);
  EXPECT_EQ(At(one, 1550, 7), kFfChunk);
  u8 code[7];
  std::vector<u8> chunk0(one.begin(), one.begin() + 512);
  ecc::BBMgr_L5000_MPF_BBT::CalculateECC(code, chunk0.data(), 512);
  EXPECT_EQ(At(one, 512, 7), std::vector<u8>(code, code + 7));
  // The engine gets page 0 for all sockets, page 1 per socket; the rest from the image.
  kit.host.image.assign((size_t)1024 * 2 * 2112, 0x11);
  ImagePageInfo w = kit.WholeWindow();
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4];
  m->PageDataGet(1023, 0, mode, pages, w);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SINGLE);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(pages[s], m->m_pFirstPage);
  m->PageDataGet(1023, 1, mode, pages, w);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(pages[s], m->m_pSecondPage[s]);
  m->PageDataGet(1022, 1, mode, pages, w);
  EXPECT_EQ(pages[2], kit.host.image.data() + (1022 * 2 + 1) * 2112);
  EXPECT_TRUE(kit.host.BlockSelected(1, 1023));
}

TEST(L5000, TableBlockAndRunsOfBadBlocks) {
  struct Case {
    const char* what;
    std::vector<u32> bad;
    u32 table_block;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"last three bad", {1021, 1022, 1023}, 1020, {}},
      {"last four bad", {1020, 1021, 1022, 1023}, 1019,
       {"There are 4 bad blocks straight on SKT 4 \n", "There is no block for the bad block table on SKT 4. \n"}},
      {"a run of three", {10, 11, 12, 14}, 1023, {}},
      {"a run of four", {10, 11, 12, 13}, 1023, {"There are 4 bad blocks straight on SKT 4 \n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(Geo());
    ASSERT_NE(Build(kit), nullptr);
    SocketBlocks bad;
    bad[0] = c.bad;
    EXPECT_EQ(kit.PowerUp(bad), 0);
    EXPECT_EQ(kit.Translate(1023)[0], c.table_block);
    EXPECT_EQ(kit.Translate(1023)[1], 1023u);
    EXPECT_EQ(kit.host.fail_reports.size(), c.lines.size());
    for (const std::string& line : c.lines) {
      bool logged = false;
      for (const std::string& l : kit.host.evt_log) logged |= l == line;
      EXPECT_TRUE(logged) << line;
    }
  }
  // A refused report stops the job before the maps.
  SchemeKit kit(Geo());
  ASSERT_NE(Build(kit), nullptr);
  kit.host.report_false_always = true;
  EXPECT_EQ(kit.PowerUp({{{10, 11, 12, 13}, {}, {}, {}}}), 1);
  EXPECT_EQ(kit.Translate(1023)[0], kEmpty);
}

TEST(L5000, SettingsAndGeometry) {
  SchemeKit kit(Geo());
  SetParts(kit, {{0, 99, 90}}, "SMP");
  kit.Unset("SMP Partition 16 Length");
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x75); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: SMP Partition 16 Length");
  SchemeKit small(Small());
  SetParts(small, {{0, 9, 5}}, "SMP");
  EXPECT_EQ(SchemeKit::RaiseCode([&] { small.Build(0x75); }, &msg), 553u);
  EXPECT_EQ(msg, "Page Size is not supported");
  SchemeKit ok(Geo());
  BBMgr_L5000_MPF_BBT* m = Build(ok);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->HasSpecialBBmark());
  EXPECT_EQ(Codes(m->GetSpecialBBmark()), Table(64, {{0, 2}}));
  ok.Destroy();
  EXPECT_EQ(ok.host.LiveAllocations(), 0u);
  EXPECT_TRUE(ok.debug.Contains("BBMgr_L5000_MPF_BBT: ctor\n"));
  EXPECT_TRUE(ok.debug.Contains("BBMgr_L5000_MPF_BBT: dtor\n"));
}

// The U-Boot style table scheme: the fixed table pages with a code per sector,
// the mark test of page 0 and the table-area rule.
#include <gtest/gtest.h>

#include "BBMgr_MPF_Uboot.h"
#include "Schemes8Kit.h"

namespace {

const std::vector<Part> kLayout = {{0, 99, 90}, {100, 1019, 800}};

struct Uboot {
  explicit Uboot(const BadBlockMgr::BB_SCHEME_PARAMS& g = TableGeo()) : kit(g) {
    SetParts(kit, kLayout);
    kit.fail_disables_socket = false;
    kit.host.SetBlockDefault(1, false);
  }
  SchemeKit kit;
};

TEST(Uboot, TablePagesWithACodePerSector) {
  Uboot m;
  m.kit.Build(0xb8);
  EXPECT_TRUE(m.kit.host.BlockSelected(1, 1022));
  EXPECT_TRUE(m.kit.host.BlockSelected(1, 1023));
  EXPECT_EQ(m.kit.scheme->BB_QueryStyle(), BBMARK_PAGECHECK);
  m.kit.PowerUp({{{}, {5}, {}, {}}});
  PageOut out = GetPage(m.kit, 1023, 0);
  ASSERT_EQ(out.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  for (int s : {0, 1}) {
    std::vector<u8> want(2112, 0xFF);
    const u8 head[7] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF};
    std::copy(head, head + 7, want.begin() + 512);
    if (s == 1) want[1] = 0xF3;  // never swapped
    for (u32 k = 0; k < 4; ++k) {
      std::vector<u8> code = NfcCode(want, 528 * k);
      std::copy(code.begin(), code.end(), want.begin() + 528 * k + 519);
    }
    EXPECT_EQ(Bytes(out.p[s], 2112), want) << s;
  }
  PageOut mirror = GetPage(m.kit, 1022, 0);
  EXPECT_EQ(mirror.p[3][512], 0x31);
  PageOut blank = GetPage(m.kit, 1022, 1);
  EXPECT_EQ(blank.mode, BadBlockMgr::DATA_MODE_SINGLE);
  EXPECT_EQ(Bytes(blank.p[0], 2112), std::vector<u8>(2112, 0xFF));
  EXPECT_EQ(m.kit.Translate(1022)[1], 1022u);
}

TEST(Uboot, BadBlockInTheTableAreaFailsTheSocket) {
  Uboot m;
  m.kit.Build(0xb8);
  m.kit.PowerUp({{{1019}, {}, {1021}, {}}});
  ASSERT_EQ(m.kit.host.fail_reports.size(), 1u);
  const auto& r = m.kit.host.fail_reports[0];
  EXPECT_EQ(r.op, AlgorithmTypes::BADBLOCKINFO);
  EXPECT_EQ(r.mask, 4u);
  EXPECT_EQ(r.address, 0u);
  EXPECT_EQ(r.value, 0u);
  EXPECT_TRUE(HasLine(m.kit, "Device failed due to bad block in table area: skt:2 blkNum:1021"));
}

TEST(Uboot, MarkTestByBusWidth) {
  for (u32 bus : {8u, 16u}) {
    Uboot m(bus == 8 ? Geo8() : TableGeo());
    BadBlockMgr* s = m.kit.Build(0xb8);
    const u32 words = bus == 8 ? 2112 : 1056;
    std::vector<u16> data(words), mask(words);
    int page = -1;
    ASSERT_TRUE(s->BB_MarkQueryPage(0, 7, page, data.data(), mask.data()));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(s->BB_MarkGetNumPages(7), 1);
    const u32 div = bus == 8 ? 1 : 2;
    if (bus == 8) {
      EXPECT_EQ(mask[512], 0);
      EXPECT_EQ(mask[2048], 0);
      EXPECT_EQ(mask[3], 0x00FF);
    } else {
      // 16-bit: the first spare word, the whole word, and nothing else.
      EXPECT_EQ(mask[1024], 0);
      EXPECT_EQ(data[1024], 0xFFFF);
      EXPECT_EQ(mask[256], 0xFFFF);
      EXPECT_EQ(mask[258], 0xFFFF);
    }
    s->BB_InitialHandleBBMark();
    std::vector<u16> result(words, 0);
    if (bus == 8) {
      for (u32 b : {512u, 517u, 2048u}) result[b / div] = 0x3;
      s->BB_MarkAnalyzePageResult(0, 7, result.data());
      result[2048 / div] = 0x1;
      result[517 / div] = 0;
      s->BB_MarkAnalyzePageResult(0, 8, result.data());
    } else {
      result[1024] = 0x3;
      s->BB_MarkAnalyzePageResult(0, 7, result.data());
      result[1024] = 0;
      result[256] = result[258] = 0x3;
      s->BB_MarkAnalyzePageResult(0, 8, result.data());
    }
    std::vector<u8> scan(1024, 0xAA);
    EXPECT_TRUE(s->BB_GetBadBlockInfo(scan.data()));
    EXPECT_EQ(scan[7], 3);
    // On a byte-wide bus byte 2048 alone decides: block 8 is bad on socket 0.
    EXPECT_EQ(scan[8], bus == 8 ? 1 : 0);
  }
}

// Byte-wide bus: page 0 of every block compared as the engine does (each byte
// against the expected value under the scheme's mask), the result handed back.
// The device's own mark byte decides alone: the first spare byte of a 2048-byte
// page, spare byte 5 of a 512-byte page. Factory marks and blocks of 0x00 read
// bad; the table pages and image pages as programmed read good, so a second job
// loses no good block.
TEST(Uboot, ByteBusReadsTheDevicesOwnMarkByte) {
  struct Case {
    const char* what;
    u32 main, spare, mark;
  } cases[] = {{"2048-byte pages", 2048, 64, 2048}, {"512-byte pages", 512, 16, 517}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const u32 P = c.main + c.spare;
    Uboot m(TableGeo(1024, 8, c.main, c.spare));
    BadBlockMgr* s = m.kit.Build(0xb8);
    m.kit.PowerUp({{{}, {}, {}, {}}});
    std::vector<u16> data(P), mask(P);
    int page = -1;
    ASSERT_TRUE(s->BB_MarkQueryPage(0, 0, page, data.data(), mask.data()));
    // Page 0 of each block on sockets 0 to 3.
    const std::vector<u8> erased(P, 0xFF), zeros(P, 0x00);
    std::vector<u8> factory = erased, in_main = erased;
    factory[c.mark] = 0x00;
    if (c.main > 512) in_main[512] = in_main[517] = 0x00;  // image data in the main area
    const PageOut table = GetPage(m.kit, 1023, 0);
    const std::vector<u8> table0 = Bytes(table.p[0], P), table2 = Bytes(table.p[2], P);
    const std::vector<u8>* pages[4][4] = {
        {&factory, &erased, &erased, &zeros},     // block 0
        {&erased, &in_main, &table0, &table2},    // block 1
        {&zeros, &factory, &in_main, &erased},    // block 2
    };
    s->BB_InitialHandleBBMark();
    for (u32 b = 0; b < 3; ++b) {
      std::vector<u16> result(P, 0);
      for (u32 i = 0; i < P; ++i)
        for (int k = 0; k < 4; ++k)
          if (((*pages[b][k])[i] ^ data[i]) & ~mask[i] & 0xFF) result[i] |= (u16)(1u << k);
      s->BB_MarkAnalyzePageResult(0, (int)b, result.data());
    }
    std::vector<u8> scan(1024, 0xAA);
    EXPECT_TRUE(s->BB_GetBadBlockInfo(scan.data()));
    EXPECT_EQ(scan[0], 0x9);
    EXPECT_EQ(scan[1], 0x0);
    EXPECT_EQ(scan[2], 0x3);
  }
}

TEST(Uboot, PartitionIntoTheTableBlocksIsRefused) {
  for (u32 end : {1022u, 1023u}) {
    Uboot m;
    SetParts(m.kit, {{0, 99, 90}, {100, end, 800}});
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.kit.Build(0xb8); }, &msg), 553u);
    EXPECT_EQ(msg, "Partition reaches the BB-table blocks (the last two blocks).");
  }
}

TEST(Uboot, TableLargerThanAPageIsRefused) {
  SchemeKit k(TableGeo(4096, 8, 512, 16));
  SetParts(k, {{0, 99, 90}});
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { k.Build(0xb8); }, &msg), 553u);
  EXPECT_EQ(msg, "Bad block manager does not support creating tables larger than 1 page.");
}

}  // namespace

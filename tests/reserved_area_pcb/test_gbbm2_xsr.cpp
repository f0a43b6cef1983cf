// "Samsung GBBM2 XSR": partition list, "PARTI" page, locked-map header, two-copy
// small pages on a 16-bit bus and sector codes of large special-block pages.
#include <gtest/gtest.h>

#include "BBMgr_Samsung_GBBM2_XSR.h"
#include "Gbbm.h"

namespace {

const u32 kId = 0x106;

Bytes PartiMain(u32 main, std::vector<std::array<u32, 4>> entries) {
  Bytes b(main, 0x00);
  const char* sig = "PARTI";
  std::copy(sig, sig + 5, b.begin());
  b[8] = 0x00, b[9] = 0x10, b[10] = 0x01, b[11] = 0x00;
  b[12] = (u8)entries.size();
  for (size_t q = 0; q < entries.size(); ++q)
    for (int f = 0; f < 4; ++f)
      for (int k = 0; k < 4; ++k) b[16 + 16 * q + 4 * f + k] = (u8)(entries[q][f] >> (8 * k));
  return b;
}

TEST(Gbbm2Xsr, PartitionListEndsAtTheFirstMissingSetting) {
  SchemeKit kit{Geo(256, 8, 512, 16, 8)};
  XsrBase(kit);
  XsrPartition(kit, 1, 0x10, 0x1, 0, 20);
  XsrPartition(kit, 2, 0x20, 0x2, 20, 100);
  XsrPartition(kit, 3, 0x30, 0x3, 120, 90);
  kit.Set("Partition 4 Attribute", 5);  // partition 4 lacks its ID
  kit.MakeImage();
  kit.Build(kId);
  auto* x = kit.As<BBMgr_Samsung_GBBM2_XSR>();
  EXPECT_EQ(x->m_partition_num, 3);
  EXPECT_TRUE(HasLine(kit, "Partition info number is 3 \n"));
  EXPECT_TRUE(HasLine(kit, "Last partition info = 3, ID =   30, Attribute =    3, Start =   78, m_Length =   5A, \n"));
  EXPECT_TRUE(kit.debug.Contains("BBMgr_Samsung_GBBM2_XSR::ctor\n"));
  EXPECT_TRUE(kit.debug.Contains("m_partition_num = 3\n"));
  ASSERT_EQ(kit.PowerUp({{{40, 150}, {}, {}, {}}}), 0);

  // 8-bit small pages: LPCB pages 2 and 3 carry the "PARTI" page with an all-0xFF spare.
  const Bytes parti = Cat({PartiMain(512, {{0x10, 1, 0, 20}, {0x20, 2, 20, 100}, {0x30, 3, 120, 90}}), Fill(16, 0xFF)});
  EXPECT_EQ(PagesOf(kit, 240, 2).page[0], parti);
  EXPECT_EQ(PagesOf(kit, 240, 3).page[0], parti);
  EXPECT_EQ(Slice(PagesOf(kit, 240, 4).page[0], 0, 8), (Bytes{0xFE, 0xFC, 0x00, 0x00, 40, 0, 14, 0}));
  EXPECT_EQ(Slice(PagesOf(kit, 238, 4).page[0], 0, 8), (Bytes{0xFE, 0xFC, 0x01, 0x00, 150, 0, 2, 0}));
  // The "OS:" settings are not asked for.
  for (const std::string& q : kit.host.sf_queries) EXPECT_NE(q.rfind("OS:", 0), 0u) << q;
}

TEST(Gbbm2Xsr, StartAndLengthInBytes) {
  SchemeKit kit{Geo(256, 8, 512, 16, 8)};
  XsrBase(kit);
  const u32 block = 8 * 512;
  XsrPartition(kit, 1, 1, 0, 2 * block, 3 * block);
  XsrPartition(kit, 2, 2, 0, 2 * block - 1, block);
  kit.Set("Partition Table Format start size", 1);
  kit.Build(kId);
  EXPECT_EQ(kit.As<BBMgr_Samsung_GBBM2_XSR>()->m_partition_num, 3);
  ASSERT_EQ(kit.PowerUp(), 0);
  // Entry 2 stands for a partition that was not set: it is all zeros.
  EXPECT_EQ(Slice(PagesOf(kit, 240, 2).page[0], 0, 512), PartiMain(512, {{1, 0, 2, 3}, {2, 0, 1, 1}, {0, 0, 0, 0}}));
  kit.Unset("Partition Table Format start size");
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.PowerUp(); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: Partition Table Format start size");
}

TEST(Gbbm2Xsr, NoPartitionAndThirtyOnePartitions) {
  {
    SchemeKit kit{Geo(256, 8, 512, 16, 8)};
    XsrBase(kit);
    kit.Build(kId);
    EXPECT_EQ(kit.As<BBMgr_Samsung_GBBM2_XSR>()->m_partition_num, 1);
    EXPECT_TRUE(HasLine(kit, "Partition info number is 0 \n"));
  }
  SchemeKit kit{Geo(256, 8, 512, 16, 8)};
  XsrBase(kit);
  for (u32 n = 1; n <= 31; ++n) XsrPartition(kit, n, n, 0, n, 1);
  kit.Build(kId);
  EXPECT_EQ(kit.As<BBMgr_Samsung_GBBM2_XSR>()->m_partition_num, 31);
  for (const std::string& l : kit.host.evt_log) EXPECT_EQ(l.find("Partition info number"), std::string::npos);
  ASSERT_EQ(kit.PowerUp(), 0);
  const Bytes page = PagesOf(kit, 240, 2).page[0];
  EXPECT_EQ(page[12], 31);
  EXPECT_EQ(Slice(page, 496, 16), (Bytes{31, 0, 0, 0, 0, 0, 0, 0, 31, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(Gbbm2Xsr, SixteenBitSmallPagesHoldTwoCopies) {
  SchemeKit kit{Geo(256, 8, 512, 16, 16)};
  XsrBase(kit);
  XsrPartition(kit, 1, 7, 0, 0, 0);
  kit.host.options.insert(8);  // no exchange
  kit.Build(kId);
  ASSERT_EQ(kit.PowerUp({{{40}, {}, {}, {}}}), 0);
  Bytes spare(32, 0xFF);
  spare[5] = 0xFE, spare[21] = 0xFE;
  Bytes pcb(512, 0xFF);
  const char* sig = "LOCKPCHD";
  std::copy(sig, sig + 8, pcb.begin());
  pcb[8] = 1, pcb[9] = 0, pcb[10] = 255, pcb[11] = 0;
  std::fill(pcb.begin() + 12, pcb.begin() + 20, 0);
  EXPECT_EQ(PagesOf(kit, 240, 0).page[0], Cat({pcb, pcb, spare}));
  const Bytes parti = Slice(PartiMain(512, {{7, 0, 0, 0}}), 0, 512);
  EXPECT_EQ(PagesOf(kit, 240, 1).page[0], Cat({parti, parti, spare}));
  const Bytes map = Slice(PagesOf(kit, 240, 2).page[0], 0, 512);
  EXPECT_EQ(Slice(map, 0, 8), (Bytes{0xFE, 0xFC, 0, 0, 40, 0, 14, 0}));
  EXPECT_EQ(PagesOf(kit, 240, 3).page[0], Cat({map, map, spare}));
  EXPECT_EQ(PagesOf(kit, 238, 1).page[0], Fill(1056, 0xFF));
  EXPECT_EQ(PagesOf(kit, 240, 4).page[0], Fill(1056, 0xFF));
}

// The sector code as the target computes it: pairs exchanged, then 4-byte groups
// reversed (b0 b1 b2 b3 -> b2 b3 b0 b1), stored as e1 e0 FF e2.
Bytes SectorCode(const Bytes& page, u32 j) {
  Bytes t(512);
  for (u32 i = 0; i < 512; i += 4) {
    const u32 o = 512 * j + i;
    t[i] = page[o + 2], t[i + 1] = page[o + 3], t[i + 2] = page[o], t[i + 3] = page[o + 1];
  }
  u8 e[3];
  ECC_GenM(e, reinterpret_cast<const u32*>(t.data()), 0);
  return {e[1], e[0], 0xFF, e[2]};
}

TEST(Gbbm2Xsr, LargePagesCarrySectorCodes) {
  SchemeKit kit{Geo(256, 4, 1024, 32, 16)};
  XsrBase(kit);
  XsrPartition(kit, 1, 9, 0, 0, 0);
  kit.Build(kId);
  ASSERT_EQ(kit.PowerUp({{{150}, {}, {}, {}}}), 0);
  // Blank special page: every piece holds the code of an all-0xFF sector, however often asked.
  for (int k = 0; k < 3; ++k) {
    SocketPages b = PagesOf(kit, 239, 1);
    for (int s = 0; s < 4; ++s)
      for (u32 j = 0; j < 4; ++j) {
        EXPECT_EQ(Slice(b.page[s], 2048 + 16 * j + 8, 4), SectorCode(Fill(2048, 0xFF), 0));
        EXPECT_EQ(Slice(b.page[s], 0, 2048), Fill(2048, 0xFF));
      }
  }
  // UPCB#1 page 0: PCB twice, the marker sectors and pieces, each with its code.
  const Bytes u = PagesOf(kit, 238, 0).page[0];
  Bytes pcb(512, 0xFF);
  const char* sig = "ULOCKPCH";
  std::copy(sig, sig + 8, pcb.begin());
  pcb[8] = 1, pcb[9] = 0, pcb[10] = 241, pcb[11] = 0;
  std::fill(pcb.begin() + 12, pcb.begin() + 20, 0);
  Bytes marker(512, 0xFF);
  marker[4] = 0x01, marker[5] = 0xF8, marker[6] = 0, marker[7] = 0;
  EXPECT_EQ(Slice(u, 0, 2048), Cat({Swapped(pcb), Swapped(pcb), marker, marker}));
  Bytes pcb_piece = Swapped(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  Bytes mark_piece(16, 0xFF);
  mark_piece[4] = 0xFE;
  for (u32 j = 0; j < 4; ++j) {
    Bytes want = j < 2 ? pcb_piece : mark_piece;
    const Bytes code = SectorCode(u, j);
    std::copy(code.begin(), code.end(), want.begin() + 8);
    EXPECT_EQ(Slice(u, 2048 + 16 * j, 16), want) << "piece " << j;
  }
  // LPCB page 0 is generated whole: the "PARTI" page in sectors 2 and 3.
  const Bytes l = PagesOf(kit, 240, 0).page[0];
  EXPECT_EQ(Slice(l, 1024, 512), Swapped(Slice(PartiMain(2048, {{9, 0, 0, 0}}), 0, 512)));
  EXPECT_EQ(Slice(l, 2048 + 32 + 8, 4), SectorCode(l, 2));
  // 2048-word pages are not served.
  SchemeKit k2{Geo(256, 4, 2048, 64, 8)};
  XsrBase(k2);
  k2.Build(kId);
  ASSERT_EQ(k2.PowerUp(), 0);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { PagesOf(k2, 238, 0); }, &msg), 552u);
  EXPECT_EQ(msg, "Under development.");
}

}  // namespace

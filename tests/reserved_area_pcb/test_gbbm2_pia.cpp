// "Samsung GBBM2.2 For PIA File": partition list of its own length, one-sector
// maps, page codes in the large-page spare, read-back of the special blocks.
#include <gtest/gtest.h>

#include "BBMgr_GBBM2_PIA_RFS121.h"
#include "Gbbm.h"

namespace {

// Checks the variant that derives its partition list from numbered partition settings and allows
// 127 map entries in all. Settings go into a SchemeKit, Build creates the scheme, PowerUp supplies
// the bad blocks, and pages of the six special blocks are compared with bytes assembled here. The
// tests follow the list from empty to three entries, the conversion of byte values to blocks, the
// spare code of large pages and the map limit.
const u32 kId = 0x4d;

// Builds the 16-byte list header and 16 bytes per entry. The count is written into one byte, so it
// must stay below 256; it is passed separately and has to match the entries.
Bytes Header(u32 count, std::vector<std::array<u32, 4>> entries) {
  Bytes b = {'X', 'S', 'R', 'P', 'A', 'R', 'T', 'I', 0x00, 0x10, 0x01, 0x00, (u8)count, 0, 0, 0};
  for (auto& e : entries)
    for (u32 v : e) b.insert(b.end(), {(u8)v, (u8)(v >> 8), (u8)(v >> 16), (u8)(v >> 24)});
  return b;
}

TEST(Gbbm2Pia, PartitionLists) {
  {
    SchemeKit kit{Geo(256, 8, 512, 16, 8)};
    XsrBase(kit);
    kit.Build(kId);
    // Without partitions the list still has one all-zero entry, so the member is 1 while the log
    // line reports 0. The list ends at byte 16 + 16 = 32, where 0xFF begins.
    EXPECT_EQ(kit.As<BBMgr_GBBM2_PIA_RFS121>()->m_partition_num, 1);
    EXPECT_TRUE(HasLine(kit, "Partition info number is 0 \n"));
    EXPECT_TRUE(kit.debug.Contains("BBMgr_GBBM2_PIA_RFS121::ctor\n"));
    ASSERT_EQ(kit.PowerUp(), 0);
    EXPECT_EQ(Slice(PagesOf(kit, 242, 2).page[0], 0, 33), Cat({Header(1, {{0, 0, 0, 0}}), Fill(1, 0xFF)}));
  }
  SchemeKit kit{Geo(256, 8, 512, 16, 8)};
  XsrBase(kit);
  XsrPartition(kit, 1, 1, 0x10, 0, 100);
  XsrPartition(kit, 2, 2, 0x20, 100, 100);
  XsrPartition(kit, 3, 3, 0x30, 200, 38);
  kit.Build(kId);
  EXPECT_EQ(kit.As<BBMgr_GBBM2_PIA_RFS121>()->m_partition_num, 3);
  EXPECT_TRUE(HasLine(kit, "Partition info number is 3 \n"));
  // The log prints start and length in hex: C8 is 200 and 26 is 38.
  EXPECT_TRUE(HasLine(kit, "Last partition info = 3, ID =    3, Attribute =   30, Start =   C8, m_Length =   26, \n"));
  ASSERT_EQ(kit.PowerUp({{{40, 150}, {}, {}, {}}}), 0);
  // The first three entries, whatever their starts.
  EXPECT_EQ(Slice(PagesOf(kit, 242, 2).page[0], 0, 64), Cat({Header(3, {{1, 0x10, 0, 100}, {2, 0x20, 100, 100}, {3, 0x30, 200, 38}})}));
  // "LOCKPCHD" names the LPCB itself; the maps have one sector.
  const Bytes l = PagesOf(kit, 242, 0).page[0];
  EXPECT_EQ(Slice(l, 0, 12), (Bytes{'L', 'O', 'C', 'K', 'P', 'C', 'H', 'D', 1, 0, 255, 0}));
  // The stored values are RBA indexes. Block 40 goes to 253, index 13, below the two LPCBs; block
  // 150 goes to 244, index 4, above the four lower special blocks.
  EXPECT_EQ(Slice(PagesOf(kit, 242, 4).page[0], 0, 8), (Bytes{0xFE, 0xFC, 1, 0, 40, 0, 13, 0}));
  EXPECT_EQ(Slice(PagesOf(kit, 240, 4).page[0], 0, 8), (Bytes{0xFE, 0xFC, 1, 0, 150, 0, 4, 0}));
  // Read and verify cover the special blocks.
  EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 244u);
  for (const std::string& q : kit.host.sf_queries) {
    EXPECT_NE(q, "NumOfPartEntry");
    EXPECT_NE(q, "EPIAID");
  }
}

TEST(Gbbm2Pia, StartAndLengthInBytes) {
  SchemeKit kit{Geo(256, 64, 1024, 32, 16)};
  XsrBase(kit);
  kit.Set("Partition Table Format start size", 1);
  // A block has 64 * 2048 = 131072 bytes, so the start 4194304 is block 32. The length is one byte
  // short of 33 blocks and is rounded down to 32.
  XsrPartition(kit, 1, 5, 0, 4194304, 4194304 + 131071);
  kit.host.options.insert(8);
  kit.Build(kId);
  ASSERT_EQ(kit.PowerUp(), 0);
  const Bytes l = PagesOf(kit, 242, 0).page[0];
  // On 1024-word pages the list starts in sector 2 of page 0. One partition gives a count of 2,
  // because an all-zero entry follows it.
  EXPECT_EQ(Slice(l, 1024, 48), Cat({Header(2, {{5, 0, 32, 32}, {0, 0, 0, 0}})}));
  // The format setting is read again at power-up, so removing it after Build still raises 553.
  kit.Unset("Partition Table Format start size");
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.PowerUp(); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: Partition Table Format start size");
}

TEST(Gbbm2Pia, LargePagesCarryThePageCodeInTheirSpare) {
  for (bool wide : {false, true}) {
    SchemeKit kit{wide ? Geo(256, 4, 1024, 32, 16) : Geo(256, 4, 2048, 64, 8)};
    XsrBase(kit);
    XsrPartition(kit, 1, 9, 0, 0, 0);
    kit.Build(kId);
    ASSERT_EQ(kit.PowerUp({{{150}, {}, {}, {}}}), 0);
    // The generated "ULOCKPCH" buffer in target order, its spare with the code.
    Bytes pcb(512, 0xFF);
    const char* sig = "ULOCKPCH";
    std::copy(sig, sig + 8, pcb.begin());
    pcb[8] = 1, pcb[9] = 0, pcb[10] = 243, pcb[11] = 0;
    std::fill(pcb.begin() + 12, pcb.begin() + 20, 0);
    Bytes piece = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    Bytes full = Cat({pcb, Fill(1536, 0xFF)});
    // The code covers 2048 bytes holding the PCB once and then 0xFF, although the page stores the
    // PCB twice. It is computed before the exchange, and data and spare are swapped afterwards;
    // the reverse order would give different bytes on the wide bus.
    ecc::BBMgr_GBBM2_PIA_RFS121::GetECC(full.data(), piece.data() + 8);
    if (wide) {
      pcb = Swapped(pcb);
      piece = Swapped(piece);
    }
    const Bytes u = PagesOf(kit, 240, 0).page[0];
    EXPECT_EQ(u, Cat({pcb, pcb, Fill(1024, 0xFF), piece, piece, Fill(32, 0xFF)}));
    // Page 1: map sector twice, then header-only sectors, the map's piece four times.
    const Bytes m = PagesOf(kit, 240, 1).page[0];
    const Bytes sec0 = Slice(m, 0, 512);
    // Block 150 has its replacement at 244, index 4. On the wide bus the header and the entry are
    // exchanged within each word.
    const Bytes head = wide ? Bytes{0xFC, 0xFE, 0, 1, 0, 150, 0, 4} : Bytes{0xFE, 0xFC, 1, 0, 150, 0, 4, 0};
    EXPECT_EQ(Slice(sec0, 0, 8), head);
    EXPECT_EQ(Slice(m, 512, 512), sec0);
    EXPECT_EQ(Slice(m, 1024, 512), Cat({Slice(sec0, 0, 4), Fill(508, 0xFF)}));
    EXPECT_EQ(Slice(m, 1536, 512), Cat({Slice(sec0, 0, 4), Fill(508, 0xFF)}));
    // The header-only sectors repeat the first sector's spare piece, code included, rather than
    // carrying one of their own.
    for (u32 j = 1; j < 4; ++j) EXPECT_EQ(Slice(m, 2048 + 16 * j, 16), Slice(m, 2048, 16));
    EXPECT_EQ(PagesOf(kit, 240, 2).page[0], Fill(2112, 0xFF));
    EXPECT_EQ(PagesOf(kit, 241, 0).page[0], Fill(2112, 0xFF));
  }
}

TEST(Gbbm2Pia, MapLimitIs127) {
  SchemeKit kit{Geo(512, 4, 512, 16, 8)};
  kit.fail_disables_socket = false;
  Areas(kit, 352, 160, 0, 300);
  kit.Set("Partition Table Format start size", 0);
  kit.Build(kId);
  std::vector<u32> bad;
  // The even blocks 2 to 254 are all locked, below 300. Block 300 is the first unlocked one and
  // still fails the socket, because both maps share the limit. The reserve of 160 - 6 = 154 is not
  // exhausted.
  for (u32 b = 1; b <= 127; ++b) bad.push_back(2 * b);
  ASSERT_EQ(kit.PowerUp({{bad, {}, {}, {}}}), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  bad.push_back(300);
  ASSERT_EQ(kit.PowerUp({{bad, {}, {}, {}}}), 0);
  EXPECT_TRUE(HasLine(kit, "Map table is too small for 128 blocks on DUT1 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
}

}  // namespace

// The partition scheme with a flash bad-block table: selection, mapping of the
// table block, the table pages on each socket and their read-back at power-up.
#include <gtest/gtest.h>

#include "BBMgr_MPF_MECC.h"
#include "Schemes8Kit.h"

namespace {

// Each entry gives the first block, the last block and the number of blocks wanted. The data
// partition takes its 90 blocks from the bottom (0 to 89), while the last partition, which holds
// the table, takes its 4 from the top (1020 to 1023).
const std::vector<Part> kLayout = {{0, 99, 90}, {100, 1023, 4}};

struct Mecc {
  explicit Mecc(const BadBlockMgr::BB_SCHEME_PARAMS& g = TableGeo(), const std::vector<Part>& parts = kLayout)
      : kit(g) {
    SetParts(kit, parts);
    // A failed socket has to stay in the job: one test counts two reports from the same socket,
    // and another reads the table page of a socket that has already failed.
    kit.fail_disables_socket = false;
  }
  BBMgr_MPF_MECC* Build() {
    // The settings are checked inside this call, so the layouts in SettingErrors raise here.
    // Mapping needs the bad blocks and waits for PowerUp.
    kit.Build(0xea);
    return kit.As<BBMgr_MPF_MECC>();
  }
  SchemeKit kit;
};

TEST(MpfMecc, SelectsDataBlocksAndTheTableTailAndPreProgramsTheTableBlock) {
  Mecc m;
  // Every block starts out selected, so the loop below also shows that Build deselects the blocks
  // between the two selected ranges.
  m.kit.host.SetBlockDefault(1, true);
  BBMgr_MPF_MECC* s = m.Build();
  ASSERT_NE(s, nullptr);
  for (u32 b = 0; b < 1024; ++b)
    EXPECT_EQ(m.kit.host.BlockSelected(1, b), b < 90 || b >= 1020) << b;
  EXPECT_EQ(m.kit.host.block_enable_updates, 1u);
  EXPECT_EQ(s->BB_QueryStyle(), BBMARK_TABLE);
  EXPECT_EQ(s->GetNumBlocksPreProg(), 2);  // the primary and the generated mirror
  m.kit.PowerUp();
  u32 phys[4];
  EXPECT_EQ(s->GetPreProgBlock(0, phys), 1023u);
  EXPECT_TRUE(HasLine(m.kit, "PreProgram (BB-table) Block # 1023 "));
  EXPECT_EQ(s->GetPreProgBlock(1, phys), 1022u);
  EXPECT_TRUE(HasLinePrefix(m.kit, "BBMgr_MPF_MECC was built on "));
}

TEST(MpfMecc, TableBlockMovesBelowBadBlocksOnItsSocketOnly) {
  Mecc m;
  m.Build();
  // PowerUp takes one list of bad blocks per socket, and Translate returns one physical block per
  // socket for a logical block. Only index 1 has bad blocks here, so index 0 serves as the
  // unshifted reference.
  m.kit.PowerUp({{{}, {50, 1022, 1023}, {}, {}}});
  auto t = m.kit.Translate(1023);
  EXPECT_EQ(t[0], 1023u);
  // Blocks 1023 and 1022 are bad on this socket, so the table takes the next good block below,
  // 1021. The logical blocks under it follow in order: 1022 goes to 1020, 1021 to 1019 and 1020 to
  // 1018.
  EXPECT_EQ(t[1], 1021u);
  EXPECT_EQ(m.kit.Translate(1022)[1], 1020u);  // the partition's blocks below the table block
  EXPECT_EQ(m.kit.Translate(1020)[1], 1018u);
  // The data partition is mapped in the other direction: block 50 is bad, so logical 50 moves up
  // to 51.
  EXPECT_EQ(m.kit.Translate(50)[1], 51u);       // data partition skips
  EXPECT_EQ(m.kit.Translate(50)[0], 50u);
  // These log lines count sockets down from 4, so index 1 appears as 3 and index 0 as 4. The
  // failure masks count up instead, with bit 0 for index 0.
  EXPECT_TRUE(HasLine(m.kit, "Mapped socket: 3  BB/PP-table blocks to: 1021 "));
  EXPECT_TRUE(HasLine(m.kit, "Skt P StartB EndB Size BB"));
  // Read by the heading above: socket 3, partition 1, blocks 100 to 1023, 4 blocks wanted, 2 bad.
  EXPECT_TRUE(HasLine(m.kit, "  3 1  100 1023    4    2"));
  EXPECT_TRUE(HasLine(m.kit, "SKT:3, Blocks mapped 50 --> 51"));
  EXPECT_TRUE(m.kit.host.fail_reports.empty());
}

TEST(MpfMecc, SocketFailures) {
  {  // a table partition of one block fails every socket
    Mecc m(TableGeo(), {{0, 99, 90}, {1023, 1023, 1}});
    m.Build();
    m.kit.PowerUp();
    ASSERT_EQ(m.kit.host.fail_reports.size(), 4u);
    for (const auto& r : m.kit.host.fail_reports) {
      EXPECT_EQ(r.value, 0x4444u);
      EXPECT_EQ(r.op, AlgorithmTypes::READ);
    }
    // The count is 0 because no block is bad here; the size of the partition alone makes the
    // sockets fail.
    EXPECT_TRUE(HasLine(m.kit, "Too many bad (0) blocks in partition 1 on DUT4"));
  }
  {  // a partition short of good blocks
    Mecc m(TableGeo(), {{0, 9, 8}, {1016, 1023, 4}});
    m.Build();
    // Ten blocks less three bad ones leave 7, one short of the 8 wanted. Only index 2 is hit,
    // hence the single report with mask 4 (1 << 2).
    m.kit.PowerUp({{{}, {}, {3, 4, 5}, {}}});
    ASSERT_EQ(m.kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(m.kit.host.fail_reports[0].mask, 4u);
    EXPECT_EQ(m.kit.host.fail_reports[0].value, 1u);
    EXPECT_TRUE(HasLine(m.kit, "Not enough blocks in partition 0 on DUT2 \n"));
  }
  {  // the table block does not leave its partition
    Mecc m(TableGeo(), {{0, 99, 90}, {1020, 1023, 2}});
    m.Build();
    // With 1020 to 1023 all bad, no good block is left down to the start of the partition. Logical
    // 1023 then stays on physical 1023 instead of moving to a block below 1020, which would lie
    // outside the partition.
    m.kit.PowerUp({{{1020, 1021, 1022, 1023}, {}, {}, {}}});
    ASSERT_EQ(m.kit.host.fail_reports.size(), 2u);  // short of blocks, then no table block
    EXPECT_EQ(m.kit.host.fail_reports[1].value, 0x4444u);
    EXPECT_EQ(m.kit.host.fail_reports[1].address, 4u);
    EXPECT_EQ(m.kit.Translate(1023)[0], 1023u);
  }
}

TEST(MpfMecc, SettingErrors) {
  // The layouts sit just past each limit: length 101 in a range of 100 blocks, or a start at 99
  // where the previous partition ends at 99. A slot whose start and end are both all ones does not
  // raise the end-address error, but a slot after it counts as an overlap. An all-ones end with a
  // real start does raise the end-address error.
  struct Case {
    std::vector<Part> parts;
    std::string message;
  } cases[] = {
      {{{0, 1025, 10}}, "Partition End Address exceeds device size."},
      {{{0, 99, 90}, {50, 40, 1}}, "Partition Start address exceeds end address."},
      {{{0, 99, 101}, {100, 1023, 4}}, "Partition length exceeds partition size."},
      {{{0, 99, 90}, {99, 1023, 4}}, "Partition overlap."},
      {{{0, 99, 90}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0}, {200, 1023, 4}}, "Partition overlap."},
      {{{0, 99, 90}, {100, 0xFFFFFFFFu, 4}}, "Partition End Address exceeds device size."},
  };
  for (const Case& c : cases) {
    Mecc m(TableGeo(), c.parts);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.Build(); }, &msg), 553u) << c.message;
    EXPECT_EQ(msg, c.message);
  }
  {
    Mecc m;
    // The layout fills only two slots, yet the length of slot 7 must still be present as a
    // setting.
    m.kit.Unset("QMP Partition 7 Length");
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.Build(); }, &msg), 553u);
    EXPECT_EQ(msg, "Missing parameter: QMP Partition 7 Length");
  }
  {  // End = D passes the settings and stops the mapping
    Mecc m(TableGeo(), {{0, 1024, 90}, {1100, 1100, 0}});
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.Build(); }, &msg), 553u);  // slot 2 past the device
    Mecc n(TableGeo(), {{0, 1024, 90}});
    m.kit.Set("BBT Enabled", 1);
    n.kit.Set("BBT Enabled", 1);
    n.Build();
    EXPECT_EQ(SchemeKit::RaiseCode([&] { n.kit.PowerUp(); }, &msg), 32u);
    EXPECT_EQ(msg, "assert failed: endPart<m_dev_blocks");
  }
  {
    Mecc m;
    m.Build();
    m.kit.PowerUp();
    std::string msg;
    // Logical blocks run from 0 to 1023, so 1024 is the first number refused.
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.kit.Translate(1024); }, &msg), 552u);
    EXPECT_EQ(msg, "Wrong Block # Passed In");
  }
}

TEST(MpfMecc, MarkTable) {
  // The codes pair an index in the 64-entry mark table with the value expected there. Cases with
  // valid 0 show the default mark for the geometry. With valid 1, the entry at the given offset is
  // added and the mask setting changes the codes: offset 4 with masks 2 gives 6 at entries 0 and
  // 4.
  struct Case {
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    u32 valid, offset, masks;
    std::vector<std::pair<u32, u16>> codes;  // every other code below 63 is 0
  } cases[] = {
      // Each named word reads a mark on its own (even codes).
      {TableGeo(1024, 8, 512, 16), 0, 0, 0, {{5, 4}}},
      {Geo8(), 1, 7, 0, {{0, 4}, {7, 4}}},
      {TableGeo(), 0, 0, 0, {{0, 2}}},
      {TableGeo(1024, 16, 256, 8), 1, 2, 1, {{0, 4}, {2, 4}, {5, 4}}},
      {TableGeo(), 1, 4, 2, {{0, 6}, {4, 6}}},
      {TableGeo(), 1, 70, 2, {{0, 2}}},  // an offset past the table is ignored
  };
  for (const Case& c : cases) {
    Mecc m(c.geo);
    if (c.valid) m.kit.Set("Special BB Mark Valid", c.valid);
    m.kit.Set("Bad Block Marker Offset", c.offset);
    m.kit.Set("Bad Block Mark Masks", c.masks);
    BBMgr_MPF_MECC* s = m.Build();
    ASSERT_TRUE(s->HasSpecialBBmark());
    const u16* t = s->GetSpecialBBmark();
    std::vector<u16> want(64, 0);
    // The last entry is 15 whatever the geometry and settings, so marks can only occupy entries 0
    // to 62.
    want[63] = 15;
    for (auto& kv : c.codes) want[kv.first] = kv.second;
    EXPECT_EQ(std::vector<u16>(t, t + 64), want) << c.offset;
  }
}

// The primary page of a socket without bad blocks, as the writer must leave it.
std::vector<u8> CleanPrimary(u32 bus, bool primary = true) {
  // A sector is 512 data bytes plus 16 spare bytes, so the second one starts at 528. The signature
  // fills bytes 512 to 518 and the 9-byte code bytes 519 to 527. Only the first two of the four
  // sectors get a code; the rest of the page stays 0xFF.
  std::vector<u8> p(2112, 0xFF);
  const u8 sig8[7] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF};
  // The 16-bit arrays hold the 8-bit bytes with each pair swapped: 42 62 becomes 62 42. Byte 518
  // pairs with 519, which lies outside the seven bytes, so its 0xC8 has no counterpart in the
  // 8-bit array.
  const u8 sig16[7] = {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xC8};
  const u8 mir8[7] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF};
  const u8 mir16[7] = {0x74, 0x31, 0x42, 0x62, 0xFF, 0x01, 0xC8};
  const u8* s = primary ? (bus == 8 ? sig8 : sig16) : (bus == 8 ? mir8 : mir16);
  std::copy(s, s + 7, p.begin() + 512);
  // The code is taken after the signature has been copied in, so that it is computed from the
  // finished sector.
  std::vector<u8> c0 = NfcCode(p, 0);
  std::copy(c0.begin(), c0.end(), p.begin() + 519);
  std::vector<u8> c1 = NfcCode(p, 528);
  std::copy(c1.begin(), c1.end(), p.begin() + 1047);
  return p;
}

TEST(MpfMecc, TablePagesWithoutBadBlocks) {
  for (u32 bus : {8u, 16u}) {
    Mecc m(bus == 8 ? Geo8() : TableGeo());
    // Mask 0x7 activates indexes 0 to 2 and leaves index 3 out, so one per-socket request shows
    // both the generated page and the plain image.
    m.kit.SetActiveDuts(0x7);
    m.Build();
    m.kit.PowerUp();
    PageOut out = GetPage(m.kit, 1023, 0);
    EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(Bytes(out.p[s], 2112), CleanPrimary(bus)) << bus << " " << s;
    EXPECT_EQ(out.p[3], ImagePage(m.kit, 1023, 0));  // outside the DUT mask: the image
    PageOut mirror = GetPage(m.kit, 1022, 0);
    EXPECT_EQ(Bytes(mirror.p[0], 2112), CleanPrimary(bus, false));
    EXPECT_TRUE(HasLine(m.kit, "PageDataGet Blk:1022 P:0 S:2112 BBT-enabled? 0"));
    // Other pages and blocks are the image.
    PageOut other = GetPage(m.kit, 1023, 1);
    EXPECT_EQ(other.mode, BadBlockMgr::DATA_MODE_SINGLE);
    EXPECT_EQ(other.p[0], ImagePage(m.kit, 1023, 1));
    EXPECT_EQ(GetPage(m.kit, 1021, 0).p[2], ImagePage(m.kit, 1021, 0));
  }
  // The 8-bit page of a clean socket carries the reference code itself.
  const std::vector<u8> p = CleanPrimary(8);
  // CleanPrimary gets its code from NfcCode, so the comparisons above would not notice an error
  // shared by both sides. These fixed bytes tie the helper to a known result.
  EXPECT_EQ(std::vector<u8>(p.begin() + 519, p.begin() + 528),
            (std::vector<u8>{0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}));
}

TEST(MpfMecc, TableEntriesOfBadBlocks) {
  {
    Mecc m(Geo8());
    m.Build();
    m.kit.PowerUp({{{}, {5, 6, 1023}, {10}, {}}});
    PageOut out = GetPage(m.kit, 1023, 0);
    std::vector<u8> p = Bytes(out.p[1], 2112);
    // Each block has two bits in byte b / 4 at bit 2 * (b % 4), and a bad block clears both.
    // Blocks 5 and 6 clear bits 2 to 5 of byte 1, leaving 0xC3; block 1023 clears the top two bits
    // of byte 255.
    EXPECT_EQ(p[1], 0xC3);
    EXPECT_EQ(p[255], 0x3F);
    EXPECT_EQ(std::vector<u8>(p.begin() + 519, p.begin() + 528), NfcCode(p, 0));
    EXPECT_EQ(Bytes(out.p[2], 2112)[2], 0xCF);
    EXPECT_EQ(Bytes(out.p[0], 3), std::vector<u8>(3, 0xFF));
  }
  {  // block 0 (a failed socket still gets its table) on a 16-bit device: pair-swapped
    Mecc m;
    m.Build();
    m.kit.PowerUp({{{0, 5, 1023}, {}, {}, {}}});
    std::vector<u8> p = Bytes(GetPage(m.kit, 1023, 0).p[0], 2112);
    // Block 0 belongs to byte 0 and block 5 to byte 1, but the swap exchanges the two: 0xFC lands
    // in byte 1 and 0xF3 in byte 0. The code is then expected to match the page in its swapped
    // form.
    EXPECT_EQ(p[1], 0xFC);
    EXPECT_EQ(p[0], 0xF3);
    EXPECT_EQ(p[254], 0x3F);
    EXPECT_EQ(p[518], 0xC8);
    EXPECT_EQ(std::vector<u8>(p.begin() + 519, p.begin() + 528), NfcCode(p, 0));
  }
  {  // 4096 blocks: block 2048 behind sector 0's spare bytes
    Mecc m(Geo8(4096), {{0, 99, 90}, {100, 4095, 4}});
    m.Build();
    m.kit.PowerUp({{{2048}, {}, {}, {}}});
    std::vector<u8> p = Bytes(GetPage(m.kit, 4095, 0).p[0], 2112);
    // Block 2048 has map byte 512, the first that no longer fits in sector 0. It moves past the 16
    // spare bytes to 512 + 16 = 528, so the signature at 512 stays intact and the second sector's
    // code covers the entry.
    EXPECT_EQ(p[528], 0xFC);
    EXPECT_EQ(p[512], 0x42);
    EXPECT_EQ(std::vector<u8>(p.begin() + 1047, p.begin() + 1056), NfcCode(p, 528));
  }
}

TEST(MpfMecc, BbtEnabledMapsEveryPartitionAndGeneratesNoPage) {
  Mecc m;
  m.kit.Set("BBT Enabled", 1);
  m.kit.host.SetBlockDefault(1, true);
  m.Build();
  // In this mode the last partition also counts from its start, so its 4 blocks are 100 to 103 and
  // the tail is no longer selected.
  for (u32 b : {0u, 89u, 100u, 103u}) EXPECT_TRUE(m.kit.host.BlockSelected(1, b)) << b;
  for (u32 b : {90u, 104u, 1023u}) EXPECT_FALSE(m.kit.host.BlockSelected(1, b)) << b;
  m.kit.PowerUp({{{101}, {}, {}, {}}});
  EXPECT_EQ(m.kit.Translate(101)[0], 102u);
  // Bad block 101 shifts every later block of the partition up by one, so even the table's usual
  // position gives way.
  EXPECT_EQ(m.kit.Translate(1022)[0], 1023u);
  PageOut out = GetPage(m.kit, 1023, 0);
  EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_SINGLE);
  EXPECT_EQ(out.p[0], ImagePage(m.kit, 1023, 0));
  u32 phys[4];
  EXPECT_EQ(m.kit.scheme->GetPreProgBlock(0, phys), 1023u);
}

// Runs the engine's read-back: by_index[i][s] is the page socket s holds at page
// index i (missing or empty: an erased page).

bool RunReadBack(SchemeKit& kit, const std::vector<std::vector<std::vector<u8>>>& by_index, std::vector<u8>& scan,
                 u32 bus) {
  // The calls follow a fixed order: the initial call first, then a query and an analysis for each
  // page index, and the collected bad blocks last. The return value tells whether a table was
  // found.
  BadBlockMgr* s = kit.scheme;
  EXPECT_EQ(s->BB_InitialHandleBBMark(), 1);
  EXPECT_EQ(s->BB_TableGetNumPages(), 4);
  const u32 n = kit.PageBytes();
  for (int i = 0; i < s->BB_TableGetNumPages(); ++i) {
    int block = -1, page = -1;
    EXPECT_TRUE(s->BB_TableQueryPage(i, block, page));
    // The search covers page 0 of the last four blocks in rising order, so index 3 is block 1023
    // on a 1024-block device.
    EXPECT_EQ(block, (int)kit.params.dev_blocks - 4 + i);
    EXPECT_EQ(page, 0);
    std::vector<std::vector<u16>> words(4);
    u16* bufs[4];
    for (int k = 0; k < 4; ++k) {
      std::vector<u8> bytes = (size_t)i < by_index.size() && (size_t)k < by_index[i].size() && !by_index[i][k].empty() ? by_index[i][k]
                                                                                     : std::vector<u8>(n, 0xFF);
      words[k] = AsWords(bytes, bus);
      bufs[k] = words[k].data();
    }
    if (!s->BB_TableAnalyzeResult(i, bufs)) break;
  }
  scan.assign(kit.params.dev_blocks, 0);
  return s->BB_GetBadBlockInfo(scan.data());
}

TEST(MpfMecc, ReadBackOfWrittenTables) {
  for (u32 bus : {8u, 16u}) {
    Mecc w(bus == 8 ? Geo8() : TableGeo());
    w.Build();
    w.kit.PowerUp({{{7, 1023}, {300}, {}, {1020}}});
    std::vector<std::vector<u8>> primary(4), mirror(4);
    for (int s = 0; s < 4; ++s) primary[s] = Bytes(GetPage(w.kit, 1023, 0).p[s], 2112);
    for (int s = 0; s < 4; ++s) mirror[s] = Bytes(GetPage(w.kit, 1022, 0).p[s], 2112);

    Mecc r(bus == 8 ? Geo8() : TableGeo());
    r.Build();
    std::vector<u8> scan;
    // Mirror pages at index 2 are never a table; primaries at index 3.
    ASSERT_TRUE(RunReadBack(r.kit, {{}, {}, mirror, primary}, scan, bus)) << bus;
    for (u32 b = 0; b < 1024; ++b) {
      // Each scan byte holds one bit per socket: index 0 gives 1, index 1 gives 2 and index 3
      // gives 8.
      const u8 want = b == 7 ? 1 : b == 300 ? 2 : b == 1020 ? 8 : 0;
      EXPECT_EQ(scan[b], want) << bus << " block " << b;  // 1023 is the table's own block
    }
    EXPECT_TRUE(r.kit.host.fail_reports.empty());
    EXPECT_TRUE(HasLine(r.kit, "BB-Signature found in device: 4  block: 1023  index: 3"));
    EXPECT_TRUE(HasLine(r.kit, "BBmark found: s:4 b:1023 i:3, Enabling Erase & Program for BBTABLE block."));
    EXPECT_TRUE(r.kit.host.BlockSelected(1, 1023));
    EXPECT_TRUE(r.kit.host.BlockSelected(0, 1023));
  }
}

TEST(MpfMecc, ReadBackOddEntriesMixedSocketsAndNoTable) {
  Mecc w;
  w.Build();
  w.kit.PowerUp();
  // The page starts as a valid clean table, so its signature is in place. Only map bytes are
  // changed below; the sector code is not recalculated, and the read-back still takes the map.
  std::vector<u8> page = Bytes(GetPage(w.kit, 1023, 0).p[0], 2112);
  // Entries 01 and 10 count as good; 00 as bad (16-bit page: block 4 in byte 0).
  page[0] = 0x9D;  // blocks 7..4: 10 01 11 01, all good
  page[1] = 0x4C;  // blocks 3..0: 01 00 11 00 (0 and 2 bad)
  {
    Mecc r;
    r.kit.Set("Debug Messages in Eventlog", 0);
    r.Build();
    // Build makes records of its own, so they are dropped here; otherwise the check for empty
    // block_enable_sets at the end would not be about the read-back alone.
    r.kit.host.ClearRecords();
    std::vector<u8> scan;
    ASSERT_TRUE(RunReadBack(r.kit, {{}, {}, {}, {page, page, {}, {}}}, scan, 16));
    for (u32 b = 0; b < 8; ++b) EXPECT_EQ(scan[b], b == 0 || b == 2 ? 3 : 0) << b;
    ASSERT_EQ(r.kit.host.fail_reports.size(), 2u);  // active sockets 2 and 3 have none
    EXPECT_EQ(r.kit.host.fail_reports[0].mask, 4u);
    EXPECT_EQ(r.kit.host.fail_reports[0].address, 0x4242u);
    EXPECT_EQ(r.kit.host.fail_reports[0].value, 1u);
    EXPECT_TRUE(HasLine(r.kit, "Fresh and Reprogram devices are mixed 3"));
    EXPECT_TRUE(r.kit.host.block_enable_sets.empty());  // own entry at level 0: nothing
  }
  {
    Mecc r;
    r.Build();
    std::vector<u8> scan;
    // With erased pages on all sockets no table is found, and the result is false instead of an
    // empty map.
    EXPECT_FALSE(RunReadBack(r.kit, {}, scan, 16));
  }
}

}  // namespace

namespace {

TEST(MpfMecc, BbtEnabledOtherThanZeroOrOneIsRefused) {
  // Four scheme numbers share this check. It raises in Build, before any bad block is known.
  for (u32 id : {0xeau, 0xdcu, 0x121u, 0x123u}) {
    for (u32 v : {2u, 0xFFFFFFFFu}) {
      Mecc m;
      m.kit.Set("BBT Enabled", v);
      std::string msg;
      EXPECT_EQ(SchemeKit::RaiseCode([&] { m.kit.Build(id); }, &msg), 553u) << id << " " << v;
      EXPECT_EQ(msg, "BBT Enabled must be 0 or 1.");
    }
  }
}

}  // namespace

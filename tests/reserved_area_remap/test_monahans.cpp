// The NR relocation table schemes: Monahans, its spare-area variants and Boot Rom.
#include <cstring>

#include "BBMgr_Monahans.h"
#include "BBMgr_Monahans_InternalECC_V2.h"
#include "Bch15.h"
#include "BitCodes.h"
#include "Hamming.h"
#include "Kit10b.h"

using namespace s10b;

namespace {

// Builds a scheme, powers it up with the given bad blocks and walks the image.
struct Job {
  SchemeKit kit;
  // Filled by Run with the walk that follows the power-up; TablePage depends on it.
  KitLayout layout;
  explicit Job(const BadBlockMgr::BB_SCHEME_PARAMS& geo) : kit(geo) {}
  // The settings must be applied before Build, which checks them, and the power-up must precede
  // the walk, since the bad block lists decide the relocations the walk sees.
  void Run(u32 id, const Settings& settings, const SocketBlocks& bad) {
    Apply(kit, settings);
    kit.Build(id);
    EXPECT_EQ(kit.PowerUp(bad), 0);
    layout = kit.Walk();
  }
  // Returns a copy of the bytes the scheme supplies for socket s on the last page of block 0,
  // where the relocation table sits. Call it after Run.
  std::vector<u8> TablePage(int s) {
    const KitPage& p = layout.Page(s, 0, kit.params.pages_per_block - 1);
    // An EXPECT is used because a gtest ASSERT returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(p.present && !p.FromImage());
    return p.own;
  }
};

const Settings kR16 = {{"MON: Number of Reserved blocks", 16}};

}  // namespace

// The relocation table and the translation on both bus widths.
TEST(Monahans, TableAndTranslation) {
  // Both heads hold the same 16-bit words, low byte first on x8 and high byte first on x16: tag,
  // count 3, then pairs of bad block and replacement. The pairs are 5 to 0x3FE (1022), 100 to
  // 0x3FD (1021) and 1023 to 0xFFFF. Block 1023 lies in the pool itself, so it gets no replacement
  // and is passed over when replacements are handed out from the top.
  struct Case {
    u8 bus;
    std::vector<u8> head;
  } cases[] = {
      {8, Hex({0x4E, 0x52, 0x03, 0x00, 0x05, 0x00, 0xFE, 0x03, 0x64, 0x00, 0xFD, 0x03, 0xFF, 0x03, 0xFF, 0xFF})},
      {16, Hex({0x52, 0x4E, 0x00, 0x03, 0x00, 0x05, 0x03, 0xFE, 0x00, 0x64, 0x03, 0xFD, 0x03, 0xFF, 0xFF, 0xFF})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bus);
    Job j(Large(c.bus));
    j.Run(0x6c, kR16, {{{5, 100, 1023}, {}, {}, {}}});
    // The 16 reserved blocks are taken off the 1024 of the device, so the walk covers blocks 0 to
    // 1007.
    EXPECT_EQ(j.layout.count, 1008u);
    std::vector<u8> t = j.TablePage(0);
    EXPECT_EQ(Slice(t, 0, 16), c.head);
    // The table region is sized for the whole pool: 4 header bytes plus 16 entries of 4 bytes make
    // 68. Entries that are not used stay 0xFF.
    for (u32 i = 16; i < 68; ++i) ASSERT_EQ(t[i], 0xFF) << i;
    std::vector<u8> img = ImagePage(j.kit, 0, 3);
    // From byte 68 on, the rest of the main area and the spare must come from the image unchanged.
    EXPECT_EQ(Slice(t, 68, t.size() - 68), Slice(img, 68, img.size() - 68));
    EXPECT_EQ(j.layout.Phys(0, 5), 1022u);
    EXPECT_EQ(j.layout.Phys(0, 100), 1021u);
    EXPECT_EQ(j.layout.Phys(0, 6), 6u);
    // Relocation is kept per socket: block 5 is bad on socket 0 only, so socket 1 still uses it in
    // place.
    EXPECT_EQ(j.layout.Phys(1, 5), 5u);
    // The replacement is also kept with the list entry.
    EXPECT_EQ(j.kit.scheme->m_bb_list[0][1].dwExtra, 1021u);
    // A socket without bad blocks: an empty table.
    std::vector<u8> e = j.TablePage(1);
    // Even an empty table carries its tag and a count of zero.
    EXPECT_EQ(Slice(e, 0, 4), c.bus == 8 ? Hex({0x4E, 0x52, 0, 0}) : Hex({0x52, 0x4E, 0, 0}));
    for (u32 i = 4; i < 68; ++i) ASSERT_EQ(e[i], 0xFF) << i;
    // Reads return the image, table page included; the pool is not programmed.
    KitLayout r = j.kit.Walk(KitOp::Read);
    EXPECT_TRUE(r.Page(0, 0, 3).FromImage());
    std::vector<u32> off = Deselected(j.kit);
    ASSERT_EQ(off.size(), 16u);
    EXPECT_EQ(off.front(), 1008u);
    EXPECT_EQ(off.back(), 1023u);
  }
}

// The table needs 4 bytes plus 4 for each reserved block. With 510 blocks that is 2044 bytes and
// is accepted; with 511 it is 2048, the whole main area, and is refused. The 257 block case would
// fit the page but exceeds the 256 blocks of its device, so it meets the range check instead.
TEST(Monahans, SettingChecks) {
  struct Case {
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    Settings settings;
    const char* message;  // null: accepted
  } cases[] = {
      {Large(8), {{"MON: Number of Reserved blocks", 510}}, nullptr},
      {Large(8), {{"MON: Number of Reserved blocks", 511}}, "No Enough space for the BB table\n"},
      {Large(8, 256), {{"MON: Number of Reserved blocks", 257}},
       "the value of 'MON: Number of Reserved blocks' is over range!"},
      {Large(16), {}, "Missed Special Feature 'MON: Number of Reserved blocks'"},
      {Small512(8), kR16, "Only Large page devices supportted by this BBM now"},
  };
  for (const Case& c : cases) {
    SchemeKit kit(c.geo);
    Apply(kit, c.settings);
    std::string msg;
    // A return of 0 means that Build raised nothing; refused settings raise 553 with the text in
    // msg.
    const u32 code = SchemeKit::RaiseCode([&] { kit.Build(0x6c); }, &msg);
    if (!c.message) {
      EXPECT_EQ(code, 0u);
    } else {
      EXPECT_EQ(code, 553u);
      EXPECT_EQ(msg, c.message);
    }
  }
}

// The pool limit applies to each socket on its own. The pool is blocks 61 to 63, so three bad
// blocks just fit on socket 0 while four on socket 1 do not.
TEST(Monahans, PoolSizePerSocket) {
  SchemeKit kit(Large(8, 64));
  kit.Set("MON: Number of Reserved blocks", 3);
  kit.Build(0x6c);
  // Too many bad blocks do not make PowerUp return an error. The socket is reported through the
  // host instead, with mask 0x2 for index 1. The log text counts sockets from the other end, so
  // index 1 appears as DUT3.
  EXPECT_EQ(kit.PowerUp({{{4, 5, 6}, {4, 5, 6, 7}, {}, {}}}), 0);
  EXPECT_TRUE(Logged(kit, "Found too many bad blocks: 4, on DUT3, max allowed is 3 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x2u);
  EXPECT_EQ(kit.host.fail_reports[0].op, AlgorithmTypes::READ);
  // Socket 0 with three bad blocks is accepted: 4, 5, 6 take 63, 62, 61.
  std::array<u32, MAX_SOCKET_NUM> t4 = kit.Translate(4), t6 = kit.Translate(6);
  EXPECT_EQ(t4[0], 63u);
  EXPECT_EQ(t6[0], 61u);
}

// With T set low, a bad block the pool cannot serve fails its socket at power-up
// instead of leaving a wrapped block number for the program pass.
TEST(Monahans, PoolWithoutGoodBlocksFailsTheSocket) {
  SchemeKit kit(Large(8, 64));
  Apply(kit, {{"MON: Number of Reserved blocks", 3}, {"MON: Next Block of Reserved Area", 1}});
  kit.Build(0x6c);
  // PowerUp still returns 0 here; the failure shows in the mask, where 0x4 is the bit of socket
  // index 2.
  EXPECT_EQ(kit.PowerUp({{{}, {}, {5, 6}, {}}}), 0);
  EXPECT_EQ(FailMask(kit), 0x4u);
}

// With the flag at 1, pages 40 to 62 of block 0 are left out of the walk for the first and the
// last socket alike. With 2 they are all present, so the value matters and not just the presence
// of the setting.
TEST(Monahans, ForcedBlankPages) {
  for (u32 flag : {1u, 2u}) {
    SCOPED_TRACE(flag);
    Job j(Large(16, 40, 64));
    j.Run(0x6c, {{"MON: Number of Reserved blocks", 8}, {"MON: Force filling FF to reserved bad block tables", flag}},
          {});
    // Stops before page 63, the table page, which must be present under either flag and is checked
    // on its own below.
    for (u32 p = 0; p < 63; ++p) {
      const bool blank = flag == 1 && p >= 40;
      EXPECT_EQ(j.layout.Page(0, 0, p).present, !blank) << p;
      EXPECT_EQ(j.layout.Page(3, 0, p).present, !blank) << p;
    }
    // The blanking is confined to block 0: page 50 of block 1 still comes from the image.
    EXPECT_TRUE(j.layout.Page(0, 1, 50).FromImage());
    EXPECT_TRUE(j.layout.Page(0, 0, 63).present);
  }
}

// Spare-area codes of the table page, per class and bus width, worked out from
// the code routines over the page as handed to the engine.
TEST(MonahansVariants, SpareCodes) {
  // Ways of filling the spare. SIX and ATMEL put a 6-byte code per 512-byte sector and exchange
  // its byte pairs on x16, while the NATURAL kinds keep the routine's order. HOLES writes no code
  // but blanks half of each 16-byte group. BCH puts one 30-byte code over the page, and
  // BCH_EXCHANGED computes it from pairwise swapped input.
  enum Kind { SIX, SIX_NATURAL, ATMEL, ATMEL_NATURAL, HOLES, BCH, BCH_EXCHANGED };
  struct Case {
    u32 id;
    u8 bus;
    Settings extra;
    Kind kind;
  } cases[] = {
      {0x6c, 8, {}, SIX},
      {0x6c, 16, {}, SIX},
      {0x11e, 16, {}, SIX},
      {0xe9, 16, {}, SIX},
      {0xe9, 8, {{"OMAP ECC Block Cnt", 0}}, HOLES},
      {0xe6, 16, {}, HOLES},
      {0xc9, 8, {{"ECC Byte Swap Enable", 0}}, ATMEL_NATURAL},
      {0xc9, 16, {}, ATMEL},
      {0xc9, 16, {{"ECC Byte Swap Enable", 1}}, ATMEL_NATURAL},
      {0xf8, 8, {}, BCH},
      {0xf8, 16, {}, BCH_EXCHANGED},
      {0xe1, 8, {}, BCH},
      {0xe1, 16, {}, BCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id << " x" << std::dec << (int)c.bus);
    Job j(Large(c.bus, 64));
    Settings s = c.extra;
    // Both names of the reserve size are set for every case, since 0xe1 reads the RBA one and the
    // other ids the MON one.
    s.push_back({"MON: Number of Reserved blocks", 4});
    s.push_back({"RBA area: Number of blocks", 4});
    s.push_back({"Spare area", 1});
    j.Run(c.id, s, {{{7}, {}, {}, {}}});
    std::vector<u8> t = j.TablePage(0);
    std::vector<u8> img = ImagePage(j.kit, 0, 3);
    ASSERT_EQ(t.size(), 2112u);
    std::vector<u8> want = t;  // main area is checked elsewhere; rebuild the spare
    // The spare starts as the image's, and only the code bytes are written over it, so a scheme
    // that disturbs any other spare byte fails the comparison. The BCH input also needs these
    // bytes in place first.
    std::memcpy(want.data() + 2048, img.data() + 2048, 64);
    u8* sp = want.data() + 2048;
    const bool x16 = c.bus == 16;
    if (c.kind == SIX || c.kind == ATMEL || c.kind == SIX_NATURAL || c.kind == ATMEL_NATURAL) {
      // Sector k has its code at spare byte 40 + 6 * k, so the four codes fill bytes 40 to 63
      // exactly.
      for (u32 k = 0; k < 4; ++k) {
        u8 e[6];
        if (c.kind == ATMEL || c.kind == ATMEL_NATURAL)
          ECC_Monahans_2_3BByte(want.data() + 512 * k, e);
        else
          ECC_Monahans_6BYTE(want.data() + 512 * k, e, c.bus / 8);
        const bool pairs = x16 && (c.kind == SIX || c.kind == ATMEL);
        // i ^ 1 exchanges neighbours: 0 with 1, 2 with 3, 4 with 5.
        for (u32 i = 0; i < 6; ++i) sp[40 + 6 * k + i] = pairs ? e[i ^ 1] : e[i];
      }
    } else if (c.kind == HOLES) {
      // Blanks bytes 8 to 15, 24 to 31, 40 to 47 and 56 to 63, and leaves the lower half of each
      // group as in the image.
      for (u32 k = 0; k < 4; ++k) std::memset(sp + 16 * k + 8, 0xFF, 8);
    } else {
      // The code covers the 2048 main bytes and the first 32 spare bytes. Working on a copy keeps
      // the exchange below out of the expected page.
      std::vector<u8> in(want.begin(), want.begin() + 2080);
      if (c.kind == BCH_EXCHANGED)
        for (u32 i = 0; i < 2080; i += 2) std::swap(in[i], in[i + 1]);
      u8 p[30];
      CalBootRomEcc(in.data(), p);
      // The parity is stored last byte first in spare bytes 32 to 61. On x16 the pairs are
      // exchanged as well, so the order starts p[28], p[29], p[26], p[27]. Bytes 62 and 63 keep
      // the image.
      for (u32 i = 0; i < 30; ++i) sp[32 + i] = x16 ? p[(29 - i) ^ 1] : p[29 - i];
    }
    EXPECT_EQ(Slice(t, 2048, 64), Slice(want, 2048, 64));
  }
}

// The codes depend on the 'Spare area' setting, which SpareCodes turns on. Without it, these
// schemes put the table in the main area and leave all 64 spare bytes alone.
TEST(MonahansVariants, WithoutSpareAreaSettingTheSpareIsTheImage) {
  for (u32 id : {0x6cu, 0xc9u, 0xe6u, 0xe9u, 0xf8u, 0x11eu}) {
    SCOPED_TRACE(id);
    Job j(Large(16, 64));
    j.Run(id, {{"MON: Number of Reserved blocks", 4}}, {});
    EXPECT_EQ(Slice(j.TablePage(2), 2048, 64), Slice(ImagePage(j.kit, 0, 3), 2048, 64));
  }
}

// For 0xe9 the answer depends on the block: blocks below 'OMAP ECC Block Cnt' give 0, later ones
// 15, and leaving the setting out acts like a count of 1. This matches SpareCodes, where block 0
// carries computed codes by default but blanked bytes with a count of 0.
TEST(MonahansVariants, OnChipEccState) {
  struct Case {
    u32 id;
    Settings extra;
    int block0, block1, block5;
  } cases[] = {
      {0xe6, {}, 15, 15, 15},
      {0xe9, {}, 0, 15, 15},
      {0xe9, {{"OMAP ECC Block Cnt", 0}}, 15, 15, 15},
      {0xe9, {{"OMAP ECC Block Cnt", 3}}, 0, 0, 15},
      {0x6c, {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SchemeKit kit(Large(16, 64));
    Apply(kit, c.extra);
    kit.Set("MON: Number of Reserved blocks", 4);
    BadBlockMgr* s = kit.Build(c.id);
    // Asked straight after Build, so the answer rests on the id and the settings and needs no
    // power-up.
    EXPECT_EQ(s->QueryExpOnChipECCState(0), c.block0);
    EXPECT_EQ(s->QueryExpOnChipECCState(1), c.block1);
    EXPECT_EQ(s->QueryExpOnChipECCState(5), c.block5);
  }
}

// The pool here is blocks 4080 to 4095, so 4015 lies outside it. A bad 4015 therefore fails the
// socket through a check of its own and not through the pool limit.
TEST(MonahansVariants, ReserveBbtNeedsBlock4015) {
  SchemeKit kit(Large(16, 4096, 2));
  kit.Set("MON: Number of Reserved blocks", 16);
  kit.Build(0x11e);
  EXPECT_EQ(kit.PowerUp({{{}, {4015}, {}, {}}}), 0);
  EXPECT_TRUE(Logged(kit, "Block 4015 is bad on Skt3 \n"));
  EXPECT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(FailMask(kit), 0x2u);
  // The socket still gets its table.
  BadBlockMgr* s = kit.scheme;
  kit.MakeImage();
  ImagePageInfo w = kit.Window(0, 1);
  BadBlockMgr::DATA_MODE_E mode;
  u8* pp[4];
  // Blocks have two pages here, so page 1 is the last one and holds the table. It is fetched
  // straight from the scheme for all four sockets.
  s->PageDataGet(0, 1, mode, pp, w);
  // On x16 the count is stored high byte first in bytes 2 and 3, so a count of 1 shows in byte 3.
  EXPECT_EQ(pp[1][3], 0x01);  // one entry
}

// Boot Rom: pool from the RBA settings, both directions.
TEST(BootRom, Directions) {
  // The pool is blocks 1004 to 1023. With direction 1, or none given, replacements run down from
  // 1023; with 0 or 2 they run up from 1004. In the last case 1005 is bad, so block 100 skips to
  // 1006 and the entry of 1005 itself is 0x03ED with 0xFFFF.
  struct Case {
    Settings extra;
    SocketBlocks bad;
    u32 b5, b100;
    std::vector<u8> entry2;  // third entry, when present
  } cases[] = {
      {{}, {{{5, 100}, {}, {}, {}}}, 1023, 1022, {}},
      {{{"Reserved block direction", 1}}, {{{5, 100}, {}, {}, {}}}, 1023, 1022, {}},
      {{{"Reserved block direction", 0}}, {{{5, 100}, {}, {}, {}}}, 1004, 1005, {}},
      {{{"Reserved block direction", 2}}, {{{5, 100}, {}, {}, {}}}, 1004, 1005, {}},
      {{{"Reserved block direction", 0}}, {{{5, 100, 1005}, {}, {}, {}}}, 1004, 1006, Hex({0x03, 0xED, 0xFF, 0xFF})},
  };
  for (const Case& c : cases) {
    Job j(Large(16));
    Settings s = c.extra;
    s.push_back({"RBA area: Number of blocks", 20});
    j.Run(0xe1, s, c.bad);
    EXPECT_EQ(j.layout.count, 1004u);
    EXPECT_EQ(j.layout.Phys(0, 5), c.b5);
    EXPECT_EQ(j.layout.Phys(0, 100), c.b100);
    std::vector<u8> t = j.TablePage(0);
    if (!c.entry2.empty()) {
      // The third entry starts at 4 header bytes plus two entries of 4 bytes, which is 12.
      EXPECT_EQ(Slice(t, 12, 4), c.entry2);
    }
    EXPECT_EQ(Deselected(j.kit).front(), 1004u);
  }
}

TEST(BootRom, StartBlock) {
  // Replacements start at the given block. From 500, which is bad, block 5 gets 501; from 1010 it
  // gets 1010 and the bad 1004 does not matter.
  struct Case {
    u32 start;
    u32 pool_low;  // T - R: listed blocks from here on read 0xFFFF
    u32 b5;
  } cases[] = {{500, 500, 501}, {1010, 1004, 1010}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Job j(Large(8));
    j.Run(0xe1, {{"RBA area: Number of blocks", 20}, {"RBA area: Start block", c.start}, {"Reserved block direction", 0}},
          {{{5, c.pool_low}, {}, {}, {}}});
    EXPECT_EQ(j.layout.Phys(0, 5), c.b5);
    std::vector<u8> t = j.TablePage(0);
    EXPECT_EQ(Slice(t, 8, 4), Hex({(int)(c.pool_low & 0xFF), (int)(c.pool_low >> 8), 0xFF, 0xFF}));
    std::vector<u32> off = Deselected(j.kit);
    // The deselected range follows the number of reserved blocks alone and does not move with the
    // start block.
    EXPECT_EQ(off.front(), 1004u);
    EXPECT_EQ(off.back(), 1023u);
  }
}

TEST(BootRom, SettingChecks) {
  struct Case {
    Settings settings;
    const char* message;
  } cases[] = {
      {{}, "Missed Special Feature 'RBA area: Number of blocks'"},
      {{{"RBA area: Number of blocks", 1025}}, "the value of 'RBA area: Number of blocks' is over range!"},
      // A table past the main area would overrun the page.
      {{{"RBA area: Number of blocks", 511}}, "No Enough space for the BB table\n"},
  };
  // 1025 is one more than the 1024 blocks of the device. 511 meets the same table size limit as in
  // the Monahans checks.
  for (const Case& c : cases) {
    SchemeKit kit(Large(8));
    Apply(kit, c.settings);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xe1); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
  }
}

// Uses the flag value that blanks pages 40 to 62 for 0x6c in ForcedBlankPages; 0xe1 must ignore
// it. Page 63 is left out because it holds the table.
TEST(BootRom, NoBlankPages) {
  Job j(Large(16, 40, 64));
  j.Run(0xe1, {{"RBA area: Number of blocks", 8}, {"MON: Force filling FF to reserved bad block tables", 1}}, {});
  for (u32 p = 40; p < 63; ++p) EXPECT_TRUE(j.layout.Page(0, 0, p).FromImage()) << p;
}

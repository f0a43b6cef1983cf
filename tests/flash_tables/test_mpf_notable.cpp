// The partition schemes without a table of their own: on-chip ECC state by
// block, and the DaVinci boot partitions that keep bad blocks in place.
#include <gtest/gtest.h>

#include "BBMgr_MPF_DaVinci.h"
#include "BBMgr_MPF_IECC.h"
#include "Schemes8Kit.h"

namespace {

// The first two partitions want 18 of their 20 blocks, so each can lose two before it runs short.
const std::vector<Part> kParts = {{0, 19, 18}, {20, 39, 18}, {40, 1023, 900}};

struct NoTable {
  explicit NoTable(u32 id, const std::vector<Part>& parts = kParts) : id(id), kit(TableGeo()) {
    SetParts(kit, parts);
    kit.fail_disables_socket = false;
  }
  BadBlockMgr* Build() { return kit.Build(id); }
  u32 id;
  SchemeKit kit;
};

TEST(MpfIecc, OnChipEccStateFromTheStartBlock) {
  // With the setting absent, the start block is expected to be 0, so every block reports 15. With
  // start 100, blocks 0 to 99 report 0 and block 100 is the first to report 15.
  struct Case {
    bool set;
    u32 start;
  } cases[] = {{true, 100}, {false, 0}};
  for (const Case& c : cases) {
    NoTable m(0x101);
    if (c.set) m.kit.Set("Internal ECC Starting Block #", c.start);
    BadBlockMgr* s = m.Build();
    for (u32 b : {0u, 99u, 100u, 1023u}) EXPECT_EQ(s->QueryExpOnChipECCState((int)b), b < c.start ? 0 : 15) << b;
    EXPECT_TRUE(HasLinePrefix(m.kit, "BBMgr_MPF_IECC was built on "));
  }
}

TEST(MpfIecc, EveryPartitionMappedNoTableNoPreProgram) {
  NoTable m(0x101);
  m.kit.host.SetBlockDefault(1, true);
  BadBlockMgr* s = m.Build();
  for (u32 b = 0; b < 1024; ++b) {
    // Each partition is selected from its own start for its own length: 0 to 17, 20 to 37 and 40
    // to 939. The last one gets no treatment from the top end.
    const bool want = b < 18 || (b >= 20 && b < 38) || (b >= 40 && b < 940);
    EXPECT_EQ(m.kit.host.BlockSelected(1, b), want) << b;
  }
  EXPECT_EQ(s->BB_QueryStyle(), BBMARK_TABLE);
  EXPECT_EQ(s->BB_TableGetNumPages(), 0);
  std::vector<u8> scan(1024);
  // The style is still the table style, but with no pages to read the scheme has no bad-block
  // information to hand back.
  EXPECT_FALSE(s->BB_GetBadBlockInfo(scan.data()));
  EXPECT_EQ(s->GetNumBlocksPreProg(), 0);
  m.kit.PowerUp({{{}, {5, 1023}, {}, {}}});
  EXPECT_EQ(m.kit.Translate(5)[1], 6u);
  EXPECT_EQ(m.kit.Translate(5)[2], 5u);
  // A bad block moves only the logical blocks at or above it in its partition, so bad block 1023
  // leaves 1022 in place.
  EXPECT_EQ(m.kit.Translate(1022)[1], 1022u);
  PageOut out = GetPage(m.kit, 1023, 0);
  EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_SINGLE);
  EXPECT_EQ(out.p[2], ImagePage(m.kit, 1023, 0));
}

TEST(MpfDaVinci, BootPartitionsKeepBadBlocksAndLeaveTheirPagesOut) {
  NoTable m(0x11c);
  BadBlockMgr* s = m.Build();
  EXPECT_TRUE(s->BBMDisturbBlankCheck());
  EXPECT_EQ(m.kit.As<BBMgr_MPF_DaVinci>()->m_dwKernelBlock, 50u);
  m.kit.PowerUp({{{}, {}, {7, 60}, {}}});
  // Block 7 lies in a boot partition, so the mapping does not shift and block 8 keeps its place
  // too. The bad block is left out at page level instead: the socket gets a null page pointer
  // while the others still get the image.
  EXPECT_EQ(m.kit.Translate(7)[2], 7u);
  EXPECT_EQ(m.kit.Translate(8)[2], 8u);
  EXPECT_EQ(m.kit.Translate(60)[2], 61u);  // past the boot partitions: skipped
  for (u32 page = 0; page < 2; ++page) {
    PageOut out = GetPage(m.kit, 7, page);
    EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    EXPECT_EQ(out.p[2], nullptr);
    EXPECT_EQ(out.p[1], ImagePage(m.kit, 7, page));
  }
  EXPECT_TRUE(HasLine(m.kit, "Device bad block igored DUT 2 block#: 7"));
  // Block 60 is bad on index 2 as well, but here the mapping has already replaced it, so one image
  // page serves all sockets.
  PageOut beyond = GetPage(m.kit, 60, 0);  // above the kernel block
  EXPECT_EQ(beyond.mode, BadBlockMgr::DATA_MODE_SINGLE);
  EXPECT_EQ(beyond.p[2], ImagePage(m.kit, 60, 0));
  EXPECT_TRUE(HasLine(m.kit, "SKT:2, Blocks mapped 7 --> Not used"));
  EXPECT_TRUE(m.kit.host.fail_reports.empty());
}

TEST(MpfDaVinci, BootPartitionFailsOnlyWithoutAnyGoodBlock) {
  std::vector<u32> all, all_but_one;
  // The partition covers blocks 1 to 19 and index 0 loses all of them. Index 1 keeps block 1 as
  // its single good block, which is enough to pass.
  for (u32 b = 1; b <= 19; ++b) all.push_back(b);
  all_but_one.assign(all.begin() + 1, all.end());
  NoTable m(0x11c, {{1, 19, 1}, {20, 39, 18}, {40, 1023, 900}});
  m.Build();
  m.kit.PowerUp({{all, all_but_one, {}, {}}});
  ASSERT_EQ(m.kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(m.kit.host.fail_reports[0].mask, 1u);
  EXPECT_EQ(m.kit.host.fail_reports[0].value, 1u);
  EXPECT_TRUE(HasLine(m.kit, "Not enough good blocks in partition 0 on DUT4 \n"));
}

TEST(MpfDaVinci, ImageSignatureOfBlockOne) {
  // Three bytes decide the result: ED AC A1 passes, ED followed by other values does not, and a
  // zero in the second byte passes whatever stands beside it in this case. The fourth byte is 0x77
  // throughout and only shows up in the message.
  struct Case {
    u8 b1, b2, b3;
    bool passes;
  } cases[] = {{0xED, 0xAC, 0xA1, true}, {0x12, 0x34, 0x56, false}, {0xED, 0x12, 0x34, false}, {0x12, 0x00, 0x56, true}};
  for (const Case& c : cases) {
    NoTable m(0x11c);
    m.Build();
    m.kit.PowerUp();
    m.kit.MakeImage();
    // The simulated image holds two pages per block, so page 0 of block 1 starts two pages in.
    u8* p = m.kit.host.image.data() + (size_t)1 * 2 * m.kit.PageBytes();
    p[1] = c.b1;
    p[2] = c.b2;
    p[3] = c.b3;
    p[4] = 0x77;
    std::string msg;
    const u32 code = SchemeKit::RaiseCode([&] { GetPage(m.kit, 1, 0); }, &msg);
    EXPECT_EQ(code, c.passes ? 0u : 552u) << (int)c.b1;
    if (!c.passes) {
      EXPECT_EQ(msg, "Signature missing in image.");
      char line[64];
      std::snprintf(line, sizeof line, "Image does not have proper Signature- %2X %2X %2X 77!", c.b1, c.b2, c.b3);
      EXPECT_TRUE(HasLine(m.kit, line));
    }
    EXPECT_EQ(SchemeKit::RaiseCode([&] { GetPage(m.kit, 1, 1); }), 0u);  // page 0 only
  }
}

}  // namespace

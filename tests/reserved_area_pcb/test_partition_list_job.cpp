// The XSR partition list as a whole job: a list that simply ends after its one
// entry is no error, so the host records no raise, and the partition page on
// every device carries that entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobRig.h"

namespace {

typedef std::vector<u8> Bytes;

Bytes Le32(u32 v) { return {(u8)v, (u8)(v >> 8), (u8)(v >> 16), (u8)(v >> 24)}; }
Bytes Swapped(Bytes b) {
  for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

struct Case {
  u32 id;
  const char* sig;  // partition page signature
  u32 specials;     // special blocks paged after the image
};

TEST(PartitionListJob, OneEntryEndsTheListWithoutARaise) {
  const Case cases[] = {{0x106, "PARTI\0\0\0", 3}, {0x4d, "XSRPARTI", 6}, {0xac, "XSRPARTI", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    JobRig job;
    job.Set("Bad block handling type", c.id);
    job.Set("RBA area: Start block", 1000);
    job.Set("RBA area: Number of blocks", 24);
    job.Set("UBA area: Start block", 2);
    job.Set("Unlocked area: Start block", 500);
    job.Set("BootCode SizeBlock", 3);
    job.Set("Partition Table Format start size", 0);
    job.Set("Partition 1 ID", 0x51);
    job.Set("Partition 1 Attribute", 0x2);
    job.Set("Partition 1 Start", 0);
    job.Set("Partition 1 Length", 990);
    job.MakeImage(16, 0x4D106AC + c.id);
    const std::vector<u32> bad[4] = {{}, {5, 600}, {2, 1001}, {100, 1023}};
    job.Up(bad);
    SimBoardHost& h = job.host();
    EXPECT_TRUE(h.raises.empty()) << h.raises[0].message;
    EXPECT_NE(std::find(h.evt_log.begin(), h.evt_log.end(), "Partition info number is 1 \n"), h.evt_log.end());
    ASSERT_TRUE(h.fail_reports.empty());
    const u32 first_special = job.e->m_bb_mgr_p->NumBlocksProgGet() - c.specials;
    ImagePageInfo head = job.Window(0, 10, 0), tail = job.Window(10, c.specials, first_special);
    for (ImagePageInfo* w : {&head, &tail}) ASSERT_EQ(job.e->Program(*w), OP_PASS);
    for (ImagePageInfo* w : {&head, &tail}) ASSERT_EQ(job.e->Verify(*w), OP_PASS);
    EXPECT_TRUE(h.raises.empty());

    // Header, the count 1 (Start 0 is not counted) and the one entry, as the
    // LPCB's page 0 holds them in sectors 2 and 3 (byte pairs exchanged).
    Bytes want(c.sig, c.sig + 8);
    for (u32 v : {0x11000u, 1u, 0x51u, 0x2u, 0u, 990u}) {
      const Bytes w = Le32(v);
      want.insert(want.end(), w.begin(), w.end());
    }
    want = Swapped(want);
    for (unsigned d = 0; d < 4; ++d) {
      u32 found = 0;
      for (u32 b = 1000; b < 1024; ++b) {
        const Bytes page = job.DevicePage(d, b, 0);
        for (u32 sector : {2u, 3u})
          if (std::equal(want.begin(), want.end(), page.begin() + 512 * sector)) ++found;
      }
      EXPECT_EQ(found, 2u) << "device " << d;
    }
  }
}

}  // namespace

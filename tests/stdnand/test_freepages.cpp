// Free-page skipping: which pages the program passes leave out.
#include <set>

#include "EngineRig.h"

namespace {
// Page data of the test scheme: block -> page -> bytes (all 0xFF unless set).
struct Pages {
  std::map<u32, std::map<u32, std::vector<u8>>> data;
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SINGLE;
  std::set<u32> null_pages;
  std::vector<u8>& Page(u32 block, u32 page) {
    // The map creates a missing page on first access, and an empty vector marks it as not yet
    // filled. Map nodes don't move, so a pointer handed to the engine survives the creation of
    // other pages.
    std::vector<u8>& p = data[block][page];
    if (p.empty()) p.assign(2112, 0xFF);
    return p;
  }
};
Pages g_pages;

struct FreeRig : EngineRig {
  // The setting has to be in place before Init, because Initialize reads it and allocates the
  // free-page status by it. Null leaves both settings off.
  explicit FreeRig(const char* setting) {
    ResetTestScheme();
    g_pages = Pages();
    UseTestScheme();
    if (setting) Set(setting, 1);
    g_test_scheme.page_data = [](u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* p[4]) {
      mode = g_pages.mode;
      u8* d = g_pages.null_pages.count(page) ? nullptr : g_pages.Page(block, page).data();
      // All four sockets get the same buffer in either mode, so a per-socket test differs from a
      // shared one by the mode alone.
      for (int s = 0; s < 4; ++s) p[s] = d;
    };
    Init();
  }
  // Every page of the block holds data except the given ones.
  void Free(u32 block, std::set<u32> free_pages) {
    // Byte 7 alone decides: 0x12 there makes the page data, 0xFF leaves it all ones. All 64 pages
    // are rewritten, so a later Free(2, {}) turns a formerly free page 3 into data.
    for (u32 p = 0; p < 64; ++p) g_pages.Page(block, p)[7] = free_pages.count(p) ? 0xFF : 0x12;
  }
  std::set<u32> Skipped(u32 block) {
    std::set<u32> s;
    for (u32 p = 0; p < 64; ++p)
      if (e->SkipPageAsFree(block, p)) s.insert(p);
    return s;
  }
  ImagePageInfo impi = {};
};

// Both ends are included: Range(40, 63) holds 24 pages.
std::set<u32> Range(u32 first, u32 last) {
  std::set<u32> s;
  for (u32 p = first; p <= last; ++p) s.insert(p);
  return s;
}
}  // namespace

TEST(FreePages, NothingExaminedWhenBothSettingsAreOff) {
  FreeRig rig(nullptr);
  rig.Free(2, {3, 5});
  EXPECT_EQ(rig.e->CheckBlockFreePages(rig.impi, 2), 1);
  EXPECT_EQ(g_test_record.page_data_calls, 0u);
  EXPECT_TRUE(rig.Skipped(2).empty());
  // No status array exists with both settings off, so SkipPageAsFree must answer without one.
  EXPECT_EQ(rig.e->m_pPageFreeStatus, nullptr);
}

TEST(FreePages, SkipFreePagesLeavesOutEveryAllOnesPage) {
  FreeRig rig("Skip Free Pages");
  rig.Free(2, {3, 5});
  g_pages.null_pages = {9};  // a page the scheme gives no data for is not free
  rig.e->CheckBlockFreePages(rig.impi, 2);
  EXPECT_EQ(g_test_record.page_data_calls, 64u);
  EXPECT_EQ(rig.Skipped(2), (std::set<u32>{3, 5}));
  EXPECT_TRUE(rig.Skipped(3).empty());
  EXPECT_TRUE(rig.debug().Contains("Within a block, Free Pages which is filled with all 0xFF will skip programming\n"));
}

TEST(FreePages, SkipLastFreeSpaceLeavesOutOnlyTheTrailingRun) {
  FreeRig rig("Skip Last Free Space");
  std::set<u32> free_pages = Range(40, 63);
  // Page 20 is all ones, but data pages 21 to 39 follow it, so it isn't part of the trailing run.
  free_pages.insert(20);
  rig.Free(2, free_pages);
  rig.Free(3, {10, 11});  // last page holds data
  rig.e->CheckBlockFreePages(rig.impi, 2);
  rig.e->CheckBlockFreePages(rig.impi, 3);
  EXPECT_EQ(rig.Skipped(2), Range(40, 63));
  EXPECT_EQ(rig.e->m_pBlockLastFreeSpaceBgnPage[2], 40u);
  EXPECT_TRUE(rig.Skipped(3).empty());
  // 0xFFFF means no trailing run; it lies above the page numbers 0 to 63.
  EXPECT_EQ(rig.e->m_pBlockLastFreeSpaceBgnPage[3], 0xFFFFu);
}

TEST(FreePages, PerSocketPagesAreNeverFree) {
  FreeRig rig("Skip Free Pages");
  g_pages.mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
  rig.Free(4, Range(0, 63));
  rig.e->CheckBlockFreePages(rig.impi, 4);
  EXPECT_EQ(g_test_record.page_data_calls, 64u);
  EXPECT_TRUE(rig.Skipped(4).empty());
}

TEST(FreePages, LaterPassesReuseTheFirstExamination) {
  FreeRig rig("Skip Free Pages");
  rig.Free(2, {3});
  rig.Free(3, {7});
  rig.e->CheckBlockFreePages(rig.impi, 2);
  rig.e->CheckBlockFreePages(rig.impi, 3);
  // The next devices: the same image from block 2 again; the pages changed meanwhile.
  rig.Free(2, {});
  const u32 calls = g_test_record.page_data_calls;
  rig.e->CheckBlockFreePages(rig.impi, 2);
  rig.e->CheckBlockFreePages(rig.impi, 3);
  EXPECT_EQ(g_test_record.page_data_calls, calls);
  // Page 3 now holds data, so a second examination would have dropped it from the set.
  EXPECT_EQ(rig.Skipped(2), (std::set<u32>{3}));
  EXPECT_EQ(rig.Skipped(3), (std::set<u32>{7}));
  // Nor cleared by a power cycle.
  rig.e->PowerUp();
  rig.e->PowerDown();
  EXPECT_EQ(rig.Skipped(2), (std::set<u32>{3}));
}

TEST(FreePages, BlocksBeyondTheImageAreNotExamined) {
  FreeRig rig("Skip Free Pages");
  // Set directly because the rig takes one setting; the status arrays already exist through Skip
  // Free Pages.
  rig.e->m_bSkipLastFreeSpace = true;
  rig.Free(1023, {63});
  rig.e->CheckBlockFreePages(rig.impi, 1023);  // the last image block
  EXPECT_EQ(g_test_record.page_data_calls, 64u);
  EXPECT_TRUE(rig.e->SkipPageAsFree(1023, 63));
  rig.Free(1024, Range(0, 63));
  rig.Free(5000, Range(0, 63));
  rig.e->CheckBlockFreePages(rig.impi, 1024);
  rig.e->CheckBlockFreePages(rig.impi, 5000);
  EXPECT_EQ(g_test_record.page_data_calls, 64u);
  EXPECT_TRUE(rig.Skipped(1024).empty());
  EXPECT_TRUE(rig.Skipped(5000).empty());
  // The page itself does test as all ones, so it is the block number, not the data, that keeps it
  // from being skipped.
  EXPECT_EQ(rig.e->CheckPageFree(g_pages.Page(1024, 0).data(), 1024, 0, 1056), 1);
  // This leaves only the trailing-run rule. Block 1023 has a run of one page, 63, while block 1024
  // has no recorded run.
  rig.e->m_bSkipFreePages = false;
  EXPECT_FALSE(rig.e->SkipPageAsFree(1024, 63));
  EXPECT_TRUE(rig.e->SkipPageAsFree(1023, 63));
}

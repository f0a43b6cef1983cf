// The page store the devices of a board share: identical contents held once,
// only up to their last word that is not erased, given back when no page holds them.
#include <gtest/gtest.h>

#include <vector>

#include "SimBoard.h"
#include "nand/SimPageStore.h"

namespace {

std::vector<u16> Content(u32 seed, u32 n) {
  std::vector<u16> w(n);
  for (u32 i = 0; i < n; ++i) w[i] = (u16)((seed * 2654435761u + i * 40503u) >> 7);
  w[n - 1] = 0x1234;
  return w;
}

TEST(SimPageStore, SharesCountsAndReuses) {
  SimPageStore s;
  const std::vector<u16> a = Content(1, 1024), b = Content(2, 1024), c = Content(3, 7);
  const SimPageStore::Ref ra = s.Intern(a.data(), 1024);
  const SimPageStore::Ref rb = s.Intern(b.data(), 1024);
  EXPECT_NE(ra, rb);
  EXPECT_EQ(s.Intern(a.data(), 1024), ra);  // not the last one interned: found by content
  EXPECT_EQ(s.Intern(a.data(), 1000), s.Intern(a.data(), 1000));
  EXPECT_NE(s.Intern(a.data(), 1000), ra);  // a shorter content is another content
  EXPECT_EQ(std::vector<u16>(s.Data(ra), s.Data(ra) + s.Length(ra)), a);
  const u64 two = s.Bytes();

  // Held twice: one release keeps it; the second gives it back for reuse.
  s.Release(ra);
  EXPECT_EQ(std::vector<u16>(s.Data(ra), s.Data(ra) + s.Length(ra)), a);
  s.Release(ra);
  const SimPageStore::Ref rc = s.Intern(b.data(), 1024);
  EXPECT_EQ(rc, rb);
  const SimPageStore::Ref again = s.Intern(Content(4, 1024).data(), 1024);
  EXPECT_EQ(again, ra);  // the freed entry and its space
  EXPECT_EQ(s.Bytes(), two);
  EXPECT_EQ(s.Length(SimPageStore::kErased), 0u);

  // Many contents: each still found by content after the table grows.
  std::vector<SimPageStore::Ref> refs;
  for (u32 k = 0; k < 3000; ++k) refs.push_back(s.Intern(Content(100 + k, 3 + k % 50).data(), 3 + k % 50));
  for (u32 k = 0; k < 3000; k += 7) EXPECT_EQ(s.Intern(Content(100 + k, 3 + k % 50).data(), 3 + k % 50), refs[k]);
  EXPECT_NE(s.Intern(c.data(), 7), SimPageStore::kErased);
  EXPECT_GE(SimPageStore::PeakBytes(), s.Bytes());
}

// Four devices programmed alike hold one copy, without the erased tail.
TEST(SimPageStore, BoardDevicesShareIdenticalPages) {
  SimBoard board;
  const u64 tables = board.PageStore().Bytes();  // the devices' page tables
  EXPECT_GE(tables, 4u * 1024u * 64u * sizeof(SimPageStore::Ref));
  std::vector<u16> page(1056, 0xFFFF);
  for (u32 i = 0; i < 1000; ++i) page[i] = (u16)(i * 7919u);
  for (u32 p = 0; p < 8; ++p) {
    page[0] = (u16)p;
    for (unsigned d = 0; d < 4; ++d) board.Dut(d).ProgramRaw(3, p, 0, page.data(), 1056);
  }
  const u64 held = board.PageStore().Bytes() - tables;
  EXPECT_GE(held, 8u * 1000u * 2u);
  EXPECT_LT(held, 8u * 1056u * 2u + 64u * 1024u);
  board.Dut(2).ProgramRaw(3, 5, 999, page.data(), 1);  // one device's page changes: its own copy
  EXPECT_EQ(board.Dut(0).PageData(3, 5)[999], page[999]);
  EXPECT_EQ(board.Dut(2).PageData(3, 5)[999], page[0]);
  EXPECT_GT(board.PageStore().Bytes() - tables, held);
}

}  // namespace

#include <gtest/gtest.h>

#include "LM_Phapi.h"

namespace {
unsigned char* Get(unsigned size) { return static_cast<unsigned char*>(LM_Phapi::AlignedBufGet(size)); }
}  // namespace

TEST(AlignedPool, BlocksArePaddedToFourBytes) {
  unsigned char* a = Get(0);
  unsigned char* b = Get(5);
  unsigned char* c = Get(1);
  EXPECT_EQ(b - a, 4);
  EXPECT_EQ(c - b, 8);
  EXPECT_EQ(((uptr)a) % 4, 0u);
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 3);
}

TEST(AlignedPool, FreedBlockIsReusedFirst) {
  Get(16);
  unsigned char* b = Get(32);
  LM_Phapi::AlignedBufFree(b);
  unsigned char* c = Get(8);
  EXPECT_EQ(c, b);
}

TEST(AlignedPool, FreeWithNoLiveBlockKeepsCountAtZero) {
  LM_Phapi::AlignedBufFree(nullptr);
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
  EXPECT_NE(Get(4), nullptr);
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 1);
}

#include "FrameFixture.h"

using PoolRaise = FrameFixture;

TEST_F(PoolRaise, FourteenBlocksLiveAndTheFifteenthRaises) {
  LM_Phapi::LMRegisterAPI(&host);
  for (int i = 0; i < 14; ++i) ASSERT_NE(LM_Phapi::AlignedBufGet(4), nullptr) << i;
  EXPECT_EQ(RaiseCode([] { LM_Phapi::AlignedBufGet(4); }), (u32)EXC_POOL_FULL);
  EXPECT_EQ(host.raises.back().message, "too many elements allocated");
}

TEST_F(PoolRaise, ExactlyTheRestFitsAndOneByteMoreRaises) {
  LM_Phapi::LMRegisterAPI(&host);
  Get(100);
  // The pool's start is 4-aligned, so the free room is the pool less the first block.
  unsigned free_bytes = kAlignedPoolBytes - 100;
  EXPECT_EQ(RaiseCode([&] { LM_Phapi::AlignedBufGet(free_bytes + 1); }), (u32)EXC_POOL_FULL);
  EXPECT_EQ(host.raises.back().message, "unable to alloc " + std::to_string(free_bytes + 1) + " bytes");
  EXPECT_NE(LM_Phapi::AlignedBufGet(free_bytes), nullptr);
  EXPECT_EQ(RaiseCode([] { LM_Phapi::AlignedBufGet(0); }), (u32)EXC_POOL_FULL);
  EXPECT_EQ(host.raises.back().message, "unable to alloc 1 bytes");
}

TEST_F(PoolRaise, WithoutAHostAFullPoolPrintsAndGivesNoBlock) {
  EXPECT_EQ(LM_Phapi::AlignedBufGet(kAlignedPoolBytes + 4), nullptr);
  EXPECT_TRUE(dbg.Contains("unable to alloc"));
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
}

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

// Byte-order helpers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ByteOrder.h"

namespace {

using Bytes = std::vector<u8>;

TEST(ByteOrder, SwapEndian1ReversesTheValue) {
  EXPECT_EQ(ecc::BBMgrHYUNDAI::SwapEndian1(0x12345678u), 0x78563412u);
  EXPECT_EQ(ecc::BBMgrHYUNDAI::SwapEndian1(0xFF000001u), 0x010000FFu);
}

TEST(ByteOrder, SwapEndianBuffReversesWholeUnitsOnly) {
  struct Case {
    u32 length, width;
    Bytes expect;  // of the buffer 01 02 03 04 05 06 07
  };
  const Case cases[] = {
      {7, 4, {4, 3, 2, 1, 5, 6, 7}},  // the partial unit at the end stays
      {8 - 1, 2, {2, 1, 4, 3, 6, 5, 7}},
      {4, 2, {2, 1, 4, 3, 5, 6, 7}},
      {3, 4, {1, 2, 3, 4, 5, 6, 7}},
      {0, 4, {1, 2, 3, 4, 5, 6, 7}},
      {7, 1, {1, 2, 3, 4, 5, 6, 7}},
      {7, 3, {1, 2, 3, 4, 5, 6, 7}},
      {7, 8, {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    // Exactly `length` bytes on the heap, so touching more is caught.
    std::unique_ptr<u8[]> buf(new u8[c.length ? c.length : 1]);
    for (u32 i = 0; i < c.length; ++i) buf[i] = (u8)(i + 1);
    ecc::SwapEndianBuff(buf.get(), c.length, c.width);
    for (u32 i = 0; i < c.length; ++i) EXPECT_EQ(buf[i], c.expect[i]) << c.length << "/" << c.width << " @" << i;
  }
  u8 b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ecc::BBMgr_ADI_XSR::SwapEndianBuff(b, 8, 4);
  ecc::BBMgr_ADI_HiFFS::SwapEndianBuff(b, 8, 2);
  EXPECT_EQ(Bytes(b, b + 8), (Bytes{3, 4, 1, 2, 7, 8, 5, 6}));
}

}  // namespace

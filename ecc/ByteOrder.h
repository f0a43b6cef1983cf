// Byte-order helpers of the code routines and their schemes.
#pragma once
#include "types.h"

namespace ecc {

// Reverses the bytes of every whole `width`-byte unit of buf[0 .. length - 1]
// (width 2 or 4); a partial unit at the end and any other width are left alone.
void SwapEndianBuff(u8* buf, u32 length, u32 width);

namespace BBMgrHYUNDAI {
// The value with its four bytes in reverse order.
inline u32 SwapEndian1(u32 value) {
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}
}  // namespace BBMgrHYUNDAI

namespace BBMgr_ADI_XSR {
inline void SwapEndianBuff(u8* buf, u32 length, u32 width) { ecc::SwapEndianBuff(buf, length, width); }
}  // namespace BBMgr_ADI_XSR

namespace BBMgr_ADI_HiFFS {
inline void SwapEndianBuff(u8* buf, u32 length, u32 width) { ecc::SwapEndianBuff(buf, length, width); }
}  // namespace BBMgr_ADI_HiFFS

}  // namespace ecc

#include "ByteOrder.h"

namespace ecc {

void SwapEndianBuff(u8* buf, u32 length, u32 width) {
  if (width != 2 && width != 4) return;
  for (u32 off = 0; length - off >= width; off += width) {
    u8* p = buf + off;
    if (width == 2) {
      u8 t = p[0]; p[0] = p[1]; p[1] = t;
    } else {
      u8 t = p[0]; p[0] = p[3]; p[3] = t;
      t = p[1]; p[1] = p[2]; p[2] = t;
    }
  }
}

}  // namespace ecc

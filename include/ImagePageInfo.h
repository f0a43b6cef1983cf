// The host's description of the image window of one operation.
#pragma once
#include "types.h"

struct ImagePageInfo {
  u8* beg_data_p;        // first byte of the window in memory
  u8* end_data_p;        // last byte of the window (inclusive)
  u32 beg_data_offs;     // low half of the window's byte offset in the image
  u32 beg_sector;        // first logical block
  u32 num_sectors;       // block count
  u8 host_u8a;           // five host-owned fields
  u8 host_u8b;
  u16 host_u16a;
  u16 host_u16b;
  u8 host_u8c;
  u32 beg_data_offs_hi;  // high half of the offset
  u32 xfer_mode;         // 4 = eligible for the Quillfast pipeline
  u64 image_offs64;      // the offset as one value; all ones: the two words hold it

  // The window's 64-bit byte offset in the image.
  u64 WindowOffset() const {
    if (image_offs64 != ~(u64)0) return image_offs64;
    return ((u64)beg_data_offs_hi << 32) | beg_data_offs;
  }
};

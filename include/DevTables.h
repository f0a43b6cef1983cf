// Compiled device description records. DEVPARMS, DEVPINS and DEVSECTORS are
// read by the host, so their layout is fixed byte for byte (processor byte order).
#pragma once
#include <cstddef>
#include "AlgTypes.h"

struct DEVPARMS {
  u32 host_field0;
  u32 adapter_no;
  u16 host_field8;
  u16 maker_id;
  u16 device_id;
  u8 bus_width;
  u8 host_field15;
  u32 size_words;
  u32 num_blocks;
  u16 num_pins;
  u16 supply1;
  u16 supply2;
  u16 supply3;
  u32 host_field32;
  u32 erase_polls;
  u32 prog_polls;
  u32 host_field44;
  u32 bb_mark_pos;
  u32 flags1;
  u32 flags2;
  u32 flags3;
  u8 host_tail[20];
};
static_assert(sizeof(DEVPARMS) == 84, "DEVPARMS is 84 bytes");
static_assert(offsetof(DEVPARMS, adapter_no) == 0x04, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, host_field8) == 0x08, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, maker_id) == 0x0A, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, device_id) == 0x0C, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, bus_width) == 0x0E, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, size_words) == 0x10, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, num_blocks) == 0x14, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, num_pins) == 0x18, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, supply1) == 0x1A, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, supply3) == 0x1E, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, host_field32) == 0x20, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, erase_polls) == 0x24, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, prog_polls) == 0x28, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, bb_mark_pos) == 0x30, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, flags1) == 0x34, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, flags2) == 0x38, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, flags3) == 0x3C, "DEVPARMS layout");
static_assert(offsetof(DEVPARMS, host_tail) == 0x40, "DEVPARMS layout");

struct DEVPINS {
  u32 pin_code;
  u32 pin_kind;
};
static_assert(sizeof(DEVPINS) == 8, "DEVPINS entry is 8 bytes");

struct DEVSECTORS {
  u32 first_word;
  u32 last_word;
};
static_assert(sizeof(DEVSECTORS) == 8, "DEVSECTORS entry is 8 bytes");

// Large-device descriptions; none for this device.
struct DEVSECTORGROUPS;
struct DEVPARMS_64;

// The engine's parameter set; its first six fields are those of BB_SCHEME_PARAMS.
struct StdNandParamsPins {
  u32 dev_blocks;
  u32 img_blocks;
  u32 pages_per_block;
  u32 max_bad_blocks;
  u32 page_main_words;
  u32 page_spare_words;
  u32 ale_style;
  u32 read_timeout;
  u32 busy_timeout;
  PIN_NAME_E pinWE;
  PIN_NAME_E pinOE;
  PIN_NAME_E pinALE;
  PIN_NAME_E pinCLE;
  PIN_NAME_E pinCE;
  PIN_NAME_E pinSE;
  const char* scheme_name;
  u32 block_enable_offset;
  u8 spare_byte;
  u8 wait_states;
};

#include "MTI_29F1G16ABBDAH4_VFBGA63.h"

DEVPARMS _parms = {
    1,           // host_field0
    911,         // adapter_no: a known adapter (legacy pin mode)
    0x6400,      // host_field8
    0x002C,      // maker_id
    0x00B1,      // device_id
    16,          // bus_width
    0,           // host_field15
    0x04200000,  // size_words
    1024,        // num_blocks
    63,          // num_pins
    180,         // supply1
    800,         // supply2
    170,         // supply3
    0,           // host_field32
    30000,       // erase_polls
    750,         // prog_polls
    3,           // host_field44
    0x8000,      // bb_mark_pos: offset 0
    0x1,         // flags1
    0,           // flags2
    0,           // flags3
    {},          // host_tail
};

namespace {
struct PinInit {
  PinInit() {
    static const struct {
      int ball;
      u32 code, kind;
    } kPins[] = {
        {1, 12, 1},   {2, 165, 1},  {4, 65696, 1}, {5, 166, 4},  {6, 15, 1},   {8, 167, 4},  {9, 164, 1},
        {26, 1, 10},  {28, 101, 4}, {29, 103, 4},  {31, 96, 4},  {32, 32, 4},  {33, 98, 4},  {34, 100, 4},
        {35, 102, 4}, {36, 1, 10},  {37, 97, 4},   {38, 33, 4},  {39, 99, 4},  {40, 1, 10},  {41, 37, 4},
        {42, 39, 4},  {43, 3, 11},  {44, 34, 4},   {45, 35, 4},  {46, 36, 4},  {47, 38, 4},  {48, 3, 11},
    };
    for (auto& p : _pins) p = {31, 0};
    for (auto& p : kPins) _pins[p.ball - 1] = {p.code, p.kind};
    for (u32 b = 0; b < 1024; ++b) _sects[b] = {b * 67584u, b * 67584u + 67583u};
  }
};
}  // namespace

DEVPINS _pins[63];
DEVSECTORS _sects[1024];
static PinInit g_pin_init;

StdNandParamsPins alg_params = {
    1024,     // dev_blocks
    1024,     // img_blocks
    64,       // pages_per_block
    20,       // max_bad_blocks
    1024,     // page_main_words
    32,       // page_spare_words
    2,        // ale_style
    30,       // read_timeout
    500,      // busy_timeout
    166,      // pinWE
    167,      // pinOE
    165,      // pinALE
    164,      // pinCLE
    8,        // pinCE
    169,      // pinSE
    nullptr,  // scheme_name: "Bad block handling type"
    0,        // block_enable_offset
    0,        // spare_byte
    0,        // wait_states
};

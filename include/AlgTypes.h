// Enumerations shared by the host and every algorithm object.
#pragma once
#include "types.h"

// Error codes passed to the host's raise.
enum EXC_CODE_E : u32 {
  EXC_POOL_FULL = 31,
  EXC_ASSERT = 32,
  EXC_NOT_SUPPORTED = 33,
  EXC_BOARD_TYPE = 37,
  EXC_ARG_RANGE = 39,
  EXC_BLOCK_RANGE = 40,
  EXC_DATA_SIZE = 41,
  EXC_DATABASE = 545,
  EXC_INTERNAL = 552,
  EXC_CONFIG = 553,
  EXC_QF_SEEK = 689,
};

// Results of the device operations.
enum OP_RESULT_E : u32 {
  OP_PASS = 0,
  OP_STOPPED = 1,
  OP_NOT_SUPPORTED = 2,
  OP_BLANK_FAIL = 3,
  OP_PROGRAM_FAIL = 6,
  OP_ERASE_FAIL = 10,
  OP_VERIFY_FAIL = 11,
  OP_READ_FAIL = 12,
};

// Kind of host interface object.
enum PROG_API_TYPE_E : u32 {
  PROG_API_BASIC = 1,
  PROG_API_FLASH = 2,
};

// Host pin codes (32-bit).
typedef u32 PIN_NAME_E;

enum PIN_LEVEL_E : u32 {
  PIN_LOW = 0,
  PIN_HIGH = 1,
};

class AlgorithmTypes {
 public:
  enum ALGO_TYPE_E : u32 {
    ALGO_TYPE_BASE = 1,
    ALGO_TYPE_FLASH = 2,
    ALGO_TYPE_STDNAND = 5,
    ALGO_TYPE_IN_POOL = 0x80000000u,
  };

  enum ALG_SUPPORT_QUERY_E : u32 {
    ALG_SUPPORT_BASIC = 0,
    ALG_SUPPORT_QF = 2,
  };

  enum DEV_OP_E : u32 {
    IDCHECK = 0,
    BLANKCHECK = 1,
    ERASE = 2,
    PROGRAM = 3,
    VERIFY = 5,
    READ = 6,
    BADBLOCKINFO = 7,
    NOFAILURE = 23,
  };

  // Oscillator frequency codes (8-bit); no code of the module uses them.
  enum OSC_FREQ_E : u32 {
    OSC_FREQ_NONE = 0,
  };
};

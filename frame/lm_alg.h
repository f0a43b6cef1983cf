// The module's process and its start-up exchange with the host.
#pragma once
#include "KVAlgorithm.h"
#include "ose.h"

enum ALG_SIGNAL_E : SIGSELECT {
  ALG_SIG_API_EXCHANGE = 3,
  ALG_SIG_DESTRUCT = 4,
};

// Signal 3 in both directions: word 0 the number, word 1 a pointer (pointer-sized).
struct AlgApiSignal {
  SIGSELECT sig_no;
  uptr ptr;
};

// Signal 4: word 0 only.
struct AlgDestructSignal {
  SIGSELECT sig_no;
};

KVAlgorithm* AlgoCreate();
[[noreturn]] void LmAlgInit();
void lm_alg_main();

// Factory seam: a test may build its own object in place of the device's engine.
typedef KVAlgorithm* (*AlgoFactory)();
void AlgoFactorySet(AlgoFactory factory);

// The module's process table entry.
struct LmProcessEntry {
  const char* name;
  void (*entry)();
  u32 stack_size;
  u32 priority;
  u32 time_slice;
};
extern const LmProcessEntry lm_process_table[1];

// Load-module configuration block and algorithm signature block.
extern const char lm_configuration[];
extern const unsigned lm_configuration_size;
constexpr unsigned kAlgSignatureBytes = 1052;
const unsigned char* AlgSignatureBlock();

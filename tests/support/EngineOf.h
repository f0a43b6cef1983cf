// The engine behind the module's algorithm interface.
#pragma once
#include "StdNand.h"

inline StdNand* EngineOf(KVAlgorithm* kv) {
  return static_cast<StdNand*>(static_cast<FlashAlg64*>(static_cast<FlashAlg*>(kv)));
}

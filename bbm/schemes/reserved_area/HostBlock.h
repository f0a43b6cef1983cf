// A block of host memory given back when its holder goes, also when a raise
// unwinds past it.
#pragma once
#include "FlashProgAPI.h"

struct HostBlock {
  FlashProgAPI* api;
  void* p;
  ~HostBlock() {
    if (p && api) api->MemFree(p);
  }
};

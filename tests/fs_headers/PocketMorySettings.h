// The 28 PocketMory partition settings, for a scheme kit or a job rig.
#pragma once
#include <string>

#include "types.h"

// layout: start, end, length of partitions 1..7; option words 0 but partition 1's.
template <class Rig>
void SetPocketMory(Rig& rig, const u32 (&layout)[7][3], u32 option1) {
  for (u32 n = 1; n <= 7; ++n) {
    const std::string p = "PocketMory " + std::to_string(n) + " ";
    rig.Set(p + "Start", layout[n - 1][0]);
    rig.Set(p + "End", layout[n - 1][1]);
    rig.Set(p + "Length", layout[n - 1][2]);
    rig.Set(p + "Option", n == 1 ? option1 : 0);
  }
}

// The settings one family's targets use, written once per family.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "RegistryRow.h"

namespace rows {

using Values = std::vector<std::pair<std::string, u32>>;

struct Part {
  u32 start, end, length;  // blocks
};

// Partitions 1..16 of the QMP group, the rest unused.
inline Values QmpParts(const std::vector<Part>& parts, u32 first = 1, u32 count = 16) {
  Values v;
  for (u32 i = 0; i < count; ++i) {
    const std::string n = "QMP Partition " + std::to_string(first + i) + " ";
    const bool used = i < parts.size();
    v.push_back({n + "Start", used ? parts[i].start : 0xFFFFFFFFu});
    v.push_back({n + "End", used ? parts[i].end : 0xFFFFFFFFu});
    v.push_back({n + "Length", used ? parts[i].length : 0xFFFFFFFFu});
  }
  return v;
}

// A code partition and a data partition that reaches the device end, each
// with its reserve.
inline std::vector<Part> TwoParts() { return {{0, 499, 450}, {500, 1023, 480}}; }

inline Values Qmp() { return QmpParts(TwoParts()); }

// The version 2.1 group: partitions counted from 0, no leading area.
inline Values Qmp21() {
  Values v = QmpParts(TwoParts(), 0, 2);
  v.push_back({"QMP Max Partitions", 2});
  v.push_back({"QMP Data Offset", 0});
  return v;
}

// The SMP group counts pages.
inline Values Smp() {
  Values v = {{"SMP Partition Number", 2}};
  u32 n = 1;
  for (const Part& p : TwoParts()) {
    const std::string s = "SMP Partition " + std::to_string(n++) + " ";
    v.push_back({s + "Start", p.start * 64});
    v.push_back({s + "End", p.end * 64});
    v.push_back({s + "Length", p.length * 64});
  }
  return v;
}

inline Values Monahans() { return {{"MON: Number of Reserved blocks", 20}}; }

// Samsung GBBM2: user blocks from 0, the unlocked part from 100, the
// replacement area in the last 24 blocks.
inline Values Gbbm2() {
  return {{"Unlocked area: Start block", 100}, {"RBA area: Start block", 1000}, {"RBA area: Number of blocks", 24},
          {"UBA area: Start block", 0},        {"OS: Start block", 0},          {"OS: Number of blocks", 0}};
}

inline Values Plus(Values a, const Values& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace rows

// The settings one family's targets use, written once per family.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "RegistryRow.h"

namespace rows {


struct Part {
  u32 start, end, length;  // blocks
};

// Partitions of a "<prefix> Partition N Start/End/Length" group in blocks,
// the slots after `parts` unused; with `attribute` also "... Attribute" (0).
inline Values PartGroup(const std::string& prefix, const std::vector<Part>& parts, u32 first = 1, u32 count = 16,
                        bool attribute = false) {
  Values v;
  for (u32 i = 0; i < count; ++i) {
    const std::string n = prefix + " Partition " + std::to_string(first + i) + " ";
    const bool used = i < parts.size();
    v.push_back({n + "Start", used ? parts[i].start : 0xFFFFFFFFu});
    v.push_back({n + "End", used ? parts[i].end : 0xFFFFFFFFu});
    v.push_back({n + "Length", used ? parts[i].length : 0xFFFFFFFFu});
    if (attribute) v.push_back({n + "Attribute", 0});
  }
  return v;
}
inline Values QmpParts(const std::vector<Part>& parts, u32 first = 1, u32 count = 16) {
  return PartGroup("QMP", parts, first, count);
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
inline Values Smp(const std::vector<Part>& parts = TwoParts()) {
  Values v = {{"SMP Partition Number", (u32)parts.size()}};
  u32 n = 1;
  for (const Part& p : parts) {
    const std::string s = "SMP Partition " + std::to_string(n++) + " ";
    v.push_back({s + "Start", p.start * 64});
    v.push_back({s + "End", p.end * 64});
    v.push_back({s + "Length", p.length * 64});
  }
  return v;
}

inline Values Monahans() { return {{"MON: Number of Reserved blocks", 20}}; }

inline Values Plus(Values a, const Values& b);

// Samsung GBBM2: user blocks from 0, the unlocked part from 100, the
// replacement area in the last 24 blocks.
inline Values Gbbm2() {
  return {{"Unlocked area: Start block", 100}, {"RBA area: Start block", 1000}, {"RBA area: Number of blocks", 24},
          {"UBA area: Start block", 0},        {"OS: Start block", 0},          {"OS: Number of blocks", 0}};
}

// PocketMory, one bank: system area, one TOC block, paired partition, data,
// one VFL context block, the VFS reserve and a last data partition.
inline Values PocketMory() {
  const u32 p[7][3] = {{0, 3, 2},     {4, 11, 1},    {12, 43, 16}, {44, 543, 450},
                       {544, 551, 1}, {552, 600, 0}, {601, 1023, 400}};
  Values v = {{"BB: mark mask", 0x00FF}};  // its pages put the mark byte FF in the high byte
  for (u32 n = 0; n < 7; ++n) {
    const std::string s = "PocketMory " + std::to_string(n + 1) + " ";
    v.push_back({s + "Start", p[n][0]});
    v.push_back({s + "End", p[n][1]});
    v.push_back({s + "Length", p[n][2]});
    v.push_back({s + "Option", 0});
  }
  return v;
}

// GBBM 2.2 for SMD images: one partition entry and the EPIA record.
inline Values Gbbm22() {
  return Plus(Gbbm2(), {{"NumOfPartEntry", 1},
                        {"Partition 1 ID", 1},
                        {"Partition 1 Attribute", 0},
                        {"Partition 1 Start", 0},
                        {"Partition 1 Length", 100},
                        {"EPIAID", 1},
                        {"EPIASize", 0}});
}

// MediaTek: one code partition, no file-system area.
inline Values Mtk(const std::vector<std::string>& fields) {
  Values v;
  for (u32 n = 1; n <= 16; ++n)
    for (const std::string& f : fields) {
      const bool first = n == 1;
      u32 x = 0;
      if (f == "Start") x = first ? 0 : 0xFFFFFFFFu;
      if (f == "Size") x = first ? 100 : 0;
      if (f == "CodeFlag") x = first ? 1 : 0;
      v.push_back({"MTK Partition " + std::to_string(n) + " " + f, x});
    }
  return v;
}

// MM2012 with no partition windows: every block keeps its own number.
inline Values Mm2012() {
  Values v = {{"MON: Number of Reserved blocks", 20}};
  for (u32 n = 1; n <= 256; ++n) v.push_back({"MM2012 Partition " + std::to_string(n) + " Attribute", 0xFFFFFFFFu});
  return v;
}

// SNS with every region switched off.
inline Values SnsOff() {
  Values v;
  for (u32 n = 1; n <= 8; ++n) {
    v.push_back({"SNS Partition " + std::to_string(n) + " Start", 0xFFFFFFFFu});
    v.push_back({"SNS Partition " + std::to_string(n) + " Size", 0});
  }
  return v;
}

// ALG_MBBS slots of (start, length, size) blocks.
inline Values Mbbs(const std::vector<Part>& slots) {
  Values v;
  for (u32 j = 0; j < slots.size(); ++j) {
    const u32 slot[3] = {slots[j].start, slots[j].end, slots[j].length};
    const std::string n = "ALG_MBBS: Partition " + std::to_string(j) + " ";
    v.push_back({n + "Start", slot[0]});
    v.push_back({n + "Length", slot[1]});
    v.push_back({n + "Size", slot[2]});
  }
  return v;
}

// MTK_MTD_MP: two partitions at physical blocks 0 and 100, byte addresses.
inline Values MtkMtd() {
  const u32 block = 64 * 2048;
  return {{"Partition 0 Physical Start", 0},
          {"Partition 0 Data Size", 4 * block},
          {"Partition 1 Physical Start", 100 * block},
          {"Partition 1 Data Size", 4 * block}};
}

// The SMP group in bytes of main data.
inline Values SmpBytes() {
  Values v = Smp();
  for (auto& kv : v)
    if (kv.first != "SMP Partition Number") kv.second *= 2048;
  return v;
}

inline Values Plus(Values a, const Values& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace rows

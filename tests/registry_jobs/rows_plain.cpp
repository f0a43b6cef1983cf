// Entries that run with their built-in defaults on this device.
#include "RegistryRow.h"

#include <algorithm>

namespace rows {

// Builds the registry's row table: PlainRows lists the entries that need no settings, and AllRows
// joins them with the FamilyRows entries and sorts the result by id. RegistryBranch looks a row up
// by id in that table, changes its own copy and runs it, so an id used there must stay in one of
// the two lists. Both functions build a new vector on every call and share no state.
std::vector<Row> PlainRows() {
  std::vector<Row> r;
  r.push_back(Row{0x0, "None", {}, {}, 8, DefaultBad(), 0, kTouchesBadBlocks});
  // The values list is empty, so a case that sets a value appends it: skip_max_allowed adds "BB:
  // max allowed" as 3, and its socket with four bad blocks, 10 to 13, then fails.
  r.push_back({0x1, "Skip Bad Blocks", {}, {}});
  r.push_back({0x6, "Qualcomm MSM6100 style", {}, {}});
  // The mask has one bit per socket: 0x4 is bit 2, so DUT2, whose default bad blocks include 1022
  // and 1023, is expected to fail.
  r.push_back(Row{0x9, "Qualcomm MSM6100 EFS style", {}, {}, 8, DefaultBad(), 0x4});
  r.push_back({0xb, "File System style", {}, {}});
  r.push_back({0x10, "Samsung Windows CE style", {}, {}});
  r.push_back({0x15, "1000 Logical Block Skip", {}, {}});
  r.push_back({0x17, "Thales Navigation Skip", {}, {}});
  r.push_back({0x27, "Skip PalmOne", {}, {}});
  r.push_back({0x2b, "Qualcomm MSM EFS Skip", {}, {}});
  r.push_back({0x35, "Techsonic Mode4 style", {}, {}});
  r.push_back({0x36, "1000 Logical Block Skip 2.0", {}, {}});
  r.push_back({0x38, "Qualcomm MSM6280 EFS style", {}, {}});
  r.push_back({0x48, "Techsonic Mode5 style", {}, {}});
  // The last text goes to the row's fault field, and the nullptr before it keeps the refusal text
  // empty. In RegistryBranch a row with a fault must report problems, and a run without them fails
  // the test.
  r.push_back(Row{0x4c, "Datalight FlashFX Pro 3.0", {}, {}, 8, DefaultBad(), 0, kNone, nullptr, "the mark table misses a factory mark in spare word 0 only"});
  r.push_back({0x54, "Skip with DPS", {}, {}});
  r.push_back({0x62, "Skip Bad Blocks for MLC", {}, {}});
  r.push_back({0x76, "Pantech Bad Block Management", {}, {}});
  r.push_back({0x8a, "Skip bad blocks MLC2", {}, {}});
  r.push_back({0x8b, "Skip bad blocks MLC3", {}, {}});
  r.push_back({0x8c, "BBM_ReadBack", {}, {}});
  r.push_back({0x8d, "TI X-Loader and FFX3.0", {}, {}});
  r.push_back(Row{0x8e, "FlashFX Pro 3.0 with MarvelECC", {}, {}, 8, DefaultBad(), 0, kNone, nullptr, "the mark table misses a factory mark in spare word 0 only"});
  r.push_back(Row{0x92, "EMP File System for SDKR2A", {}, {}, 8, DefaultBad(), 0, kNone, nullptr, "the mark table misses a factory mark in spare word 0 only"});
  // 0x2 is bit 1: DUT1, which has block 3 bad by default, is expected to fail.
  r.push_back(Row{0x98, "BBM ICERA", {}, {}, 8, DefaultBad(), 0x2});
  r.push_back({0x9c, "Mixed style Multiple Partition", {}, {}});
  r.push_back({0xa6, "Skip HCC EFFS", {}, {}});
  r.push_back({0xae, "Motorola NAND", {}, {}});
  r.push_back({0xb0, "Skip bad blocks MLC4", {}, {}});
  r.push_back({0xb5, "Skip with Atmel BBM Largepage", {}, {}});
  r.push_back({0xba, "Skip bad blocks MLC5", {}, {}});
  r.push_back({0xc0, "Skip With Monahans ECC", {}, {}});
  r.push_back({0xc1, "BCM Rererved Style", {}, {}});
  r.push_back({0xcb, "Mixed style Multiple Partition", {}, {}});
  r.push_back({0xce, "Datalight FlashFX Pro 3.3", {}, {}});
  r.push_back({0xd0, "FlashFX Pro 3.3 with BCM5892", {}, {}});
  r.push_back({0xd1, "Block 0 Only", {}, {}});
  r.push_back(Row{0xd2, "Datalight FlashFX Pro 4.1", {}, {}, 8, DefaultBad(), 0, kNone, nullptr, "the mark table misses a factory mark in spare word 0 only"});
  r.push_back(Row{0xd4, "FlashFX Pro 4.1 with OMAP", {}, {}, 8, DefaultBad(), 0, kNone, nullptr, "the mark table misses a factory mark in spare word 0 only"});
  r.push_back({0xd5, "MTK_MTD_MP", {}, {}});
  r.push_back({0xd6, "MTK_MTD_MP", {}, {}});
  r.push_back(Row{0xda, "HYUNDAI", {}, {}, 8, DefaultBad(), 0x4});
  r.push_back({0xe4, "SKIP OMAP4FX7500", {}, {}});
  r.push_back(Row{0xee, "MTK Android Nand Writer 6516", {}, {}, 8, DefaultBad(), 0, kNone, nullptr, "a factory-bad last block is erased before its socket fails"});
  r.push_back(Row{0xf0, "BBM ICERA 4bit ECC", {}, {}, 8, DefaultBad(), 0x2});
  r.push_back({0xf2, "Skip With ReedSolomonECC", {}, {}});
  r.push_back({0xf3, "Multi bad block scheme multi partition style", {}, {}});
  r.push_back({0xf7, "Skip BBT", {}, {}});
  r.push_back({0xf9, "Multi bad block scheme multi partition style", {}, {}});
  r.push_back({0xfb, "Skip BCH24-EC", {}, {}});
  r.push_back({0xfe, "Skip with Check image ECC", {}, {}});
  r.push_back({0x111, "None_IgnoreBB", {}, {}});
  r.push_back({0x116, "Skip With 3 ByteECC", {}, {}});
  return r;
}

// Returns the rows of both lists in ascending id order.
std::vector<Row> AllRows() {
  std::vector<Row> all = PlainRows();
  for (Row& x : FamilyRows()) all.push_back(x);
  // std::sort does not keep the order of equal ids, so an id must appear only once across both
  // lists; with a duplicate, a lookup that stops at the first match could take either row.
  std::sort(all.begin(), all.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
  return all;
}

}  // namespace rows

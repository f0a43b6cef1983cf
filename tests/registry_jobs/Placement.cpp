// Each family's placement for the rows of its entries.
#include "Placement.h"

#include <map>

#include "PlacedKit.h"

namespace rows {

void AddPlacements(std::vector<Row>& rows) {
  const Place skip = place::Skip(), partitions = place::Partitions(TwoParts()),
              efs = place::BootAndFileSystem(900, 1023, 1023);
  const std::map<u32, Place> by_id = {
      {0x0, place::OneToOne()},
      {0x111, place::OneToOneBadLeftOut()},
      {0x8c, place::OneToOneLeftOutWhereAnyBad(DefaultBad())},
      // Plain skip.
      {0x1, skip}, {0x6, skip}, {0x17, skip}, {0x3c, skip}, {0x62, skip}, {0x8a, skip}, {0x8b, skip},
      {0xb0, skip}, {0xb5, skip}, {0xba, skip}, {0xc0, skip}, {0xfb, skip}, {0x116, skip}, {0x92, skip},
      {0xd1, place::Block0Only()},
      {0xe4, place::SkipBlock0Fixed()}, {0xfe, place::SkipBlock0Fixed()},
      // Qualcomm EFS layouts at their defaults: boot/code 900 blocks, the EFS area at 1023.
      {0x9, efs}, {0x2b, efs}, {0x38, efs},
      // Two partitions of 4 blocks at physical 0 and 100.
      {0xd5, place::PlacedPartitions({{0, 4}, {100, 4}})},
      // Zones.
      {0x15, place::Zones(true)}, {0x36, place::Zones(false)},
      // QMP partitions: the class and its copies, the generic mapping, the variants.
      {0x1a, partitions}, {0x100, partitions}, {0xa7, partitions}, {0x124, partitions}, {0x126, partitions},
      {0x128, partitions}, {0x74, partitions}, {0x72, partitions}, {0x81, partitions}, {0x69, partitions},
      {0x11b, partitions}, {0x88, partitions}, {0xbe, partitions}, {0xdd, partitions}, {0xd9, partitions},
      {0xe7, partitions}, {0xdb, partitions}, {0x9a, partitions}, {0x103, partitions}, {0x109, partitions},
      {0x127, partitions}, {0x99, partitions}, {0x101, partitions},
      // QMP 2.1 with no leading area: the same placement.
      {0x73, partitions}, {0x10a, partitions}, {0x125, partitions},
      // Boot-code, tokens and OS partitions, each skipping from its own start.
      {0x5d, place::Partitions({{0, 7, 6}, {8, 15, 6}, {16, 1023, 1008}})},
      // NC L300 writes its first partition block for block, DaVinci its first two.
      {0xb6, place::PartitionsFirstKept(TwoParts(), 1)},
      {0x11c, place::PartitionsFirstKept(TwoParts(), 2)},
      // The Phoenix layout: 4 boot blocks skipped from block 0, the file system from block 8.
      {0xcb, place::BootAndFileSystem(4, 4, 8)},
      // SMP partitions.
      {0x42, partitions}, {0x95, partitions}, {0xd7, partitions},
  };
  // The relocation table fills the first 4 R + 4 bytes of image block 0's last page.
  const std::map<u32, u32> relocation_pools = {{0x6c, 20}, {0xc9, 20}, {0xe6, 20}, {0xe9, 20}, {0xf8, 20}, {0x11e, 20}};
  for (Row& r : rows) {
    const auto pool = relocation_pools.find(r.id);
    if (pool == relocation_pools.end() || r.refused) continue;
    r.place = place::Relocated(kDevBlocks);
    const u32 table = 4 * pool->second + 4;
    r.own_bytes = [table](u32 l, u32 page) { return l == 0 && page == 63 ? table : 0u; };
  }
  // GBBM2 and its locked-PCB and XSR forms, and the GBBM 2.2 forms: the
  // replacement area of the last 24 blocks, the unlocked part from 100; its
  // control blocks hold its own pages.
  const place::ReplacementArea gbbm2{100, 1000, kDevBlocks};
  for (Row& r : rows) {
    const bool two_two = r.id == 0x5f || r.id == 0x70 || r.id == 0x4d;
    if (r.refused || (r.id != 0x21 && r.id != 0x1c && r.id != 0x106 && !two_two)) continue;
    place::ReplacementArea area = gbbm2;
    if (two_two) area.from_bottom = 4, area.from_top = 2;
    r.place = place::Replaced(area);
    r.own_blocks = [area](const std::vector<u32>& bad) { return area.ControlBlocks(bad); };
  }
  for (Row& r : rows) {
    if (r.id == 0x54) {
      // The last four of the 1004 programmable blocks (1024 less the allowance
      // of 20) are the DPS blocks; their first pages are patched per socket.
      r.place = place::SkipWithTopFour(kDevBlocks - 20, kDevBlocks);
      const u32 first_dps = kDevBlocks - 20 - 4;
      r.own_bytes = [first_dps](u32 l, u32 page) { return l >= first_dps && page == 0 ? kPageBytes : 0u; };
    }
    if (r.id == 0x78) {
      // Every block of partition 1 (blocks 0 to 3) carries the image's first block.
      r.place = place::Partitions({{0, 3, 3}, {4, 1023, 900}});
      r.data_of = [](u32 l) { return l <= 3 ? 0u : l; };
    }
    if (r.id == 0xc5) {
      // The main and mirror tables take page 0 of logical blocks 1023 and 1022;
      // the blocks behind each partition's data up to its end are not
      // programmed (an End given as the first byte of block 499 ends the
      // partition at block 498; block 499 keeps the host's selection).
      r.place = place::SkipWithTopTwo(kDevBlocks, 20, {{450, 499}, {980, kDevBlocks - 2}});
      r.own_bytes = [](u32 l, u32 page) { return l >= kDevBlocks - 2 && page == 0 ? kPageBytes : 0u; };
      r.logical_blocks = kDevBlocks;
    }
    if (r.id == 0xe1) {
      // The boot-ROM form of the relocation pool (24 blocks, replacements
      // counted down); its table page carries a code of its own in the spare.
      r.place = place::Relocated(kDevBlocks);
      r.own_bytes = [](u32 l, u32 page) { return l == 0 && page == 63 ? kPageBytes : 0u; };
    }
    if (r.id == 0xc1 || r.id == 0xda) {
      // BCM: 32 area blocks from 992, tables at logical 960 (the first good
      // block from there up) and 991 (from there down), 994 blocks programmed.
      // HYUNDAI: 20 area blocks from 1002, tables on the last two blocks.
      place::RemapArea area;
      if (r.id == 0xc1) {
        area = {992, kDevBlocks - 1, 960, {992, 994}, [](const std::vector<u32>& bad) {
                  u32 one = 960, two = 991;
                  while (place::Listed(bad, one)) ++one;
                  while (place::Listed(bad, two)) --two;
                  return std::vector<std::pair<u32, u32>>{{960, one}, {991, two}};
                }};
        r.logical_blocks = 994;
      } else {
        area = {1002, kDevBlocks - 3, 1002, {1002, kDevBlocks - 2}, [](const std::vector<u32>&) {
                  return std::vector<std::pair<u32, u32>>{{kDevBlocks - 2, kDevBlocks - 2}, {kDevBlocks - 1, kDevBlocks - 1}};
                }};
        r.logical_blocks = kDevBlocks;
      }
      r.place = [area](const std::vector<u32>& bad, u32 l) { return area.Place(bad, l); };
      const u32 t1 = r.id == 0xc1 ? 960 : kDevBlocks - 2, t2 = r.id == 0xc1 ? 991 : kDevBlocks - 1;
      r.own_bytes = [t1, t2](u32 l, u32 page) { return (l == t1 || l == t2) && page == 0 ? kPageBytes : 0u; };
    }
    if (r.id == 0x35 || r.id == 0x48) {
      // Block 0 holds each socket's list page; image block a goes to the skip
      // translation of a + 1.
      r.place = [](const std::vector<u32>& bad, u32 l) { return place::SkipFrom(bad, 0, l + 1); };
      r.own_blocks = [](const std::vector<u32>&) { return std::vector<u32>{0}; };
    }
    if (r.id == 0xb) {
      // A listed block takes the k-th unlisted block from 1004 (1024 less the
      // allowance of 20) up, k its place in the list; page 0 of block 0 is the map.
      r.place = [](const std::vector<u32>& bad, u32 l) {
        const auto at = std::find(bad.begin(), bad.end(), l);
        if (at == bad.end()) return l;
        u32 b = kDevBlocks - 20;
        for (auto k = bad.begin();; ++b)
          if (!place::Listed(bad, b) && k++ == at) return b;
      };
      r.own_bytes = [](u32 l, u32 page) { return l == 0 && page == 0 ? kPageBytes : 0u; };
    }
    if (r.id == 0x27) {
      // Page 15 of block 0 lists each socket's bad blocks.
      r.place = place::Skip();
      r.own_bytes = [](u32 l, u32 page) { return l == 0 && page == 15 ? kPageBytes : 0u; };
    }
  }
  // The table schemes: the generated table pages are their own (judged by
  // `placed`), the rest of the table blocks the image's.
  const auto tables = [](u32 l, u32 page) { return page == 0 && l + 2 >= kDevBlocks ? kPageBytes : 0u; };
  const std::vector<Part> upto1019 = {{0, 499, 450}, {500, 1019, 480}};
  for (Row& r : rows) {
    if (r.refused) continue;
    if (r.id == 0xea || r.id == 0x121 || r.id == 0x123 || r.id == 0xdc) {
      if (r.id == 0xdc) r.values.push_back({"BBT Enabled", 0});
      r.place = place::TablePartition(TwoParts(), kDevBlocks, false);
      r.own_bytes = tables;
    } else if (r.id == 0xad) {
      // One table page, the image's own page 0 of D - 1 patched.
      r.place = place::TablePartition(TwoParts(), kDevBlocks, true);
      r.own_bytes = [](u32 l, u32 page) { return page == 0 && l == kDevBlocks - 1 ? kPageBytes : 0u; };
    } else if (r.id == 0xfc) {
      r.place = place::TopTableBlocks(TwoParts(), kDevBlocks, 4);
      r.own_bytes = tables;
    } else if (r.id == 0x10e) {
      r.place = place::TablesInTopFour(upto1019, kDevBlocks);
      r.own_bytes = tables;
    } else if (r.id == 0xb8) {
      r.place = place::TablesOnLastTwo(upto1019, kDevBlocks);
      r.own_bytes = tables;
    } else {
      continue;
    }
    r.logical_blocks = kDevBlocks;
  }
  for (Row& r : rows) {
    const auto it = by_id.find(r.id);
    if (it == by_id.end() || r.refused) continue;
    r.place = it->second;
    // A whole-device image reaches the second partition and its bad block 700.
    if (r.id == 0x1a || r.id == 0x42) r.capacity = kDevBlocks;
    if (r.id == 0x62) r.page_left_out = Block0PagesLeftOut(2, 5);
    if (r.id == 0x8a || r.id == 0xb0 || r.id == 0xba) r.page_left_out = Block0PagesLeftOut(4, 9);
  }
}

}  // namespace rows

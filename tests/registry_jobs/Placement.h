// Where each family puts the image blocks, worked out from the family's own
// rules: the physical block of image block `logical` on a socket whose factory
// bad blocks are `bad`, or kLeftOut where the entry writes it nowhere on that
// socket. The registry rows judge every page of the devices against these.
#pragma once
#include <algorithm>
#include <functional>
#include <vector>

#include "RowSettings.h"

namespace rows {

const u32 kLeftOut = ~0u;

using Place = std::function<u32(const std::vector<u32>& bad, u32 logical)>;

namespace place {

inline bool Listed(const std::vector<u32>& bad, u32 b) { return std::find(bad.begin(), bad.end(), b) != bad.end(); }

// Skip from `low`: count the listed blocks in low..candidate, move the bound
// past the candidate and the candidate on by the count, until none is found.
// A block listed twice counts twice.
inline u32 SkipFrom(const std::vector<u32>& bad, u32 low, u32 candidate) {
  for (;;) {
    u32 n = 0;
    for (u32 b : bad) n += (b >= low && b <= candidate) ? 1u : 0u;
    if (!n) return candidate;
    low = candidate + 1;
    candidate += n;
  }
}

// Block for block, bad blocks included.
inline Place OneToOne() {
  return [](const std::vector<u32>&, u32 l) { return l; };
}

// Block for block; a listed bad block other than 0 gets no data on its socket.
inline Place OneToOneBadLeftOut() {
  return [](const std::vector<u32>& bad, u32 l) { return l && Listed(bad, l) ? kLeftOut : l; };
}

// Block for block; a block listed bad on any socket gets no data on any.
inline Place OneToOneLeftOutWhereAnyBad(const Bad& all) {
  return [all](const std::vector<u32>&, u32 l) {
    for (const auto& b : all)
      if (Listed(b, l)) return kLeftOut;
    return l;
  };
}

// The plain skip over the whole device.
inline Place Skip() {
  return [](const std::vector<u32>& bad, u32 l) { return SkipFrom(bad, 0, l); };
}

// The plain skip, logical block 0 always on physical block 0.
inline Place SkipBlock0Fixed() {
  return [](const std::vector<u32>& bad, u32 l) { return l ? SkipFrom(bad, 0, l) : 0u; };
}

// Only image block 0 is selected for programming (the device's last block is
// left to the host; an image that short never reaches it).
inline Place Block0Only() {
  return [](const std::vector<u32>& bad, u32 l) { return l ? kLeftOut : SkipFrom(bad, 0, 0); };
}

// Zones of 1024 blocks, 1000 image blocks each; the skip stays in the zone.
// Form A: zone 0 takes logical 0..1000 on physical 0..1000, zone z >= 1
// logical 1000z + 1.. from 1024z. Form B: zone z takes 1000z.. from 1024z.
inline Place Zones(bool form_a) {
  return [form_a](const std::vector<u32>& bad, u32 l) {
    u32 z, p;
    if (form_a) {
      z = l ? (l - 1) / 1000 : 0;
      p = z ? l + 24 * z - 1 : l;
    } else {
      z = l / 1000;
      p = l + 24 * z;
    }
    return SkipFrom(bad, 1024 * z, p);
  };
}

// Partitions of Start, End, Length blocks: logical Start + i goes to the
// (i + 1)-th block at or after Start the socket does not list; only the first
// Length blocks of a partition carry data, every other block none.
inline Place Partitions(const std::vector<Part>& parts) {
  return [parts](const std::vector<u32>& bad, u32 l) {
    for (const Part& p : parts) {
      if (l < p.start || l >= p.start + p.length) continue;
      u32 b = p.start;
      for (u32 i = 0;; ++b)
        if (!Listed(bad, b) && i++ == l - p.start) return b;
    }
    return kLeftOut;
  };
}

// Partitions of {physical start, data blocks} held back to back in the image:
// each image block goes to its partition's start plus its offset there, then
// past every listed block from block 0 on; a block in no partition gets none.
inline Place PlacedPartitions(const std::vector<std::pair<u32, u32>>& parts) {
  return [parts](const std::vector<u32>& bad, u32 l) {
    u32 data = 0;
    for (const auto& p : parts) {
      if (l >= data && l < data + p.second) return SkipFrom(bad, 0, p.first + (l - data));
      data += p.second;
    }
    return kLeftOut;
  };
}

// A boot/code partition of `boot` logical blocks skipped from block 0, padding
// up to image block `image_fs` that is never programmed, and the file-system
// area from image block `image_fs` skipped from device block `device_fs`.
inline Place BootAndFileSystem(u32 boot, u32 image_fs, u32 device_fs) {
  return [=](const std::vector<u32>& bad, u32 l) {
    const auto nth_good = [&](u32 from, u32 n) {
      u32 b = from;
      for (u32 i = 0;; ++b)
        if (!Listed(bad, b) && i++ == n) return b;
    };
    if (l < boot) return nth_good(0, l);
    if (l < image_fs) return kLeftOut;
    return nth_good(device_fs, l - image_fs);
  };
}

// The plain skip, but the last four of `n` image blocks start on the last
// four device blocks and move down past the socket's bad blocks from the top.
inline Place SkipWithTopFour(u32 n, u32 dev_blocks) {
  return [=](const std::vector<u32>& bad, u32 l) {
    if (l >= n) return kLeftOut;
    if (l + 4 < n) return SkipFrom(bad, 0, l);
    u32 r = dev_blocks - (n - l);
    for (auto it = bad.rbegin(); it != bad.rend() && *it >= r; ++it) --r;
    return r;
  };
}

// The plain skip for blocks below `n` - `allowance`, the last two logical
// blocks on the socket's two highest good blocks; `unselected` ranges of
// logical blocks [first, last) are not programmed.
inline Place SkipWithTopTwo(u32 n, u32 allowance, std::vector<std::pair<u32, u32>> unselected) {
  return [=](const std::vector<u32>& bad, u32 l) {
    for (const auto& r : unselected)
      if (l >= r.first && l < r.second) return kLeftOut;
    if (l + allowance < n) return SkipFrom(bad, 0, l);
    if (l + 2 < n) return kLeftOut;
    u32 b = n;
    for (u32 k = l; k < n; ++k)
      do --b;
      while (Listed(bad, b));
    return b;
  };
}

// A reserved pool below block `top`: a good block keeps its number, a listed
// one gets the c-th good pool block counted down from top - 1, c its rank
// among the listed blocks.
inline Place Relocated(u32 top) {
  return [top](const std::vector<u32>& bad, u32 l) {
    if (!Listed(bad, l)) return l;
    const auto in = [&](u32 lo, u32 hi) { return (u32)std::count_if(bad.begin(), bad.end(), [&](u32 b) { return b >= lo && b <= hi; }); };
    const u32 c = in(0, l);
    u32 r = top - c;
    for (;;) {
      const u32 next = top - c - in(r, top - 1);
      if (next == r) return r;
      r = next;
    }
  };
}

// A replacement area from `rba` to the device end `n` with control blocks at
// both ends: `from_bottom` good blocks from the area start up, `from_top` from
// the device end down (2 and 1; the 2.2 form 4 and 2). A bad block below
// `unlocked` takes the next good block down from below the lowest top control
// block, one from `unlocked` on the next good block up from above the highest
// bottom control block; a bad area block stays itself.
struct ReplacementArea {
  u32 unlocked, rba, n, from_bottom = 2, from_top = 1;
  // The control blocks from the bottom up, then from the top down.
  std::vector<u32> ControlBlocks(const std::vector<u32>& bad) const {
    std::vector<u32> v;
    for (u32 b = rba, i = 0; i < from_bottom; ++b)
      if (!Listed(bad, b)) v.push_back(b), ++i;
    for (u32 b = n - 1, i = 0; i < from_top; --b)
      if (!Listed(bad, b)) v.push_back(b), ++i;
    return v;
  }
  u32 Replacement(const std::vector<u32>& bad, u32 block) const {
    const std::vector<u32> control = ControlBlocks(bad);
    u32 down = control.back() - 1, upward = control[from_bottom - 1] + 1;
    for (u32 b : bad) {  // in list order (ascending)
      u32 got = b;
      if (b < unlocked) {
        while (Listed(bad, down)) --down;
        got = down--;
      } else if (b < rba) {
        while (Listed(bad, upward)) ++upward;
        got = upward++;
      }
      if (b == block) return got;
    }
    return block;
  }
};

inline Place Replaced(const ReplacementArea& area, u32 uba = 0) {
  return [area, uba](const std::vector<u32>& bad, u32 l) { return area.Replacement(bad, uba + l); };
}

// Partitions whose first `kept` keep every block in place (a bad one gets no
// data), the rest as `Partitions`.
inline Place PartitionsFirstKept(const std::vector<Part>& parts, u32 kept) {
  const Place rest = Partitions(std::vector<Part>(parts.begin() + kept, parts.end()));
  return [parts, kept, rest](const std::vector<u32>& bad, u32 l) {
    for (u32 j = 0; j < kept; ++j)
      if (l >= parts[j].start && l < parts[j].start + parts[j].length) return Listed(bad, l) ? kLeftOut : l;
    return rest(bad, l);
  };
}

// A remap area below `first_candidate`: listed blocks up to `replaced_up_to`
// take, in list order, the next good block down from `first_candidate` while
// it stays above `rba_start`; every other block keeps its number. `tables`
// gives the blocks of the two table copies (logical and physical) on a socket,
// `unselected` the logical blocks [first, last) that are not programmed.
struct RemapArea {
  u32 rba_start, first_candidate, replaced_up_to;
  std::pair<u32, u32> unselected;
  std::function<std::vector<std::pair<u32, u32>>(const std::vector<u32>& bad)> tables;
  u32 Place(const std::vector<u32>& bad, u32 l) const {
    if (l >= unselected.first && l < unselected.second) return kLeftOut;
    for (const auto& t : tables(bad))
      if (t.first == l) return t.second;
    if (!Listed(bad, l) || l > replaced_up_to) return l;
    u32 j = first_candidate;
    for (u32 b : bad) {
      if (b > replaced_up_to) continue;
      if (j <= rba_start) break;
      while (Listed(bad, j)) --j;
      if (b == l) return j;
      --j;
    }
    return l;
  }
};


// The highest block at or below `from` with the socket's listed blocks above
// it passed over from the top of the list down (a listed block above `from`
// ends the walk).
inline u32 BelowTopRun(const std::vector<u32>& bad, u32 from) {
  u32 c = from;
  for (auto b = bad.rbegin(); b != bad.rend() && *b == c; ++b) --c;
  return c;
}

// Partitions with an on-flash table, the last one the table partition:
// every other partition skips from its Start; logical `n` - 1 (the primary
// table) goes to the highest block below the listed run at the table
// partition's End, written whatever the selection. The partition's other
// selected Length blocks, counted from its Start up past the table's block
// (or from its End down, the table first), take the unlisted blocks in turn.
inline Place TablePartition(const std::vector<Part>& parts, u32 n, bool from_start) {
  const Part table = parts.back();
  const Place rest = Partitions(std::vector<Part>(parts.begin(), parts.end() - 1));
  return [=](const std::vector<u32>& bad, u32 l) {
    const u32 top = BelowTopRun(bad, table.end);
    if (l == n - 1) return top;
    if (l < table.start) return rest(bad, l);
    const bool selected = from_start ? l < table.start + table.length : l + table.length > table.end;
    if (!selected || l > table.end) return kLeftOut;
    u32 k = from_start ? l - table.start : table.end - l;
    for (u32 b = from_start ? table.start : table.end; b >= table.start && b <= table.end; from_start ? ++b : --b)
      if (!Listed(bad, b) && (b != top || !from_start) && k-- == 0) return b;
    return kLeftOut;
  };
}

// Partitions skipped from their Start, and the table blocks n - 1 down to
// n - `count`, at most down to the last partition's Start, walking down from
// the device end past the socket's listed blocks.
inline Place TopTableBlocks(const std::vector<Part>& parts, u32 n, u32 count) {
  const Part table = parts.back();
  const Place rest = Partitions(std::vector<Part>(parts.begin(), parts.end() - 1));
  return [=](const std::vector<u32>& bad, u32 l) {
    if (l + count < n) return rest(bad, l);
    if (l < table.start) return kLeftOut;
    u32 c = n - 1;
    auto b = bad.rbegin();
    for (u32 k = n - 1;; --k, --c) {
      while (b != bad.rend() && *b == c) ++b, --c;
      if (k == l) return c;
    }
  };
}

// Every partition skipped from its Start; the two tables n - 1 and n - 2 on
// the first two unlisted blocks of the top four, from the device end down.
inline Place TablesInTopFour(const std::vector<Part>& parts, u32 n) {
  const Place all = Partitions(parts);
  return [=](const std::vector<u32>& bad, u32 l) {
    if (l + 2 < n) return all(bad, l);
    u32 taken = 0;
    for (u32 b = n - 1; b + 4 >= n; --b)
      if (!Listed(bad, b) && taken++ == n - 1 - l) return b;
    return kLeftOut;
  };
}

// Every partition skipped from its Start; the two tables unmapped on the
// device's last two blocks.
inline Place TablesOnLastTwo(const std::vector<Part>& parts, u32 n) {
  const Place all = Partitions(parts);
  return [=](const std::vector<u32>& bad, u32 l) { return l + 2 < n ? all(bad, l) : l; };
}
}  // namespace place

// The pages of image block 0 that an MLC skip entry leaves unprogrammed.
inline std::function<bool(u32, u32)> Block0PagesLeftOut(u32 first, u32 last) {
  return [first, last](u32 l, u32 page) { return l == 0 && ((page >= first && page <= last) || page >= 126); };
}

// Gives the rows of the plain, zone and partition families their placement.
void AddPlacements(std::vector<Row>& rows);

}  // namespace rows

// Structure pages of MediaTek, reserved-area and file-system-header entries, worked out from their formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PlacedCodes.h"
#include "PlacedKit.h"

namespace rows {

namespace {

const u32 kBadMax = 20;

bool Has(const std::vector<u32>& v, u32 b) { return std::count(v.begin(), v.end(), b) != 0; }

// Blocks of the image the job ran with (its last block holding data, plus one).
u32 ImageBlocks(const Devices& d) {
  for (u32 b = kDevBlocks; b > 0; --b) {
    const Page p = d.ImagePage(b - 1, 0);
    if (!std::all_of(p.begin(), p.begin() + 2048, [](u8 x) { return x == 0xFF; })) return b;
  }
  return 0;
}

// Every image block below `blocks` that the socket's translation moves, page
// for page at its place.
void MovedBlocks(Devices& d, unsigned s, u32 blocks, const std::function<u32(u32)>& at) {
  for (u32 l = 0; l < blocks; ++l) {
    const u32 p = at(l);
    if (p == l) continue;
    for (u32 pg = 0; pg < 64; ++pg)
      d.ExpectBytes(s, p, pg, 0, d.ImagePage(l, pg), "image block " + std::to_string(l) + " at its replacement");
  }
}

// Where a list of {bad block, replacement} puts logical block `l`.
u32 Via(const std::vector<std::pair<u32, u32>>& moved, u32 l) {
  for (const auto& m : moved)
    if (m.first == l) return m.second;
  return l;
}

// The k-th listed block takes the k-th block from `from` up that is not listed.
std::vector<u32> UpwardReplacements(const std::vector<u32>& bad, u32 from) {
  std::vector<u32> repl;
  u32 c = from;
  for (size_t k = 0; k < bad.size(); ++k) {
    while (Has(bad, c)) ++c;
    repl.push_back(c++);
  }
  return repl;
}

// File System style: page 0 of block 0 keeps the image's first eight bytes,
// then {bad, replacement} pairs high byte first (x16, no byte-order option),
// 0xFF to the page end; replacements upward from the reserve at N - 20.
void FsMap(Devices& d) {
  const u32 blocks = ImageBlocks(d);
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    const std::vector<u32> repl = UpwardReplacements(bad, kDevBlocks - kBadMax);
    Page p = d.ImagePage(0, 0);
    std::fill(p.begin() + 8, p.end(), 0xFF);
    for (size_t i = 0; i < bad.size(); ++i) Put16Be(p, 8 + 4 * (u32)i, bad[i]), Put16Be(p, 10 + 4 * (u32)i, repl[i]);
    d.ExpectBytes(s, 0, 0, 0, p, "map page");
    for (u32 pg = 1; pg < 64; ++pg) d.ExpectBytes(s, 0, pg, 0, d.ImagePage(0, pg), "image page after the map page");
    MovedBlocks(d, s, blocks, [&](u32 l) {
      for (size_t i = 0; i < bad.size(); ++i)
        if (bad[i] == l) return repl[i];
      return l;
    });
  }
}

// Lexmark: a 16-byte spare slot over one 512-byte sector: 00, the CRC byte
// three times, the code word three times low byte first; both of the
// sector's copy with every 4-byte group reversed.
void LexmarkSlot(Page& p, u32 sector_at, u32 slot_at) {
  std::vector<u8> copy(p.begin() + sector_at, p.begin() + sector_at + 512);
  for (u32 g = 0; g < 512; g += 4) std::reverse(copy.begin() + g, copy.begin() + g + 4);
  const codes::Halves h = codes::SplitHalves(codes::HammingParities(copy.data(), 512));
  const u32 v = h.e << 16 | h.o;
  const u8 c = (u8)codes::Crc16Reflected(copy.data(), 512);
  p[slot_at] = 0x00;
  for (u32 k = 1; k < 4; ++k) p[slot_at + k] = c;
  for (u32 k = 0; k < 3; ++k) Put32Le(p, slot_at + 4 + 4 * k, v);
}

// Lexmark RBA (IDs 0x2C, 0xB1, R = 24, T = 1024, swap mode 2): the header
// values low byte first on page 0 of block 0, the {replacement, bad} entries
// from byte 1024 of page 63; replacement T - c, c the listed blocks at or
// below the bad one.
void LexmarkRecord(Devices& d) {
  const u32 blocks = ImageBlocks(d);
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page head = d.ImagePage(0, 0);
    Put32Le(head, 68, 0x2C + 256 * 0xB1);
    Put32Le(head, 72, 1024 * 64);
    Put32Le(head, 76, kDevBlocks * 1024 * 64);
    Put32Le(head, 104, kBadMax);
    Put32Le(head, 108, 130048);
    Put32Le(head, 132, 2048);
    LexmarkSlot(head, 0, 2048);
    d.ExpectBytes(s, 0, 0, 0, head, "record header page");

    // Blank slots up to R after the entries, so that a read-back of the record
    // stops there rather than take image bytes for entries.
    Page list = d.ImagePage(0, 63);
    std::fill(list.begin() + 1024, list.begin() + 1024 + 4 * 24, 0xFF);
    std::vector<u32> repl;
    for (size_t j = 0; j < bad.size(); ++j) {
      const u32 c = (u32)std::count_if(bad.begin(), bad.end(), [&](u32 b) { return b <= bad[j]; });
      repl.push_back(kDevBlocks - c);
      Put16Le(list, 1024 + 4 * (u32)j, repl.back());
      Put16Le(list, 1026 + 4 * (u32)j, bad[j]);
    }
    LexmarkSlot(list, 1024, 2048 + 32);
    d.ExpectBytes(s, 0, 63, 0, list, "record entries page");
    for (u32 pg = 1; pg < 63; ++pg) d.ExpectBytes(s, 0, pg, 0, d.ImagePage(0, pg), "image page between the record pages");
    MovedBlocks(d, s, blocks, [&](u32 l) {
      for (size_t hops = 0; hops <= bad.size(); ++hops) {  // a replacement may itself be listed
        const auto at = std::find(bad.begin(), bad.end(), l);
        if (at == bad.end()) break;
        l = repl[(size_t)(at - bad.begin())];
      }
      return l;
    });
  }
}

// Motorola: ECC_SPLIT12_512 in the packing E, O, (O >> 8) << 4 | E >> 8,
// the sector in 16-bit little-endian word order.
std::array<u8, 3> MotorolaCode(const u8* sector) {
  const codes::Halves h = codes::SplitHalves(codes::HammingParities(sector, 512, 1));
  return {(u8)h.e, (u8)h.o, (u8)((h.o >> 8) << 4 | h.e >> 8)};
}

// A Motorola table page: the codes of sector pairs at spare 40 + 6p; page 0
// also spare byte 1 = 00 and the marker in the last four bytes.
Page MotorolaTablePage(Page p, const char* marker) {
  for (u32 pair = 0; pair < 2; ++pair) {
    const std::array<u8, 3> a = MotorolaCode(p.data() + 1024 * pair), b = MotorolaCode(p.data() + 1024 * pair + 512);
    const u8 put[6] = {a[1], a[0], b[0], a[2], b[2], b[1]};
    std::copy(put, put + 6, p.begin() + 2048 + 40 + 6 * pair);
  }
  if (marker) p[2049] = 0x00, std::copy(marker, marker + 4, p.end() - 4);
  return p;
}

// Motorola NAND (x16, 20 reserve blocks, laid out for 1024 image blocks
// whatever the image's length): the five highest good blocks carry NFI,
// BBT0, BBT1 (two bits a block, the bus word high byte first) and BBM0, BBM1
// (a 16-bit replacement index a block, 0xFFFF for none); user-area bad blocks
// take replacements upward from N - 25.
void MotorolaTables(Devices& d) {
  const u32 blocks = ImageBlocks(d), repl_from = kDevBlocks - kBadMax - 5;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    std::vector<u32> repl(bad.size(), 0);
    const std::vector<u32> up = UpwardReplacements(bad, repl_from);
    Page bbt = Blank(), bbm[2] = {Blank(), Blank()};
    for (size_t j = 0; j < bad.size(); ++j) {
      const u32 b = bad[j], q = 2 * (b % 8);
      bbt[2 * (b / 8) + (q >= 8 ? 0 : 1)] &= (u8)~(3u << (q % 8));
      if (b + 6 > kDevBlocks - kBadMax) continue;
      repl[j] = up[j];
      Put16Be(bbm[b / 1024], (2 * b) % 2048, up[j] - repl_from);
    }
    MovedBlocks(d, s, std::min(blocks, repl_from), [&](u32 l) {
      for (size_t i = 0; i < bad.size(); ++i)
        if (bad[i] == l && repl[i]) return repl[i];
      return l;
    });
    const char* markers[5] = {"fN0i", "bB0t", "t1Bb", "bB0m", "m1Bb"};
    u32 at = kDevBlocks;
    for (u32 t = 0; t < 5; ++t) {
      do --at;
      while (Has(bad, at));
      const std::string what = std::string("table block ") + markers[t];
      for (u32 pg = 0; pg < 64; ++pg) {
        Page want = Blank();
        if (t < 3 && pg == 0) want = MotorolaTablePage(bbt, markers[t]);
        if (t >= 3 && pg < 2) want = MotorolaTablePage(bbm[pg], pg == 0 ? markers[t] : nullptr);
        d.ExpectBytes(s, at, pg, 0, want, what + " page " + std::to_string(pg));
      }
    }
  }
}

// A field made odd: the parity bit set when the other bits hold an even number of ones.
u32 OddParity(u32 v, u32 bit) {
  v &= ~(1u << bit);
  u32 ones = 0;
  for (u32 x = v; x; x &= x - 1) ++ones;
  return ones % 2 ? v : v | (1u << bit);
}

// FlashFX Pro 3.0 (R = 24): the reserve map from the device end down, the map
// pair the first two free entries, replacements from the device end down
// past bad and map blocks.
struct FfxMap {
  std::vector<u32> entry;        // entry k: block N - 1 - k
  u32 pair = 0;                  // the pair's upper block
  std::vector<std::pair<u32, u32>> moved;  // {bad block, replacement}
};
FfxMap FfxReserve(const std::vector<u32>& bad, u32 reserve) {
  FfxMap m;
  m.entry.assign(504, 0xFFFFFFFFu);
  for (u32 b : bad)
    if (b >= kDevBlocks - reserve) m.entry[kDevBlocks - 1 - b] = 0x7FFFFFFE;
  m.pair = kDevBlocks - 1;
  for (u32 k = 0; k + 2 < reserve; ++k)
    if (m.entry[k] == 0xFFFFFFFFu && m.entry[k + 1] == 0xFFFFFFFFu) {
      m.entry[k] = m.entry[k + 1] = 0x7FFFFFFF, m.pair = kDevBlocks - 1 - k;
      break;
    }
  u32 c = kDevBlocks - 1;
  for (u32 b : bad) {
    if (b >= kDevBlocks - reserve) continue;
    while (m.entry[kDevBlocks - 1 - c] != 0xFFFFFFFFu) --c;
    m.entry[kDevBlocks - 1 - c] = b | 0x80000000u;
    m.moved.push_back({b, c--});
  }
  return m;
}

// The BMP page of copy `copy` as the stream (little-endian fields), then
// exchanged in pairs for the 16-bit bus: the block count, block-size and
// reserve fields as given (their parity bits in place) and the map entries.
Page FfxBmpPage(const std::vector<u32>& entry, u32 blocks, u32 code, u32 reserve, u32 copy) {
  Page p = Blank();
  const u8 sig[8] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C};
  std::copy(sig, sig + 8, p.begin());
  Put32Le(p, 8, blocks), Put16Le(p, 12, code), Put16Le(p, 14, copy ? 0xFFFF : 0x0000);
  Put32Le(p, 16, blocks), Put16Le(p, 20, code), Put16Le(p, 22, 2048);
  Put16Le(p, 26, reserve), Put16Le(p, 28, reserve);
  for (u32 k = 0; k < 504; ++k) Put32Le(p, 32 + 4 * k, entry[k]);
  SwapPairs(p);
  return p;
}

// Both copies on page 0 of the pair from `lower` up, 0xFF pages after them.
void ExpectBmpPages(Devices& d, unsigned s, u32 lower, const Page (&pages)[2]) {
  for (u32 copy = 0; copy < 2; ++copy) {
    d.ExpectBytes(s, lower + copy, 0, 0, pages[copy], "BMP page copy " + std::to_string(copy));
    for (u32 pg = 1; pg < 64; ++pg) d.ExpectBytes(s, lower + copy, pg, 0, Blank(), "page after the BMP page");
  }
}

// FlashFX Pro 3.0 and the 4.1 forms on its map pages; `spare` sets a map
// page's spare bytes, on the page as the device holds it.
void Ffx30Core(Devices& d, const std::function<void(Page&)>& spare) {
  const u32 blocks = ImageBlocks(d), reserve = 24;
  for (unsigned s : d.Live()) {
    const FfxMap m = FfxReserve(Listed(d, s), reserve);
    const u32 blocks_field = OddParity(kDevBlocks - reserve, 31), code = OddParity(17, 15), r = OddParity(reserve, 15);
    Page pages[2] = {FfxBmpPage(m.entry, blocks_field, code, r, 0), FfxBmpPage(m.entry, blocks_field, code, r, 1)};
    if (spare)
      for (Page& p : pages) spare(p);
    ExpectBmpPages(d, s, m.pair - 1, pages);
    MovedBlocks(d, s, blocks, [&](u32 l) { return Via(m.moved, l); });
  }
}
void Ffx30Maps(Devices& d) { Ffx30Core(d, {}); }

// FlashFX Pro 4.1 (defaults): 0x0F at spare byte 7 as the device holds it,
// then, in the stream's order, chunk 0's Datalight code (bits 21..14,
// 13..6, 5..0 and two 1 bits) at spare 12..14 and 8..10.
void Ffx41Maps(Devices& d) {
  Ffx30Core(d, [](Page& p) {
    p[2048 + 7] = 0x0F;
    SwapPairs(p);
    const u32 v = codes::DclEcc(p.data());
    const u8 c[3] = {(u8)(v >> 14), (u8)(v >> 6), (u8)(v << 2 | 3)};
    std::copy(c, c + 3, p.begin() + 2048 + 12);
    std::copy(c, c + 3, p.begin() + 2048 + 8);
    SwapPairs(p);
  });
}

// FlashFX Pro 4.1 with OMAP: the stream's spare byte 3 is 0x00.
void Ffx41OmapMaps(Devices& d) {
  Ffx30Core(d, [](Page& p) { p[2048 + (3 ^ 1)] = 0x00; });
}

// The FlashFX 3.3 header forms: the reserve R, the header's logical block,
// whether the upper of the two header blocks (found first, from N - 1 down)
// receives the header (else the lower, the upper named at offset 36), and the
// header page's spare bytes, set on the page in logical byte order.
struct Ffx33Form {
  u32 reserve, logical;
  bool in_upper;
  std::function<void(Page&)> spare;
};

// The "dBBM5.00" header (RA = R + 2) on page 0 of its block: little-endian
// fields, CRC-32 over the header with its own field at 0, byte pairs
// exchanged; the image's spare bytes and its other pages stay.
void Ffx33Core(Devices& d, const Ffx33Form& form) {
  const u32 blocks = ImageBlocks(d), reserve = form.reserve, ra = reserve + 2, bytes = 48 + 4 * ra;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    auto lowered = [&](u32 v) {  // lowered past the listed blocks, pass by pass
      for (bool changed = true; changed;) {
        changed = false;
        for (u32 b : bad)
          if (b == v) --v, changed = true;
      }
      return v;
    };
    const u32 upper = lowered(kDevBlocks - 1), lower = lowered(upper - 1);
    const u32 at = form.in_upper ? upper : lower, named = form.in_upper ? lower : upper;
    std::vector<std::pair<u32, u32>> moved;
    u32 cursor = kDevBlocks;
    for (u32 b : bad) {
      if (b > kDevBlocks - reserve) {
        moved.push_back({b, b});
        continue;
      }
      --cursor;
      for (u32 before = ~0u; before != cursor;) {
        before = cursor;
        if (cursor == upper) --cursor;
        if (cursor == lower) --cursor;
        cursor = lowered(cursor);
      }
      moved.push_back({b, cursor});
    }
    Page h(bytes, 0xFF);
    const char* sig = "dBBM5.00";
    std::copy(sig, sig + 8, h.begin());
    Put32Le(h, 8, 0), Put32Le(h, 12, 12), Put16Le(h, 16, 64), h[18] = 11, h[19] = 0;
    Put32Le(h, 20, ra), Put32Le(h, 24, kDevBlocks - ra), Put32Le(h, 28, ra), Put32Le(h, 32, 1);
    Put32Le(h, 36, named & 0xFFFFFF), Put32Le(h, 40, 0), Put32Le(h, 44, 0);
    for (const auto& m : moved) Put32Le(h, 44 + 4 * (kDevBlocks - m.second), m.first);
    Put32Le(h, 44 + 4 * (kDevBlocks - lower), lower | 0x10000000u);
    Put32Le(h, 44 + 4 * (kDevBlocks - upper), upper | 0x10000000u);
    Put32Le(h, 44, ~codes::Crc32Reflected(0xFFFFFFFFu, h.data(), bytes));
    SwapPairs(h);
    Page first = d.ImagePage(form.logical, 0);
    std::fill(first.begin(), first.begin() + 2048, 0xFF);
    std::copy(h.begin(), h.end(), first.begin());
    if (form.spare) SwapPairs(first), form.spare(first), SwapPairs(first);
    d.ExpectBytes(s, at, 0, 0, first, "header page");
    for (u32 pg = 1; pg < 64; ++pg)
      d.ExpectBytes(s, at, pg, 0, d.ImagePage(form.logical, pg), "image page of the header block");
    MovedBlocks(d, s, std::min(blocks, kDevBlocks - reserve), [&](u32 l) { return Via(moved, l); });
  }
}

// FlashFX Pro 3.3: R = 24, the header in logical I - 2 on the lower block.
void Ffx33Header(Devices& d) { Ffx33Core(d, {24, kDevBlocks - 2, false, {}}); }

// The FlashFX 3.3 chunk code: the split halves E << 12 | O, stored as the
// complements of bits 7..0, 15..8, 23..16.
std::array<u8, 3> Ffx33ChunkCode(const u8* chunk) {
  const codes::Halves h = codes::SplitHalves(codes::HammingParities(chunk, 512));
  const u32 v = h.e << 12 | h.o;
  return {(u8)~v, (u8)~(v >> 8), (u8)~(v >> 16)};
}
void PutChunkCodes(Page& p, u32 from) {
  for (u32 k = 0; k < 4; ++k) {
    const std::array<u8, 3> c = Ffx33ChunkCode(p.data() + 512 * k);
    std::copy(c.begin(), c.end(), p.begin() + 2048 + from + 3 * k);
  }
}

// With BCM5892 (ECC store from 32): 0F, 42 64 D9 12 at spare 1..5, the chunk
// codes from 32, then the code of the first 32 spare bytes padded with 0xFF.
void Ffx33Bcm5892(Devices& d) {
  Ffx33Core(d, {24, kDevBlocks - 2, false, [](Page& p) {
                  const u8 head[5] = {0x0F, 0x42, 0x64, 0xD9, 0x12};
                  std::copy(head, head + 5, p.begin() + 2048 + 1);
                  PutChunkCodes(p, 32);
                  std::vector<u8> block(p.begin() + 2048, p.begin() + 2048 + 32);
                  block.resize(512, 0xFF);
                  const std::array<u8, 3> c = Ffx33ChunkCode(block.data());
                  p[2048 + 44] = c[0], p[2048 + 45] = (u8)(c[1] >> 4 | ((c[2] << 4) & 0xF0));
                }});
}

// Tera (ECC store from 32): R = 20, the header in logical I - 1 on the upper
// block; FF 0F 42 64 D9 12 at spare 0..5, C2 C2 at 44, 45, the chunk codes from 32.
void Ffx33Tera(Devices& d) {
  Ffx33Core(d, {20, kDevBlocks - 1, true, [](Page& p) {
                  const u8 head[6] = {0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12};
                  std::copy(head, head + 6, p.begin() + 2048);
                  p[2048 + 44] = p[2048 + 45] = 0xC2;
                  PutChunkCodes(p, 32);
                }});
}

// HiFFS map sectors (R = 20, reserve from N - 22): 120 entries of the reserve
// blocks, replacements from the device end down past listed blocks, the map
// sectors in the first two good reserve blocks; a 512-byte sector at the start
// of page 0, 0xFF behind it, the image's pages after it.
void HiffsSectors(Devices& d) {
  const u32 blocks = ImageBlocks(d), start = kDevBlocks - kBadMax - 2;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    const u32 map2 = SkipFrom(bad, start, start), map1 = SkipFrom(bad, start, start + 1);
    Page sec(512, 0xFF);
    const u8 sig[4] = {0x0E, 0xC7, 0xB3, 0x5D};
    std::copy(sig, sig + 4, sec.begin());
    Put32Le(sec, 4, 1), Put32Le(sec, 8, 0);
    for (u32 k = 0; k < kBadMax + 2; ++k) sec[15 + 4 * k] = 0x00;
    sec[12 + 4 * (map1 - start)] = sec[12 + 4 * (map2 - start)] = 0xFC;
    std::vector<std::pair<u32, u32>> moved;
    u32 prev = kDevBlocks;
    for (u32 b : bad) {
      if (b >= start) {
        sec[12 + 4 * (b - start)] = 0xF9;
        continue;
      }
      u32 c = prev - 1;
      for (size_t i = bad.size(); i-- > 0;)
        if (c == bad[i]) --c;
      moved.push_back({b, prev = c});
      sec[12 + 4 * (c - start)] = (u8)b, sec[13 + 4 * (c - start)] = (u8)(b >> 8), sec[14 + 4 * (c - start)] = (u8)(b >> 16);
    }
    std::fill(sec.begin() + 492, sec.begin() + 508, 0x00);
    u32 sum = 0;
    for (u32 w = 0; w < 127; ++w) sum += (u32)sec[4 * w] | (u32)sec[4 * w + 1] << 8 | (u32)sec[4 * w + 2] << 16 | (u32)sec[4 * w + 3] << 24;
    for (u32 copy = 0; copy < 2; ++copy) {
      Put32Le(sec, 4, copy == 0 ? 1 : 0), Put32Le(sec, 508, copy == 0 ? sum : sum - 1);
      Page p = Blank();
      std::copy(sec.begin(), sec.end(), p.begin());
      const u32 at = copy == 0 ? map2 : map1, logical = copy == 0 ? start : start + 1;
      d.ExpectBytes(s, at, 0, 0, p, "map sector, sequence number " + std::to_string(1 - copy));
      for (u32 pg = 1; pg < 64; ++pg) d.ExpectBytes(s, at, pg, 0, d.ImagePage(logical, pg), "image page of a map block");
    }
    MovedBlocks(d, s, std::min(blocks, start), [&](u32 l) { return Via(moved, l); });
  }
}

// Pantech OKNFS (Boot and DMSS 8 blocks, Data 1 and 2 none): the system
// parameter area in pages 0 to 7 of block 0, each 512 bytes and eight more
// coded into a 528-byte unit (4-byte groups reversed, then the parity); the
// boot blocks skip the listed blocks from 0 up.
void OknfsSystemBlock(Devices& d) {
  const u32 blocks = ImageBlocks(d), boot = 8;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page area(16384, 0xFF);
    const char* name = "OKNFS_SYS_FAT_100S";
    std::copy(name, name + 19, area.begin());
    std::copy(name, name + 19, area.begin() + 0x3E00);
    const u32 fixed[][2] = {{0x200, 3},       {0x204, 13},      {0x208, 11},      {0x210, 0x10001}, {0x214, 16},
                            {0x218, 0x17F0},  {0x2B4, 0x10001}, {0x2B8, 0x1800},  {0x2BC, 0x2800},  {0x358, 0x10001},
                            {0x35C, 0x4000},  {0x360, 0x4000}};
    for (const auto& f : fixed) Put32Le(area, f[0], f[1]);
    for (u32 part = 0; part < 3; ++part) {
      const u32 at = 0xA00 + 2048 * part;
      std::copy("OKNFS1S0", "OKNFS1S0" + 8, area.begin() + at);
      std::copy("OKNFS1S0", "OKNFS1S0" + 8, area.begin() + at + 0x7F8);
      Put32Le(area, at + 8, 0);
    }
    std::vector<u32> map;
    u32 count = 0;
    for (u32 b = 0; map.size() < boot; ++b) {
      if (!Has(bad, b)) {
        map.push_back(b);
        continue;
      }
      Put32Le(area, 0xA00 + 12 + 4 * count, b * 16);
      Put32Le(area, 0xA08, ++count);
    }
    // The record of Data 1 (area page 2 on) is left open for listed blocks there: it names only those met.
    const bool data1_listed = std::any_of(bad.begin(), bad.end(), [](u32 b) { return b >= 384; });
    for (u32 pg = 0; pg < 8; ++pg) {
      if (pg == 2 && data1_listed) continue;
      Page want(kPageBytes);
      for (u32 u = 0; u < 4; ++u) {
        std::vector<u8> unit(area.begin() + 2048 * pg + 512 * u, area.begin() + 2048 * pg + 512 * u + 512);
        unit.insert(unit.end(), 8, 0xFF);
        if (u == 0 && pg < 2) std::copy(area.begin() + 2048 * pg + 2000, area.begin() + 2048 * pg + 2004, unit.begin() + 512);
        for (u32 g = 0; g < 520; g += 4) std::reverse(unit.begin() + g, unit.begin() + g + 4);
        const std::array<u8, 8> code = codes::PantechRs8(unit.data());
        std::copy(unit.begin(), unit.end(), want.begin() + 528 * u);
        std::copy(code.begin(), code.end(), want.begin() + 528 * u + 520);
      }
      d.ExpectBytes(s, 0, pg, 0, want, "system block page " + std::to_string(pg));
    }
    for (u32 pg = 8; pg < 64; ++pg) d.ExpectBytes(s, 0, pg, 0, d.ImagePage(0, pg), "image page after the system pages");
    MovedBlocks(d, s, std::min(blocks, boot), [&](u32 l) { return map[l]; });
  }
}

// The MediaTek code of a 512-byte sector: E and O, each low byte first.
std::array<u8, 4> MtkCode(const u8* sector) {
  const codes::Halves h = codes::SplitHalves(codes::HammingParities(sector, 512));
  return {(u8)h.e, (u8)(h.e >> 8), (u8)h.o, (u8)(h.o >> 8)};
}

// A regenerated code-page spare: which layout a 16-bit bus with 2048 main
// bytes takes, and where its spare sum goes, is left open. Either the
// small-page one (sector 0's code at spare 8..11, the sum's bytes not checked)
// or the large-page one (sectors 0..3 at 44..59, the sum of the first 31
// words low byte first in the last two bytes).
void ExpectMtkCodePage(Devices& d, unsigned s, u32 block, u32 page, Page want, const std::string& what) {
  const Page got = d.Page(s, block, page);
  Page small = want, large = want;
  const std::array<u8, 4> first = MtkCode(want.data());
  std::copy(first.begin(), first.end(), small.begin() + 2048 + 8);
  for (u32 at : {30u, 31u, 62u, 63u}) small[2048 + at] = got[2048 + at];
  u32 sum = 0;
  for (u32 k = 0; k < 4; ++k) {
    const std::array<u8, 4> c = MtkCode(want.data() + 512 * k);
    std::copy(c.begin(), c.end(), large.begin() + 2048 + 44 + 4 * k);
  }
  for (u32 w = 0; w < 31; ++w) sum += large[2048 + 2 * w] + 256u * large[2049 + 2 * w];
  Put16Le(large, 2048 + 62, sum & 0xFFFF);
  d.ExpectBytes(s, block, page, 0, got == large ? large : small, what);
}

// MTK File Trans, and FDM 4.5 with its first layout and spare (partition 1:
// blocks 0..99, code; no file-system area): the
// boot page's eight groups of six entries, the physical blocks of logical 1..6
// low byte first at 64g + 50, with a code-page spare.
void MtkBootPage(Devices& d) {
  const u32 blocks = ImageBlocks(d);
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page want = d.ImagePage(0, 0);
    for (u32 g = 0; g < 8; ++g)
      for (u32 k = 1; k <= 6; ++k) Put16Le(want, 64 * g + 50 + 2 * (k - 1), Skip(bad, k) & 0xFFFF);
    ExpectMtkCodePage(d, s, 0, 0, want, "boot page");
    for (u32 pg = 1; pg < 64; ++pg) d.ExpectBytes(s, 0, pg, 0, d.ImagePage(0, pg), "image page after the boot page");
    MovedBlocks(d, s, blocks, [&](u32 l) { return Skip(bad, l); });
  }
}

// The compact FlashFX 3.0 map, from the device end down: bad top blocks (a
// good one between two given up too), the map pair, then the reserve blocks
// consumed by the bad blocks from `from` below N - R, each passed bad one
// marked; `flagged`: a replacement reads B OR 0x80000000, else B - from with
// odd parity in bit 31.
FfxMap CompactMap(const std::vector<u32>& bad, u32 reserve, u32 from, bool flagged) {
  FfxMap m;
  m.entry.assign(1024, 0xFFFFFFFFu);
  u32 k = 0, t = 2, top = kDevBlocks - 1;
  for (size_t i = bad.size(); i-- > 0;) {
    const u32 run = bad[i] == top ? 1 : bad[i] + 1 == top ? 2 : 0;
    if (!run) break;
    for (u32 j = 0; j < run; ++j) m.entry[k++] = 0x7FFFFFFE;
    t += run, top -= run;
  }
  m.entry[k] = m.entry[k + 1] = 0x7FFFFFFF, k += 2;
  m.pair = top;
  u32 f = 0, b = 0;
  for (u32 x : bad) {
    if (x < from || x >= kDevBlocks - reserve) continue;
    u32 c = kDevBlocks - 1 - t - f - b;
    while (Has(bad, c)) m.entry[k++] = 0x7FFFFFFE, ++b, --c;
    m.entry[k++] = flagged ? x | 0x80000000u : OddParity(x - from, 31), ++f;
    m.moved.push_back({x, c});
  }
  return m;
}

// TI X-Loader and FFX3.0 (R = 20; image 1 at 0, 52 blocks; image 2 at 53, 56
// blocks; the file system from F = 165): the compact map; P = N - F, Q = 3P >> 7.
void TiXloaderMaps(Devices& d) {
  const u32 blocks = ImageBlocks(d), fs = 165, p = kDevBlocks - fs, q = (3 * p) >> 7;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    const FfxMap m = CompactMap(bad, kBadMax, fs, false);
    const u32 blocks_field = OddParity(p - q, 31), code = OddParity((1024 * 64) & 0xFFFF, 15), r = OddParity(q, 15);
    const Page pages[2] = {FfxBmpPage(m.entry, blocks_field, code, r, 0), FfxBmpPage(m.entry, blocks_field, code, r, 1)};
    ExpectBmpPages(d, s, m.pair - 1, pages);
    // Image 1 skips the listed blocks from 0.
    MovedBlocks(d, s, std::min(blocks, 52u), [&](u32 l) { return Skip(bad, l); });
  }
}

// FlashFX Pro 3.0 with MarvelECC (R = 24): the compact map of every bad block
// below N - R, the header of the 3.0 form, and the plane code of each chunk of
// the page as the device holds it at the stream's spare offsets 40 + 6m.
void Ffx30MvMaps(Devices& d) {
  const u32 blocks = ImageBlocks(d), reserve = 24;
  for (unsigned s : d.Live()) {
    const FfxMap m = CompactMap(Listed(d, s), reserve, 0, true);
    const u32 blocks_field = OddParity(kDevBlocks - reserve, 31), code = OddParity(17, 15), r = OddParity(reserve, 15);
    Page pages[2] = {FfxBmpPage(m.entry, blocks_field, code, r, 0), FfxBmpPage(m.entry, blocks_field, code, r, 1)};
    for (Page& p : pages) {
      std::array<u8, 6> c[4];
      for (u32 k = 0; k < 4; ++k) c[k] = codes::PlaneCode(p.data() + 512 * k);
      SwapPairs(p);
      for (u32 k = 0; k < 4; ++k) std::copy(c[k].begin(), c[k].end(), p.begin() + 2048 + 40 + 6 * k);
      SwapPairs(p);
    }
    ExpectBmpPages(d, s, m.pair - 1, pages);
    MovedBlocks(d, s, blocks, [&](u32 l) { return Via(m.moved, l); });
  }
}

// ADI HiFFS (version 2: two map blocks; R = 20; boot code 4 blocks): the map
// sector of copy c (sequence number c) on page 0 of the c-th good block from
// N - 22, the XSR code of the sector at spare 8..10 and the spare code of six
// 0xFF bytes (FF FF, 00) at 11, 12 and 14; the page then exchanged in pairs.
void AdiHiffsMaps(Devices& d) {
  const u32 blocks = ImageBlocks(d), start = kDevBlocks - kBadMax - 2, entries = kBadMax + 2;
  const u32 kFree = 0x00FFFFFF, kMap = 0x00FFFFFC, kBad = 0x00FFFFF9;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    std::vector<u32> entry(entries, kFree), maps;
    for (u32 b = start; maps.size() < 2; ++b) (Has(bad, b) ? entry[b - start] = kBad : (maps.push_back(b), entry[b - start] = kMap));
    u32 n = 0, f = 0, t = entries - 1;
    for (u32 l = 0; l < bad.size() && bad[l] <= kDevBlocks - kBadMax; ++l) {
      if (bad[l] < 8) {
        ++n;
        continue;
      }
      u32 c = kDevBlocks - 1 - (l - n) - f;
      for (size_t i = bad.size(); i-- > 0;)
        if (bad[i] == c) entry[t--] = kBad, ++f, --c;
      if (bad[l] < kDevBlocks - kBadMax) entry[t--] = bad[l];
    }
    for (u32 copy = 0; copy < 2; ++copy) {
      Page p = Blank();
      const u8 sig[4] = {0x0E, 0xC7, 0xB3, 0x5D};
      std::copy(sig, sig + 4, p.begin());
      Put32Le(p, 4, copy), Put32Le(p, 8, 0);
      for (u32 k = 0; k < entries; ++k) Put32Le(p, 12 + 4 * k, entry[k]);
      std::fill(p.begin() + 492, p.begin() + 508, 0x00);
      u32 sum = 0;
      for (u32 w = 0; w < 127; ++w) sum += (u32)p[4 * w] | (u32)p[4 * w + 1] << 8 | (u32)p[4 * w + 2] << 16 | (u32)p[4 * w + 3] << 24;
      Put32Le(p, 508, sum);
      const std::array<u8, 3> ecc = codes::XsrEcc(p.data());
      std::copy(ecc.begin(), ecc.end(), p.begin() + 2048 + 8);
      p[2048 + 14] = 0x00;
      SwapPairs(p);
      d.ExpectBytes(s, maps[copy], 0, 0, p, "map-table page, copy " + std::to_string(copy));
      for (u32 pg = 1; pg < 64; ++pg) d.ExpectBytes(s, maps[copy], pg, 0, Blank(), "page after the map-table page");
    }
    // The boot code's blocks skip the listed ones from 0.
    MovedBlocks(d, s, std::min(blocks, 4u), [&](u32 l) { return Skip(bad, l); });
  }
}

// ICERA 4-bit ECC (four header copies in blocks 0..3, boot code from 4, one
// block a copy): the header pages name the last block of the fourth boot-code
// copy too; each page's 528-byte units (520 for the last) carry the 52-bit
// parity at spare 8 + 16c, low word first.
void Icera4BitPages(Devices& d) {
  IceraPagesCoded(d, true, [](Page natural) {
    for (u32 c = 0; c < 4; ++c) {
      const std::array<u32, 2> e = codes::Icera52(natural.data() + 528 * c, c < 3 ? 528 : 520);
      Put32Le(natural, 2048 + 8 + 16 * c, e[0]), Put32Le(natural, 2048 + 12 + 16 * c, e[1]);
    }
    return natural;
  });
  const u32 blocks = ImageBlocks(d);
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    for (u32 n = 0; n < 4; ++n)
      for (u32 pg = 3; pg < 64; ++pg) d.ExpectBytes(s, n, pg, 0, d.ImagePage(n, pg), "image page of a header copy");
    MovedBlocks(d, s, blocks, [&](u32 l) { return l < 4 ? l : SkipFrom(bad, 4, l); });
  }
}

// PocketMory, one bank, plane factor 1 (TOC 4..11, VFL context 544..551, VFS
// reserve 552..600, data 44..543 and 601..1023): the VFL context page on page
// 0 of logical block 544 (its first candidate 544 good on every socket): the
// context low byte first over a 0x00 main area; the spare FF 00 FF FF, 00 at
// byte 8 (context page), the code of each 512-byte unit at 16 + 8u with 00
// behind it, the code of spare bytes 4..47 (0xFF-filled to 512) at 48 with 00,
// and those eight bytes again at 56.
void PocketMoryContext(Devices& d) {
  const u32 vfs = 552, vfl = 544, data7 = 601;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page p(kPageBytes, 0x00);
    std::fill(p.begin() + 2048, p.end(), 0xFF);
    Put32Le(p, 0, 0);
    for (u32 i = 0; i < 65; ++i) Put16Le(p, 4 + 2 * i, i < 10 ? data7 + i : 0xFFFF);
    Put16Le(p, 134, 0), Put32Le(p, 136, 0xFFFFFFFF), Put32Le(p, 140, 3);
    std::fill(p.begin() + 1752, p.begin() + 2008, 0xFF);
    u32 count = 0, r = 0;
    for (u32 x = vfs; x < data7; ++x)
      if (Has(bad, x)) Put16Le(p, 152 + 2 * (x - vfs), 0xFFFF), ++count;
    auto listed = [&](u32 from, u32 to) {
      for (u32 x = from; x < to; ++x)
        if (Has(bad, x)) ++count, Put16Le(p, 152 + 2 * r++, x), p[1752 + x / 64] &= (u8)~(0x80u >> (x / 8 % 8));
    };
    listed(44, vfl);
    for (u32 x = vfl; x < vfs; ++x) p[2008 + (x - vfl) / 2] = Has(bad, x) ? 1 : 0, count += Has(bad, x);
    listed(data7, kDevBlocks);
    Put16Le(p, 144, count), Put16Le(p, 150, count);
    const u8 head[4] = {0xFF, 0x00, 0xFF, 0xFF};
    std::copy(head, head + 4, p.begin() + 2048);
    p[2048 + 8] = 0x00;
    for (u32 u = 0; u < 4; ++u) {
      const std::vector<u8> c = codes::PocketMory7(p.data() + 512 * u, 512);
      std::copy(c.begin(), c.end(), p.begin() + 2048 + 16 + 8 * u);
      p[2048 + 23 + 8 * u] = 0x00;
    }
    std::vector<u8> unit(p.begin() + 2048 + 4, p.begin() + 2048 + 48);
    unit.resize(512, 0xFF);
    const std::vector<u8> c = codes::PocketMory7(unit.data(), 512);
    std::copy(c.begin(), c.end(), p.begin() + 2048 + 48);
    p[2048 + 55] = 0x00;
    std::copy(p.begin() + 2048 + 48, p.begin() + 2048 + 56, p.begin() + 2048 + 56);
    d.ExpectBytes(s, vfl, 0, 0, p, "VFL context page");
    for (u32 pg = 1; pg < 64; ++pg) d.ExpectBytes(s, vfl, pg, 0, d.ImagePage(vfl, pg), "image page of the VFL context block");
  }
}

// GBBM 2.2 forms on large pages (R = 1000, 24 RBA blocks, unlocked part from
// 100): RSV#1, RSV#2, UPCB#1, UPCB#2 up from R past listed blocks, LPCB and
// LPCB#2 down from the device end; each generated buffer in natural order,
// its spare set by `spare`, then exchanged in pairs.
struct Gbbm22Form {
  u32 user_from;         // listed blocks below it get no replacement and no map entry
  u32 boot_blocks;       // the image blocks below `user_from` programmed, skipping listed blocks
  bool lpcb_names_self;  // the "LOCKPCHD" page names the LPCB, else LPCB#2
  Page partition;        // the partition page's main area in natural order
  bool partition_open;   // its first entry is the implementer's choice: taken from the devices
  std::function<void(Page&)> spare;  // on the natural buffer, before the exchange
  bool sector_code;      // each assembled piece's bytes 8..10: the inverted SmartMedia code of its sector
  enum { kMapSector1, kHeaderMapPiece, kHeaderPage } map_second;  // sectors 2-3 of a map page
};

const u8 kSparePattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};

Page Gbbm22Partition(const std::vector<std::array<u32, 4>>& entries, u32 count) {
  Page p = Blank();
  const char sig[] = "XSRPARTI";
  std::copy(sig, sig + 8, p.begin());
  Put32Le(p, 8, 0x00011000), Put32Le(p, 12, count);
  for (size_t k = 0; k < entries.size(); ++k)
    for (u32 f = 0; f < 4; ++f) Put32Le(p, 16 + 16 * (u32)k + 4 * f, entries[k][f]);
  return p;
}

// A large page of four sectors, each pair from one buffer's sector, its
// pieces from the buffer's first spare piece; `sector_code`: each piece's
// bytes 8..10 the inverted SmartMedia code of its sector.
struct Half {
  const Page* main;
  u32 sector;
  const Page* piece;
};
Page AssembleHalves(const Half (&h)[2], bool sector_code) {
  Page p = Blank();
  for (u32 j = 0; j < 4; ++j) {
    const Half& x = h[j / 2];
    if (!x.main) continue;
    std::copy(x.main->begin() + 512 * x.sector, x.main->begin() + 512 * x.sector + 512, p.begin() + 512 * j);
    std::copy(x.piece->begin() + 2048, x.piece->begin() + 2064, p.begin() + 2048 + 16 * j);
    if (sector_code) {
      const std::array<u8, 3> e = codes::SmartMedia(codes::HammingParities(p.data() + 512 * j, 512));
      for (u32 k = 0; k < 3; ++k) p[2048 + 16 * j + 8 + k] = (u8)~e[k];
    }
  }
  return p;
}

// A PCB page in natural order: the signature, 01 00, the partner block low
// byte first, eight 0x00 bytes.
Page PcbPage(const char* sig, u32 partner) {
  Page p = Blank();
  std::copy(sig, sig + 8, p.begin());
  p[8] = 0x01, p[9] = 0x00;
  Put16Le(p, 10, partner);
  std::fill(p.begin() + 12, p.begin() + 20, 0x00);
  return p;
}

// The RBA of the GBBM forms (R = 1000, unlocked part from 100): cursors
// stepping past listed blocks, down from the device end and up from R.
struct Rba {
  static const u32 kStart = 1000, kUnlocked = 100;
  explicit Rba(const std::vector<u32>& listed) : bad(listed) {}
  u32 Down() {
    while (Has(bad, top)) --top;
    return top--;
  }
  u32 Up() {
    while (Has(bad, bottom)) ++bottom;
    return bottom++;
  }
  // Replacements of the listed blocks from `user_from` below R, in list order:
  // the locked part's down, the unlocked part's up; the maps' entries (main
  // areas from byte 4: unlocked, locked) the bad block and R-relative replacement.
  void Assign(u32 user_from) {
    u32 count[2] = {0, 0};
    for (u32 b : bad) {
      if (b < user_from || b >= kStart) continue;
      const u32 m = b < kUnlocked ? 1 : 0, r = m ? Down() : Up();
      moved.push_back({b, r});
      Put16Le(maps[m], 4 + 4 * count[m], b), Put16Le(maps[m], 6 + 4 * count[m], r - kStart), ++count[m];
    }
  }
  const std::vector<u32> bad;
  u32 top = kDevBlocks - 1, bottom = kStart;
  std::vector<std::pair<u32, u32>> moved;
  Page maps[2] = {Blank(), Blank()};
};

void Gbbm22Core(Devices& d, const Gbbm22Form& form) {
  const u32 blocks = ImageBlocks(d);
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Rba rba(bad);
    const u32 lpcb = rba.Down(), lpcb2 = rba.Down();
    const u32 rsv1 = rba.Up(), rsv2 = rba.Up(), upcb1 = rba.Up(), upcb2 = rba.Up();
    rba.Assign(form.user_from);
    Page(&maps)[2] = rba.maps;
    const u8 head[4] = {0xFE, 0xFC, 0x01, 0x00};
    auto finish = [&](Page natural) {
      std::copy(kSparePattern, kSparePattern + 8, natural.begin() + 2048);
      form.spare(natural);
      SwapPairs(natural);
      return natural;
    };
    Page pcb[2], header = Blank();
    const char* sig[2] = {"ULOCKPCH", "LOCKPCHD"};
    for (u32 k = 0; k < 2; ++k) {
      pcb[k] = finish(PcbPage(sig[k], k == 0 ? upcb2 : form.lpcb_names_self ? lpcb : lpcb2));
      const u32 sectors = form.map_second == Gbbm22Form::kMapSector1 ? 4 : 1;  // else a single map sector
      for (u32 sec = 0; sec < sectors; ++sec) std::copy(head, head + 4, maps[k].begin() + 512 * sec);
      maps[k] = finish(maps[k]);
    }
    std::copy(head, head + 4, header.begin());
    header = finish(header);
    Page natural_part = form.partition;
    if (form.partition_open) {
      Page held = d.Page(s, lpcb, 0);
      SwapPairs(held);
      std::copy(held.begin() + 1024 + 16, held.begin() + 1024 + 32, natural_part.begin() + 16);
    }
    const Page part = finish(natural_part);

    auto assemble = [&](const Half (&h)[2]) { return AssembleHalves(h, form.sector_code); };
    auto map_page = [&](const Page& map) {
      const Half second = form.map_second == Gbbm22Form::kMapSector1       ? Half{&map, 1, &map}
                          : form.map_second == Gbbm22Form::kHeaderMapPiece ? Half{&header, 0, &map}
                                                                           : Half{&header, 0, &header};
      return assemble({{&map, 0, &map}, second});
    };
    const Page upcb_first = assemble({{&pcb[0], 0, &pcb[0]}, {nullptr, 0, nullptr}});
    const Page lpcb_first = assemble({{&pcb[1], 0, &pcb[1]}, {&part, 0, &part}});
    const struct {
      u32 block;
      const char* what;
      const Page* pages[2];
    } special[6] = {{rsv1, "RSV#1", {}},
                    {rsv2, "RSV#2", {}},
                    {upcb1, "UPCB#1", {&upcb_first, nullptr}},
                    {upcb2, "UPCB#2", {}},
                    {lpcb, "LPCB", {&lpcb_first, nullptr}},
                    {lpcb2, "LPCB#2", {}}};
    const Page unlocked_map = map_page(maps[0]), locked_map = map_page(maps[1]);
    for (const auto& sp : special) {
      const Page* second = sp.block == upcb1 ? &unlocked_map : sp.block == lpcb ? &locked_map : nullptr;
      for (u32 pg = 0; pg < 64; ++pg) {
        const Page* want = pg == 0 ? sp.pages[0] : pg == 1 ? second : nullptr;
        d.ExpectBytes(s, sp.block, pg, 0, want ? *want : Blank(), std::string(sp.what) + " page " + std::to_string(pg));
      }
    }
    MovedBlocks(d, s, blocks, [&](u32 l) {
      return l < form.boot_blocks ? Skip(bad, l) : l < form.user_from ? l : Via(rba.moved, l);
    });
  }
}

// GBBM 2.2 for SMD images (and AMAX, the same pages): one partition entry
// {1, 0, 0, 100}; each piece the spare pattern with its sector's code.
void Gbbm22SmdPages(Devices& d) {
  Gbbm22Core(d, {0, 0, false, Gbbm22Partition({{1, 0, 0, 100}}, 1), false, [](Page&) {}, true,
                 Gbbm22Form::kMapSector1});
}

// GBBM 2.2 for PIA files (no partition settings: a count of 1, its entry open):
// the "LOCKPCHD" page names the LPCB; each buffer's spare 8..11 the inverted
// SmartMedia code of its first sector and F0 (even) or A0 (odd total parity).
std::array<u8, 4> PiaCode(const u8* sector) {
  const codes::Parities q = codes::HammingParities(sector, 512);
  const std::array<u8, 3> e = codes::SmartMedia(q);
  return {(u8)~e[0], (u8)~e[1], (u8)~e[2], (u8)((q.lp[0] ^ q.lp[1]) ? 0xA0 : 0xF0)};
}
void Gbbm22PiaPages(Devices& d) {
  auto spare = [](Page& p) {
    const std::array<u8, 4> c = PiaCode(p.data());
    std::copy(c.begin(), c.end(), p.begin() + 2048 + 8);
  };
  Gbbm22Core(d, {0, 0, true, Gbbm22Partition({}, 1), true, spare, false, Gbbm22Form::kHeaderMapPiece});
}

// XSR with ADI solution (boot code 4 blocks, user area from 8, no partition
// settings): each buffer's spare 8..10 the XSR code of its first sector; the
// map pages' sectors 2-3 the header page with its own code.
void AdiXsrPages(Devices& d) {
  auto spare = [](Page& p) {
    const std::array<u8, 3> e = codes::XsrEcc(p.data());
    std::copy(e.begin(), e.end(), p.begin() + 2048 + 8);
  };
  const u32 boot = 4, user = 8;
  Gbbm22Core(d, {user, boot, false, Gbbm22Partition({}, 0), false, spare, false, Gbbm22Form::kHeaderPage});
  // The boot area's good blocks past the boot code stay free.
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    for (u32 b = Skip(bad, boot - 1) + 1; b < user; ++b)
      if (!Has(bad, b)) d.Expect(d.Erased(s, b), "DUT" + std::to_string(s) + " boot-area block " + std::to_string(b) + " free");
  }
}


// The GBBM2 XSR sector code: ECC_GenM's 16-bit packing of 512 bytes taken as
// 32-bit little-endian words: ~LP09..~LP02, ~LP17..~LP10, ~LP01 ~LP00 ~CP5..~CP0.
std::array<u8, 3> GenM16(const u8* d) {
  const codes::Parities p = codes::HammingParities(d, 512, 3);
  u32 o0 = 0, o1 = 0, o2 = 0;
  for (u32 j = 0; j < 8; ++j) o0 |= p.lp[2 + j] << j, o1 |= p.lp[10 + j] << j;
  for (u32 c = 0; c < 6; ++c) o2 |= p.cp[c] << c;
  o2 |= p.lp[0] << 6 | p.lp[1] << 7;
  return {(u8)~o0, (u8)~o1, (u8)~o2};
}

// A page as handed out with its sector codes: the data exchanged in pairs and
// each 4-byte group reversed, each sector's code in its piece as e1 e0 FF e2.
Page XsrCoded(Page p) {
  Page t(p.begin(), p.begin() + 2048);
  SwapPairs(t);
  for (u32 g = 0; g < 2048; g += 4) std::reverse(t.begin() + g, t.begin() + g + 4);
  for (u32 j = 0; j < 4; ++j) {
    const std::array<u8, 3> e = GenM16(t.data() + 512 * j);
    const u32 at = 2048 + 16 * j + 8;
    p[at] = e[1], p[at + 1] = e[0], p[at + 2] = 0xFF, p[at + 3] = e[2];
  }
  return p;
}

// Samsung GBBM2 XSR (R = 1000, 24 RBA blocks, unlocked part from 100, no
// partition settings: a count of 1, its entry open): UPCB#1, UPCB#2 up from R,
// the LPCB the last good block; the "PARTI" page over 0x00 in sectors 2-3 of
// LPCB page 0; the locked map's header FE FC 00 00; every special-block page
// with its sector codes.
void Gbbm2XsrPages(Devices& d) {
  const u32 blocks = ImageBlocks(d);
  for (unsigned s : d.Live()) {
    Rba rba(Listed(d, s));
    const u32 lpcb = rba.Down(), upcb1 = rba.Up(), upcb2 = rba.Up();
    rba.Assign(0);
    Page(&maps)[2] = rba.maps;
    auto finish = [](Page natural) {
      std::copy(kSparePattern, kSparePattern + 8, natural.begin() + 2048);
      SwapPairs(natural);
      return natural;
    };
    Page headers[2] = {Blank(), Blank()};
    for (u32 k = 0; k < 2; ++k) {
      const u8 head[4] = {0xFE, 0xFC, (u8)(k == 0 ? 0x01 : 0x00), 0x00};
      std::copy(head, head + 4, maps[k].begin()), std::copy(head, head + 4, headers[k].begin());
      maps[k] = finish(maps[k]);
      SwapPairs(headers[k]);
    }
    const Page pcb[2] = {finish(PcbPage("ULOCKPCH", upcb2)), finish(PcbPage("LOCKPCHD", lpcb))};
    Page parti(kPageBytes, 0x00);
    std::fill(parti.begin() + 2048, parti.end(), 0xFF);
    const char sig[8] = {'P', 'A', 'R', 'T', 'I', 0, 0, 0};
    std::copy(sig, sig + 8, parti.begin());
    Put32Le(parti, 8, 0x00011000), Put32Le(parti, 12, 1);
    Page held = d.Page(s, lpcb, 0);
    SwapPairs(held);
    std::copy(held.begin() + 1024 + 16, held.begin() + 1024 + 32, parti.begin() + 16);
    parti = finish(parti);
    Page after_pcb = Blank();  // UPCB#1 page 0, sectors 2-3
    const u8 tail[4] = {0x01, 0xF8, 0x00, 0x00};
    std::copy(tail, tail + 4, after_pcb.begin() + 4);
    after_pcb[2048 + 4] = 0xFE;

    const Page blank = XsrCoded(Blank());
    const Page upcb_pages[2] = {XsrCoded(AssembleHalves({{&pcb[0], 0, &pcb[0]}, {&after_pcb, 0, &after_pcb}}, false)),
                                XsrCoded(AssembleHalves({{&maps[0], 0, &maps[0]}, {&headers[0], 0, &maps[0]}}, false))};
    const Page lpcb_pages[2] = {XsrCoded(AssembleHalves({{&pcb[1], 0, &pcb[1]}, {&parti, 0, &parti}}, false)),
                                XsrCoded(AssembleHalves({{&maps[1], 0, &maps[1]}, {&headers[1], 0, &maps[1]}}, false))};
    for (u32 pg = 0; pg < 64; ++pg) {
      const std::string at = " page " + std::to_string(pg);
      d.ExpectBytes(s, upcb1, pg, 0, pg < 2 ? upcb_pages[pg] : blank, "UPCB#1" + at);
      d.ExpectBytes(s, upcb2, pg, 0, blank, "UPCB#2" + at);
      d.ExpectBytes(s, lpcb, pg, 0, pg < 2 ? lpcb_pages[pg] : blank, "LPCB" + at);
    }
    MovedBlocks(d, s, blocks, [&](u32 l) { return Via(rba.moved, l); });
  }
}
}  // namespace

void AddPlacedChecksMtkRbaFs(std::vector<Row>& rows) {
  for (Row& r : rows) {
    switch (r.id) {
      case 0xb: r.placed = FsMap; break;
      case 0xde: r.placed = LexmarkRecord; break;
      case 0x4c: r.placed = Ffx30Maps; break;
      case 0xd2: r.placed = Ffx41Maps; break;
      case 0xd4: r.placed = Ffx41OmapMaps; break;
      case 0x8e: r.placed = Ffx30MvMaps; break;
      case 0x8d: r.placed = TiXloaderMaps; break;
      case 0xd6: r.placed = HiffsSectors; break;
      case 0xa3: r.placed = AdiHiffsMaps; break;
      case 0x76: r.placed = OknfsSystemBlock; break;
      case 0x6f: r.placed = PocketMoryContext; break;
      // The Monahans variants differ only in the table page's spare area, and
      // only with "Spare area" set: without it theirs is the plain table.
      case 0xc9:
      case 0xe6:
      case 0xe9:
      case 0xf8:
      case 0x11e: r.placed = MonahansTable; break;
      case 0xf0: r.placed = Icera4BitPages; break;
      case 0x63:
      case 0x9d: r.placed = MtkBootPage; break;
      case 0xce:
        r.placed = Ffx33Header;
        // The reserve's blocks of a full image are not programmed; the header block keeps its image pages.
        r.capacity = kDevBlocks;
        for (u32 b = kDevBlocks - 24; b < kDevBlocks; ++b)
          if (b != kDevBlocks - 2) r.unplaced.push_back(b);
        break;
      case 0xd0: r.placed = Ffx33Bcm5892; break;
      case 0x5f:
      case 0x70: r.placed = Gbbm22SmdPages; break;
      case 0x4d: r.placed = Gbbm22PiaPages; break;
      case 0xac: r.placed = AdiXsrPages; break;
      case 0x106: r.placed = Gbbm2XsrPages; break;
      default: break;
    }
    switch (r.id) {
      case 0x5f:
      case 0x4d:
      case 0xac:
      case 0x106:
        r.capacity = Rba::kStart;  // the image blocks below the RBA
        break;
      case 0x107: r.placed = Ffx33Tera; break;
      case 0xae:
        r.placed = MotorolaTables;
        // Laid out for an image as large as the device: its last 25 blocks hold tables or nothing.
        r.capacity = kDevBlocks;
        for (u32 b = kDevBlocks - kBadMax - 5; b < kDevBlocks; ++b) r.unplaced.push_back(b);
        break;
      default: break;
    }
  }
}

}  // namespace rows

namespace {

// The encoders added for these checks against the check values of their definitions.
TEST(PlacedCodesMtkRbaFs, CheckValues) {
  using rows::codes::HammingParities;
  using rows::codes::SplitHalves;
  std::vector<u8> zeros(512, 0x00);
  EXPECT_EQ(rows::codes::Crc16Reflected(zeros.data(), 512), 0x2C68);
  EXPECT_EQ(rows::codes::Crc16Reflected((const u8*)"123456789", 9), 0x6F91);
  EXPECT_EQ(SplitHalves(HammingParities(zeros.data(), 512)).e, 0u);
  zeros[0] = 0x01;
  const rows::codes::Halves h = SplitHalves(HammingParities(zeros.data(), 512));
  EXPECT_EQ(h.e, 0xFFFu);
  EXPECT_EQ(h.o, 0u);
  const rows::codes::Halves w = SplitHalves(HammingParities(zeros.data(), 512, 1));
  EXPECT_EQ(w.e, 0xFF7u);
  EXPECT_EQ(w.o, 0x008u);

  std::vector<u8> genm(512, 0x00);
  EXPECT_EQ(rows::GenM16(genm.data()), (std::array<u8, 3>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(rows::PiaCode(genm.data()), (std::array<u8, 4>{0xFF, 0xFF, 0xFF, 0xF0}));
  genm[0] = 0x01;
  EXPECT_EQ(rows::GenM16(genm.data()), (std::array<u8, 3>{0xA9, 0xAA, 0x6A}));
  EXPECT_EQ(rows::PiaCode(genm.data()), (std::array<u8, 4>{0xAA, 0xAA, 0xAA, 0xA0}));

  std::vector<u8> xsr(512, 0x00);
  EXPECT_EQ(rows::codes::XsrEcc(xsr.data()), (std::array<u8, 3>{0xFF, 0xFF, 0xFF}));
  xsr[0] = 0x01;
  EXPECT_EQ(rows::codes::XsrEcc(xsr.data()), (std::array<u8, 3>{0xAA, 0xAA, 0xAA}));

  std::vector<u8> dcl(512, 0x00);
  EXPECT_EQ(rows::codes::DclEcc(dcl.data()), 0xFFFFFFFFu);
  dcl[0] = 0x01;
  EXPECT_EQ(rows::codes::DclEcc(dcl.data()), 0xAAAAAAAAu);
  dcl[0] = 0x00, dcl[511] = 0x80;
  EXPECT_EQ(rows::codes::DclEcc(dcl.data()), 0xAA555555u);

  std::vector<u8> plane(512, 0x00);
  EXPECT_EQ(rows::codes::PlaneCode(plane.data()), (std::array<u8, 6>{}));
  plane[1] = 0x01;  // word 0 bit 0: the even plane's byte 0 bit 0
  EXPECT_EQ(rows::codes::PlaneCode(plane.data()), (std::array<u8, 6>{0x55, 0x55, 0x15, 0, 0, 0}));

  // ICERA: the feedback words of its definition; the reflected register
  // against the plain division of the bit-reversed bytes.
  EXPECT_EQ(rows::codes::IceraFeedback(), 0x97479ull << 32 | 0x8D860000u);
  std::vector<u8> unit(528);
  for (u32 i = 0; i < 528; ++i) unit[i] = (u8)(i * 37 + 11);
  std::vector<u8> msb(528);
  for (u32 i = 0; i < 528; ++i)
    for (u32 b = 0; b < 8; ++b) msb[i] |= (u8)(((unit[i] >> b) & 1u) << (7 - b));
  std::vector<u8> gen(53, 0);
  for (u32 i = 0; i < 53; ++i) gen[i] = (u8)((0x1000061B19E2E9ull >> i) & 1u);
  const std::vector<u8> p = rows::codes::BchParity(msb.data(), 528, rows::codes::PackLow(gen), 52);
  const std::array<u32, 2> r = rows::codes::Icera52(unit.data(), 528);
  for (u32 i = 0; i < 52; ++i)
    EXPECT_EQ((i < 32 ? r[0] >> i : r[1] >> (i - 32)) & 1u, (u32)(p[i / 8] >> (7 - i % 8)) & 1u) << i;

  std::vector<u8> pm(512, 0x00);
  EXPECT_EQ(rows::codes::PocketMory7(pm.data(), 512), std::vector<u8>(7, 0x00));
  std::fill(pm.begin(), pm.end(), 0xFF);
  EXPECT_EQ(rows::codes::PocketMory7(pm.data(), 512), (std::vector<u8>{0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80}));

  const rows::codes::Gf1024 f;
  const std::array<u16, 7> g = rows::codes::PantechGenerator();
  const u16 logs[6] = {15, 976, 308, 603, 303, 966};
  for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(f.log[g[k]], logs[k]) << k;
  EXPECT_EQ(g[6], 1);
  std::vector<u8> rs(520, 0x00);
  EXPECT_EQ(rows::codes::PantechRs8(rs.data()), (std::array<u8, 8>{}));
  std::fill(rs.begin(), rs.end(), 0xFF);
  EXPECT_EQ(rows::codes::PantechRs8(rs.data()), (std::array<u8, 8>{0x0A, 0xDD, 0xC5, 0xF4, 0x61, 0x41, 0xF2, 0xCB}));
}

}  // namespace

// Structure pages of partition-skip, partition-map and table entries, worked out from their formats.
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "PlacedCodes.h"
#include "PlacedKit.h"
#include "RowSettings.h"

namespace rows {

namespace {

bool IsListed(const std::vector<u32>& bad, u32 b) { return std::count(bad.begin(), bad.end(), b) != 0; }

// HCC EFFS: the last page of block 0 holds the socket's list between two
// signatures, a CRC of bytes 8..2047 at 4 and a weighted bit code of bytes
// 0..2047 at 2052.
void HccEffsTable(Devices& d) {
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page p = Blank();
    const u8 head[4] = {0x42, 0x23, 0x1A, 0xBB}, tail[4] = {0x53, 0x74, 0x98, 0x78};
    std::copy(head, head + 4, p.begin());
    std::copy(tail, tail + 4, p.begin() + 2056);
    Put16Le(p, 8, (u32)bad.size());
    for (size_t i = 0; i < bad.size(); ++i) Put16Le(p, 10 + 2 * (u32)i, bad[i]);
    Put32Le(p, 4, codes::HccCrc(p.data() + 8, 2040));
    Put32Le(p, 2052, codes::HccWeights(p.data(), 2048));
    d.ExpectBytes(s, 0, 63, 0, p, "bad-block table page");
    d.ExpectBytes(s, 0, 62, 0, d.ImagePage(0, 62), "image page before the table page");
  }
}

// Avaya: page 0 of block 0 carries the socket's header of nine contiguous
// partitions (byte addresses and sizes after skipping), a spare marker and a
// BCH code a 512-byte sector.
void AvayaHeader(Devices& d) {
  const u32 start[9] = {0, 4, 8, 12, 16, 64, 112, 400, 688}, end[9] = {3, 7, 11, 15, 63, 111, 399, 687, 1003},
            length[9] = {2, 2, 2, 2, 40, 40, 250, 250, 300};
  const char* names[9] = {"boot1", "boot2", "ctrl", "nvdata", "k0", "k1", "root0", "root1", "AvayaFS"};
  const u32 bs = 64 * 2048;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page p = Blank();
    std::fill(p.begin(), p.begin() + 428, 0x00);
    Put32Le(p, 0, 0xB005F1AD);
    Put32Le(p, 4, 9);
    u32 addr = 0, size = 0;
    for (u32 e = 0; e < 9; ++e) {
      if (e == 0) {
        addr = bs * Skip(bad, start[0]);
        size = bs * (Skip(bad, end[0]) - Skip(bad, start[0]) + 1);
      } else {
        addr += size;
        size = bs * (Skip(bad, end[e]) - addr / bs + 1);
      }
      Put32Le(p, 8 + 28 * e, addr);
      Put32Le(p, 12 + 28 * e, bs * length[e]);
      Put32Le(p, 16 + 28 * e, size);
      std::copy(names[e], names[e] + std::string(names[e]).size(), p.begin() + 20 + 28 * e);
    }
    p[2049] = 0x85, p[2050] = 0x19;
    for (u32 k = 0; k < 4; ++k) {
      const std::vector<u8> code = codes::Bch13T8(p.data() + 512 * k);
      std::copy(code.begin(), code.end(), p.begin() + 2048 + 16 * k + 3);
    }
    d.ExpectBytes(s, 0, 0, 0, p, "partition header page");
    d.ExpectBytes(s, 0, 1, 0, d.ImagePage(0, 1), "image page after the header");
  }
}

// L5000: four 519-byte chunks (512 data bytes, a 7-byte BCH code) and a
// 29-byte tail with its code; the data byte at its place in the page.
u32 L5000At(u32 i) { return i < 2048 ? i + 7 * (i / 512) : i + 28; }
Page L5000Page(const std::vector<u8>& data) {
  Page p(kPageBytes, 0xFF);
  for (u32 i = 0; i < 2077; ++i) p[L5000At(i)] = data[i];
  for (u32 k = 0; k < 5; ++k) {
    const u32 at = k < 4 ? 519 * k : 2076, n = k < 4 ? 512 : 29;
    const std::vector<u8> code = codes::BchParity(p.data() + at, n, codes::kG13T4, 52);
    std::copy(code.begin(), code.end(), p.begin() + at + n);
  }
  SwapPairs(p);  // 16-bit bus: each pair exchanged
  return p;
}

// Page 0 a fixed signature page, page 1 the socket's map (0x3F a bad block),
// in the last logical block, on the highest good block of the top four; the
// block's other pages the image's (blank past a short image). The tables
// belong on every device whatever the image's length.
void L5000Table(Devices& d) {
  std::vector<u8> first(2077, 0xFF);
  first[3] = 0x00;
  const u8 sig[4] = {0xBB, 0xBB, 0xAC, 0xAC};
  std::copy(sig, sig + 4, first.begin() + 28);
  const Page first_page = L5000Page(first);
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    std::vector<u8> map(2077, 0xFF);
    for (u32 b : bad) map[2 * b + 1] = 0x3F;
    std::copy(sig, sig + 4, map.begin() + 2056);
    u32 at = kDevBlocks - 1;
    while (IsListed(bad, at)) --at;
    d.ExpectBytes(s, at, 0, 0, first_page, "signature page");
    d.ExpectBytes(s, at, 1, 0, L5000Page(map), "bad-block map page");
    d.ExpectBytes(s, at, 2, 0, d.ImagePage(kDevBlocks - 1, 2), "image page after the map page");
  }
}

// MBBS BCH4: two bits a block from byte 0, an 8-byte BCH code a sector behind
// it, the signature at 2104 and the version at 2108; then pairs exchanged.
// Fresh tables carry version FF; a job that reads them back writes 00.
Page Bch4TablePage(const std::vector<u32>& bad, bool primary, u8 version) {
  Page logical = Blank();
  for (u32 b : bad) logical[b / 4] &= (u8)~(3u << (2 * (b % 4)));
  Page p = Blank();
  for (u32 k = 0; k < 4; ++k) {
    std::copy(logical.begin() + 512 * k, logical.begin() + 512 * k + 512, p.begin() + 520 * k);
    std::vector<u8> code = codes::BchParity(logical.data() + 512 * k, 512, codes::kG13BT4, 52);
    code.push_back(0x00);
    std::copy(code.begin(), code.end(), p.begin() + 520 * k + 512);
  }
  const char* sig = primary ? "Bbt0" : "1tbB";
  std::copy(sig, sig + 4, p.begin() + 2104);
  p[2108] = version;
  SwapPairs(p);
  return p;
}

void Bch4Tables(Devices& d, u8 version) {
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    u32 found = 0;
    for (u32 i = 0; i < 4 && found < 2; ++i) {
      const u32 b = kDevBlocks - 1 - i;
      if (IsListed(bad, b)) continue;
      d.ExpectBytes(s, b, 0, 0, Bch4TablePage(bad, found == 0, version), found == 0 ? "Bbt0 table page" : "1tbB table page");
      for (u32 pg = 1; pg < 64; ++pg) d.ExpectBytes(s, b, pg, 0, Blank(), "page after the table page");
      ++found;
    }
  }
}

// Skip with DPS: the last four of the first D - 20 image blocks (1000..1003)
// on the four top good blocks, page 0 of each patched per socket: start block
// and entry blocks moved past the socket's bad blocks, its bad-block count, a
// Hamming code a sector. A short image ends before them: its blocks are
// skipped plainly, their pages as the image's.
u32 Get32Le(const Page& p, u32 at) {
  return (u32)p[at] | (u32)p[at + 1] << 8 | (u32)p[at + 2] << 16 | (u32)p[at + 3] << 24;
}
u32 Forward(const std::vector<u32>& bad, u32 v) {
  for (u32 b : bad)
    if (b <= v) ++v;
  return v;
}
u32 Backward(const std::vector<u32>& bad, u32 v) {
  for (auto b = bad.rbegin(); b != bad.rend(); ++b)
    if (*b >= v) --v;
  return v;
}
Page DpsPage(const std::vector<u32>& bad, Page p) {
  Put32Le(p, 52, Forward(bad, Get32Le(p, 52)));
  Put32Le(p, 68, (u32)bad.size());
  auto entry = [](u32 j) { return j < 9 ? 104 + 48 * j : 120 + 48 * j; };
  u32 run = 14;
  for (u32 k = 1; k < 14; ++k)
    if (Get32Le(p, entry(k)) <= Get32Le(p, entry(k - 1))) {
      run = k;
      break;
    }
  for (u32 j = 0; j < run; ++j) Put32Le(p, entry(j), Forward(bad, Get32Le(p, entry(j))));
  Put32Le(p, entry(15), Backward(bad, Get32Le(p, entry(15))));
  for (u32 k = 0; k < 4; ++k) {
    const u32 c = codes::ImxEcc512(p.data() + 528 * k);
    p[528 * k + 518] = (u8)c, p[528 * k + 519] = (u8)(c >> 8), p[528 * k + 520] = (u8)(c >> 16);
  }
  return p;
}
void DpsBlocks(Devices& d) {
  const u32 n = kDevBlocks - 20;
  const bool full = d.ImagePage(n - 1, 0) != Blank();
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    if (!full) {
      for (u32 l = 4; l < 8; ++l) d.ExpectBytes(s, Skip(bad, l), 0, 0, d.ImagePage(l, 0), "image page of a plain block");
      continue;
    }
    for (u32 l = n - 4; l < n; ++l) {
      u32 r = kDevBlocks - (n - l);
      for (auto b = bad.rbegin(); b != bad.rend() && *b >= r; ++b) --r;
      d.ExpectBytes(s, r, 0, 0, DpsPage(bad, d.ImagePage(l, 0)), "DPS page of image block " + std::to_string(l));
      d.ExpectBytes(s, r, 1, 0, d.ImagePage(l, 1), "image page after the DPS page");
    }
    d.ExpectBytes(s, Skip(bad, n - 5), 0, 0, d.ImagePage(n - 5, 0), "image page of the last plain block");
  }
}

// The backward skip to `last`: the block moved down past every bad block
// between it and `last`, until stable.
u32 SkipDown(const std::vector<u32>& bad, u32 block, u32 last) {
  u32 c = block, top = last, k = 1;
  while (k) {
    k = (u32)std::count_if(bad.begin(), bad.end(), [&](u32 e) { return e >= c && e <= top; });
    top = c - 1, c -= k;
  }
  return c;
}

// Skip_MX31: the boot structure from the start of logical block N - 4 in
// pages 0..7 of the four top good blocks, each socket's copy carrying the
// physical block of logical N - 24 at 52 and its bad-block count at 68, and
// new NFC Hamming codes in the chunks of pages 0..2. The image's entries are
// all ones (a block beyond the maps): their block words are read from the
// device and only covered by the codes.
void Mx31BootBlocks(Devices& d) {
  const u32 n = kDevBlocks;
  auto entry = [](u32 k) { return 96 + 48 * k > 512 ? 96 + 48 * k + 16 : 96 + 48 * k; };
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    u32 at[4];
    for (u32 i = 0; i < 4; ++i) at[i] = SkipDown(bad, n - 1 - i, n - 1);  // on the (i + 1)th highest good block
    std::vector<Page> pages;
    for (u32 pg = 0; pg < 8; ++pg) pages.push_back(d.ImagePage(n - 4, pg));
    const Page held = d.Page(s, at[0], 0);
    Put32Le(pages[0], 52, Skip(bad, n - 20 - 4));
    Put32Le(pages[0], 68, (u32)bad.size());
    for (u32 k = 0; k < 16; ++k) std::copy(held.begin() + entry(k) + 8, held.begin() + entry(k) + 12, pages[0].begin() + entry(k) + 8);
    for (u32 c = 0; c < 12; ++c) {
      u8* chunk = pages[c / 4].data() + 528 * (c % 4);
      const u32 e512 = codes::ImxEcc512(chunk), e3 = codes::ImxEcc3(chunk + 512);
      chunk[518] = (u8)e512, chunk[519] = (u8)(e512 >> 8), chunk[520] = (u8)(e512 >> 16);
      chunk[521] = (u8)e3, chunk[522] = (u8)(e3 >> 8);
    }
    for (u32 i = 0; i < 4; ++i) {
      for (u32 pg = 0; pg < 8; ++pg)
        d.ExpectBytes(s, at[i], pg, 0, pages[pg], "boot structure page " + std::to_string(pg) + " of logical block " + std::to_string(n - 1 - i));
      d.ExpectBytes(s, at[i], 8, 0, d.ImagePage(n - 1 - i, 8), "image page after the boot structure");
    }
  }
}

// MM2012 without partitions: the last page of block 0 holds each socket's
// information page, 0xFF where nothing is written, the last device block at
// 412. The RAW window and the ARM-DSP area end (bytes 400..411) have no
// partition to come from, and the RSC count (416..419) goes with the RSC
// records, of which there are none; no instance, no signature.
void Mm2012InfoPage(Devices& d) {
  Page want = Blank();
  Put32Le(want, 412, kDevBlocks - 1);
  for (unsigned s : d.Live()) {
    const Page got = d.Page(s, 0, 63);
    std::copy(got.begin() + 400, got.begin() + 412, want.begin() + 400);
    std::copy(got.begin() + 416, got.begin() + 420, want.begin() + 416);
    d.ExpectBytes(s, 0, 63, 0, want, "information page");
  }
}

// Multi-Partition w NFC an BBT: page 0 of every programmed block of the last
// partition (data at 500..979) is the socket's primary table: two bits a
// block from byte 0 (not exchanged), "Bbt0" and version 1 exchanged in pairs
// at 512, the NFC Reed-Solomon code of bytes 0..518 at 519. A short image
// does not reach the partition.
void LinBbtPages(Devices& d) {
  const u32 first = 500, length = 480;
  if (d.ImagePage(first, 0) == Blank()) return;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page p = Blank();
    const u8 sig[6] = {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01};
    std::copy(sig, sig + 6, p.begin() + 512);
    for (u32 b : bad) p[b / 4] &= (u8)~(3u << (2 * (b % 4)));
    const std::vector<u8> code = codes::NfcRs9(p.data());
    std::copy(code.begin(), code.end(), p.begin() + 519);
    for (u32 l = first; l < first + length; ++l) {
      const u32 at = SkipFrom(bad, first, l);
      d.ExpectBytes(s, at, 0, 0, p, "table page of logical block " + std::to_string(l));
      d.ExpectBytes(s, at, 1, 0, d.ImagePage(l, 1), "image page after the table page");
    }
  }
}

// Techsonic Mode4 / Mode5: every page of physical block 0 is the socket's
// list page: the family signature, 00, FF FF, the count + 1 (one byte then
// 00 00, or 16 bits then 00 00), the 16-bit list; the image from the next
// good block on.
void TechsonicList(Devices& d, bool mode5) {
  const char* sig = mode5 ? "NAND002GMODE5" : "NAND128MMODE4";
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page p = Blank();
    std::copy(sig, sig + 13, p.begin());
    p[13] = 0x00;
    const u32 list = mode5 ? 20 : 19;
    std::fill(p.begin() + 16, p.begin() + list, 0x00);
    if (mode5)
      Put16Le(p, 16, (u32)bad.size() + 1);
    else
      p[16] = (u8)(bad.size() + 1);
    for (size_t i = 0; i < bad.size(); ++i) Put16Le(p, list + 2 * (u32)i, bad[i]);
    for (u32 pg = 0; pg < 64; ++pg) d.ExpectBytes(s, 0, pg, 0, p, "list page");
    d.ExpectBytes(s, Skip(bad, 1), 0, 0, d.ImagePage(0, 0), "image's first page");
  }
}
void Mode4List(Devices& d) { TechsonicList(d, false); }
void Mode5List(Devices& d) { TechsonicList(d, true); }

// MTK 6516: the extra block after the image's D - 20 blocks, on block N - 1:
// the re-mark signature on pages 0, 1, 60 and 62 (a 00 byte somewhere in
// their spare areas: the mark position is the target's), the socket's list
// as 32-bit big-endian words on page 63 with 00 behind, every other page FF.
// Whether the 16-bit words carry these bytes exchanged is the target's too;
// either order is taken.
void Mtk6516Block(Devices& d) {
  const u32 at = kDevBlocks - 1;
  const char mark[] = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page list(kPageBytes, 0x00);
    for (size_t i = 0; i < bad.size(); ++i) Put32Be(list, 4 * (u32)i, bad[i]);
    Page swapped = list;
    SwapPairs(swapped);
    const bool exchanged = d.Page(s, at, 0)[0] == (u8)mark[1];  // "ER-" for "RE-"
    d.ExpectBytes(s, at, 63, 0, exchanged ? swapped : list, "list page");
    Page main(2048, 0xFF);
    std::copy(mark, mark + sizeof mark, main.begin());
    if (exchanged) SwapPairs(main);
    for (u32 pg = 0; pg < 63; ++pg) {
      const bool marked = pg == 0 || pg == 1 || pg == 60 || pg == 62;
      if (!marked) {
        d.ExpectBytes(s, at, pg, 0, Blank(), "FF page of the extra block");
        continue;
      }
      d.ExpectBytes(s, at, pg, 0, main, "re-mark page");
      const Page got = d.Page(s, at, pg);
      const u32 zeros = (u32)std::count(got.begin() + 2048, got.end(), 0x00);
      const u32 ffs = (u32)std::count(got.begin() + 2048, got.end(), 0xFF);
      d.Expect(zeros == 1 && ffs == 63, "DUT" + std::to_string(s) + " re-mark page " + std::to_string(pg) +
                                            ": spare area not FF with one 00 byte");
    }
  }
}

// ZIMG spare slices: per 512-byte unit k at main + 16k the SmartMedia code
// (not inverted) and LP17 LP16 of the unit with each 32-bit word's bytes
// reversed, the bytes A F M between. LP00..LP03 are left to the device: the
// formats disagree on whether the code's word order undoes that reversal.
void ZimgSpare(Page& p) {
  for (u32 k = 0; k < 4; ++k) {
    Page unit(p.begin() + 512 * k, p.begin() + 512 * k + 512);
    for (u32 i = 0; i < 512; i += 4) std::reverse(unit.begin() + i, unit.begin() + i + 4);
    const codes::Parities par = codes::HammingParities(unit.data(), 512);
    const std::array<u8, 3> code = codes::SmartMedia(par);
    const u8 slice[7] = {code[0], code[1], code[2], 0x41, 0x46, 0x4D, (u8)(par.lp[17] * 2 + par.lp[16])};
    std::copy(slice, slice + 7, p.begin() + 2048 + 16 * k);
  }
}
void ExpectZimg(Devices& d, unsigned s, u32 block, u32 page, Page want, const std::string& what) {
  const Page got = d.Page(s, block, page);
  for (u32 k = 0; k < 4; ++k) want[2048 + 16 * k] = (u8)((want[2048 + 16 * k] & 0xF0) | (got[2048 + 16 * k] & 0x0F));
  d.ExpectBytes(s, block, page, 0, want, what);
}

// BBM ZIMG: the socket's two-bit map with "Bbt0" 01 / "1tbB" 01 at spare 8 on
// page 0 of the highest and next good block; the KFS0 and KFS1 heads (version
// 0, no entries, the word CRC last) over the first three blocks of partitions
// 2 and 3 (Start 100 and 200), page by page; `any_image`: the heads also
// past a short image.
void ZimgBlocksOf(Devices& d, bool any_image) {
  const bool reached = any_image || d.ImagePage(100, 0) != Blank();
  std::vector<u32> words(0x8000, 0);
  Page head(0x20000, 0x00);
  Put32Le(head, 0x1FFFC, codes::ZimgCrcWords(std::vector<u32>(words.begin(), words.end() - 1)));
  std::vector<Page> heads(64);
  for (u32 pg = 0; pg < 64; ++pg) {
    heads[pg] = Blank();
    std::copy(head.begin() + 2048 * pg, head.begin() + 2048 * pg + 2048, heads[pg].begin());
    ZimgSpare(heads[pg]);
  }
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page map = Blank();
    for (u32 b : bad) map[b / 4] &= (u8)~(3u << (2 * (b % 4)));
    std::fill(map.begin() + 2048, map.end(), 0xFF);
    ZimgSpare(map);
    u32 u = kDevBlocks;
    for (u32 k = 0; k < 2; ++k) {
      --u;
      for (auto b = bad.rbegin(); b != bad.rend(); ++b)
        if (*b == u) --u;
      Page p = map;
      const char* sig = k == 0 ? "Bbt0" : "1tbB";
      std::copy(sig, sig + 4, p.begin() + 2056);
      p[2060] = 0x01;
      ExpectZimg(d, s, u, 0, p, k == 0 ? "Bbt0 table page" : "1tbB table page");
      d.ExpectBytes(s, u, 1, 0, d.ImagePage(kDevBlocks - 1 - k, 1), "image page after the table page");
    }
    if (!reached) continue;
    for (u32 start : {100u, 200u})
      for (u32 l = start; l < start + 3; ++l)
        for (u32 pg = 0; pg < 64; ++pg)
          ExpectZimg(d, s, SkipFrom(bad, start, l), pg, heads[pg],
                     std::string(start == 100 ? "KFS0" : "KFS1") + " head page " + std::to_string(pg) + " of logical block " + std::to_string(l));
  }
}
void ZimgBlocks(Devices& d) { ZimgBlocksOf(d, false); }
// devices: no heads past a short image (only the tables are programmed ahead); format: heads whatever the image
[[maybe_unused]] void ZimgBlocksShortImage(Devices& d) { ZimgBlocksOf(d, true); }

// Mixed style: the map partition (device blocks 1016..1023, its data the
// image's last two blocks, skipped back from 1023) carries on page 0 of each
// block the image's page with four 528-byte codewords in the pair-exchanged
// order: 512 bytes FF (codeword 0 the socket's two-bit map), codeword 1 byte
// 512 = 01, "Bbt0" (image block 1023) or "1tbB" at 514, the Reed-Solomon code
// at 518. A short image does not reach the partition.
void MixedMapPages(Devices& d) {
  if (d.ImagePage(kDevBlocks - 1, 0) == Blank()) return;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    for (u32 b = kDevBlocks - 2; b < kDevBlocks; ++b) {
      Page p = d.ImagePage(b, 0);
      SwapPairs(p);
      for (u32 c = 0; c < 4; ++c) {
        u8* w = p.data() + 528 * c;
        std::fill(w, w + 512, 0xFF);
        if (c == 1) w[512] = 0x01;
        if (c == 0) {
          for (u32 e : bad) w[e / 4] &= (u8)~(3u << (2 * (e % 4)));
          const char* sig = b == kDevBlocks - 1 ? "Bbt0" : "1tbB";
          std::copy(sig, sig + 4, w + 514);
        }
        const std::vector<u8> code = codes::MixedRs10(w);
        std::copy(code.begin(), code.end(), w + 518);
      }
      SwapPairs(p);
      const u32 at = SkipDown(bad, b, kDevBlocks - 1);
      d.ExpectBytes(s, at, 0, 0, p, "map page of image block " + std::to_string(b));
      d.ExpectBytes(s, at, 1, 0, d.ImagePage(b, 1), "image page after the map page");
    }
  }
}

// i.MX28 pages: ten metadata bytes, four chunks of 512 data bytes each with
// 13 BCH bytes (chunk 0's code also over the metadata), pairs exchanged.
Page Imx28Page(Page p) {
  for (u32 c = 0; c < 4; ++c) {
    const u32 at = c == 0 ? 0 : 10 + 525 * c, n = c == 0 ? 522 : 512;
    const std::vector<u8> code = codes::Imx28Bch(p.data() + at, n);
    std::copy(code.begin(), code.end(), p.begin() + at + n);
  }
  SwapPairs(p);
  return p;
}

// A last chunk whose code carries the writer's check bytes (92 2A BD at 0,
// 22 28 92 at 10): FF bytes with the last eight solved for, the code being linear.
Page Imx28LastChunk() {
  const u32 fixed[6] = {0, 1, 2, 10, 11, 12};
  const u8 want[6] = {0x92, 0x2A, 0xBD, 0x22, 0x28, 0x92};
  auto bits = [&](const std::vector<u8>& code) {
    u64 v = 0;
    for (u32 i = 0; i < 6; ++i) v |= (u64)code[fixed[i]] << (8 * i);
    return v;
  };
  Page chunk(512, 0xFF);
  u64 target = 0;
  for (u32 i = 0; i < 6; ++i) target |= (u64)want[i] << (8 * i);
  target ^= bits(codes::Imx28Bch(chunk.data(), 512));
  std::vector<std::pair<u64, u64>> rows;  // (code bits, chosen data bits), reduced
  for (u32 k = 0; k < 64; ++k) {
    Page one(512, 0x00);
    one[504 + k / 8] = (u8)(1u << (k % 8));
    std::pair<u64, u64> r{bits(codes::Imx28Bch(one.data(), 512)), 1ull << k};
    for (const auto& e : rows)
      if (r.first & (e.first & (~e.first + 1))) r.first ^= e.first, r.second ^= e.second;
    if (!r.first) continue;
    for (auto& e : rows)
      if (e.first & (r.first & (~r.first + 1))) e.first ^= r.first, e.second ^= r.second;
    rows.push_back(r);
  }
  u64 choose = 0;
  for (const auto& e : rows)
    if (target & (e.first & (~e.first + 1))) target ^= e.first, choose ^= e.second;
  for (u32 k = 0; k < 64; ++k)
    if ((choose >> k) & 1u) chunk[504 + k / 8] ^= (u8)(1u << (k % 8));
  return chunk;
}

// The image's DBBT page template: FF, "DBBT" at 14, version 1 at 18, the
// last chunk as above.
void Imx28DbbtTemplate(std::vector<u8>& image) {
  static const Page last = Imx28LastChunk();
  u8* p = ImagePage(image, 4, 0);
  std::fill(p, p + kPageBytes, 0xFF);
  const u8 head[16] = {'D', 'B', 'B', 'T', 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(head, head + 16, p + 14);
  std::copy(last.begin(), last.end(), p + 10 + 525 * 3);
}

// i.MX28 DBBT: page 0 of each of blocks 4..7 the image's DBBT page with the
// socket's count at 22, the pages of entries at 26 and the checksum at 10;
// page 4 the socket's list page; blocks kept in place, none on a bad one.
void Imx28Dbbt(Devices& d) {
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    const u32 n = (u32)bad.size();
    Page dbbt = d.ImagePage(4, 0);
    Put32Le(dbbt, 22, n);
    Put32Le(dbbt, 26, 4 * n / 2048 + 1);
    u32 sum = 0;
    for (u32 i = 14; i < 522; ++i) sum += dbbt[i];
    Put32Le(dbbt, 10, ~sum);
    Page list(kPageBytes, 0x00);
    std::fill(list.begin() + 1, list.begin() + 10, 0xFF);
    Put32Le(list, 14, n);
    for (u32 k = 0; k < n; ++k) Put32Le(list, 18 + 4 * k, bad[k]);
    list[1024] = 0xFF;
    const Page want[2] = {Imx28Page(dbbt), Imx28Page(list)};
    for (u32 b = 4; b < 8; ++b) {
      if (IsListed(bad, b)) continue;
      d.ExpectBytes(s, b, 0, 0, want[0], "DBBT page");
      d.ExpectBytes(s, b, 4, 0, want[1], "bad-block list page");
      for (u32 pg : {1u, 5u}) d.ExpectBytes(s, b, pg, 0, d.ImagePage(b, pg), "image page of a DBBT block");
    }
  }
}

// The MPF MECC family with "BBT Enabled" 0: the table partition (500..1023)
// keeps its blocks in place; logical D - 1 (the primary) goes to the highest
// block below the socket's top run of listed blocks, D - 2 (the mirror) stays
// on 1022. The page forms, pairs exchanged before the codes:
enum class TableForm { kMecc, kXilinx, kMpc8313 };

Page MeccFamilyPage(TableForm form, const std::vector<u32>& bad, bool primary) {
  Page p = Blank();
  for (u32 b : bad) p[b / 4] &= (u8)~(3u << (2 * (b % 4)));
  const u8 sig[5] = {primary ? (u8)0x42 : (u8)0x31, primary ? (u8)0x62 : (u8)0x74, primary ? (u8)0x74 : (u8)0x62,
                     primary ? (u8)0x30 : (u8)0x42, 0x01};
  const u32 at = form == TableForm::kMecc ? 512 : form == TableForm::kXilinx ? 2056 : 523;
  std::copy(sig, sig + 5, p.begin() + at);
  if (form == TableForm::kMecc) {  // the reference code after FF FF
    const std::vector<u8> ref = primary ? std::vector<u8>{0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}
                                        : std::vector<u8>{0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};
    std::copy(ref.begin(), ref.end(), p.begin() + 519);
  }
  SwapPairs(p);
  if (form == TableForm::kMecc) {  // NFC codes of sectors 0 and 1
    for (u32 k = 0; k < 2; ++k) {
      const std::vector<u8> code = codes::NfcRs9(p.data() + 528 * k);
      std::copy(code.begin(), code.end(), p.begin() + 528 * k + 519);
    }
  } else if (form == TableForm::kXilinx) {  // ~(E << 12 | O) low byte first, a 512-byte unit
    for (u32 k = 0; k < 4; ++k) {
      const std::array<u8, 3> code = codes::XilinxEcc(p.data() + 512 * k);
      std::copy(code.begin(), code.end(), p.begin() + 2100 + 3 * k);
    }
  } else {  // the inverted SmartMedia code of unit 0
    const std::array<u8, 3> code = codes::SmartMedia(codes::HammingParities(p.data(), 512));
    for (u32 i = 0; i < 3; ++i) p[518 + i] = (u8)~code[i];
  }
  return p;
}

// Both tables on every device whatever the image's length; the image's pages
// behind them. The MPC8313 form fixes only its first 528 bytes (the other
// units' codes are open).
void MeccFamilyTables(Devices& d, TableForm form) {
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    u32 c = kDevBlocks - 1;
    for (auto b = bad.rbegin(); b != bad.rend() && *b == c; ++b) --c;
    const u32 at[2] = {c, kDevBlocks - 2};
    for (u32 k = 0; k < 2; ++k) {
      if (IsListed(bad, at[k])) continue;
      Page want = MeccFamilyPage(form, bad, k == 0);
      if (form == TableForm::kMpc8313) want.resize(528);
      d.ExpectBytes(s, at[k], 0, 0, want, k == 0 ? "Bbt0 table page" : "1tbB table page");
      d.ExpectBytes(s, at[k], 1, 0, d.ImagePage(kDevBlocks - 1 - k, 1), "image page after the table page");
    }
  }
}
void MeccTables(Devices& d) { MeccFamilyTables(d, TableForm::kMecc); }
void XilinxTables(Devices& d) { MeccFamilyTables(d, TableForm::kXilinx); }
void Mpc8313Tables(Devices& d) { MeccFamilyTables(d, TableForm::kMpc8313); }

// MM2012 with three boot copies (blocks 1, 2, 3; 100000 bytes each, header
// version 0, boot address 0x1000): page 0 of each the version 0 header as
// little-endian words, FF behind; the copy's image pages one page further on.
// Block 3 is bad on one socket: nothing there.
void Mm2012BootHeaders(Devices& d) {
  Mm2012InfoPage(d);
  const u32 fixed[16] = {1,          0x40900000, 0x12345678, 0xA1ACEDEF, 0x0104886C, 0x00000700,
                         0x00800000, 0x00000080, 0x12923252, 0x000A0006, 0x1F20011F, 0x02F25F13,
                         0x0000C621, 0x00000759, 0x10912A0A, 0x00090005};
  for (u32 b = 1; b < 4; ++b) {
    Page head = Blank();
    std::fill(head.begin(), head.begin() + 512, 0x00);
    Put32Le(head, 0, 0xA1ACED00);
    Put32Le(head, 4, 0x1000);
    Put32Le(head, 8, (100000 + 2047) / 2048);
    Put32Le(head, 12, b);
    for (u32 w = 0; w < 16; ++w) Put32Le(head, 16 + 4 * w, fixed[w]);
    for (unsigned s : d.Live()) {
      if (IsListed(Listed(d, s), b)) continue;
      d.ExpectBytes(s, b, 0, 0, head, "boot header of copy " + std::to_string(b - 1));
      for (u32 pg : {1u, 2u, 63u}) d.ExpectBytes(s, b, pg, 0, d.ImagePage(b, pg - 1), "boot image page moved one on");
    }
  }
}

// NFC_IMX_ECC: the image's page 0 of D - 1 patched per socket: the map from
// byte 0, "Bbt0" 01 FF at S = 256, the whole page pair-swapped, then the
// Hamming codes of bytes 0..511 and S..S + 2 at S + 6; on the block the table
// partition's walk down from 1023 gives.
void ImxEccTable(Devices& d) {
  const u32 sz = 256;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page p = d.ImagePage(kDevBlocks - 1, 0);
    std::fill(p.begin(), p.begin() + sz, 0xFF);
    const u8 sig[6] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF};
    std::copy(sig, sig + 6, p.begin() + sz);
    for (u32 b : bad) p[b / 4] &= (u8)~(3u << (2 * (b % 4)));
    SwapPairs(p);
    const u32 c512 = codes::ImxEcc512(p.data()), c3 = codes::ImxEcc3(p.data() + sz);
    p[sz + 6] = (u8)c512, p[sz + 7] = (u8)(c512 >> 8), p[sz + 8] = (u8)(c512 >> 16);
    p[sz + 9] = (u8)c3, p[sz + 10] = (u8)(c3 >> 8);
    u32 c = kDevBlocks - 1;
    for (auto b = bad.rbegin(); b != bad.rend() && *b == c; ++b) --c;
    d.ExpectBytes(s, c, 0, 0, p, "Bbt0 table page");
    d.ExpectBytes(s, c, 1, 0, d.ImagePage(kDevBlocks - 1, 1), "image page after the table page");
  }
}

}  // namespace

namespace {

// A full image for a row of the two partitions of TwoParts(): their reserves
// hold no data, from `tail` on in the second.
void FullTwoParts(Row& r, u32 tail) {
  r.capacity = kDevBlocks;
  for (u32 b = 450; b < 500; ++b) r.unplaced.push_back(b);
  for (u32 b = 980; b < tail; ++b) r.unplaced.push_back(b);
}

}  // namespace

void AddPlacedChecksSkipMapsTables(std::vector<Row>& rows) {
  for (Row& r : rows) {
    switch (r.id) {
      case 0xa6: r.placed = HccEffsTable; break;
      case 0xad: r.placed = ImxEccTable; break;
      case 0x9c: {
        // Two skip partitions and a map partition at the device end (style in the Attribute's low byte).
        const Part parts[3] = {{0, 499, 450}, {500, 1015, 480}, {1016, 1023, 2}};
        const u32 style[3] = {1, 1, 2};
        r.values = PartGroup("QMP", {}, 1, 16);
        for (u32 i = 0; i < 3; ++i) {
          const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
          r.values.insert(r.values.end(), {{n + "Start", parts[i].start}, {n + "End", parts[i].end},
                                           {n + "Length", parts[i].length}, {n + "Attribute", 0xFFFF0000u | style[i]}});
        }
        r.placed = MixedMapPages;
        r.capacity = kDevBlocks;
        for (u32 b = 450; b < 500; ++b) r.unplaced.push_back(b);
        for (u32 b = 980; b < kDevBlocks - 2; ++b) r.unplaced.push_back(b);
        break;
      }
      case 0x119:
        r.values.push_back({"iMX DBBT Create?", 1});
        r.structures = Imx28DbbtTemplate;
        r.placed = Imx28Dbbt;
        break;
      case 0xea:
      case 0x121:
      case 0x123:
        r.values.push_back({"BBT Enabled", 0});
        r.placed = r.id == 0xea ? MeccTables : r.id == 0x121 ? XilinxTables : Mpc8313Tables;
        r.capacity = kDevBlocks;  // the table partition's last 480 blocks, in place
        for (u32 b = 450; b < 544; ++b) r.unplaced.push_back(b);
        break;
      case 0x4b:
        r.placed = ZimgBlocks;
        r.capacity = kDevBlocks;  // partitions of 90, 90, 90 and 700 blocks; heads on 100..102 and 200..202
        for (u32 b : {100u, 101u, 102u, 200u, 201u, 202u}) r.unplaced.push_back(b);
        for (u32 end : {100u, 200u, 300u})
          for (u32 b = end - 10; b < end; ++b) r.unplaced.push_back(b);
        for (u32 b = 1000; b < kDevBlocks - 2; ++b) r.unplaced.push_back(b);
        break;
      case 0x10b: r.placed = AvayaHeader; break;
      case 0x75:
        r.placed = L5000Table;
        FullTwoParts(r, kDevBlocks - 1);  // the last block carries the tables and the image's later pages
        break;
      case 0x86: r.placed = Mx31BootBlocks; break;
      case 0x11f:
        for (u32 n = 1; n <= 3; ++n) {  // boot copies on blocks 1..3
          const std::string p = "MM2012 Partition " + std::to_string(n) + " ";
          r.values.insert(r.values.end(), {{p + "Attribute", (0x1Fu + n) << 24}, {p + "StartBlk", n},
                                           {p + "StartPage", 0}, {p + "SizeByte", 100000}});
        }
        r.values.insert(r.values.end(), {{"bootHeaderVersion", 0}, {"StartBootAddr", 0x1000}});
        r.placed = Mm2012BootHeaders;
        break;
      case 0xa0:
        r.placed = LinBbtPages;
        FullTwoParts(r, kDevBlocks);
        break;
      case 0x35:
      case 0x48:
        r.placed = r.id == 0x35 ? Mode4List : Mode5List;
        r.capacity = kDevBlocks - 20;
        break;
      case 0xee:
        r.placed = Mtk6516Block;
        r.capacity = kDevBlocks - 20;
        break;
      case 0x54:
        r.placed = DpsBlocks;
        r.capacity = kDevBlocks - 20;
        break;
      case 0xf9: {
        // The second job reads the tables back; the check runs after the first job, then after the second.
        r.again = {{"bad block detection", 2}};
        auto calls = std::make_shared<u32>(0);
        r.placed = [calls](Devices& d) { Bch4Tables(d, (*calls)++ % 2 == 0 ? 0xFF : 0x00); };
        break;
      }
      default: break;
    }
  }
}

}  // namespace rows

namespace {

using Bytes = std::vector<u8>;

TEST(PlacedCodes, HccAndL5000CheckValues) {
  u8 one[7] = {0x01, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(rows::codes::HccWeights(one, 7), 0x0000FFFFu);
  one[0] = 0x02;
  EXPECT_EQ(rows::codes::HccWeights(one, 7), 0x0001FFFEu);
  one[4] = 0x01;  // past the whole words of seven bytes
  EXPECT_EQ(rows::codes::HccWeights(one, 7), 0x0001FFFEu);
  // A zero byte: the register's 1 meets the first data bit, then seven shifts.
  const u8 zero = 0x00;
  EXPECT_EQ(rows::codes::HccCrc(&zero, 1), 0x84088000u >> 7);

  using rows::codes::BchParity;
  using rows::codes::kG13T4;
  const Bytes ff(512, 0xFF);
  EXPECT_EQ(BchParity(ff.data(), 512, kG13T4, 52), (Bytes{0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80}));
  EXPECT_EQ(BchParity(ff.data(), 29, kG13T4, 52), (Bytes{0x13, 0x42, 0xA4, 0x88, 0xA1, 0x01, 0xD0}));
  Bytes chunk(512, 0xFF);
  chunk[3] = 0x00;
  std::fill(chunk.begin() + 28, chunk.begin() + 32, 0xBB), chunk[30] = chunk[31] = 0xAC;
  EXPECT_EQ(BchParity(chunk.data(), 512, kG13T4, 52), (Bytes{0x9E, 0x4B, 0x78, 0x80, 0x5E, 0x19, 0xA0}));
  EXPECT_EQ(rows::codes::kG13BT4, (Bytes{0x38, 0x1A, 0x10, 0xBD, 0xA2, 0xD8, 0xF0}));
  Bytes tail(29, 0xFF);
  tail[8] = tail[9] = 0xBB, tail[10] = tail[11] = 0xAC;
  EXPECT_EQ(BchParity(tail.data(), 29, kG13T4, 52), (Bytes{0x80, 0x1E, 0x86, 0xEC, 0x1F, 0x84, 0x90}));
}

TEST(PlacedCodes, MixedRsCheckValues) {
  using rows::codes::Gf10Mul;
  EXPECT_EQ(rows::codes::MixedRsGenerator(), (std::array<u32, 9>{836, 587, 58, 928, 663, 323, 51, 510, 1}));
  // Every codeword vanishes at a^1 .. a^8: data bytes at x^519 .. x^8, the unpacked parity below.
  Bytes d(512);
  for (u32 j = 0; j < 512; ++j) d[j] = (u8)(j * 37 + 11);
  const Bytes p = rows::codes::MixedRs10(d.data());
  std::vector<u32> c(520, 0);
  for (u32 j = 0; j < 512; ++j) c[519 - j] = d[j];
  for (u32 bit = 0; bit < 80; ++bit)
    if ((p[bit / 8] >> (bit % 8)) & 1u) c[bit / 10] |= 1u << (bit % 10);
  u32 root = 1;
  for (u32 i = 1; i <= 8; ++i) {
    root = Gf10Mul(root, 2);
    u32 v = 0;
    for (u32 m = 520; m-- > 0;) v = Gf10Mul(v, root) ^ c[m];
    EXPECT_EQ(v, 0u) << "root a^" << i;
  }
  EXPECT_EQ(rows::codes::MixedRs10(Bytes(512, 0).data()), Bytes(10, 0));
}

TEST(PlacedCodes, Imx28CheckValues) {
  using rows::codes::Imx28Bch;
  EXPECT_EQ(Imx28Bch(Bytes(512, 0).data(), 512), Bytes(13, 0));
  // The G13_T8 remainder of the message bit 0 first: byte 0 bit 0 alone is the
  // highest power, so the same as bit 7 alone in the bit-7-first code.
  Bytes one(512, 0), seven(512, 0);
  one[0] = 0x01, seven[0] = 0x80;
  Bytes msb = rows::codes::BchParity(seven.data(), 512, rows::codes::G13T8(), 104);
  for (u8& b : msb) b = rows::codes::BitReverse8(b);
  EXPECT_EQ(Imx28Bch(one.data(), 512), msb);
  // Byte 511 = 01 alone is x^7 .. in bit-0-first order byte 511 = 80 is x^0: the parity is g's low part.
  Bytes last(512, 0);
  last[511] = 0x80;
  Bytes g = rows::codes::G13T8();
  for (u8& b : g) b = rows::codes::BitReverse8(b);
  EXPECT_EQ(Imx28Bch(last.data(), 512), g);
}

TEST(PlacedCodes, XilinxCheckValues) {
  Bytes d(512, 0x00);
  EXPECT_EQ(rows::codes::XilinxEcc(d.data()), (std::array<u8, 3>{0xFF, 0xFF, 0xFF}));
  d[0] = 0x01;
  EXPECT_EQ(rows::codes::XilinxEcc(d.data()), (std::array<u8, 3>{0xFF, 0x0F, 0x00}));
}

TEST(PlacedCodes, ZimgCheckValues) {
  // "12345678" as big-endian words.
  EXPECT_EQ(rows::codes::ZimgCrcWords({0x31323334u, 0x35363738u}), 0x799F639Bu);
  // Byte 0 = 01 at index 3 in 32-bit little-endian word order.
  Bytes one(512, 0x00);
  one[0] = 0x01;
  EXPECT_EQ(rows::codes::SmartMedia(rows::codes::HammingParities(one.data(), 512, 3)), (std::array<u8, 3>{0x5A, 0x55, 0x55}));
  one[0] = 0x00, one[511] = 0x80;
  const rows::codes::Parities p = rows::codes::HammingParities(one.data(), 512);
  EXPECT_EQ(p.lp[17] * 2 + p.lp[16], 2u);
}

}  // namespace

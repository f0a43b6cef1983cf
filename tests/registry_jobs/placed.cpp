// The structure pages entries place, worked out from their formats: each
// function sets a row's `placed` check.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "PlacedCodes.h"
#include "PlacedKit.h"
#include "RegistryRow.h"

namespace rows {

// ICERA: each header copy n (blocks 0..3) carries a header page (device
// size, copy number, the socket's four boot-code blocks, with `last_block`
// the last block of the fourth too, a checksum) over the image's page 0 and a
// bad-block bitmap page 1; both built in the target's byte order, given their
// spare codes by `coded`, then handed over with every 16-bit word's bytes
// exchanged.
void IceraPagesCoded(Devices& d, bool last_block, const std::function<Page(Page)>& coded) {
  auto handed = [&](const Page& natural) {
    Page p = coded(natural);
    SwapPairs(p);
    return p;
  };
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page bitmap(kPageBytes, 0x00);
    std::fill(bitmap.begin() + 2048, bitmap.end(), 0xFF);
    for (u32 b : bad) bitmap[b / 8] |= (u8)(1u << (b % 8));
    const Page bitmap_page = handed(bitmap);
    for (u32 n = 0; n < 4; ++n) {
      Page h = d.ImagePage(n, 0);
      SwapPairs(h);
      Put32Le(h, 16, kDevBlocks);
      h[20] = (u8)n, h[21] = h[22] = h[23] = 0;
      for (u32 k = 0; k < 4; ++k) Put32Le(h, 24 + 4 * k, SkipFrom(bad, 4, 4 + k));
      if (last_block) Put32Le(h, 56, SkipFrom(bad, 4, 7));
      Put32Le(h, 0, codes::IceraChecksum(h.data() + 4, 56));
      d.ExpectBytes(s, n, 0, 0, handed(h), "header page");
      d.ExpectBytes(s, n, 1, 0, bitmap_page, "bad-block bitmap page");
      d.ExpectBytes(s, n, 2, 0, d.ImagePage(n, 2), "image page after the bitmap");
    }
  }
}

namespace {

const u32 kBadMax = 20;

// A bad-block list page at page 15 of block 0: magic, count, entries, magic,
// the CRC of the first M bytes at byte M (M = main words, 1024 here).
void PalmOneList(Devices& d) {
  const u32 m = 1024;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page p = Blank();
    Put32Le(p, 0, 0xBAADFACE);
    Put32Le(p, 4, (u32)bad.size());
    for (size_t i = 0; i < bad.size(); ++i) Put32Le(p, 8 + 4 * (u32)i, bad[i] & 0xFFFF);
    Put32Le(p, 8 + 4 * (u32)bad.size(), 0xCAFEDEAF);
    Put32Le(p, m, codes::PalmCrc(p.data(), m));
    d.ExpectBytes(s, 0, 15, 0, p, "bad-block list page");
    d.ExpectBytes(s, 0, 14, 0, d.ImagePage(0, 14), "image page before the list page");
    d.ExpectBytes(s, 0, 16, 0, d.ImagePage(0, 16), "image page after the list page");
  }
}

// Block 0 holds each socket's logical-to-physical map, 16-bit entries high
// byte first; the last entries, one per listed bad block, read 0xFFFF.
void BlockZeroMap(Devices& d) {
  const u32 entries = kDevBlocks - kBadMax;  // 1004, all in page 0
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page p = Blank();
    for (u32 i = 0; i + bad.size() < entries; ++i) Put16Be(p, 2 * i, Skip(bad, i));
    d.ExpectBytes(s, 0, 0, 0, p, "block map page");
    for (u32 pg = 1; pg < 64; ++pg) d.ExpectBytes(s, 0, pg, 0, Blank(), "page after the block map");
  }
}

// BTSS: pages 0 to 2 of block 0 a signed list with a CRC-16, page 3 a STAT
// page; the spare area carries a BCH code per 512-byte sector between 0xFF
// bytes.
void BtssPages(Devices& d) {
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    const u32 n = (u32)bad.size();
    Page list = Blank();
    const u8 sig[4] = {0xBA, 0xDD, 0xB1, 0x0C};
    std::copy(sig, sig + 4, list.begin());
    Put16Be(list, 4, n);
    for (u32 i = 0; i < n; ++i) Put16Be(list, 6 + 2 * i, bad[i]);
    const u16 crc = codes::BtssCrc(list.data(), 6 + 2 * n);
    list[6 + 2 * n] = (u8)crc, list[7 + 2 * n] = (u8)(crc >> 8);

    Page stat = Blank();
    const u8 head[16] = {'S', 'T', 'A', 'T', (u8)(n >> 8), (u8)n, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    std::copy(head, head + 16, stat.begin());
    std::fill(stat.begin() + 1266, stat.begin() + 1270, 0x00);
    const u16 scrc = codes::BtssCrc(stat.data(), 2020);
    stat[2020] = (u8)scrc, stat[2021] = (u8)(scrc >> 8);

    for (u32 pg = 0; pg < 4; ++pg) {
      const Page& want = pg < 3 ? list : stat;
      const std::string what = pg < 3 ? "bad-block list page" : "STAT page";
      Page full = want;
      for (u32 k = 0; k < 4; ++k) {
        const std::vector<u8> code = codes::Bch13T8(want.data() + 512 * k);
        std::copy(code.begin(), code.end(), full.begin() + 2048 + 4 + 14 * k);
      }
      d.ExpectBytes(s, 0, pg, 0, full, what);
    }
    d.ExpectBytes(s, 0, 4, 0, d.ImagePage(0, 4), "image page after the STAT page");
  }
}

// Two bits a block from byte 0, 00 for each bad block, on an 0xFF page;
// the signature and version 1 at `sig_at`.
Page BlockStatusMap(const std::vector<u32>& bad, bool primary, u32 sig_at) {
  Page p = Blank();
  for (u32 b : bad) p[b / 4] &= (u8)~(3u << (2 * (b % 4)));
  const char* sig = primary ? "Bbt0" : "1tbB";
  std::copy(sig, sig + 4, p.begin() + sig_at);
  p[sig_at + 4] = 0x01;
  return p;
}

// A flash bad-block table page: two bits a block (00 bad) from byte 0, the
// signature and version in sector 0's spare bytes, in 528-byte sectors whose
// last nine bytes hold a Reed-Solomon code. `swapped`: the 16-bit form, whose
// bytes trade places in pairs (the reference code bytes with them) before the
// codes of the first `coded` sectors are computed.
Page NfcTablePage(const std::vector<u32>& bad, bool primary, bool swapped, u32 coded) {
  static const u8 kRef[2][9] = {{0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB},
                                {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35}};
  Page p = BlockStatusMap(bad, primary, 512);
  if (swapped) {
    std::copy(kRef[primary ? 0 : 1], kRef[primary ? 0 : 1] + 9, p.begin() + 519);
    SwapPairs(p);
  }
  for (u32 k = 0; k < coded; ++k) {
    const Page code = codes::NfcRs9(p.data() + 528 * k);
    std::copy(code.begin(), code.end(), p.begin() + 528 * k + 519);
  }
  return p;
}

// Table page `pages[i]` at page 0 of physical block `at[i]`; the other pages
// of those blocks 0xFF, or, with `image_of`, the image's pages of logical
// blocks image_of[i] (0xFF beyond a short image). The tables belong on every
// device whatever the image's length.
void TableBlocks(Devices& d, unsigned s, const u32 (&at)[2], const Page (&pages)[2], const u32* image_of = nullptr) {
  for (u32 copy = 0; copy < 2; ++copy) {
    const u32 block = at[copy];
    d.ExpectBytes(s, block, 0, 0, pages[copy], copy == 0 ? "first table page" : "second table page");
    for (u32 pg = 1; pg < 64; ++pg)
      d.ExpectBytes(s, block, pg, 0, image_of ? d.ImagePage(image_of[copy], pg) : Blank(), "page after the table page");
  }
}
void NfcTables(Devices& d, unsigned s, const u32 (&at)[2], bool swapped, u32 coded) {
  const Page pages[2] = {NfcTablePage(d.FactoryBad()[s], true, swapped, coded),
                         NfcTablePage(d.FactoryBad()[s], false, swapped, coded)};
  TableBlocks(d, s, at, pages);
}


// i.MX51: the map, the signature record at 512 and a BCH code of bytes 0..519
// at 520, unswapped, on the two highest good blocks; pages 1 on from the image.
void Imx51Table(Devices& d) {
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    Page pages[2];
    for (u32 copy = 0; copy < 2; ++copy) {
      Page& p = pages[copy] = BlockStatusMap(bad, copy == 0, 512);
      const std::vector<u8> code = codes::Imx51Bch4(p.data());
      std::copy(code.begin(), code.end(), p.begin() + 520);
    }
    u32 at[2];
    TopGood(bad, at);
    const u32 logical[2] = {kDevBlocks - 1, kDevBlocks - 2};
    TableBlocks(d, s, at, pages, logical);
  }
}

// U-Boot: the tables in the last two blocks unmapped, unswapped, every sector coded.
void UbootTable(Devices& d) {
  for (unsigned s : d.Live()) NfcTables(d, s, {kDevBlocks - 1, kDevBlocks - 2}, false, 4);
}

// i.MX25: the four top logical blocks walk down past the socket's bad blocks
// from the device end; the canonical 16-bit page, sector 0 coded.
void Imx25Table(Devices& d) {
  for (unsigned s : d.Live()) {
    std::vector<u32> bad = Listed(d, s);
    u32 c = kDevBlocks - 1, at[2] = {0, 0};
    for (u32 l = 0; l < 2; ++l, --c) {
      while (!bad.empty() && bad.back() == c) bad.pop_back(), --c;
      at[l] = c;
    }
    NfcTables(d, s, at, true, 1);
  }
}

// i.MX27: the map from byte 0, signature and version at S = 256, the page
// pair-swapped, then two Hamming codes; the tables on the first two good
// blocks of the top four, generated ahead of the image, pages 1 on erased.
void Imx27Table(Devices& d) {
  const u32 sz = 256;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    u32 at[2] = {0, 0}, taken = 0;
    for (u32 b = kDevBlocks - 1; taken < 2 && b + 4 >= kDevBlocks; --b)
      if (!std::count(bad.begin(), bad.end(), b)) at[taken++] = b;
    for (u32 copy = 0; copy < 2; ++copy) {
      Page p = BlockStatusMap(bad, copy == 0, sz);
      SwapPairs(p);
      const u32 c512 = codes::ImxEcc512(p.data()), c3 = codes::ImxEcc3(p.data() + sz);
      p[sz + 6] = (u8)c512, p[sz + 7] = (u8)(c512 >> 8), p[sz + 8] = (u8)(c512 >> 16);
      p[sz + 9] = (u8)c3, p[sz + 10] = (u8)(c3 >> 8);
      d.ExpectBytes(s, at[copy], 0, 0, p, copy == 0 ? "Bbt0 table page" : "1tbB table page");
      for (u32 pg = 1; pg < 64; ++pg) d.ExpectBytes(s, at[copy], pg, 0, Blank(), "page after the table page");
    }
  }
}

// WinCE: the BBFI table block, logical D - 21, on the highest good block:
// page 0 the image's first page, then one 16-bit entry a block (low byte
// first) after the bad-block count, each full page's spare the image's first
// spare with a Hamming code at bytes 8..10. Programmed ahead of a short image
// too (else the image's first page would be lost).
void WinCeTable(Devices& d) {
  const Page first = d.ImagePage(0, 0);
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    auto listed = [&](u32 b) { return std::count(bad.begin(), bad.end(), b) != 0; };
    u32 block = kDevBlocks - 1, count = 0;
    while (listed(block)) ++count, --block;
    std::vector<u16> words(63 * 1056, 0xFFFF);
    u32 k = block - 1;
    for (u32 j = 0; j < kDevBlocks; ++j) {
      if (!listed(j)) continue;
      ++count;
      while (listed(k) && count <= kBadMax) --k, ++count;
      words[(j + 1) + (j + 1) / 1024 * 32] = (u16)k--;
    }
    words[0] = (u16)count;
    std::vector<Page> pages(63, Blank());
    for (u32 w = 0; w < words.size(); ++w) pages[w / 1056][2 * (w % 1056)] = (u8)words[w],
                                           pages[w / 1056][2 * (w % 1056) + 1] = (u8)(words[w] >> 8);
    std::copy(first.begin() + 2048, first.end(), pages[0].begin() + 2048);
    const std::array<u8, 3> code = codes::SmartMedia(codes::HammingParities(pages[0].data(), 512, 3));
    std::copy(code.begin(), code.end(), pages[0].begin() + 2048 + 8);
    d.ExpectBytes(s, block, 0, 0, first, "image's first page in the table block");
    for (u32 pg = 1; pg < 64; ++pg) d.ExpectBytes(s, block, pg, 0, pages[pg - 1], "BBFI table page");
  }
}


// HYUNDAI: the remap table in page 0 of the last two blocks: 81 7E, the count
// and {bad, replacement} pairs, 16-bit low byte first; replacements from
// N - 3 down; the Hamming code of the first 512 bytes at spare bytes 6..8.
void HyundaiTable(Devices& d) {
  const u32 rba_start = kDevBlocks - 20 - 2;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    auto listed = [&](u32 b) { return std::count(bad.begin(), bad.end(), b) != 0; };
    std::vector<u32> repl(bad.size(), 0);
    u32 j = kDevBlocks - 3, cnt = 0;
    for (size_t k = 0; k < bad.size() && j > rba_start; ++k) {
      if (bad[k] > rba_start) continue;
      while (listed(j)) --j, ++cnt;
      repl[k] = j--, ++cnt;
    }
    Page p = Blank();
    p[0] = 0x81, p[1] = 0x7E;
    Put16Le(p, 2, cnt);
    u32 pos = 4;
    for (size_t k = 0; k < bad.size(); ++k)
      if (bad[k] < kDevBlocks - 2) Put16Le(p, pos, bad[k]), Put16Le(p, pos + 2, repl[k]), pos += 4;
    std::array<u8, 3> code = codes::SmartMedia(codes::HammingParities(p.data(), 512));
    for (u8& c : code) c = (u8)~c;
    std::copy(code.begin(), code.end(), p.begin() + 2048 + 6);
    const Page pages[2] = {p, p};
    const u32 at[2] = {kDevBlocks - 2, kDevBlocks - 1};
    TableBlocks(d, s, at, pages, at);
  }
}

// BCM: the RBA remap table (32-bit fields high byte first, 0x00 behind) in
// page 0 of blocks 960 and 991; replacements from the device end down for the
// listed blocks below 960; a BCH code a sector at spare bytes 16i+9..16i+15.
void BcmTable(Devices& d) {
  const u32 first = 960, second = 991, rba_start = 992;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    auto listed = [&](u32 b) { return std::count(bad.begin(), bad.end(), b) != 0; };
    Page p(kPageBytes, 0x00);
    std::fill(p.begin() + 2048, p.end(), 0xFF);
    u32 j = kDevBlocks - 1, cnt = 0, pos = 12;
    for (size_t k = 0; k < bad.size() && j > rba_start; ++k) {
      if (bad[k] > first) break;  // the list is ascending: no later entry gets one
      while (listed(j)) --j, ++cnt;
      Put32Be(p, pos, bad[k]), Put32Be(p, pos + 4, j), pos += 8;
      --j, ++cnt;
    }
    Put32Be(p, 0, 0x8192A5A7), Put32Be(p, 4, cnt), Put32Be(p, 8, j);
    for (u32 i = 0; i < 4; ++i) {
      const std::vector<u8> code = codes::Bcm7(p.data() + 512 * i);
      std::copy(code.begin(), code.end(), p.begin() + 2048 + 16 * i + 9);
    }
    const u32 at[2] = {first, second};
    const Page pages[2] = {p, p};
    TableBlocks(d, s, at, pages, at);
  }
}

// The NR relocation table on the last page of block 0, 16-bit values high
// byte first: 'R' 'N', the count, {bad, replacement} pairs (replacements
// down from the device end past bad pool blocks; 0xFFFF for a bad pool
// block); 0xFF to 4R + 4, then the image's bytes.
Page NrTable(const Devices& d, unsigned s, u32 reserved, u32 top = kDevBlocks) {
  const std::vector<u32> bad = Listed(d, s);
  Page p = d.ImagePage(0, 63);
  std::fill(p.begin(), p.begin() + 4 * reserved + 4, 0xFF);
  p[0] = 0x52, p[1] = 0x4E;
  Put16Be(p, 2, (u32)bad.size());
  for (size_t j = 0; j < bad.size(); ++j) {
    const u32 c = (u32)std::count_if(bad.begin(), bad.end(), [&](u32 b) { return b <= bad[j]; });
    u32 r = top - c, again = 0;
    while (r != again) {
      again = r;
      const u32 k = (u32)std::count_if(bad.begin(), bad.end(), [&](u32 b) { return b >= again && b < top; });
      r = top - c - k;
    }
    Put16Be(p, 4 + 4 * (u32)j, bad[j]);
    Put16Be(p, 6 + 4 * (u32)j, bad[j] >= top - reserved ? 0xFFFF : r);
  }
  return p;
}

}  // namespace

// Monahans, 20 reserved blocks, no spare code.
void MonahansTable(Devices& d) {
  for (unsigned s : d.Live()) d.ExpectBytes(s, 0, 63, 0, NrTable(d, s, 20), "relocation table page");
}

std::function<void(Devices&)> MonahansTableOf(u32 reserved, u32 top) {
  return [reserved, top](Devices& d) {
    for (unsigned s : d.Live()) d.ExpectBytes(s, 0, 63, 0, NrTable(d, s, reserved, top), "relocation table page");
  };
}

namespace {

// Boot Rom, 24 reserved blocks: the boot-ROM BCH code of the first 2080 bytes
// reversed, pairs exchanged, at spare bytes 32..61.
void BootRomTable(Devices& d) {
  for (unsigned s : d.Live()) {
    Page p = NrTable(d, s, 24);
    const std::vector<u8> code = codes::BootRom30(p.data());
    for (u32 m = 0; m < 15; ++m) p[2080 + 2 * m] = code[28 - 2 * m], p[2081 + 2 * m] = code[29 - 2 * m];
    d.ExpectBytes(s, 0, 63, 0, p, "relocation table page");
  }
}

void IceraPages(Devices& d) {
  IceraPagesCoded(d, false, [](Page natural) {
    for (u32 c = 0; c < 4; ++c) {
      const u32 at = 2048 + 8 + 16 * c;
      natural[at] = natural[at + 1] = 0;
      const u32 e = codes::IceraEcc(natural.data() + 528 * c, 528);
      natural[at] = (u8)e, natural[at + 1] = (u8)(e >> 8);
    }
    return natural;
  });
}

// UBI partitions from the image's table: the UBI partition (entry 1: data at
// logical 5..7 on physical 200 up, 50 blocks) owns 47 free blocks, image
// blocks 8..54, each programmed with only the partition's header page in
// page 0, on physical 203..249 (no socket has a bad block there).
void UbiFreeBlocks(Devices& d, const Page& header) {
  for (unsigned s : d.Live())
    for (u32 b = 203; b < 250; ++b) {
      d.ExpectBytes(s, b, 0, 0, header, "UBI header page of a free block");
      for (u32 pg = 1; pg < 64; ++pg) d.ExpectBytes(s, b, pg, 0, Blank(), "page after a free block's header");
    }
}

// The header page copied from the table block: page i + 1 for entry i.
void UbiCopiedHeaders(Devices& d) { UbiFreeBlocks(d, d.ImagePage(0, 2)); }

// HUMAX: the generated UBI erase-counter header, little-endian fields, CRC
// over the big-endian view; spare BCH codes; then 16-bit words exchanged.
void UbiGeneratedHeaders(Devices& d) {
  Page p = Blank();
  const u8 head[24] = {0x23, 0x49, 0x42, 0x55, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0, 0x10, 0, 0};
  std::copy(head, head + 24, p.begin());
  const Page first = d.ImagePage(5, 0);
  std::copy(first.begin() + 24, first.begin() + 28, p.begin() + 24);
  std::fill(p.begin() + 28, p.begin() + 60, 0x00);
  Page be(p.begin(), p.begin() + 60);
  for (u32 g = 0; g < 60; g += 4) std::reverse(be.begin() + g, be.begin() + g + 4);
  Put32Le(p, 60, codes::Crc32Reflected(0xFFFFFFFFu, be.data(), 60));
  for (u32 k = 0; k < 4; ++k) {
    const std::vector<u8> code = codes::Humax7(p.data() + 512 * k);
    std::copy(code.begin(), code.end(), p.begin() + 2048 + 16 * k + 9);
  }
  SwapPairs(p);
  UbiFreeBlocks(d, p);
}

// WSP: both table blocks (the two highest good blocks) carry the image's pages
// of logical blocks 1023 and 1022 with, in the target's byte order, the next
// replacement block at bytes 12..13 of page 0, the bit-mask table on page 3,
// the bad-block table on page 4, and a line-parity code a 256-byte chunk in
// those pages' spare areas.
Page WspPage(Page natural_image_swapped, const std::vector<std::pair<u32, Page>>& at) {
  Page p = std::move(natural_image_swapped);
  SwapPairs(p);
  for (const auto& f : at) std::copy(f.second.begin(), f.second.end(), p.begin() + f.first);
  for (u32 c = 0; c < 8; ++c) {
    u32 e1 = 0, e2 = 0;
    for (u32 j = 0; j < 11; ++j) {
      unsigned set = 0, clear = 0;
      for (u32 bit = 0; bit < 2048; ++bit) {
        const unsigned v = (p[256 * c + bit / 8] >> (bit % 8)) & 1u;
        ((bit >> j) & 1u ? set : clear) ^= v;
      }
      e1 |= set << j, e2 |= clear << j;
    }
    const u32 o = 2048 + 8 + 16 * (c / 2) + 4 * (c % 2);
    p[o] = (u8)e1, p[o + 1] = (u8)(e1 >> 8), p[o + 2] = (u8)e2, p[o + 3] = (u8)(e2 >> 8);
  }
  SwapPairs(p);
  return p;
}

void WspTables(Devices& d) {
  const u32 rba = kDevBlocks - 22;
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    auto listed = [&](u32 b) { return std::count(bad.begin(), bad.end(), b) != 0; };
    u32 cursor = rba;
    Page mask(128, 0xFF), table(20, 0xFF);
    u32 entries = 0;
    for (u32 b : bad) {
      if (b >= rba) continue;
      while (listed(cursor)) ++cursor;
      ++cursor;
      mask[b / 8] &= (u8)~(1u << (b % 8));
      table[2 * entries] = (u8)b, table[2 * entries + 1] = (u8)(b >> 8), ++entries;
    }
    Page next(2);
    next[0] = (u8)cursor, next[1] = (u8)(cursor >> 8);
    u32 at[2];
    TopGood(bad, at);
    for (u32 copy = 0; copy < 2; ++copy) {
      const u32 logical = kDevBlocks - 1 - copy;
      for (u32 pg = 0; pg < 64; ++pg) {
        Page want = d.ImagePage(logical, pg);
        if (pg == 0) want = WspPage(want, {{12, next}});
        if (pg == 3) want = WspPage(want, {{0, mask}});
        if (pg == 4) want = WspPage(want, {{0, table}});
        d.ExpectBytes(s, at[copy], pg, 0, want, "WSP table block page " + std::to_string(pg));
      }
    }
  }
}

// GBBM2 (R = 1000, 24 RBA blocks, unlocked part from 100): the PCB pages and
// replacement maps in the RBA's special blocks (logical 1000..1002), built as
// 512-byte pages with 16 spare bytes, byte pairs exchanged, and packed twice
// into each large page.
void Gbbm2Special(Devices& d, bool image_upcb) {
  const u32 rba = 1000, unlocked = 100, special = rba;
  auto small = [](Page main) {  // main area, then the large-page spare mark, exchanged
    const u8 mark[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};
    std::copy(mark, mark + 8, main.begin() + 2048);
    SwapPairs(main);
    return main;
  };
  auto put = [](Page& p, const Page& src, u32 sector, u32 from_sector, u32 piece, u32 from_piece) {
    std::copy(src.begin() + 512 * from_sector, src.begin() + 512 * from_sector + 512, p.begin() + 512 * sector);
    std::copy(src.begin() + 2048 + 16 * from_piece, src.begin() + 2048 + 16 * from_piece + 16, p.begin() + 2048 + 16 * piece);
  };
  for (unsigned s : d.Live()) {
    const std::vector<u32> bad = Listed(d, s);
    auto listed = [&](u32 b) { return std::count(bad.begin(), bad.end(), b) != 0; };
    u32 lpcb = kDevBlocks - 1, upcb1 = rba;
    while (listed(lpcb)) --lpcb;
    while (listed(upcb1)) ++upcb1;
    u32 upcb2 = upcb1 + 1;
    while (listed(upcb2)) ++upcb2;
    u32 down = lpcb - 1, up = upcb2 + 1;
    Page maps[2] = {Blank(), Blank()};  // unlocked, locked
    u32 count[2] = {0, 0};
    for (u32 b : bad) {
      if (b >= rba) continue;
      const u32 m = b < unlocked ? 1 : 0;
      u32& cur = m ? down : up;
      while (listed(cur)) m ? --cur : ++cur;
      Put16Le(maps[m], 4 + 4 * count[m], b), Put16Le(maps[m], 6 + 4 * count[m], cur - rba), ++count[m];
      m ? --cur : ++cur;
    }
    Page pcb[2] = {Blank(), Blank()};
    const char* sig[2] = {"ULOCKPCH", "LOCKPCHD"};
    for (u32 k = 0; k < 2; ++k) {
      std::copy(sig[k], sig[k] + 8, pcb[k].begin());
      pcb[k][8] = 0x01, pcb[k][9] = 0x00;
      Put16Le(pcb[k], 10, k == 0 ? upcb2 : lpcb);
      std::fill(pcb[k].begin() + 12, pcb[k].begin() + 20, 0x00);
      pcb[k] = small(pcb[k]);
      const u8 head[4] = {0xFE, 0xFC, 0x01, 0x00};
      std::copy(head, head + 4, maps[k].begin());
      maps[k] = small(maps[k]);
    }
    // A special block's page 0: a PCB in sectors 0 and 1 over `under`; page 1
    // its map twice, the map header alone in sectors 2 and 3.
    auto expect = [&](u32 block, Page first, const Page& pcb_page, const Page& map, const std::string& what) {
      put(first, pcb_page, 0, 0, 0, 0), put(first, pcb_page, 1, 0, 1, 0);
      Page second = Blank();
      for (u32 j = 0; j < 4; ++j) put(second, map, j, 0, j, 0);
      for (u32 j = 2; j < 4; ++j) std::fill(second.begin() + 512 * j + 4, second.begin() + 512 * j + 512, 0xFF);
      d.ExpectBytes(s, block, 0, 0, first, what + " PCB page");
      d.ExpectBytes(s, block, 1, 0, second, what + " map page");
      for (u32 pg = 2; pg < 64; ++pg) d.ExpectBytes(s, block, pg, 0, Blank(), what + " blank page");
    };
    expect(lpcb, d.ImagePage(special + 2, 0), pcb[1], maps[1], "LPCB");
    if (!image_upcb) {
      expect(upcb1, Blank(), pcb[0], maps[0], "UPCB#1");
      for (u32 pg = 0; pg < 64; ++pg) d.ExpectBytes(s, upcb2, pg, 0, Blank(), "UPCB#2 page");
      continue;
    }
    expect(upcb1, d.ImagePage(special, 0), pcb[0], maps[0], "UPCB#1");
    Page second_pcb = pcb[0];  // UPCB#2 names UPCB#1, the field's bytes exchanged
    second_pcb[10] = (u8)(upcb1 >> 8), second_pcb[11] = (u8)upcb1;
    expect(upcb2, d.ImagePage(special + 1, 0), second_pcb, maps[0], "UPCB#2");
  }
}
void Gbbm2Pages(Devices& d) { Gbbm2Special(d, false); }
// The UPCB form keeps the image's pages under both UPCBs too.
void Gbbm2UpcbPages(Devices& d) { Gbbm2Special(d, true); }

}  // namespace

void AddPlacedChecks(std::vector<Row>& rows) {
  for (Row& r : rows) {
    switch (r.id) {
      case 0x27: r.placed = PalmOneList; break;
      case 0xf7: r.placed = BlockZeroMap; break;
      case 0xed: r.placed = BtssPages; break;
      case 0xb8: r.placed = UbootTable; break;
      case 0xfc: r.placed = Imx25Table; break;
      case 0x10e: r.placed = Imx27Table; break;
      case 0x6c: r.placed = MonahansTable; break;
      case 0x98: r.placed = IceraPages; break;
      case 0x1c: r.placed = Gbbm2UpcbPages; break;
      case 0x21: r.placed = Gbbm2Pages; break;
      case 0x94: r.placed = WspTables; break;
      case 0xfa: r.placed = UbiGeneratedHeaders; break;
      case 0x104:
      case 0x11a: r.placed = UbiCopiedHeaders; break;
      case 0xe1: r.placed = BootRomTable; break;
      case 0xc1: r.placed = BcmTable; break;
      case 0xda: r.placed = HyundaiTable; break;
      case 0x10: r.placed = WinCeTable; break;
      case 0xc5:
        r.placed = Imx51Table;
        // As U-Boot; blocks between the partitions' data and the tables are left out.
        r.capacity = kDevBlocks;
        for (u32 b = 450; b < 499; ++b) r.unplaced.push_back(b);
        for (u32 b = 980; b < kDevBlocks - 2; ++b) r.unplaced.push_back(b);
        break;
      default: break;
    }
  }
  AddPlacedChecksSkipMapsTables(rows);
  AddPlacedChecksMtkRbaFs(rows);
}

}  // namespace rows

namespace {

// The independent encoders against the check values of their definitions.
TEST(PlacedCodes, CheckValues) {
  using rows::codes::Bch13T8;
  using rows::codes::BtssCrc;
  using rows::codes::NfcRs9;
  using rows::codes::PalmCrc;
  using Bytes = std::vector<u8>;
  const u8 four[4] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(PalmCrc(four, 4), 0x12345678u);
  EXPECT_EQ(BtssCrc((const u8*)"abc", 3), 0x6B11);
  const u8 empty[6] = {0xBA, 0xDD, 0xB1, 0x0C, 0, 0};
  EXPECT_EQ(BtssCrc(empty, 6), 0xF734);

  Bytes sector(512, 0xFF);
  EXPECT_EQ(Bch13T8(sector.data()),
            (Bytes{0x10, 0xAE, 0xD1, 0xF6, 0x12, 0x6C, 0x65, 0x3D, 0x68, 0x86, 0x1A, 0xDB, 0x4A}));
  std::fill(sector.begin(), sector.end(), 0x00);
  sector[511] = 0x01;
  EXPECT_EQ(Bch13T8(sector.data()),
            (Bytes{0x15, 0xF9, 0x14, 0xE0, 0x7B, 0x0C, 0x13, 0x87, 0x41, 0xC5, 0xC4, 0xFB, 0x23}));

  Bytes nfc(528, 0xFF);
  EXPECT_EQ(NfcRs9(nfc.data()), Bytes(9, 0xFF));
  const u8 primary[7] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF}, mirror[7] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF};
  std::copy(primary, primary + 7, nfc.begin() + 512);
  EXPECT_EQ(NfcRs9(nfc.data()), (Bytes{0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}));
  std::copy(mirror, mirror + 7, nfc.begin() + 512);
  EXPECT_EQ(NfcRs9(nfc.data()), (Bytes{0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35}));
  Bytes imx51(520, 0x00);
  EXPECT_EQ(rows::codes::Imx51Bch4(imx51.data()), (Bytes{0xFB, 0x9B, 0x27, 0xE6, 0x89, 0x1E, 0xFF, 0xCF}));
  std::fill(imx51.begin(), imx51.end(), 0xFF);
  EXPECT_EQ(rows::codes::Imx51Bch4(imx51.data()), Bytes(8, 0xFF));
  EXPECT_EQ(rows::codes::PackLow(rows::codes::BchGenerator(13, 0x201B, 8)),
            (Bytes{0x15, 0xF9, 0x14, 0xE0, 0x7B, 0x0C, 0x13, 0x87, 0x41, 0xC5, 0xC4, 0xFB, 0x23}));
  EXPECT_EQ(rows::codes::PackLow(rows::codes::BchGenerator(13, 0x201B, 4)),
            (Bytes{0x45, 0x23, 0x04, 0x3A, 0xB8, 0x6A, 0xB0}));
  const u8 ubi[60] = {0x55, 0x42, 0x49, 0x23, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0, 0x10, 0};
  EXPECT_EQ(rows::codes::Crc32Reflected(0xFFFFFFFFu, ubi, 60), 0xDCCE7B55u);
  Bytes ubi_sector(512, 0xFF);
  EXPECT_EQ(rows::codes::Humax7(ubi_sector.data()), (Bytes{0x5A, 0x5C, 0xA9, 0x0D, 0x3F, 0x49, 0xC0}));
  Bytes zeros(512, 0x00);
  EXPECT_EQ(rows::codes::SmartMedia(rows::codes::HammingParities(zeros.data(), 512, 3)), (std::array<u8, 3>{0, 0, 0}));
  EXPECT_EQ(rows::codes::ImxEcc512(zeros.data()), 0xFFFFFFu);
  EXPECT_EQ(rows::codes::ImxEcc3(zeros.data()), 0x3FFu);
  zeros[0] = 0x01;
  EXPECT_EQ(rows::codes::ImxEcc512(zeros.data()), 0xAAAAAAu);
  std::fill(nfc.begin(), nfc.begin() + 519, 0x00);
  EXPECT_EQ(NfcRs9(nfc.data()), (Bytes{0x0F, 0xBD, 0xB0, 0x78, 0xC0, 0x40, 0x41, 0xB5, 0x28}));
}

}  // namespace

/*
 * Builds the FlashFX 3.0 block map in two steps: one routine fills a socket's map array and picks
 * the replacement blocks, the other puts such an array and its header into a page buffer. The map
 * must be complete before the page is written, because the page copies its entries. Entry k of the
 * compact map describes block N-1-k, counted down from the device end.
 */
#include "BBFlashFX3Page.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "Crc.h"

namespace ffx3 {

namespace {
const u8 kSignature[8] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C};
}

void WritePage(const ecc::EccHost& host, u8* page, u32 size, u32 main, const Fields& f, const u32* map,
               u32 entries, u32 copy) {
  std::memset(page, 0xFF, size);
  std::memcpy(page, kSignature, sizeof kSignature);
  u32 before = f.before;
  ecc::BBMgrDatalight_v3::InsertParityBit(host, before, 1, 31);
  u16 code;
  if (f.size_code16) {
    code = (u16)f.size_code;
    ecc::BBMgrDatalight_v3::InsertParityBit(host, code, 1, 15);
  } else {
    u32 c = f.size_code;
    ecc::BBMgrDatalight_v3::InsertParityBit(host, c, 1, 15);
    code = (u16)c;
  }
  u16 reserve = (u16)f.reserve;
  ecc::BBMgrDatalight_v3::InsertParityBit(host, reserve, 1, 15);
  le32_put(page + 8, before);
  le16_put(page + 12, code);
  le16_put(page + 14, copy ? 0xFFFF : 0x0000);
  le32_put(page + 16, before);
  le16_put(page + 20, code);
  le16_put(page + 22, main <= 512 ? 0x0200 : 0x0800);
  le16_put(page + 26, reserve);
  le16_put(page + 28, reserve);
  // Both limits hold: 512 main bytes leave room for (512 - 32) / 4 = 120 entries, and a longer map
  // is cut there so that it cannot run into the spare area.
  for (u32 k = 0; k < entries && kFixedBytes + 4 * k + 4 <= main; ++k) le32_put(page + kFixedBytes + 4 * k, map[k]);
}

u32 CompactMap(BadBlockMgr& m, int s, u32* map, u32 entries, u32 first_replaced, u32 last_block,
               u32 (*entry_of)(const ecc::EccHost&, u32 block, u32 base), const ecc::EccHost& host, u32 base,
               bool* overflow, bool* exhausted) {
  const u32 N = m.m_dev_blocks;
  const u32 floor = N - m.m_blk_bad_max;
  BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  const u32 n = m.m_bb_listed[s];
  u32 k = 0;
  *overflow = false;
  *exhausted = false;
  auto put = [&](u32 v) {
    if (k < entries)
      map[k] = v;
    else
      *overflow = true;
    ++k;
  };
  for (u32 i = 0; i < entries; ++i) map[i] = kFree;
  for (u32 i = 0; i < n; ++i) list[i].dwExtra = list[i].dwBlock;  // until replaced

  // Top walk: bad blocks at the end, a good block directly above a bad one given up.
  u32 top = N - 1, t = 2;
  // Relies on an ascending list. With N = 1024 and bad blocks 1021 and 1023, entry 0 marks 1023,
  // entries 1 and 2 give up 1022 together with 1021, and the map blocks land on 1020 and 1019.
  for (u32 i = n; i-- > 0 && top >= 1;) {
    const u32 b = list[i].dwBlock;
    if (b == top) {
      put(kBadReserve);
      t += 1;
      top -= 1;
    } else if (b == top - 1) {
      put(kBadReserve);
      put(kBadReserve);
      t += 2;
      top -= 2;
    } else {
      break;
    }
  }
  put(kMapBlock);
  put(kMapBlock);
  const u32 pair_low = top - 1;
  if (pair_low < floor) *exhausted = true;

  // Replacements from below the map blocks, in list order.
  u32 f = 0, skipped = 0;
  for (u32 i = 0; i < n; ++i) {
    const u32 b = list[i].dwBlock;
    if (b >= floor || b < first_replaced) continue;
    if (*exhausted) break;
    // t, f and skipped count the blocks already used, so the search resumes just below them. In
    // the example above, with last_block 1023, t is 5 and the first candidate is 1018, the block
    // of entry 5.
    s64 c = (s64)last_block - t - f - skipped;
    while (c >= 0 && bbcommon::IsListed(m, s, (u32)c)) {
      put(kBadReserve);
      ++skipped;
      --c;
    }
    // Below the reserve a replacement would overwrite image data.
    if (c < (s64)floor) {
      *exhausted = true;
      break;
    }
    list[i].dwExtra = (u32)c;
    put(entry_of(host, b, base));
    ++f;
  }
  return pair_low;
}

}  // namespace ffx3

#include "UbiTable.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "BBSchemeCommon.h"
#include "BchCodes.h"
#include "Crc.h"

namespace ubi {

u32 Layout::DataEntry(u32 block) const {
  if (block >= m_tot_real_img_blks) return kEntries;
  for (u32 i = 0; i < m_used; ++i)
    if (Ubi(i) && block >= m_table[i].LStart + 1 && block <= m_table[i].LStart + m_table[i].LSize) return i;
  return kEntries;
}

u32 Layout::BlankEntry(u32 block) const {
  if (block < m_tot_real_img_blks || block >= m_tot_img_blks) return kEntries;
  for (u32 i = 0; i < m_used; ++i)
    if (Ubi(i) && block >= m_Blank_info[i].start && block < m_Blank_info[i].end) return i;
  return kEntries;
}

namespace {
void Fetch(const BadBlockMgr& m, u64 offset, u8* dst, u32 n) {
  u8* p = dst;
  m.m_api_p->ImageBufGet(offset, &p, n);
}
}  // namespace

void ReadTable(BadBlockMgr& m, Layout& t, const char* file, u8* spill) {
  std::memset(t.m_Blank_info, 0, sizeof t.m_Blank_info);
  std::memset(t.m_table, 0, sizeof t.m_table);
  u8 raw[4 * 4 * kEntries];
  u8 count[4];
  std::memset(count, 0, sizeof count);
  std::memset(raw, 0xFF, sizeof raw);
  std::memset(t.IsUBIFS, 0, sizeof t.IsUBIFS);
  Fetch(m, kCountAt, count, 4);
  Fetch(m, kEntriesAt, raw, sizeof raw);
  Fetch(m, kFlagsAt, t.IsUBIFS, kEntries);
  t.m_num_partitions = le32_get(count);
  if (m.m_dev_word_size == 2)
    for (u32 i = 0; i + 1 < sizeof raw; i += 2) std::swap(raw[i], raw[i + 1]);
  t.m_head_count = 1;
  t.m_tot_img_blks = 1;
  t.m_used = 0;
  if (t.m_num_partitions == 0) bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Image Error: Number of Partitions set to 0.");
  if (t.m_num_partitions > kEntries) bbcommon::Raise(m, EXC_INTERNAL, __LINE__, file, "Image Error: too many partitions.");
  for (u32 i = 0; i < t.m_num_partitions; ++i) {
    Entry e = {le32_get(raw + 16 * i), le32_get(raw + 16 * i + 4), le32_get(raw + 16 * i + 8), le32_get(raw + 16 * i + 12)};
    if (e.LSize == 0) break;
    // The data must lie inside the image, and inside the entry's physical range.
    if ((u64)e.LStart + 1 + e.LSize > m.m_img_blocks || e.PSize < e.LSize || (u64)e.PStart + e.PSize > m.m_dev_blocks)
      bbcommon::Raise(m, EXC_INTERNAL, __LINE__, file, "Image Error: partition outside the image or the device.");
    // Data laid out one partition after the other, physical ranges apart.
    if (e.LStart + 1 != t.m_tot_img_blks)
      bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Image Error: partition data do not follow each other.");
    for (u32 k = 0; k < i; ++k)
      if (e.PStart < t.m_table[k].PStart + t.m_table[k].PSize && t.m_table[k].PStart < e.PStart + e.PSize)
        bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Image Error: partition ranges overlap.");
    t.m_table[i] = e;
    t.m_used = i + 1;
    t.m_tot_img_blks += e.LSize;
  }
  t.m_tot_real_img_blks = t.m_tot_img_blks;
  FlashProgAPI* api = m.m_api_p;
  api->BlockEnableSet(1, 0, false);
  api->BlockEnableUpdate();
  for (u32 i = 0; i < t.m_used; ++i) {
    if (!t.Ubi(i)) continue;
    const Entry& e = t.m_table[i];
    for (u32 b = e.LStart + 1; b <= e.LStart + e.LSize; ++b) api->BlockEnableSet(1, b, true);
    api->BlockEnableUpdate();
    const u32 start = t.m_tot_img_blks, full_end = start + e.PSize - e.LSize;
    u32 end = full_end;
    if (start >= m.m_img_blocks) bbcommon::Raise(m, EXC_ASSERT, __LINE__, file, "assert failed: dwSt < m_img_blocks");
    if (!spill && end >= m.m_img_blocks)
      bbcommon::Raise(m, EXC_ASSERT, __LINE__, file, "assert failed: dwEnd < m_img_blocks");
    if (spill && end > m.m_img_blocks) {
      *spill = 1;
      api->BlockEnableSet(1, 0, true);
      api->BlockEnableUpdate();
      end = m.m_img_blocks;
    }
    t.m_Blank_info[i] = Region{start, end};
    for (u32 b = start; b < end; ++b) api->BlockEnableSet(1, b, true);
    api->BlockEnableUpdate();
    t.m_tot_img_blks = full_end;
  }
  for (u32 b = t.m_tot_img_blks; b < m.m_img_blocks; ++b) api->BlockEnableSet(1, b, false);
  api->BlockEnableUpdate();
}

void MapSocket(const BadBlockMgr& m, const Layout& t, int s, u32* map, const char* file) {
  if (!map) return;
  for (u32 b = 0; b < m.m_img_blocks; ++b) map[b] = 0xFFFFFFFFu;
  const BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  const u32 listed = list ? m.m_bb_listed[s] : 0;
  for (u32 i = 0; i < t.m_used; ++i) {
    const Entry& e = t.m_table[i];
    u32 bad = 0;
    for (u32 k = 0; k < listed; ++k) bad += list[k].dwBlock >= e.PStart && list[k].dwBlock - e.PStart < e.PSize;
    if (bad > e.PSize - e.LSize) {
      char msg[80];
      std::snprintf(msg, sizeof msg, "Not enough blocks in partition %d on SKT %d \n", (int)i, BadBlockMgr::SocketNumChange(s + 1));
      bbcommon::FailSocket(m, msg, s, 0, 1);
    }
    if (e.LStart + 1 + e.LSize >= m.m_dev_blocks)
      bbcommon::Raise(m, EXC_ASSERT, __LINE__, file, "assert failed: endPart<m_dev_blocks");
    u32 p = e.PStart;
    for (u32 k = e.LStart + 1; k <= e.LStart + e.LSize; ++k) {
      while (bbcommon::IsListed(m, s, p)) ++p;
      if (p < m.m_dev_blocks) map[k] = p;  // past the device nothing is placed
      ++p;
    }
  }
  u32 q = t.m_tot_real_img_blks;
  for (u32 i = 0; i < t.m_used; ++i) {
    if (!t.Ubi(i)) continue;
    const Entry& e = t.m_table[i];
    // The k-th blank block goes to the (LSize + k + 1)-th good block from PStart.
    const u32 pend = e.PStart + e.PSize;
    u32 p = e.PStart, seen = 0;  // seen: good blocks below p
    for (u32 k = 0; k < e.PSize - e.LSize && q < m.m_img_blocks; ++k, ++q) {
      const u32 want = e.LSize + k;
      while (p < pend) {
        const bool good = !bbcommon::IsListed(m, s, p);
        if (good && seen == want) break;
        seen += good;
        ++p;
      }
      if (p < pend) {
        map[q] = p++;
        ++seen;
      }
    }
  }
}

void CalculateSpareData(u8* page) {
  u8 msg[521];
  for (u32 k = 0; k < 4; ++k) {
    std::memcpy(msg, page + 512 * k, 512);
    std::memset(msg + 512, 0xFF, 9);
    ecc::BBMgr_HUMAXUBI::CalculateECC(msg, page + 2048 + 16 * k + 9, 14, 4224, 4168, 4, 521, 7);
  }
}

void BuildHeader(const BadBlockMgr& m, u8* page, const u8 seq[4]) {
  std::memset(page, 0xFF, m.m_page_sz_bytes);
  std::memset(page, 0, 64);
  le32_put(page, 0x55424923u);
  page[7] = 1;
  le32_put(page + 16, 0x800);
  le32_put(page + 20, 0x1000);
  std::memcpy(page + 24, seq, 4);
  u8 be[60];
  for (u32 i = 0; i < 60; i += 4)
    for (u32 j = 0; j < 4; ++j) be[i + j] = page[i + 3 - j];
  le32_put(page + 60, ecc::BBMgr_HUMAXUBI::crc32(0xFFFFFFFFu, be, 60));
  CalculateSpareData(page);
  if (m.m_dev_word_size == 2)
    for (u32 i = 0; i + 1 < m.m_page_sz_bytes; i += 2) std::swap(page[i], page[i + 1]);
}

}  // namespace ubi

#include "BBDatalightHeader.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "Crc.h"
#include "Hamming.h"

namespace dlhdr {

namespace {
const u8 kSignature[8] = {'d', 'B', 'B', 'M', '5', '.', '0', '0'};

void Post(const BadBlockMgr& m, const char* line) {
  if (m.m_api_p) m.m_api_p->Post2EvtLog(line);
}
}  // namespace

u32 Crc(const u8* data, u32 length) {
  u32 crc = 0xFFFFFFFFu;
  for (u32 i = 0; i < length; ++i) crc = ecc::rgulCrc32Table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

u32 ReserveSize(BadBlockMgr& m, u32 per1024) {
  u32 v = 0;
  if (m.m_api_p && m.m_api_p->SFValueGet("BB: max allowed", &v) && v < m.m_dev_blocks) return v;
  return (m.m_dev_blocks * per1024) >> 10;
}

void SelectBlocks(BadBlockMgr& m, u32 R, u32 header_logical) {
  const u32 N = m.m_dev_blocks;
  const u32 I = m.m_img_blocks;
  char line[320];
  if (I < N) {
    std::snprintf(line, sizeof line,
                  "WARNNING!!!!Only #%d blocks had been supported by the algo while this chips has #%d blocks, Please "
                  "note the block#%dth within your data file have to be empty, otherwise this BBM CANNOT work "
                  "properly!\n",
                  (int)I, (int)N, (int)header_logical);
    Post(m, line);
  }
  std::snprintf(line, sizeof line,
                "Please note the blocks from #%d to #%d of data file will be truncated as this is bad block reserved "
                "area!\n",
                (int)(N - R), (int)(N - 1));
  Post(m, line);
  if (m.m_api_p) {
    for (u32 f = N; f-- > N - R;)
      if (f < I && f != header_logical) m.m_api_p->BlockEnableSet(1, f, false);
    m.m_api_p->BlockEnableSet(1, header_logical, true);
    m.m_api_p->BlockEnableUpdate();
  }
  Post(m, "Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n");
}

bool SearchDown(const BadBlockMgr& m, int s, u32& value, u32 floor, bool inclusive) {
  if (m.m_bb_listed[s] == 0) return false;
  for (;;) {
    bool changed = false;
    for (u32 i = 0; i < m.m_bb_listed[s]; ++i)
      if (m.m_bb_list[s][i].dwBlock == value) {
        --value;
        changed = true;
      }
    if (!changed) return false;
    if (inclusive ? value < floor : value <= floor) return true;
  }
}

bool AssignReplacements(BadBlockMgr& m, int s, u32 floor, u32 hdr_a, u32 hdr_b) {
  BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  u32 cursor = m.m_dev_blocks;
  bool short_of_blocks = false, ok = true;
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i) {
    const u32 b = list[i].dwBlock;
    if (b > floor || short_of_blocks) {
      list[i].dwExtra = b;
      continue;
    }
    --cursor;
    while (cursor >= floor && (cursor == hdr_a || cursor == hdr_b || bbcommon::IsListed(m, s, cursor))) --cursor;
    if (cursor < floor) {
      short_of_blocks = true;
      list[i].dwExtra = b;
      char line[80];
      std::snprintf(line, sizeof line, "Reserved area too small for the bad blocks at dut%d", s);
      if (!bbcommon::FailSocket(m, line, s, 0, 1)) ok = false;
      continue;
    }
    list[i].dwExtra = cursor;
  }
  return ok;
}

void BuildHeader(BadBlockMgr& m, int s, u8* h, u32 bytes, u32 RA, u32 serial, u32 named, u32 hdr_a, u32 hdr_b) {
  const u32 N = m.m_dev_blocks;
  u32 c = 1;
  while (c < 31 && (1u << c) < m.m_mainarea_sz_bytes) ++c;
  std::memset(h, 0xFF, bytes);
  std::memcpy(h, kSignature, sizeof kSignature);
  le32_put(h + 8, serial);
  le32_put(h + 12, 12);
  le16_put(h + 16, (u16)m.m_pages_per_block);
  h[18] = (u8)c;
  h[19] = 0;
  le16_put(h + 20, (u16)RA);
  h[22] = h[23] = 0;
  le32_put(h + 24, N - RA);
  le32_put(h + 28, RA);
  le32_put(h + 32, 1);
  le32_put(h + 36, named & 0x00FFFFFFu);
  le32_put(h + 40, 0);
  le32_put(h + 44, 0);
  // Entry k (1..RA) describes block N - k; nothing is written outside the header.
  auto put = [&](u32 block, u32 value) {
    if (block >= N || N - block > RA) return;
    le32_put(h + 44 + 4 * (N - block), value);
  };
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i) put(m.m_bb_list[s][i].dwExtra, m.m_bb_list[s][i].dwBlock);
  put(hdr_a, hdr_a | kHeaderBlockFlag);
  put(hdr_b, hdr_b | kHeaderBlockFlag);
  le32_put(h + 44, Crc(h, bytes));
  m.BBMgr_SwapEndian(h, bytes, nullptr, 0);
}

void HeaderPage(const BadBlockMgr& m, u8* out, const u8* image_page, const u8* header, u32 page) {
  const u32 main = m.m_mainarea_sz_bytes;
  std::memcpy(out, image_page, m.m_page_bytes);
  std::memcpy(out, header + page * main, main);
}

void PutChunkCodes(const u8* page, u32 main, u8* codes) {
  for (u32 k = 0; k < main / kChunk; ++k) {
    const u32 v = ::NANDCalcSwEcc(page + kChunk * k, kChunk);
    codes[3 * k] = (u8)~v;
    codes[3 * k + 1] = (u8)~(v >> 8);
    codes[3 * k + 2] = (u8)~(v >> 16);
  }
}

}  // namespace dlhdr

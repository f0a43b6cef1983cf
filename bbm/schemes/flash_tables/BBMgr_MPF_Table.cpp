#include "BBMgr_MPF_Table.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "BBListCount.h"
#include "BBSchemeCommon.h"
#include "LM_Phapi.h"
#include "RsCodes.h"
#include "TableCommon.h"
#include "dbgport.h"

#define MPFT_FILE "BBMgr_MPF_Table"

namespace {
const u8 kSigPrimary[4] = {0x42, 0x62, 0x74, 0x30};  // "Bbt0"
const u8 kSigMirror[4] = {0x31, 0x74, 0x62, 0x42};   // "1tbB"
const u8 kRefPrimary[9] = {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
const u8 kRefMirror[9] = {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};
const u8 kClearMask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
const u32 kCanonMaxBlocks = 4096;
const char* const kNoMemory = "Malloc is not successful.";
}  // namespace

BBMgr_MPF_Table::BBMgr_MPF_Table(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwPartBadBlocks(),
      m_pSpecialBBmark(nullptr),
      m_dwBlockMap(),
      m_pTablePage(),
      m_iBBTFoundPage(-1),
      m_BadBlockInfo_p(nullptr),
      m_dwBBTFoundBlock(),
      m_dwUsedParts(0),
      m_dwBBTEnabled(0),
      m_dwDebugLevel(1),
      m_bDebugPortOnly(false) {
  for (u32 j = 0; j < kSlots; ++j) m_dwPartStart[j] = m_dwPartEnd[j] = 0xFFFFFFFFu;
}

BBMgr_MPF_Table::~BBMgr_MPF_Table() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_dwBlockMap[s] && m_api_p) m_api_p->MemFree(m_dwBlockMap[s]);
    m_dwBlockMap[s] = nullptr;
    if (m_pTablePage[s] && m_api_p) m_api_p->MemFree(m_pTablePage[s]);
    m_pTablePage[s] = nullptr;
  }
  if (m_pSpecialBBmark && m_api_p) m_api_p->MemFree(m_pSpecialBBmark);
  m_pSpecialBBmark = nullptr;
  if (m_BadBlockInfo_p && m_api_p) m_api_p->MemFree(m_BadBlockInfo_p);
  m_BadBlockInfo_p = nullptr;
}

void BBMgr_MPF_Table::Log(u32 level, const char* format, ...) const {
  if (!m_bDebugPortOnly && m_dwDebugLevel < level) return;
  char line[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (m_bDebugPortOnly)
    dbgprintf("%s\n", line);
  else
    PostLine(line);
}

void BBMgr_MPF_Table::ImageOrWindowPage(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                        ImagePageInfo& req) {
  if (block_num < m_img_blocks) {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
    return;
  }
  mode = DATA_MODE_SINGLE;
  const u64 bytes = m_page_sz_bytes;
  const u64 offset = ((u64)block_num * m_pages_per_block + page) * bytes;
  const u64 window = req.WindowOffset();
  if (block_num >= m_dev_blocks || page >= m_pages_per_block || offset < window || !req.beg_data_p ||
      !req.end_data_p || req.end_data_p < req.beg_data_p ||
      offset - window + bytes - 1 > (u64)(req.end_data_p - req.beg_data_p)) {
    Raise(EXC_BLOCK_RANGE, __LINE__, MPFT_FILE, nullptr);
    return;
  }
  u8* p = req.beg_data_p + (size_t)(offset - window);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = p;
}

bool BBMgr_MPF_Table::TableOrImagePage(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                       ImagePageInfo& req) {
  const u32 D = m_dev_blocks;
  const bool table = block_num == D - 1 || block_num == D - 2;
  if (table)
    ImageOrWindowPage(block_num, page, mode, page_p, req);
  else
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  return table;
}

// ---- Set-up ----

void BBMgr_MPF_Table::AllocBuffers() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pTablePage[s] && m_api_p) m_pTablePage[s] = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
    if (!m_pTablePage[s]) {
      Raise(EXC_CONFIG, __LINE__, MPFT_FILE, kNoMemory);
      return;
    }
  }
  if (!m_BadBlockInfo_p && m_api_p) m_BadBlockInfo_p = static_cast<u8*>(m_api_p->MemAlloc(m_dev_blocks));
  if (!m_BadBlockInfo_p) Raise(EXC_CONFIG, __LINE__, MPFT_FILE, kNoMemory);
}

void BBMgr_MPF_Table::AllocMaps() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s] && m_api_p) m_dwBlockMap[s] = static_cast<u32*>(m_api_p->MemAlloc(4 * m_dev_blocks));
    if (!m_dwBlockMap[s]) {
      Raise(EXC_CONFIG, __LINE__, MPFT_FILE, kNoMemory);
      return;
    }
    for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[s][b] = b;
  }
}

void BBMgr_MPF_Table::ReadPartitions(const char* length_text) {
  const u32 D = m_dev_blocks;
  for (u32 j = 0; j < kSlots; ++j) {
    bbtable::ReadSlot(*this, j, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, MPFT_FILE);
    // A used slot without an End is checked too: it would reach past the device.
    if (m_dwPartEnd[j] == 0xFFFFFFFFu && m_dwPartStart[j] == 0xFFFFFFFFu) continue;
    const char* fault = nullptr;
    int check = 0;
    if (m_dwPartEnd[j] > D)
      fault = "Partition End Address exceeds device size.", check = 1;
    else if (m_dwPartEnd[j] < m_dwPartStart[j])
      fault = "Partition Start address exceeds end address.", check = 2;
    else if (m_dwPartSize[j] < m_dwPartLength[j])
      fault = length_text, check = 3;
    else if (j >= 1 && m_dwPartStart[j] <= m_dwPartEnd[j - 1])
      fault = "Partition overlap.", check = 4;
    if (fault) {
      PartitionFault(j, check);
      Raise(EXC_CONFIG, __LINE__, MPFT_FILE, fault);
      return;
    }
  }
  m_dwUsedParts = 0;
  for (u32 j = 0; j < kSlots; ++j)
    if (IsPartitionUsed(j)) m_dwUsedParts = j + 1;
}

void BBMgr_MPF_Table::SelectBlock(u32 block) const {
  if (m_api_p && block < m_dev_blocks) m_api_p->BlockEnableSet(1, block, true);
}

void BBMgr_MPF_Table::SelectFirstBlocks(u32 slots) {
  if (!m_api_p) return;
  for (u32 b = 0; b < m_dev_blocks; ++b) m_api_p->BlockEnableSet(1, b, false);
  for (u32 j = 0; j < slots && j < kSlots; ++j) {
    if (!IsPartitionUsed(j)) continue;
    for (u32 k = 0; k < m_dwPartLength[j] && m_dwPartStart[j] + k < m_dev_blocks; ++k)
      SelectBlock(m_dwPartStart[j] + k);
  }
}

void BBMgr_MPF_Table::BuildMarkTable() {
  if (m_pSpecialBBmark) return;
  if (m_api_p) m_pSpecialBBmark = static_cast<u16*>(m_api_p->MemAlloc(2 * kMarkCodes));
  if (!m_pSpecialBBmark) {
    Raise(EXC_CONFIG, __LINE__, MPFT_FILE, kNoMemory);
    return;
  }
  for (u32 i = 0; i < kMarkCodes; ++i) m_pSpecialBBmark[i] = 0;
  m_pSpecialBBmark[kMarkCodes - 1] = 15;
  u32 valid = 0, offset = 0, masks = 0;
  m_api_p->SFValueGet("Special BB Mark Valid", &valid);
  m_api_p->SFValueGet("Bad Block Marker Offset", &offset);
  m_api_p->SFValueGet("Bad Block Mark Masks", &masks);
  // An offset on or past the end code is not a spare word of the table.
  const bool mark = valid != 0 && offset < kMarkCodes - 1;
  // Each named word reads a mark on its own.
  u16* t = m_pSpecialBBmark;
  if (m_dev_word_size == 1) {
    const u16 code = bbcommon::OwnMarkCode(3);
    if (m_page_size == 512)
      t[5] = code;
    else
      t[0] = code;
    if (mark) t[offset] = code;
  } else if (m_dev_word_size == 2) {
    const u16 code = bbcommon::OwnMarkCode(mark && masks == 1 ? 3 : mark && masks == 2 ? 5 : 1);
    t[0] = code;
    if (m_page_size == 256) t[5] = code;
    if (mark) t[offset] = code;
  } else {
    Raise(EXC_CONFIG, __LINE__, MPFT_FILE, "device data width specified nither 16 nor 8!?");
  }
}

// ---- Mapping ----

void BBMgr_MPF_Table::StartMaps(int s) {
  for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[s][b] = b;
  for (u32 j = 0; j < m_dwUsedParts; ++j) m_dwPartBadBlocks[s][j] = 0;
}

void BBMgr_MPF_Table::CountPartition(int s, u32 j, const char* short_text, bool reserve_rule) {
  const u32 n = bblist::CountIn(*this, s, m_dwPartStart[j], m_dwPartEnd[j]);
  m_dwPartBadBlocks[s][j] = n;
  const bool short_of_blocks = reserve_rule ? n > m_dwPartSize[j] - m_dwPartLength[j] : n >= m_dwPartSize[j];
  if (short_of_blocks) bbtable::FailShort(*this, s, short_text, j);
}

void BBMgr_MPF_Table::SkipMap(int s, u32 j, const char* end_assert) {
  // Blocks pushed past the device keep their own number (never programmed:
  // past the partition's data, or on a socket that failed for it).
  bbtable::SkipMap(*this, s, m_dwPartStart[j], m_dwPartEnd[j], m_dwBlockMap[s], true, end_assert, MPFT_FILE);
}

void BBMgr_MPF_Table::BootSlotMap(int s, u32 j, u32 keep_below, const char* short_text) {
  const u32 start = m_dwPartStart[j], end = m_dwPartEnd[j];
  const u32 from = start > keep_below ? start : keep_below;
  u32 cursor = 0;
  while (cursor < m_bb_listed[s] && m_bb_list[s][cursor].dwBlock < from) ++cursor;
  u32 p = from;
  for (u32 k = from; k <= end; ++k) {
    while (cursor < m_bb_listed[s] && m_bb_list[s][cursor].dwBlock <= p) {
      if (m_bb_list[s][cursor].dwBlock == p) ++p;
      ++cursor;
    }
    if (p <= end) {
      m_dwBlockMap[s][k] = p++;
      continue;
    }
    // The rest keep their own number and are not programmed; a data block among
    // them fails the socket (unless its count did already).
    if (k - start < m_dwPartLength[j] && m_dwPartBadBlocks[s][j] < m_dwPartSize[j])
      bbtable::FailShort(*this, s, short_text, j);
    return;
  }
}

void BBMgr_MPF_Table::PrintPartitionTable(int s, u32 slot) {
  if (slot == 0) PostLine("Skt P StartB EndB Size BB");
  if (!IsPartitionUsed(slot)) return;
  char line[96];
  std::snprintf(line, sizeof line, "%3X %1X %4d %4d %4d %4d", (unsigned)Shown(s), (unsigned)slot,
                (int)m_dwPartStart[slot], (int)m_dwPartEnd[slot], (int)m_dwPartLength[slot],
                (int)m_dwPartBadBlocks[s][slot]);
  PostLine(line);
}

void BBMgr_MPF_Table::PrintMappedBlocks(int s) { PrintMappedLines(s, false); }

void BBMgr_MPF_Table::PrintMappedOrNotUsed(int s) { PrintMappedLines(s, true); }

void BBMgr_MPF_Table::PrintMappedLines(int s, bool not_used) {
  for (u32 i = 0; i < m_bb_listed[s]; ++i) {
    const u32 b = m_bb_list[s][i].dwBlock;
    if (b >= m_dev_blocks) continue;
    char line[96];
    if (not_used && m_dwBlockMap[s][b] == b)
      std::snprintf(line, sizeof line, "SKT:%d, Blocks mapped %d --> Not used", (int)Shown(s), (int)b);
    else
      std::snprintf(line, sizeof line, "SKT:%d, Blocks mapped %d --> %d", (int)Shown(s), (int)b,
                    (int)m_dwBlockMap[s][b]);
    PostLine(line);
  }
}

// ---- Translation and the table block ----

void BBMgr_MPF_Table::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  if (block_num >= m_dev_blocks) {
    Raise(EXC_INTERNAL, __LINE__, MPFT_FILE, "Wrong Block # Passed In");
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = m_dwBlockMap[s] ? m_dwBlockMap[s][block_num] : block_num;
}

// D - 1, and D - 2 for a second table block.
u32 BBMgr_MPF_Table::GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  const u32 last = m_dev_blocks - 1 - (index ? 1u : 0u);
  BlockNumTranslate(last, translated_block_nums);
  Log(0, "PreProgram (BB-table) Block # %d ", (int)last);
  return last;
}

// ---- Table read-back ----

int BBMgr_MPF_Table::BB_InitialHandleBBMark() {
  m_iBBTFoundPage = -1;
  // Each power-up judges the devices now in the sockets.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwBBTFoundBlock[s] = 0;
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

int BBMgr_MPF_Table::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || index >= 4) return 0;
  block = (int)(m_dev_blocks - 4 + (u32)index);
  page = 0;
  return 1;
}

bool BBMgr_MPF_Table::BB_GetBadBlockInfo(u8* scan) {
  return bbtable::GetBadBlockInfo(*this, scan, m_iBBTFoundPage, m_BadBlockInfo_p, m_dwBBTFoundBlock);
}

void BBMgr_MPF_Table::SwapEndianBuff(u8* buf, u32 bytes) { bbtable::SwapEndianBuff(buf, bytes); }

void BBMgr_MPF_Table::Flexmemcpy(u8* dst, const u16* src, u32 words, u32 width) {
  bbtable::Flexmemcpy(*this, dst, src, words, width, MPFT_FILE);
}

void BBMgr_MPF_Table::OwnTableEntry(int s, u32 block, int index, u32) {
  if (m_dwDebugLevel == 0 || !m_api_p) return;
  Log(0, "BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.", (int)Shown(s), (int)block,
      index);
  m_api_p->BlockEnableSet(0, m_dev_blocks - 1, true);
  m_api_p->BlockEnableSet(1, m_dev_blocks - 1, true);
  m_api_p->BlockEnableUpdate();
}

void BBMgr_MPF_Table::ReadTablePage(int index, u16* page_bufs[MAX_SOCKET_NUM], TableForm form) {
  const u32 D = m_dev_blocks;
  const u32 n = m_page_sz_bytes;
  const u32 own = D - 4 + (u32)index;
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = ReadBackPage(s, page_bufs, active);
    if (!p) continue;
    Log(2, "%s- Hello=>Dut:%d Page:%x indx:%d p_size:%x A_dut:%x dut:%x,%X %x", ClassTag(), s, (unsigned)own, index,
        (unsigned)m_page_size, (unsigned)active, (unsigned)s, (unsigned)(n > 513 ? p[512] : 0),
        (unsigned)(n > 513 ? p[513] : 0));
    // A page too short for the signature holds no table.
    if (n < kSector) continue;
    if (std::memcmp(p + 512, kSigPrimary, 4) != 0 || p[516] != 0x01 || p[517] != 0xFF) continue;
    Log(1, "BB-Signature found in device: %d  block: %d  index: %d", (int)Shown(s), (int)own, index);
    for (u32 j = 0; j < m_mainarea_sz_bytes && 4 * (u64)j < D; ++j) {
      u32 at;
      if (form == FORM_IMX35) {
        at = j + 16 * (j / kSectorData);
      } else {
        if (4 * (u64)j >= kCanonMaxBlocks) break;  // the form holds 4096 blocks
        at = j < kSectorData ? j : j + 16;
      }
      if (at >= n) break;
      TakeEntryByte(s, j, p[at], index, at - j);
    }
    m_dwBBTFoundBlock[s] = own;
    m_iBBTFoundPage = index;
  }
}

u8* BBMgr_MPF_Table::ReadBackPage(int s, u16* const page_bufs[MAX_SOCKET_NUM], u16 active) {
  if (!(active & (1u << s)) || !page_bufs[s] || !m_pTablePage[s]) return nullptr;
  u8* p = m_pTablePage[s];
  Flexmemcpy(p, page_bufs[s], 0, 0);
  BBMgr_SwapEndian(p, 0, nullptr, 0);
  return p;
}

void BBMgr_MPF_Table::TakeEntryByte(int s, u32 j, u8 v, int index, u32 skip) {
  if (v == 0xFF) return;
  const u32 D = m_dev_blocks;
  const u32 own = D - 4 + (u32)index;
  for (u32 k = 0; k < 4; ++k) {
    if ((v >> (2 * k)) & 3) continue;
    const u32 b = 4 * j + k;
    if (b >= D) continue;
    if (b == own)
      OwnTableEntry(s, b, index, skip);
    else
      m_BadBlockInfo_p[b] |= (u8)(1u << s);
  }
}

// ---- Table writer ----

u32 BBMgr_MPF_Table::EntryByte(TableForm form, u32 block) {
  if (form == FORM_IMX35) return block / 4 + 16 * (block / 2048);
  return block < 2048 ? block / 4 : block / 4 + 16;
}

void BBMgr_MPF_Table::TableCode(TableForm form, const u8* page, u8* out, u32 offset) const {
  if (form == FORM_IMX35)
    ecc::BBMgr_GMPF_NFC_IMX35_BBT::ComputeNFC_ECC_IMX35(page, out, (int)offset);
  else
    ecc::BBMgr_GMPF_NFC_IMX25_BBT::ComputeNFC_ECC_IMX25(page, out, (int)offset);
}

void BBMgr_MPF_Table::BuildTablePage(int s, bool primary, TableForm form) {
  const u32 n = m_page_sz_bytes;
  u8* p = m_pTablePage[s];
  if (!p || n < kSector) {
    Raise(EXC_CONFIG, __LINE__, MPFT_FILE, "Page Size is not supported");
    return;
  }
  const u32 built = primary ? 1 : 2;  // D minus the block being built
  std::memset(p, 0xFF, n);
  std::memcpy(p + 512, primary ? kSigPrimary : kSigMirror, 4);
  p[516] = 0x01;
  std::memcpy(p + 519, primary ? kRefPrimary : kRefMirror, 9);

  // The code routine against the stored reference.
  u8 code[9];
  const u8 saved = p[519];
  p[519] = 0xFF;
  TableCode(form, p, code, 0);
  p[519] = saved;
  for (u32 k = 0; k < 9; ++k) {
    if (p[519 + k] != code[k]) {
      char line[80];
      std::snprintf(line, sizeof line, "BB-TABLE ECC Calculation Error! %X %X %X ", (unsigned)k, (unsigned)p[519 + k],
                    (unsigned)code[k]);
      PostLine(line);
      Raise(EXC_INTERNAL, __LINE__, MPFT_FILE, "Bbt0 Signature has wrong ECC value.");
      return;
    }
    if (form == FORM_IMX35) p[519 + k] = 0xFF;
  }
  if (form == FORM_IMX35)
    Log(1, "ecc-SanityChk blk:%d  %X %X %X %X %X %X %X %X %X", (int)(m_dev_blocks - built), code[0], code[1],
        code[2], code[3], code[4], code[5], code[6], code[7], code[8]);
  else if (!m_bDebugPortOnly)
    Log(1, "ecc-SanityChk %X %X %X %X %X %X %X %X %X", code[0], code[1], code[2], code[3], code[4], code[5],
        code[6], code[7], code[8]);

  for (u32 i = 0; i < m_bb_listed[s]; ++i) {
    const u32 b = m_bb_list[s][i].dwBlock;
    if (b >= m_dev_blocks) continue;
    const u32 at = EntryByte(form, b);
    const bool fits = form == FORM_IMX35 ? at % kSector < kSectorData && at < n
                                         : b < kCanonMaxBlocks && at < n;
    if (!fits) {
      // A bad block the page cannot record must not pass for good.
      Raise(EXC_CONFIG, __LINE__, MPFT_FILE, "Bad block beyond the BB-table range.");
      return;
    }
    p[at] &= kClearMask[b % 4];
    if (m_bDebugPortOnly)
      Log(0, "skt: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x", (unsigned)Shown(s), (unsigned)built, (int)b,
          (unsigned)at, (unsigned)p[at], (unsigned)(b % 4));
    else
      Log(2, "Dut: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x", (unsigned)Shown(s), (unsigned)built, (int)b,
          (unsigned)at, (unsigned)p[at], (unsigned)(b % 4));
  }

  if (form != FORM_IMX35) {
    if (m_dev_word_size == 2) SwapEndianBuff(p, n);
    TableCode(form, p, code, 0);
    std::memcpy(p + 519, code, 9);
    if (!m_bDebugPortOnly)
      Log(2, "ecc-tbl0Check %X %X %X %X %X %X %X %X %X", code[0], code[1], code[2], code[3], code[4], code[5],
          code[6], code[7], code[8]);
    const bool second = form == FORM_MECC || m_dev_blocks / 4 > kSectorData;
    if (second && n >= 2 * kSector) {
      TableCode(form, p, code, kSector);
      std::memcpy(p + kSector + 519, code, 9);
      if (!m_bDebugPortOnly)
        Log(1, "ecc-tbl1Check %X %X %X %X %X %X %X %X %X", code[0], code[1], code[2], code[3], code[4], code[5],
            code[6], code[7], code[8]);
    }
    return;
  }

  static const u32 kLevels[4] = {1, 2, 3, 3};
  for (u32 k = 0; k < 4 && (k + 1) * kSector <= n; ++k) {
    TableCode(form, p, code, k * kSector);
    std::memcpy(p + k * kSector + 519, code, 9);
    Log(kLevels[k], "ecc-tbl%uCheck blk:%d  %X %X %X %X %X %X %X %X %X", (unsigned)k, (int)(m_dev_blocks - built),
        code[0], code[1], code[2], code[3], code[4], code[5], code[6], code[7], code[8]);
  }
  if (m_dev_word_size == 2 && !(m_api_p && m_api_p->IsOptionSet(8))) SwapEndianBuff(p, n);
}

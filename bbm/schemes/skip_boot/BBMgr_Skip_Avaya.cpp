#include "BBMgr_Skip_Avaya.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "QmpPartitions.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_Avaya"

BB_SCHEME_UNIT(BBMgr_Skip_Avaya, "Skip Avaya", 0x10b, "..\\BBMgr_Skip_Avaya");

namespace {
const u32 kMagic = 0xB005F1ADu;
const u32 kHeaderAlloc = 1812;
const u32 kHeaderUsed = 4 * BBMgr_Skip_Avaya::kHeadBytes;
const u32 kPageSlack = 100;
const u32 kSector = 512;
const u32 kParityBytes = 13;
const char* const kNames[BBMgr_Skip_Avaya::kEntries] = {"boot1", "boot2", "ctrl",  "nvdata", "k0",
                                                       "k1",    "root0", "root1", "AvayaFS"};
}  // namespace

BBMgr_Skip_Avaya::BBMgr_Skip_Avaya(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_pPageBuf(),
      m_blocksize(0),
      m_dwPad(),
      m_pHeader(nullptr) {}

BBMgr_Skip_Avaya::~BBMgr_Skip_Avaya() {
  if (m_api_p) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      if (m_pPageBuf[s]) m_api_p->MemFree(m_pPageBuf[s]);
    if (m_pHeader) m_api_p->MemFree(m_pHeader);
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_pPageBuf[s] = nullptr;
  m_pHeader = nullptr;
  dbgprintf("BBMgr_Skip: dtor\n");
}

void BBMgr_Skip_Avaya::Initialize() {
  BadBlockMgr::Initialize();
  // Four 512-byte sectors of main area and four 16-byte spare quarters are coded.
  if (m_mainarea_sz_bytes < 4 * kSector || m_spare_sz_bytes < 64) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Page layout not supported: 2048 main and 64 spare bytes needed");
    return;
  }
  for (u32 j = 0; j < kSlots; ++j) {
    char name[40];
    m_dwPartStart[j] = m_dwPartEnd[j] = 0xFFFFFFFFu;
    m_dwPartLength[j] = 0;
    qmp::FormatName(name, sizeof name, "QMP", j + 1, qmp::START);
    m_api_p->SFValueGet(name, &m_dwPartStart[j]);
    qmp::FormatName(name, sizeof name, "QMP", j + 1, qmp::END);
    m_api_p->SFValueGet(name, &m_dwPartEnd[j]);
    qmp::FormatName(name, sizeof name, "QMP", j + 1, qmp::LENGTH);
    m_api_p->SFValueGet(name, &m_dwPartLength[j]);
  }
  u32 size[kSlots];
  for (u32 j = 0; j < kSlots; ++j) size[j] = m_dwPartEnd[j] - m_dwPartStart[j] + 1;
  const qmp::Layout l = {m_dwPartStart, m_dwPartEnd, m_dwPartLength, size, m_dwPad, kSlots};
  // Gaps that would turn negative cannot be taken out of the selection.
  qmp::CheckLayout(*this, l, FILE_NAME);
  qmp::SelectByGaps(*this, l, true, true);
  m_blocksize = m_pages_per_block * m_mainarea_sz_bytes;
  dbgprintf("m_blocksize = 0x%X\n", (unsigned)m_blocksize);
  m_api_p->BlockEnableSet(1, 0, true);
  m_api_p->BlockEnableUpdate();

  for (u32 j = 0; j < kSlots && m_dwPartStart[j] != 0xFFFFFFFFu; ++j) {
    if (j + 1 >= kSlots) break;
    if (m_dwPartStart[j + 1] != 0xFFFFFFFFu && m_dwPartStart[j + 1] != m_dwPartEnd[j] + 1) {
      char line[120];
      PostLine("BBMgr_Skip_Avaya::Initialize===> Partition table check failed!");
      std::snprintf(line, sizeof line, "Partition %d start %d not contiguous with Parition %d end %d\n", (int)(j + 1),
                    (int)m_dwPartStart[j + 1], (int)j, (int)m_dwPartEnd[j]);
      PostLine(line);
      Raise(EXC_BLOCK_RANGE, __LINE__, FILE_NAME, nullptr);
      return;
    }
  }

  if (!m_pHeader) {
    m_pHeader = static_cast<u8*>(m_api_p->MemAlloc(kHeaderAlloc));
    if (m_pHeader) std::memset(m_pHeader, 0, kHeaderUsed);
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!m_pPageBuf[s]) {
      m_pPageBuf[s] = static_cast<u8*>(m_api_p->MemAlloc(m_page_bytes + kPageSlack));
      if (m_pPageBuf[s]) std::memset(m_pPageBuf[s], 0xFF, m_page_bytes + kPageSlack);
    }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!m_pHeader || !m_pPageBuf[s]) {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Not Enough Available Memory.");
      return;
    }
}

u32 BBMgr_Skip_Avaya::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

int BBMgr_Skip_Avaya::GenerateHead() {
  std::memset(m_pHeader, 0, kHeaderUsed);
  for (u32 e = 0; e < kEntries; ++e)
    if (m_dwPartStart[e] == 0xFFFFFFFFu || m_dwPartEnd[e] == 0xFFFFFFFFu) {
      // A slot without its blocks has no place on the devices.
      Raise(EXC_BLOCK_RANGE, __LINE__, FILE_NAME, nullptr);
      return -1;
    }
  u32 start[MAX_SOCKET_NUM], end[MAX_SOCKET_NUM];
  u32 address[MAX_SOCKET_NUM] = {}, size[MAX_SOCKET_NUM] = {};
  for (u32 e = 0; e < kEntries; ++e) {
    bbcommon::SkipTranslate(*this, m_dwPartEnd[e], end, 0, bbcommon::CHECK_ALL_SOCKETS, __LINE__, FILE_NAME,
                            m_dwShortMask);
    if (e == 0)
      bbcommon::SkipTranslate(*this, m_dwPartStart[0], start, 0, bbcommon::CHECK_ALL_SOCKETS, __LINE__, FILE_NAME,
                              m_dwShortMask);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (e == 0) {
        address[s] = m_blocksize * start[s];
        size[s] = m_blocksize * (end[s] - start[s] + 1);
      } else {
        address[s] += size[s];
        size[s] = m_blocksize * (end[s] - address[s] / m_blocksize + 1);
      }
      u8* h = m_pHeader + s * kHeadBytes;
      le32_put(h + 8 + 28 * e, address[s]);
      le32_put(h + 12 + 28 * e, m_blocksize * m_dwPartLength[e]);
      le32_put(h + 16 + 28 * e, size[s]);
      std::strncpy(reinterpret_cast<char*>(h + 20 + 28 * e), kNames[e], 16);
    }
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* h = m_pHeader + s * kHeadBytes;
    le32_put(h, kMagic);
    le32_put(h + 4, kEntries);
  }
  return 0;
}

void BBMgr_Skip_Avaya::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                   ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  if (block_num != 0 || page != 0) return;
  const u32 m = m_mainarea_sz_bytes, sp = m_spare_sz_bytes;
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_pPageBuf[s];
    std::memset(p, 0xFF, m_page_bytes);
    std::memcpy(p, m_pHeader + s * kHeadBytes, kHeadBytes);
    u8* spare = p + m;
    spare[1] = 0x85;
    spare[2] = 0x19;
    for (u32 k = 0; k < 4; ++k) bch_ecc(p + m / 4 * k, kSector, spare + sp / 4 * k + 3, kParityBytes, 8);
    page_p[s] = p;
  }
}

int BBMgr_Skip_Avaya::BadBlocksReadNotify() {
  m_dwShortMask = 0;
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  // A socket whose partitions end past its device fails here, not in the job.
  u32 last = 0;
  for (u32 e = 0; e < kEntries; ++e)
    if (m_dwPartEnd[e] != 0xFFFFFFFFu && m_dwPartEnd[e] > last) last = m_dwPartEnd[e];
  m_dwShortMask = bbcommon::FailShortSockets(*this, last, m_dev_blocks);
  return GenerateHead();
}

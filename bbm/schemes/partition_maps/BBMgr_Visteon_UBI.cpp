#include "BBMgr_Visteon_UBI.h"

#include <cstdio>
#include <new>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define VUBI_FILE "BBMgr_Visteon_UBI"

BB_SCHEME_UNIT(BBMgr_Visteon_UBI, "BBM_Visteon_UBI", 0x114, "..\\BBMgr_Visteon_UBI");

const qmp::Rules BBMgr_Visteon_UBI::kRules = {"QMP", kSlots256, true, true,
                                              "Not enough blocks in partition %d on SKT %d \n"};

// Without "MTD1 Start block" every partition is judged as outside the UBI area.
BBMgr_Visteon_UBI::BBMgr_Visteon_UBI(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(nullptr),
      m_dwPartEnd(nullptr),
      m_dwPartLength(nullptr),
      m_dwPartSize(nullptr),
      m_dwPartBadBlocks(),
      m_pSpecialBBmark(nullptr),
      m_dwPad(nullptr),
      m_dwBlockMap(),
      m_MTD1_StartBLK(qmp::kEmpty),
      m_MTD2_StartBLK(qmp::kEmpty),
      m_MTD3_StartBLK(qmp::kEmpty),
      m_MTD4_StartBLK(qmp::kEmpty) {}

BBMgr_Visteon_UBI::~BBMgr_Visteon_UBI() {
  dbgprintf("BBMgr_Visteon_UBI: dtor\n");
  qmp::Release(*this);
  delete[] m_dwPartStart;  // one block holds every slot array
  m_dwPartStart = m_dwPartEnd = m_dwPartLength = m_dwPartSize = m_dwPad = nullptr;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwPartBadBlocks[s] = nullptr;
}

void BBMgr_Visteon_UBI::Initialize() {
  BadBlockMgr::Initialize();
  if (!m_dwPartStart) {
    u32* block = new (std::nothrow) u32[9 * kSlots256]();
    if (!block) Raise(EXC_CONFIG, __LINE__, VUBI_FILE, "Not Enough Available Memory.");
    m_dwPartStart = block;
    m_dwPartEnd = block + kSlots256;
    m_dwPartLength = block + 2 * kSlots256;
    m_dwPartSize = block + 3 * kSlots256;
    m_dwPad = block + 4 * kSlots256;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwPartBadBlocks[s] = block + (5 + s) * kSlots256;
  }
  qmp::InitPartitions(*this, kRules, VUBI_FILE);
  for (u32 j = 0; j < kSlots256; ++j)
    if (m_dwPad[j]) dbgprintf("m_dwPad[%d]=%x\n", (int)j, (unsigned)m_dwPad[j]);
  dbgprintf("PassCCCCC\n");
  const u32 main = qmp::MainBytes(*this);
  if (main != 512 && main != 2048 && main != 4096 && main != 8192)
    Raise(EXC_CONFIG, __LINE__, VUBI_FILE, "Page Size is not supported");
  if (!m_pSpecialBBmark) qmp::MarkTable(*this, m_pSpecialBBmark, qmp::SpareBytes(*this), VUBI_FILE);
  const char* const names[] = {"MTD1 Start block", "MTD2 Start block", "MTD3 Start block", "MTD4 Start block"};
  u32* const values[] = {&m_MTD1_StartBLK, &m_MTD2_StartBLK, &m_MTD3_StartBLK, &m_MTD4_StartBLK};
  for (int i = 0; i < 4; ++i) {
    if (!m_api_p->SFValueGet(names[i], values[i])) continue;
    dbgprintf("m_MTD%d_StartBLK=%x\n", i + 1, (unsigned)*values[i]);
  }
}

int BBMgr_Visteon_UBI::BadBlocksReadNotify() {
  const int stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop && m_dwPartStart) MapBlocks();
  return stop;
}

void BBMgr_Visteon_UBI::MapBlocks() {
  const u32 dev = m_dev_blocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_dwBlockMap[s];
    if (!map) continue;
    for (u32 b = 0; b < dev; ++b) map[b] = qmp::kEmpty;
    const BadBlkTable* list = m_bb_list[s];
    const u32 listed = list ? m_bb_listed[s] : 0;
    for (u32 j = 0; j < kSlots256; ++j) {
      m_dwPartBadBlocks[s][j] = 0;
      if (!IsPartitionUsed(j)) continue;
      const u32 start = m_dwPartStart[j], end = m_dwPartEnd[j];
      for (u32 i = 0; i < listed; ++i)
        if (start <= list[i].dwBlock && list[i].dwBlock <= end) ++m_dwPartBadBlocks[s][j];
      if (start < m_MTD1_StartBLK && m_dwPartBadBlocks[s][j] > m_dwPartSize[j] - m_dwPartLength[j]) {
        char msg[80];
        std::snprintf(msg, sizeof msg, kRules.shortage, (int)j, SocketNumChange(s + 1));
        bbcommon::FailSocket(*this, msg, s, 0, 1);
      }
      if (end >= dev) Raise(EXC_ASSERT, __LINE__, VUBI_FILE, "assert failed: endPart<m_dev_blocks");
      if ((s32)start < 0) Raise(EXC_ASSERT, __LINE__, VUBI_FILE, "assert failed: logBlock>=0");
      u32 cursor = 0;
      while (cursor < listed && list[cursor].dwBlock < start) ++cursor;
      u32 p = start;
      for (u32 k = start; k <= end; ++k) {
        while (cursor < listed && list[cursor].dwBlock <= p) {
          if (list[cursor].dwBlock == p) ++p;
          ++cursor;
        }
        // Nothing is placed outside its own partition.
        if ((s32)p > (s32)end) {
          if (p >= m_MTD1_StartBLK) dbgprintf("m_dwBlockMap[3][%x]=%x\n", (unsigned)k, (unsigned)map[k]);
          ++p;
          continue;
        }
        map[k] = p++;
      }
    }
  }
}

void BBMgr_Visteon_UBI::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                    ImagePageInfo& req) {
  if (block_num >= NumBlocksProgGet() || page >= m_pages_per_block) Raise(EXC_BLOCK_RANGE, __LINE__, VUBI_FILE, nullptr);
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (qmp::MapEntry(*this, m_dwBlockMap, s, block_num) != qmp::kEmpty) continue;
    mode = DATA_MODE_PER_SOCKET;
    page_p[s] = nullptr;
  }
}

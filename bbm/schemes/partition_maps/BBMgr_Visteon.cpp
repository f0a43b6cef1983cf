#include "BBMgr_Visteon.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"
#include <new>

#define THIS_FILE "BBMgr_Visteon"

BB_SCHEME_UNIT(BBMgr_Visteon, "BBM_Visteon", 0x109, "..\\BBMgr_Visteon");

const qmp::Rules BBMgr_Visteon::kRules = {"QMP", kVisteonSlots, true, true, "Not enough blocks in partition %d on SKT %d \n"};

BBMgr_Visteon::BBMgr_Visteon(BB_SCHEME_CTOR_ARGS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), m_dwPartStart(nullptr), m_dwPartEnd(nullptr), m_dwPartLength(nullptr), m_dwPartSize(nullptr),
      m_dwPartBadBlocks(), m_pSpecialBBmark(nullptr), m_dwPad(nullptr), m_dwBlockMap() {}

BBMgr_Visteon::~BBMgr_Visteon() {
  dbgprintf("BBMgr_Visteon: dtor\n");
  qmp::Release(*this);
  delete[] m_dwPartStart;  // one block holds every slot array
  m_dwPartStart = m_dwPartEnd = m_dwPartLength = m_dwPartSize = m_dwPad = nullptr;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwPartBadBlocks[s] = nullptr;
}

int BBMgr_Visteon::BadBlocksReadNotify() { return m_dwPartStart ? qmp::ReadNotify(*this, kRules, THIS_FILE) : BadBlockMgr::BadBlocksReadNotify(); }

void BBMgr_Visteon::MapBlocks() { if (m_dwPartStart) qmp::MapAll(*this, kRules, THIS_FILE); }

void BBMgr_Visteon::Initialize() {
  BadBlockMgr::Initialize();
  if (!m_dwPartStart) {
    u32* block = new (std::nothrow) u32[9 * kVisteonSlots]();
    if (!block) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Not Enough Available Memory.");
    u32* const arrays[] = {block, block + kVisteonSlots, block + 2 * kVisteonSlots, block + 3 * kVisteonSlots,
                           block + 4 * kVisteonSlots};
    m_dwPartStart = arrays[0];
    m_dwPartEnd = arrays[1];
    m_dwPartLength = arrays[2];
    m_dwPartSize = arrays[3];
    m_dwPad = arrays[4];
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwPartBadBlocks[s] = block + (5 + s) * kVisteonSlots;
  }
  qmp::InitPartitions(*this, kRules, THIS_FILE);
  if (!m_pSpecialBBmark) qmp::MarkTable(*this, m_pSpecialBBmark, qmp::SpareBytes(*this), THIS_FILE);
}

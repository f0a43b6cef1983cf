#include "BBMgr_GenericMPF.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define GMPF_FILE "BBMgr_GenericMPF"

BB_SCHEME_UNIT(BBMgr_GenericMPF, "Generic Multiple Partition", 0x74, "..\\BBMgr_GenericMPF");

BBMgr_GenericMPF::BBMgr_GenericMPF(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwPartBadBlocks(),
      m_pSpecialBBmark(nullptr),
      m_dwPad(),
      m_dwBlockMap(),
      m_szPartLengthName(),
      m_szPartStartName(),
      m_szPartEndName() {}

BBMgr_GenericMPF::~BBMgr_GenericMPF() {
  dbgprintf("BBMgr_GenericMPF: dtor\n");
  qmp::FreeMaps(*this, m_dwBlockMap);
  if (m_pSpecialBBmark && m_api_p) m_api_p->MemFree(m_pSpecialBBmark);
  m_pSpecialBBmark = nullptr;
}

void BBMgr_GenericMPF::Initialize() {
  BadBlockMgr::Initialize();
  char line[96];
  std::snprintf(line, sizeof line, "Generic Multiple Partition was built on %s %s", __DATE__, __TIME__);
  PostLine(line);
  for (u32 j = 0; j < qmp::kSlots; ++j) {
    m_szPartLengthName[j] = qmp::kLengthNames[j];
    m_szPartStartName[j] = qmp::kStartNames[j];
    m_szPartEndName[j] = qmp::kEndNames[j];
  }
  const qmp::Layout l = Slots();
  for (u32 j = 0; j < qmp::kSlots; ++j)
    qmp::ReadSlot(*this, l, j, m_szPartStartName[j], m_szPartEndName[j], m_szPartLengthName[j], GMPF_FILE);
  const u32 dev = m_dev_blocks;
  for (u32 b = 0; b < dev; ++b) m_api_p->BlockEnableSet(1, b, false);
  for (u32 j = 0; j < qmp::kSlots; ++j) {
    if (!IsPartitionUsed(j)) continue;
    const u32 start = m_dwPartStart[j];
    const u32 end = start + m_dwPartLength[j];
    if ((s32)start < 0 || start > dev) Raise(EXC_CONFIG, __LINE__, GMPF_FILE, "Partition Start Address is invalid value.");
    // Data blocks the mapping cannot place (Length past End) are refused as well.
    if ((s32)end < 0 || end > dev || end < start || (m_dwPartLength[j] && m_dwPartEnd[j] < end - 1))
      Raise(EXC_CONFIG, __LINE__, GMPF_FILE, "Partition Length is invalid value.");
    for (u32 b = start; b < end; ++b) m_api_p->BlockEnableSet(1, b, true);
  }
  m_api_p->BlockEnableUpdate();
  qmp::AllocMaps(*this, m_dwBlockMap, GMPF_FILE);
  if (m_pSpecialBBmark) return;
  const u16 c = m_dev_word_size == 1 ? 3 : 1;
  const qmp::Code codes[] = {{0, c}, {5, c}};
  qmp::FixedTable(*this, m_pSpecialBBmark, 7, 18, codes, 2, GMPF_FILE);
  qmp::CheckWordSize(*this, GMPF_FILE, __LINE__);
}

void BBMgr_GenericMPF::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = qmp::MapEntry(*this, m_dwBlockMap, s, block_num);
}

int BBMgr_GenericMPF::BadBlocksReadNotify() {
  const int stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  return stop;
}

void BBMgr_GenericMPF::MapBlocks() {
  const qmp::MapRules rules = {"Not enough blocks in partition %d on DUT%d \n", 0, false, 0};
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    qmp::MapSocket(*this, Slots(), s, m_dwBlockMap[s], m_dwPartBadBlocks[s], rules, GMPF_FILE);
}

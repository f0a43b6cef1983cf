#include "BBMgr_QualcommMPF.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define QMPF_FILE "BBMgr_QualcommMPF"

BB_SCHEME_UNIT(BBMgr_QualcommMPF, "Qualcomm Multiple Partition style", 0x1a, "..\\BBMgr_QualcommMPF");
// Entries that select the same layout under other names.
BB_SCHEME_UNIT(BBMgr_QualcommMPF, "Harman Multiple Partition V2.1", 0xa7, "..\\BBMgr_QualcommMPF");
BB_SCHEME_UNIT(BBMgr_QualcommMPF, "Harman Multiple Partition V3 Qoros", 0x100, "..\\BBMgr_QualcommMPF");
BB_SCHEME_UNIT(BBMgr_QualcommMPF, "Harman Multiple Partition v4", 0x124, "..\\BBMgr_QualcommMPF");
BB_SCHEME_UNIT(BBMgr_QualcommMPF, "Harman Multiple Partition v4.1", 0x126, "..\\BBMgr_QualcommMPF");
BB_SCHEME_UNIT(BBMgr_QualcommMPF, "MP with MX6 BCH ECC", 0x128, "..\\BBMgr_QualcommMPF");

BBMgr_QualcommMPF::BBMgr_QualcommMPF(BB_SCHEME_CTOR_ARGS)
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

BBMgr_QualcommMPF::~BBMgr_QualcommMPF() {
  dbgprintf("BBMgr_QualcommMPF: dtor\n");
  qmp::FreeMaps(*this, m_dwBlockMap);
  if (m_pSpecialBBmark && m_api_p) m_api_p->MemFree(m_pSpecialBBmark);
  m_pSpecialBBmark = nullptr;
}

void BBMgr_QualcommMPF::Initialize() {
  BadBlockMgr::Initialize();
  for (u32 j = 0; j < qmp::kSlots; ++j) {
    m_szPartLengthName[j] = qmp::kLengthNames[j];
    m_szPartStartName[j] = qmp::kStartNames[j];
    m_szPartEndName[j] = qmp::kEndNames[j];
  }
  const qmp::Layout l = Slots();
  for (u32 j = 0; j < qmp::kSlots; ++j)
    qmp::ReadSlot(*this, l, j, m_szPartStartName[j], m_szPartEndName[j], m_szPartLengthName[j], QMPF_FILE);
  qmp::CheckLayout(*this, l, QMPF_FILE);
  qmp::SelectByGaps(*this, l, true, true);
  qmp::AllocMaps(*this, m_dwBlockMap, QMPF_FILE);
  const u32 main = qmp::MainBytes(*this);
  if (main != 512 && main != 2048 && main != 4096 && main != 8192)
    Raise(EXC_CONFIG, __LINE__, QMPF_FILE, "Page Size is not supported");
  if (m_pSpecialBBmark) return;
  qmp::MarkTable(*this, m_pSpecialBBmark, qmp::SpareBytes(*this), QMPF_FILE);
}

void BBMgr_QualcommMPF::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = qmp::MapEntry(*this, m_dwBlockMap, s, block_num);
}

int BBMgr_QualcommMPF::BadBlocksReadNotify() {
  const int stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  return stop;
}

void BBMgr_QualcommMPF::MapBlocks() {
  const qmp::MapRules rules = {"Not enough blocks in partition %d on SKT %d \n", 0, false, 0};
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    qmp::MapSocket(*this, Slots(), s, m_dwBlockMap[s], m_dwPartBadBlocks[s], rules, QMPF_FILE);
}

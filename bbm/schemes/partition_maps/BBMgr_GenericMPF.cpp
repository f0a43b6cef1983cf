#include "BBMgr_GenericMPF.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define GMPF_FILE "BBMgr_GenericMPF"

BB_SCHEME_UNIT(BBMgr_GenericMPF, "Generic Multiple Partition", 0x74, "..\\BBMgr_GenericMPF");

const qmp::Rules BBMgr_GenericMPF::kRules = {"QMP", qmp::kSlots, false, false, "Not enough blocks in partition %d on DUT%d \n"};

BBMgr_GenericMPF::BBMgr_GenericMPF(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_MEMBERS_INIT, m_szPartLengthName(), m_szPartStartName(), m_szPartEndName() {}

BBMgr_GenericMPF::~BBMgr_GenericMPF() {
  dbgprintf("BBMgr_GenericMPF: dtor\n");
  qmp::Release(*this);
}

void BBMgr_GenericMPF::Initialize() {
  BadBlockMgr::Initialize();
  char line[96];
  std::snprintf(line, sizeof line, "Generic Multiple Partition was built on %s %s", __DATE__, __TIME__);
  PostLine(line);
  qmp::FillNames(*this);
  qmp::ReadSlots(*this, qmp::SlotsOf(*this, kRules.slots), kRules.prefix, 1, GMPF_FILE);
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
  const u16 c = bbcommon::OwnMarkCode(m_dev_word_size == 1 ? 3 : 1);
  const qmp::Code codes[] = {{0, c}, {5, c}};
  qmp::FixedTable(*this, m_pSpecialBBmark, 7, 18, codes, 2, GMPF_FILE);
  qmp::CheckWordSize(*this, GMPF_FILE, __LINE__);
}

int BBMgr_GenericMPF::BadBlocksReadNotify() { return qmp::ReadNotify(*this, kRules, GMPF_FILE); }

void BBMgr_GenericMPF::MapBlocks() { qmp::MapAll(*this, kRules, GMPF_FILE); }

/*
 * Keeps generated primary and mirror table pages on two good blocks out of the last four of the
 * device, behind the partitions. Initialize refuses a layout that reaches into those four, and
 * MapBlocks redirects logical blocks D - 1 and D - 2 to the blocks chosen for each socket.
 * PageDataGet builds page 0 of both, while the read-back side accepts either signature and goes on
 * until each active socket has a table.
 */
#include "BBMgr_GMPF_NFC_IMX27_BBT.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define IMX27_FILE "BBMgr_GMPF_NFC_IMX27_BBT"

BB_SCHEME_UNIT(BBMgr_GMPF_NFC_IMX27_BBT, "Generic MPF IMX27 BBT", 0x10e, "..\\BBMgr_GMPF_NFC_IMX27_BBT");

namespace {
// Shared by every object of the class and kept from one object to the next.
s32 max_partitions = 0;
u32 alg_debug = 0;

const u8 kSigMirror[4] = {0x31, 0x74, 0x62, 0x42};
const u32 kReserved = 4;
}  // namespace

// Returned by reference, so code that goes through these accessors works on the shared values
// above.
s32& BBMgr_GMPF_NFC_IMX27_BBT::MaxPartitions() const { return max_partitions; }
u32& BBMgr_GMPF_NFC_IMX27_BBT::AlgDebug() const { return alg_debug; }

BBMgr_GMPF_NFC_IMX27_BBT::~BBMgr_GMPF_NFC_IMX27_BBT() { dbgprintf("BBMgr_GMPF_NFC_IMX27_BBT: dtor\n"); }

void BBMgr_GMPF_NFC_IMX27_BBT::Initialize() {
  InitializeSlots();
  // D is tested against 5 first, so D - 5 cannot wrap. With D = 1024 the last partition may end at
  // 1019 at most, which leaves 1020 to 1023.
  const u32 D = m_dev_blocks;
  // The four reserved blocks lie behind every partition.
  if (D < kReserved + 1 || (m_dwUsedParts && m_dwPartEnd[m_dwUsedParts - 1] > D - 5)) {
    Raise(EXC_CONFIG, __LINE__, IMX27_FILE, "There are no enough blocks for BBTs.");
    return;
  }
  m_dwBBTEnabled = 1;  // every used slot is data
  InitializeSelection(2);  // D - 1, then D - 2
}

void BBMgr_GMPF_NFC_IMX27_BBT::MapBlocks() {
  ReadAlgDebug();
  // The base mapping goes first; the loop below then replaces its entries for D - 1 and D - 2.
  BBMgr_MPF_MECC::MapBlocks();
  const u32 D = m_dev_blocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    u32 taken = 0;
    // With D = 1024 and 1023 bad, logical 1023 goes to 1022 and logical 1022 to 1021.
    for (u32 b = D - 1; b + kReserved >= D && taken < 2; --b) {
      bool listed = false;
      for (u32 i = 0; i < m_bb_listed[s] && !listed; ++i) listed = m_bb_list[s][i].dwBlock == b;
      if (listed) continue;
      m_dwBlockMap[s][D - 1 - taken] = b;
      ++taken;
    }
    char line[96];
    if (taken < 2) {
      // Fewer than two taken means that all four blocks were looked at, so 4 - taken is the count
      // of bad ones, 3 or 4.
      std::snprintf(line, sizeof line, "Too many bad (%d) blocks in BBTs reserved blocks on DUT%d", (int)(4 - taken),
                    (int)Shown(s));
      PostLine(line);
      if (m_api_p) m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 4 - taken, 0x5555);
    } else {
      std::snprintf(line, sizeof line, "SKT:%d BBT[0] mapped %d --> %d, BBT[1] mapped %d --> %d\n", (int)Shown(s),
                    (int)(D - 1), (int)m_dwBlockMap[s][D - 1], (int)(D - 2), (int)m_dwBlockMap[s][D - 2]);
      PostLine(line);
    }
  }
}

int BBMgr_GMPF_NFC_IMX27_BBT::BadBlocksReadNotify() { return NotifyAndPrint(false); }

void BBMgr_GMPF_NFC_IMX27_BBT::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  // Zero stands for no table found, which TakesPage and BB_TableAnalyzeResult test.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwBBTFoundBlock[s] = 0;
}

u32 BBMgr_GMPF_NFC_IMX27_BBT::GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  return PreProgPosted(m_dev_blocks - 1 - (index ? 1 : 0), translated_block_nums);
}

void BBMgr_GMPF_NFC_IMX27_BBT::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                           ImagePageInfo& req) {
  if (!TableOrImagePage(block_num, page, mode, page_p, req)) return;
  const u32 D = m_dev_blocks;
  if (page != 0) {
    page_p[0] = nullptr;  // the table blocks' other pages stay erased
    return;
  }
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // The same buffer serves primary and mirror, so what the other page left is wiped first.
    std::memset(m_pTablePage[s], 0xFF, m_page_bytes);
    PatchTablePage(s, m_pTablePage[s], block_num == D - 1);
    page_p[s] = m_pTablePage[s];
  }
}

bool BBMgr_GMPF_NFC_IMX27_BBT::TakesPage(int s, const u8* p) const {
  if (BBMgr_GMPF_NFC_IMX_ECC_BBT::TakesPage(s, p)) return true;
  const u32 S = SigOffset();
  // The mirror is accepted just while the socket has no table, so it cannot replace one already
  // found.
  return m_dwBBTFoundBlock[s] == 0 && p[S + 4] == 0x01 && p[S + 5] == 0xFF && std::memcmp(p + S, kSigMirror, 4) == 0;
}

int BBMgr_GMPF_NFC_IMX27_BBT::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  if (!BBMgr_GMPF_NFC_IMX_ECC_BBT::BB_TableAnalyzeResult(index, page_bufs)) return 0;
  // Read on while a socket in the job has no table yet.
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if ((active & (1u << s)) && m_dwBBTFoundBlock[s] == 0) return 1;
  return 0;
}

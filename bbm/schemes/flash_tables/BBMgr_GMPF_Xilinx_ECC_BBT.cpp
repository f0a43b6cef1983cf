#include "BBMgr_GMPF_Xilinx_ECC_BBT.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define XIL_FILE "BBMgr_GMPF_Xilinx_ECC_BBT"

BB_SCHEME_UNIT(BBMgr_GMPF_Xilinx_ECC_BBT, "Generic MPF NFC BBT ECC", 0x121, "..\\BBMgr_GMPF_Xilinx_ECC_BBT");

namespace {
const u8 kSigPrimary[4] = {0x42, 0x62, 0x74, 0x30};
const u8 kSigMirror[4] = {0x31, 0x74, 0x62, 0x42};
const u8 kClearMask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
const u32 kSigAt = 2056, kCodesAt = 2100;
}  // namespace

BBMgr_GMPF_Xilinx_ECC_BBT::~BBMgr_GMPF_Xilinx_ECC_BBT() { dbgprintf("BBMgr_GMPF_Xilinx_ECC_BBT: dtor\n"); }

void BBMgr_GMPF_Xilinx_ECC_BBT::Initialize() {
  u32 v = 0;
  ReadBBTEnabled();
  m_dwDebugLevel = 1;
  if (m_api_p && m_api_p->SFValueGet("Debug Messages in Eventlog", &v)) m_dwDebugLevel = v;
  char line[160];
  std::snprintf(line, sizeof line, "%s was built on %s %s    Bbt-P?:%d dbg:%d", BuildName(), __DATE__, __TIME__,
                (int)m_dwBBTEnabled, (int)m_dwDebugLevel);
  PostLine(line);
  InitializeBody();
}

void BBMgr_GMPF_Xilinx_ECC_BBT::MarkEntries(int s, u8* p, u32 limit, u32 built) {
  for (u32 i = 0; i < m_bb_listed[s]; ++i) {
    const u32 b = m_bb_list[s][i].dwBlock;
    if (b >= m_dev_blocks) continue;
    if (b / 4 >= limit) {
      // The map would run into the signature: such a block cannot be recorded.
      Raise(EXC_CONFIG, __LINE__, XIL_FILE, "Bad block beyond the BB-table range.");
      return;
    }
    p[b / 4] &= kClearMask[b % 4];
    Log(2, "Dut: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x", (unsigned)Shown(s), (unsigned)built, (int)b,
        (unsigned)(b / 4), (unsigned)p[b / 4], (unsigned)(b % 4));
  }
}

void BBMgr_GMPF_Xilinx_ECC_BBT::BuildPage(int s, bool primary) {
  const u32 n = m_page_sz_bytes;
  u8* p = m_pTablePage[s];
  if (n < kCodesAt + 3 * (n / 512)) {
    Raise(EXC_CONFIG, __LINE__, XIL_FILE, "Page Size is not supported");
    return;
  }
  std::memcpy(p + kSigAt, primary ? kSigPrimary : kSigMirror, 4);
  p[kSigAt + 4] = 0x01;
  MarkEntries(s, p, kSigAt, primary ? 1 : 2);
  if (m_dev_word_size == 2) SwapEndianBuff(p, n);
  for (u32 k = 0; k < n / 512; ++k) {
    Compute512_Xil(p, p + kCodesAt + 3 * k, (int)(512 * k));
    const u8* c = p + kCodesAt + 3 * k;
    Log(1, "ecc-tbl0Check %X %X %X %X   %X %X %X", p[0], p[1], p[2], p[3], c[0], c[1], c[2]);
  }
}

void BBMgr_GMPF_Xilinx_ECC_BBT::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode,
                                            u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  const u32 D = m_dev_blocks;
  if (page != 0 || (block_num != D - 1 && block_num != D - 2)) return;
  char line[96];
  std::snprintf(line, sizeof line, "PageDataGet Blk:%d P:%d S:%d BBT-enabled? %X", (int)block_num, (int)page,
                (int)m_page_sz_bytes, (unsigned)m_dwBBTEnabled);
  PostLine(line);
  if (m_dwBBTEnabled) return;
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_pTablePage[s]) std::memset(m_pTablePage[s], 0xFF, m_page_sz_bytes);
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !m_pTablePage[s]) continue;
    BuildPage(s, block_num == D - 1);
    page_p[s] = m_pTablePage[s];
  }
  Log(1, "Added BB-TABLE in image.bin %d %d %x %x", (int)block_num, (int)page, (unsigned)page_p[0][512],
      (unsigned)page_p[0][513]);
}

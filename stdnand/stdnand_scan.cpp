// The initial bad-block scan in its three styles and the hand-over to the scheme.
#include <cstdio>
#include <cstring>
#include <string>

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "StdNand.h"
#include "dbgport.h"
#include "stdnand_internal.h"

namespace {
// One zero byte per socket, sent as the address cycle of the ID reads.
const u8 kZeroAddr[STDNAND_SOCKETS] = {0, 0, 0, 0};
// Mark pages found bad since the last safety ID check.
u32 g_MarkCounter = 0;
// Image option 8 (byte order of 16-bit image words) as read at the start of the scan.
bool g_ScanOpt = false;
}  // namespace

int StdNand::GetBBMarkPages(int block) {
  (void)block;
  // Depends on the device only: computed once for the life of the module.
  static int pages = -1;
  if (pages < 0) {
    const u32 f = m_devparms_p->flags3;
    // 0x2070 is the sum of the four page flags 0x2000, 0x40, 0x20 and 0x10. With none of them set
    // two pages are checked; otherwise each set flag adds one, so 0x40 with 0x10 also gives 2.
    if ((f & 0x2070u) == 0) {
      pages = 2;
    } else {
      pages = 0;
      for (u32 bit : {0x40u, 0x2000u, 0x20u, 0x10u})
        if (f & bit) ++pages;
    }
  }
  return pages;
}

// Turns the n-th mark check into a page number. The list is built on the first call by packing the
// pages of the set flags in table order: with 64 pages per block and flags 0x40 and 0x10 it holds
// 0 and 63, so n = 1 gives 63 and n = 2 gives -1. With no flag set, n is the page itself.
int StdNand::GetRealBBMarkPage(int block, int n) {
  (void)block;
  static bool known = false;
  static bool plain = true;
  static int list[4];
  static int count = 0;
  if (!known) {
    const u32 f = m_devparms_p->flags3;
    plain = (f & 0x2070u) == 0;
    const int ppb = (int)m_PagesPerBlock;
    const struct {
      u32 bit;
      int page;
    } order[4] = {{0x40u, 0}, {0x2000u, 1}, {0x20u, ppb - 2}, {0x10u, ppb - 1}};
    for (const auto& o : order)
      if (f & o.bit) list[count++] = o.page;
    known = true;
  }
  if (plain) return n;
  if (n > 3) {
    dbgprintf("GetRealBBMarkPage non right condition met!\n");
    return n;
  }
  return n < count ? list[n] : -1;
}

// Bit s of a block's byte stands for socket s: the value 5 marks the block bad on sockets 0 and 2.
// A block number beyond the device raises, and the answer is then false.
bool StdNand::IsBlockBad(u32 socket, u32 block) {
  if (block >= m_DevBlocks) {
    Raise(EXC_ASSERT, __LINE__, "assert failed: nBlockNum<m_DevBlocks");
    return false;
  }
  return (m_PrimaryBadBlockInfo_p[block] >> socket) & 1u;
}

// Bits are only added, so marks already in the table survive and duplicate entries do no harm.
// Inactive sockets and sockets without a list are passed over, and block numbers beyond the device
// are dropped because they would write past the table.
void StdNand::AddNewBadBlocksToTable(u8* table) {
  const u32 active = ActiveDUTMaskGet() & 0xFu;
  for (u32 s = 0; s < STDNAND_SOCKETS; ++s) {
    if (!(active & (1u << s)) || !m_NewBadBlockList[s]) continue;
    for (u32 k = 0; k < m_NewBadBlockCount[s]; ++k) {
      const u32 b = m_NewBadBlockList[s][k];
      if (b < m_DevBlocks) table[b] |= (u8)(1u << s);
    }
  }
}

// Compares the maker ID and then, in the same ID sequence, the device ID on all sockets at once; m
// has a bit for each socket that differs. The device ID is read only if the maker ID matched. On a
// mismatch the answer is that of MisCompare, so the callers go on with the scan if it returns
// true.
bool StdNand::SafetyIDCheck(int block) {
  if (m_bNoSafetyIDCheck) return true;
  const DEVPARMS* dp = m_devparms_p;
  if (dp->flags3 & 0x2u) {
    CmdCycle(NAND_CMD_READ_ID);
    AddrCycle(kZeroAddr);
    CmpDataSet(dp->maker_id);
  }
  CmdCycle(NAND_CMD_READ_ID);
  AddrCycle(kZeroAddr);
  CmpDataSet(dp->maker_id);
  CmpMaskSet(m_DataCompMask);
  u16 m = GangRead();
  if (m == 0) {
    CmpDataSet(dp->device_id);
    m = GangRead();
  }
  if (m == 0) return true;
  char head[96];
  std::snprintf(head, sizeof head, "StdNand::BadBlockMemUpdate(): ID read failed at blk=%d on socket(s): ", block);
  std::string line = head + StdNandSocketList(m);
  Post(line.c_str());
  return MisCompare(IDCHECK, (u8)(m & 0xFF), 0, CmpDataGet());
}

// Brings a page to the point where its words can be clocked out; 0 means ready and 1 means failed.
// Without the flags 0x11 one address call does it all. With either of them the steps are separate
// here: address, confirm, wait, then the read command again without an address to return to data
// output. table_style changes nothing but the message text.
int StdNand::SchemePageReadSetup(u32 block, u32* die_blocks, u32 page, bool table_style) {
  if ((m_devparms_p->flags1 & 0x11u) == 0) {
    if (BlkAddSet(NAND_CMD_READ_MAIN_ARRAY, true, block, die_blocks, page, m_read_timeout, false)) {
      dbgprintf(table_style
                    ? "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpage, m_read_timeout) != 0\n"
                    : "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n");
      return 1;
    }
    return 0;
  }
  if (BlkAddSet(NAND_CMD_READ_MAIN_ARRAY, false, block, die_blocks, page, m_read_timeout, false)) {
    dbgprintf(table_style ? "BBMARK_TABLE BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, "
                            "m_read_timeout) != 0\n"
                          : "BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) "
                            "!= 0\n");
    return 1;
  }
  CmdCycle(NAND_CMD_READ_CONFIRM);
  if (BusyWait((int)m_read_timeout, READ, (int)DeviceAddrCompute(block, page), true)) {
    dbgprintf("BusyWait(m_read_timeout, READ, addr) != 0\n");
    return 1;
  }
  CmdCycle(NAND_CMD_READ_MAIN_ARRAY);
  ShortPause(10);
  return 0;
}

// Page buffers of the scheme-driven scans from the host; when the host runs
// out, the ones already taken go back before the raise.
bool StdNand::ScanPagesGet(u16** pages, u32 n, const char* const* messages) {
  // The whole array is cleared first because ScanPagesFree walks all n entries, also those not yet
  // reached when an allocation fails.
  for (u32 i = 0; i < n; ++i) pages[i] = nullptr;
  for (u32 i = 0; i < n; ++i) {
    pages[i] = (u16*)m_flash_api_p->MemAlloc(m_PageWords * 2u);
    if (pages[i]) continue;
    ScanPagesFree(pages, n);
    Raise(EXC_CONFIG, __LINE__, messages[i]);
    return false;
  }
  return true;
}

void StdNand::ScanPagesFree(u16** pages, u32 n) {
  for (u32 i = 0; i < n; ++i) FreeHost(pages[i]);
}

// Reads each page the scheme asks for into one buffer per socket and lets the scheme analyse it. A
// failed ID check, a failed read setup or a false answer from the analysis ends the loop, and the
// return value is still 0: BadBlockMemUpdate ignores it and asks the scheme for the outcome.
int StdNand::TableStyleScan() {
  u16* bufs[STDNAND_SOCKETS];
  static const char* const kNoMemory[STDNAND_SOCKETS] = {
      "No enough memory allocated\n", "No enough memory allocated\n", "No enough memory allocated\n",
      "No enough memory allocated\n"};
  if (!ScanPagesGet(bufs, STDNAND_SOCKETS, kNoMemory)) return 1;
  for (int i = 0; m_PagesPerBlock * m_DevBlocks != 0 && i < m_bb_mgr_p->BB_TableGetNumPages(); ++i) {
    int blk = 0, page = 0;
    m_bb_mgr_p->BB_TableQueryPage(i, blk, page);
    u32 die_blocks[STDNAND_SOCKETS], die_indexes[STDNAND_SOCKETS];
    BlockNumTranslate((u32)blk, nullptr, die_blocks, die_indexes);
    SwitchToDie(die_indexes[0], nullptr);
    if (!SafetyIDCheck(blk)) break;
    SwitchToDie(die_indexes[0], nullptr);
    if (SchemePageReadSetup((u32)blk, die_blocks, (u32)page, true)) break;
    for (u32 w = 0; w < m_PageWords; ++w) {
      // One gang read clocks the same word out of all sockets, and each socket's value must be
      // copied from its own register before the next read replaces it.
      m_nand_api_p->SetDataPins(0xFFFF, true);
      GangRead();
      for (u32 s = 0; s < STDNAND_SOCKETS; ++s) bufs[s][w] = m_DutDataReg_p[s].Get();
    }
    if (!m_bb_mgr_p->BB_TableAnalyzeResult(i, bufs)) break;
  }
  ScanPagesFree(bufs, STDNAND_SOCKETS);
  return 0;
}

// Here the scheme supplies the expected word and compare mask for each position, and gets back one
// socket mask per word instead of the data itself. It runs over the blocks of each die, with
// die_last_block included, and frees the buffers on every way out of the loops.
int StdNand::PageCheckStyleScan() {
  u16* pages[3];
  static const char* const kNoMemory[3] = {"NO enough memory for pcompdata\n", "NO enough memory for pcompmask\n",
                                           "NO enough memory for pcompresult\n"};
  if (!ScanPagesGet(pages, 3, kNoMemory)) return 1;
  u16* const data = pages[0];
  u16* const mask = pages[1];
  u16* const result = pages[2];
  bool stop = false;
  const u32 dies = DieCount();
  for (u32 d = 0; d < dies && !stop; ++d) {
    SwitchToDie(d, nullptr);
    for (u32 b = m_die_info_p[d].die_first_block; b <= m_die_info_p[d].die_last_block && b < m_DevBlocks && !stop;
         ++b) {
      bool skip_id = false;
      // With flag 0x2, a bad mark seen since the last check lets one block go without an ID check,
      // and the counter starts again from zero. If block 7 raised the counter, block 8 is not
      // checked, and block 9 is checked unless block 8 raised it again.
      if ((m_devparms_p->flags3 & 0x2u) && g_MarkCounter) {
        skip_id = true;
        g_MarkCounter = 0;
      }
      if (m_devparms_p->flags1 & 0x20000u) CePulse();
      if (!skip_id && !SafetyIDCheck((int)b)) {
        stop = true;
        break;
      }
      u32 die_blocks[STDNAND_SOCKETS];
      BlockNumTranslate(b, nullptr, die_blocks, nullptr);
      for (int n = 0; n < (int)m_PagesPerBlock && n < m_bb_mgr_p->BB_MarkGetNumPages((int)b); ++n) {
        int page = 0;
        m_bb_mgr_p->BB_MarkQueryPage(n, (int)b, page, data, mask);
        if (SchemePageReadSetup(b, die_blocks, (u32)page, false)) break;
        for (u32 w = 0; w < m_PageWords; ++w) {
          CmpMaskSet(mask[w]);
          CmpDataSet(data[w]);
          m_nand_api_p->SetDataPins(0xFFFF, true);
          result[w] = GangRead();
        }
        // The low byte of the answer only feeds the mark counter. The next byte is a socket mask:
        // 0x0200 ends the scan on all dies if socket 1 is still active.
        int r = m_bb_mgr_p->BB_MarkAnalyzePageResult(n, (int)b, result);
        if (r & 0xFF) ++g_MarkCounter;
        if (((u32)r >> 8) & 0xFFu & ActiveDUTMaskGet()) {
          stop = true;
          break;
        }
      }
    }
  }
  ScanPagesFree(pages, 3);
  return 0;
}

// Finds the marks without the scheme's analysis and writes one byte per block, with a bit for each
// bad socket. A failed ID check or a timeout after the reset command returns 1 at once, leaving
// later table entries as they were. A page read timeout is remembered in the result while the scan
// goes on with the next block.
int StdNand::OwnMarkScan(u8* table) {
  const DEVPARMS* dp = m_devparms_p;
  const bool opt = g_ScanOpt;
  const bool large = (dp->flags1 & 0x11u) != 0;
  const bool special = m_bb_mgr_p->HasSpecialBBmark();
  int result = 0;
  CeSet(PIN_LOW);
  const u32 dies = DieCount();
  for (u32 d = 0; d < dies; ++d) {
    SwitchToDie(d, nullptr);
    for (u32 b = m_die_info_p[d].die_first_block; b <= m_die_info_p[d].die_last_block && b < m_DevBlocks; ++b) {
      bool skip_id = false;
      if ((dp->flags3 & 0x2u) && g_MarkCounter) {
        skip_id = true;
        g_MarkCounter = 0;
      }
      if (!skip_id && !SafetyIDCheck((int)b)) return 1;
      const u32 active = ActiveDUTMaskGet();
      u32 bad = 0;
      u32 die_blocks[STDNAND_SOCKETS];
      BlockNumTranslate(b, nullptr, die_blocks, nullptr);
      for (int n = 0; n < GetBBMarkPages((int)b); ++n) {
        const u32 g = (u32)GetRealBBMarkPage((int)b, n);
        // On large pages the column counts from the start of the page, so 1024 main words with a
        // mark offset of 0 give column 1024, the first spare word. Small pages are read with the
        // spare command, whose columns already start at the spare area.
        const u32 column = (special ? 0 : m_BadBlkmarkOffset) + (large ? m_PageMainWords : 0);
        const u32 a = DeviceAddrCompute(die_blocks[0], g);
        if (dp->flags2 & 0x40u) {
          CePulse();
          CmdCycle(NAND_CMD_RESET);
          if (BusyWait((int)m_busy_timeout, READ, 0, true)) return 1;
        }
        u8 bytes[5][STDNAND_SOCKETS] = {};
        const u32 cycles = AddrBytesBuild(die_blocks, g, column, bytes, nullptr);
        CmdCycle(large ? NAND_CMD_READ_MAIN_ARRAY : NAND_CMD_READ_SPARE);
        if (cycles) {
          if (dp->flags1 & 0x10000u) CePulse();
          for (u32 k = 0; k < cycles; ++k) AddrCycle(bytes[k]);
        }
        if (large) CmdCycle(NAND_CMD_READ_CONFIRM);
        if (BusyWait((int)m_read_timeout, READ, (int)a, true)) {
          result = 1;
          break;
        }
        ShortPause(10);
        if (large) {
          CmdCycle(NAND_CMD_READ_MAIN_ARRAY);
          if (dp->flags1 & 0x10u) CmdCycle(NAND_CMD_READ_CONFIRM);
        } else {
          CmdCycle(NAND_CMD_READ_SPARE);
        }
        u16 cmp_mask = m_BBMarkCompMask;
        // A 16-bit device marked in 8 bits has only half of the word compared: the high byte with
        // image option 8, the low byte without it.
        if (m_DataWidth == 16 && m_bUse8BitBadBlockMarking) cmp_mask = opt ? 0xFF00 : 0x00FF;
        CmpMaskSet(cmp_mask);
        CmpDataSet((dp->flags3 & 0x80u) ? 0x0000 : 0xFFFF);
        m_nand_api_p->SetDataPins(0xFFFF, true);
        u32 r;
        if (special)
          r = SpecialBBmarkCompare(m_bb_mgr_p->GetSpecialBBmark());
        else if (m_DataWidth == 16 && m_PageMainWords < 1024)
          r = SpecialBBmarkCompare(default_BBmark_16bitsmallpage);
        else
          r = GangRead();
        // Under flag 0x80 the expected word is 0x0000 and a match means bad, so the mask is turned
        // round: active 0xF with r 0xE gives 0x1, socket 0. Masking with active keeps switched-off
        // sockets from showing up as bad.
        if (dp->flags3 & 0x80u) r = active & ~r;
        // One bad page is enough to mark the block on that socket, so the masks are joined over
        // the pages.
        bad |= r;
        CmpMaskSet(m_DataCompMask);
        if (r) {
          ++g_MarkCounter;
          for (u32 s = 0; s < STDNAND_SOCKETS; ++s) {
            if (!(r & (1u << s))) continue;
            u16 word = m_DutDataReg_p[s].Get();
            if (m_DataWidth == 8) word &= 0xFF;
            if (word)
              dbgprintf("StdNand::BadBlockMemUpdate(): read 0x%X on blk %d, page %d on DUT%d\n", (unsigned)word, (int)b,
                        (int)g, (int)s + 1);
          }
        }
      }
      // Programs zeros over the mark pages, one socket at a time and only on the sockets found
      // bad. If the buffer cannot be had, the device is left as it is; the table entry below does
      // not depend on this step.
      if (m_bFill00InitialBB && (bad & 0xFu)) {
        u8* zero = (u8*)m_flash_api_p->MemAlloc(m_PageBytes);
        if (!zero) {
          Raise(EXC_CONFIG, __LINE__, "No enough memory allocated\n");
        } else {
          std::memset(zero, 0, m_PageBytes);
          u32 same[STDNAND_SOCKETS] = {b, b, b, b};
          for (int s = 0; s < STDNAND_SOCKETS; ++s) {
            if (!(bad & (1u << s))) continue;
            for (int n = 0; n < GetBBMarkPages((int)b); ++n)
              PageProgramDut(s, b, same, (u32)GetRealBBMarkPage((int)b, n), zero, m_PageWords);
          }
          m_flash_api_p->MemFree(zero);
        }
      }
      table[b] = (u8)bad;
    }
    SetDutsState(0xFF);
  }
  return result;
}

// Decides who judges the blocks. In the table and page-check styles the scheme does; if it
// delivers no table, m_BBDetection 1 makes that an error, while other nonzero values reset the
// device and fall back on OwnMarkScan. Other styles, and detection 0, go straight to OwnMarkScan.
// Every return puts back the data compare mask and scan mode 1, and 0 means success.
int StdNand::BadBlockMemUpdate(u8* table) {
  g_ScanOpt = m_flash_api_p->IsOptionSet(8);
  m_flash_api_p->ScanModeSet(0);
  ShortPause(5000);
  int result = 0;
  bool own = true;
  if (ResetDevice()) {
    result = 1;
  } else {
    SetChipECC(0);
    m_bb_mgr_p->BB_InitialHandleBBMark();
    if (m_BBDetection != 0 && (m_BBMarkStyle == BBMARK_TABLE || m_BBMarkStyle == BBMARK_PAGECHECK)) {
      CeSet(PIN_LOW);
      if (m_BBMarkStyle == BBMARK_TABLE)
        TableStyleScan();
      else
        PageCheckStyleScan();
      const u32 active = ActiveDUTMaskGet() & 0xFFu;
      if (active == 0) {
        dbgprintf("No active sockets left!\n");
        result = 1;
        own = false;
      } else if (m_bb_mgr_p->BB_GetBadBlockInfo(table)) {
        dbgprintf("m_bb_mgr_p->BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE\n");
        own = false;
      } else if (m_BBDetection == 1) {
        Post("BB mark style As error met\n");
        MisCompare(BADBLOCKINFO, (u8)active, 0, 0);
        result = 1;
        own = false;
      } else {
        Post("Use BBMARK_DEFAULT BB mark style As error met\n");
        if (ResetDevice()) {
          result = 1;
          own = false;
        }
      }
      // Only failures leave here. A table delivered by the scheme goes on to the closing reset,
      // which can still turn the result into 1.
      if (result) {
        CmpMaskSet(m_DataCompMask);
        m_flash_api_p->ScanModeSet(1);
        return result;
      }
    } else if (m_BBDetection != 0) {
      CeSet(PIN_LOW);
    }
    if (own) result = OwnMarkScan(table);
    if (ResetDevice()) result = 1;
  }
  CmpMaskSet(m_DataCompMask);
  m_flash_api_p->ScanModeSet(1);
  return result;
}

// Reports the finished table to the scheme, block by block and only where a bit is set. At
// power-up the scheme's own new bad blocks are merged in first, so that they are reported in the
// same pass.
void StdNand::HandOverToScheme(u8* table, bool power_up) {
  BadBlockMgr* bbm = m_bb_mgr_p;
  if (power_up) {
    int r = bbm->GetBlocksToMarkBad(reinterpret_cast<int*>(m_NewBadBlockCount), m_NewBadBlockList, m_pNewBadBlockPage,
                                    reinterpret_cast<int*>(&m_NewBadBlockPages));
    m_MarkBadResult = (u32)r;
    // An answer of 2 skips both the copy and the merge, and the table is reported just as it came
    // in.
    if (r != 2) {
      if (m_pInitialBBInfo) Raise(EXC_CONFIG, __LINE__, "Memory Leak Detected");
      m_pInitialBBInfo = new u8[m_DevBlocks];
      // The copy is taken before the merge, so it holds the table as it was handed in, without the
      // new blocks. It is owned here through m_pInitialBBInfo, which has to be null on entry.
      std::memcpy(m_pInitialBBInfo, table, m_DevBlocks);
      AddNewBadBlocksToTable(table);
    }
    bbm->NewDevicesNotify();
  }
  for (u32 b = 0; b < m_DevBlocks; ++b) {
    if (table[b] && bbm->ReportBadBlock(table[b], b) != 0)
      Raise(EXC_CONFIG, __LINE__, "Unknown error calling ReportBadBlock");
  }
  if (power_up) bbm->ReportBackBadBlock(table);
  bbm->PostBadBlockInfo();
  if (bbm->BadBlocksReadNotify()) Raise(EXC_CONFIG, __LINE__, "unexpected number or position of bad blocks see eventlog");
}

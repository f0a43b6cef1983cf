// Bad-block marks: the special mark compare, the image's own marks, fills and mark writers.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "StdNand.h"
#include "dbgport.h"

namespace {
bool IsTermCode(u16 code) { return code >= 1 && code <= 6; }

// Compare mask of a term code: whole word, low byte only, high byte only.
u16 TermMask(u16 code) {
  if (code <= 2) return 0x0000;
  if (code <= 4) return 0xFF00;
  return 0x00FF;
}
}  // namespace

u16 StdNand::SpecialBBmarkCompare(const u16* table) {
  const u16 saved_mask = CmpMaskGet();
  bool special = false;
  u32 v = 0;
  if (m_flash_api_p->SFValueGet("Bad Block Flag Type", &v) && v != 0) {
    u32 flag = 0;
    if (!m_flash_api_p->SFValueGet("Special BB flag", &flag)) Raise(EXC_INTERNAL, __LINE__, "Cannot find Special BB mark");
    CmpDataSet((u16)flag);
    special = true;
  }
  // One spare word is read per entry: the walk never passes the spare area.
  const u32 bound = m_PageSpareWords;
  auto term = [&](u16 code) -> u16 {
    CmpMaskSet(TermMask(code));
    u16 m = GangRead();
    if (special) m = (u16)(~m & 0xF);
    return m;
  };

  u32 i = 0;
  u16 result = 0;
  u16 first = 0;
  for (; i < bound; ++i) {
    u16 code = table[i];
    if (code == 15) break;
    if (IsTermCode(code)) {
      first = code;
      result = term(code);
      break;
    }
    GangRead();
  }
  if (first == 0) {
    CmpMaskSet(saved_mask);
    CmpDataSet(0xFFFF);
    return 0;
  }
  if ((first & 1) && result == 0) {
    CmpMaskSet(saved_mask);
    return 0;
  }
  for (++i; i < bound; ++i) {
    u16 code = table[i];
    if (code == 15) break;
    if (!IsTermCode(code)) {
      GangRead();
      continue;
    }
    u16 m = term(code);
    if (code & 1)
      result &= m;
    else
      result |= m;
    if (special) {
      u16 enabled = 0;
      for (int n = 0; n < STDNAND_SOCKETS; ++n)
        if (m_flash_api_p->SocketStateGet((u32)(4 - n)) == 1) enabled |= (u16)(1u << n);
      result &= enabled;
    }
    if ((code & 1) && result == 0) break;
  }
  CmpMaskSet(saved_mask);
  CmpDataSet(0xFFFF);
  return result;
}

void StdNand::CheckImageBadBlkmark(u32 words, u8** data, BadBlockMgr::DATA_MODE_E mode, u32 block, u32 page,
                                   const u16* table) {
  if (m_bImageMarksDone || words <= m_PageMainWords) return;
  const bool per_socket = mode == BadBlockMgr::DATA_MODE_PER_SOCKET;
  const u32 word_bytes = m_DataWidth / 8u;
  const u32 spare_words = words - m_PageMainWords;
  char msg[200];
  for (int idx = per_socket ? 0 : 3; idx < STDNAND_SOCKETS; ++idx) {
    const u8* buf = data[idx];
    if (!buf) continue;
    const u8* sp = buf + m_PageMainWords * m_DataWidth / 8u;
    if (table) {
      bool decided = false, invalid = false, had_even = false;
      u32 i = 0;
      // The walk stops at the end code or at the last spare word the page holds.
      for (; i < spare_words && table[i] != 15; ++i) {
        const u16 code = table[i];
        const u8* w = sp + i * word_bytes;
        const u8 low = word_bytes == 2 ? w[1] : w[0];
        const u8 first = w[0];
        const bool all_ones = word_bytes == 2 ? (w[0] == 0xFF && w[1] == 0xFF) : w[0] == 0xFF;
        if (code == 2 || code == 4 || code == 6) had_even = true;
        switch (code) {
          case 1: if (all_ones) decided = true; break;
          case 3: if (low == 0xFF) decided = true; break;
          case 5: if (first == 0xFF) decided = true; break;
          case 2: if (!all_ones) decided = invalid = true; break;
          case 4: if (low != 0xFF) decided = invalid = true; break;
          case 6: if (first != 0xFF) decided = invalid = true; break;
          default: break;
        }
        if (decided) {
          ++i;
          break;
        }
      }
      if (!decided) invalid = !had_even;
      if (invalid) {
        if (per_socket)
          std::snprintf(msg, sizeof msg,
                        "Datafile has invalid bad block mark: blk=%d, page=%d skt=%d BBmark != NULL i =  %d\n",
                        (int)block, (int)page, idx, (int)i);
        else
          std::snprintf(msg, sizeof msg, "Datafile has invalid bad block mark: blk=%d, page=%d BBmark != NULL i =  %d\n",
                        (int)block, (int)page, (int)i);
        Post(msg);
        Raise(EXC_CONFIG, __LINE__, msg);
        return;
      }
      continue;
    }
    bool ok = true;
    u32 adjusted = 0;
    if (m_DataWidth == 8) {
      ok = m_BadBlkmarkOffset >= spare_words || sp[m_BadBlkmarkOffset] == 0xFF;
    } else if (!m_bUse8BitBadBlockMarking) {
      ok = m_BadBlkmarkOffset >= spare_words || (u16)(be16_get(sp + 2 * m_BadBlkmarkOffset) | m_BBMarkCompMask) == 0xFFFF;
    } else {
      adjusted = 2 * m_BadBlkmarkOffset + (m_flash_api_p->IsOptionSet(8) ? 1u : 0u);
      ok = adjusted >= spare_words * 2 || sp[adjusted] == 0xFF;
    }
    if (!ok) {
      PostF("Datafile has invalid bad block mark: blk=%d, page=%d\n", (int)block, (int)page);
      std::snprintf(msg, sizeof msg,
                    "m_DataWidth = %d, m_bUse8BitBadBlockMarking = %d, adjustedBBMarkOffset = %d, m_BadBlkmarkOffset = "
                    "%d\n",
                    (int)m_DataWidth, (int)m_bUse8BitBadBlockMarking, (int)adjusted, (int)m_BadBlkmarkOffset);
      Post(msg);
      Raise(EXC_CONFIG, __LINE__, msg);
      return;
    }
  }
}

void StdNand::FillBadBlock() {
  u8* zero = OpBufGet(m_PageBytes);
  if (!zero) {
    Raise(EXC_CONFIG, __LINE__, "No enough memory allocated\n");
    return;
  }
  std::memset(zero, 0, m_PageBytes);
  const u32 dies = DieCount();
  for (u32 d = 0; d < dies; ++d) {
    SwitchToDie(d, nullptr);
    for (u32 b = m_die_info_p[d].die_first_block; b <= m_die_info_p[d].die_last_block && b < m_DevBlocks; ++b) {
      if (!m_PrimaryBadBlockInfo_p[b]) continue;
      u32 die_blocks[STDNAND_SOCKETS];
      BlockNumTranslate(b, nullptr, die_blocks, nullptr);
      if (m_bb_mgr_p->EraseBadBlockBeforeFillWithZeros() == 1) {
        BlkAddSet(NAND_CMD_ERASE_SETUP, false, b, die_blocks, 0, m_read_timeout, true);
        CmdCycle(NAND_CMD_ERASE_CONFIRM);
        ShortPause(100);
      }
      for (int s = 0; s < STDNAND_SOCKETS; ++s) {
        if (!IsBlockBad((u32)s, b)) continue;
        for (u32 p = 0; p < 2; ++p) {
          PageProgramDut(s, b, die_blocks, p, zero, m_PageWords);
          CePulse();
        }
      }
    }
  }
  OpBufFree();
}

void StdNand::MarkBadBlock() {
  if (m_PageMainWords != 2048) {
    Raise(EXC_INTERNAL, __LINE__, "MarkBadBlock() can only run with large page device!");
    return;
  }
  u8* pattern = OpBufGet(m_PageBytes);
  if (!pattern) {
    Raise(EXC_CONFIG, __LINE__, "No enough memory allocated\n");
    return;
  }
  std::memset(pattern, 0xFF, m_PageBytes);
  for (u32 k = 0; k < 4; ++k) {
    u32 pos = 2048 + 5 + 16 * k;
    if (pos < m_PageBytes) pattern[pos] = 0x00;
  }
  const u32 dies = DieCount();
  for (u32 d = 0; d < dies; ++d) {
    SwitchToDie(d, nullptr);
    for (u32 b = m_die_info_p[d].die_first_block; b <= m_die_info_p[d].die_last_block && b < m_DevBlocks; ++b) {
      if (!m_PrimaryBadBlockInfo_p[b]) continue;
      u32 die_blocks[STDNAND_SOCKETS];
      BlockNumTranslate(b, nullptr, die_blocks, nullptr);
      for (int s = 0; s < STDNAND_SOCKETS; ++s) {
        if (!IsBlockBad((u32)s, b)) continue;
        for (u32 p = 0; p < m_PagesPerBlock; ++p) PageProgramDut(s, b, die_blocks, p, pattern, m_PageWords);
        CeSet(PIN_LOW);
      }
    }
  }
  OpBufFree();
  ResetDevice();
  CeSet(PIN_LOW);
}

void StdNand::WriteNewBadBlocks() {
  dbgprintf("StdNand::WriteNewBadBlocks(): Marking New Bad Blocks:");
  if (ResetDevice()) Raise(EXC_CONFIG, __LINE__, "Unknown error calling ResetDie");
  const u32 active = ActiveDUTMaskGet() & 0xFu;
  const u32 polls = m_devparms_p->prog_polls;
  for (int s = 0; s < STDNAND_SOCKETS; ++s) {
    if (!(active & (1u << s)) || !m_NewBadBlockList[s]) continue;
    for (u32 k = 0; k < m_NewBadBlockCount[s]; ++k) {
      const u32 b = m_NewBadBlockList[s][k];
      if (b >= m_DevBlocks) continue;
      if (m_pInitialBBInfo && (m_pInitialBBInfo[b] & (1u << s))) continue;
      dbgprintf("DUT%d-%d, ", s, (int)b);
      u32 die_blocks[STDNAND_SOCKETS], die_indexes[STDNAND_SOCKETS];
      BlockNumTranslate(b, nullptr, die_blocks, die_indexes);
      const u32 dies = DieCount();
      for (u32 d = 0; d < dies; ++d) {
        if (!CheckDieExist(d, die_indexes) || !SwitchToDie(d, die_indexes)) continue;
        for (u32 p = 0; p < m_NewBadBlockPages; ++p) {
          bool flags[STDNAND_SOCKETS];
          CeSet(PIN_HIGH);
          DisableAllDutsExcept(s, flags);
          CeSet(PIN_LOW);
          if (BlkAddSet(NAND_CMD_PROGRAM_SETUP, false, b, die_blocks, p, polls, false) == 0) {
            PageProgramGang(m_pNewBadBlockPage, m_PageWords);
            CmdCycle(NAND_CMD_PROGRAM_CONFIRM);
            ShortPause(10);
            BusyWait((int)polls, PROGRAM, (int)((b << 12) | p), true);
          }
          CeSet(PIN_HIGH);
          EnableDutsExcept(s, flags);
          CeSet(PIN_LOW);
        }
      }
    }
  }
  dbgprintf("\n");
  if (ResetDevice()) Raise(EXC_CONFIG, __LINE__, "Unknown error calling ResetDie");
}

void StdNand::SetBadBlockMarks() {
  m_bb_mgr_p->NewDevicesNotify();
  BadBlockMemUpdate(m_PrimaryBadBlockInfo_p);
  HandOverToScheme(m_PrimaryBadBlockInfo_p, false);
  Erase();
  CeSet(PIN_LOW);
  if (ResetDevice()) Raise(EXC_CONFIG, __LINE__, "Unknown error calling ResetDie");
}

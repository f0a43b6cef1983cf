// NANDHardwareAPI: page state machine and Quillfast page pipeline.
#include <cstdio>
#include <initializer_list>

#include "LM_Phapi.h"
#include "NANDAPI_internal.h"
#include "NANDHardwareAPI.h"
#include "dbgport.h"

using namespace nandapi;

namespace {
// Reads of the free-running counter SM_Clear waits for one tick.
constexpr u32 kFreeRunWaitReads = 1000000;
constexpr u32 kProgResultReads = 1000001;
constexpr u32 kVerResultReads = 100001;
constexpr u32 kLoadWaitReads = 750002;
}  // namespace

// ---- Page state machine ---------------------------------------------------

void NANDHardwareAPI::SM_InitNandParameters(const NAND_API_PARMS* p) {
  m_data_mask = 0;
  u32 count = p->addr_cycles & 7;
  if (p->two_byte_read) count |= 0x10;
  m_data_width = (u8)p->bus_width;
  const bool rev4 = m_fpga_revision >= 4;
  if (p->bus_width == 8) {
    count |= 0x300;
    m_data_mask = 0xFF;
    m_second_buf_units = rev4 ? 0x4000 : 0x1000;
    m_qf_half_units = 0x2400;
  } else if (p->bus_width == 16) {
    count |= 0x400;
    m_data_mask = 0xFFFF;
    m_second_buf_units = rev4 ? 0x1000 : 0x800;
    m_qf_half_units = 0x1200;
  } else {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "unsupported data width");
    return;
  }
  count |= (p->wait_states << 12) & 0x7000;
  m_SM_COUNT_REG = count;
  m_FPGA_BRAM_p = 0u;
  if (m_SM_COUNT_REG.Get() != count) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "SM_COUNT_REG verify fail");
    return;
  }
  const u32 length = p->page_words & 0xFFFF;
  m_SM_START_ADDR_REG = length;
  m_FPGA_BRAM_p = 0u;
  const u32 readback = m_SM_START_ADDR_REG.Get();
  if (readback != length) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "m_SM_START_ADDR_REG verify fail");
    return;
  }
  const u32 c = m_SM_COUNT_REG.Get();
  dbgprintf("NandAPI params: PageSize=%d\tNumAddrBytes=%d\tTwoByteReadCmd=%d\tWaitStates=%d\n", (int)readback,
            (int)(c & 7), (int)((c >> 4) & 1), (int)((c >> 12) & 7));
  const bool busywait = m_fpga_version == 0xF116 ||
                        ((m_fpga_version == 0xF110 || m_fpga_version == 0xF111) && m_fpga_revision >= 6);
  if (busywait) {
    m_SM_BUSYWAIT_REG = p->busy_delay_us * 48;
    dbgprintf("*m_SM_BUSYWAIT_REG = #%d(clks at 48Mhz)\n", (int)m_SM_BUSYWAIT_REG.Get());
  } else if (p->busy_delay_us != 0) {
    dbgprintf("*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #%d!!!!!\n",
              (int)p->busy_delay_us);
  }
}

void NANDHardwareAPI::SM_Clear() {
  m_SM_CTRL_REG |= kSmReset;
  const u16 start = m_FREE_RUN_COUNTER.Get();
  bool moved = false;
  for (u32 i = 0; i < kFreeRunWaitReads && !moved; ++i) moved = m_FREE_RUN_COUNTER.Get() != start;
  if (!moved) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "Clear: free running counter stopped");
    return;
  }
  m_SM_CTRL_REG = 0u;
  m_SM_START_ADDR_REG = 0u;
  if (m_SM_CTRL_REG.Get() & kSmBusy) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "Clear: SM busy fail");
    return;
  }
  if (m_SM_CTRL_REG.Get() != 0) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "Clear: SM reset failed");
    return;
  }
  if (m_SM_COMP_Q_REG.Get() != 0) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "Clear: Compare result reset failed");
    return;
  }
  if (m_SM_ERRBITS_REG.Get() != 0) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "Clear: BitError result reset failed");
    return;
  }
}

void NANDHardwareAPI::SM_SetNandAddr(const u32* addr, bool second) {
  const Reg32 slot = m_sm_addr_area_p + (second ? 8u : 0u);
  for (u32 i = 0; i < 5; ++i) slot[i] = addr[i];
}

void NANDHardwareAPI::SM_SetInterleavedVerify(bool on) {
  if (on)
    m_SM_COUNT_REG |= 0x20u;
  else
    m_SM_COUNT_REG &= ~0x20u;
}

void NANDHardwareAPI::SM_SetSwitchMask(int mux, int input) {
  m_SM_DATA_MASK_REG = m_data_mask;
  m_SM_PIN_MASK_REG = m_pin_mask;
  m_SM_HOSTPIN_REG = m_hostpin_flags;
  QF_DataInputSel(input);
  QF_SetBRAM_Mux(mux);
}

void NANDHardwareAPI::SM_ResetSwitchMask() {
  m_SM_DATA_MASK_REG = 0u;
  m_SM_PIN_MASK_REG = 0u;
  m_SM_HOSTPIN_REG = 0u;
  QF_DataInputSel(0);
  QF_SetBRAM_Mux(0);
}

// The second page buffer: its own block RAM from revision 4 and on Quillfast
// FPGAs, else 4096 bytes into the first buffer.
Reg32 NANDHardwareAPI::SecondBuffer() const {
  if (m_fpga_revision >= 4 || m_qf_revision > 0) return m_FPGA_BRAM3_p;
  return m_FPGA_BRAM_p + 0x1000u / 4;
}

void NANDHardwareAPI::CopyData2BRAM(const unsigned char* data, bool second, u32 nbytes) {
  const Reg32 dst = second ? SecondBuffer() : m_FPGA_BRAM_p;
  const u32 whole = nbytes / 4;
  for (u32 i = 0; i < whole; ++i) dst[i] = be32_get(data + 4 * i);
  if (nbytes % 4) {
    // The last word takes the remaining bytes, padded with erased bytes.
    u8 tail[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    for (u32 k = 0; k < nbytes % 4; ++k) tail[k] = data[4 * whole + k];
    dst[whole] = be32_get(tail);
  }
}

void NANDHardwareAPI::StartSmOp(u32 length, bool second, u32 start_bit) {
  u32 v = length & 0xFFFF;
  if (second) v |= 0x20000000u | m_second_buf_units << 16;
  m_SM_START_ADDR_REG = v;
  if (m_qf_revision > 0) m_QF_OFFSET_REG = second ? m_qf_half_units : 0u;
  m_SM_CTRL_REG |= start_bit;
}

void NANDHardwareAPI::SM_DataWriteBuff8(u32 length, bool second) { StartSmOp(length, second, kSmStartProg); }

int NANDHardwareAPI::SM_DataCompareBuff8(u32 length, bool second, bool mode) {
  StartSmOp(length, second, mode ? kSmStartCmpA : kSmStartCmpB);
  return 0;
}

// Polls until the status byte is 0; returns the last value read.
u32 NANDHardwareAPI::WaitSmIdle(u32 max_reads) {
  u32 ctrl = 0;
  for (u32 i = 0; i < max_reads; ++i) {
    ctrl = m_SM_CTRL_REG.Get();
    if ((ctrl & 0xFF) == 0) break;
  }
  return ctrl;
}

unsigned char NANDHardwareAPI::SM_ProgData_GetResult() {
  const u32 ctrl = WaitSmIdle(kProgResultReads);
  if ((ctrl & 0xFF) == 0) return 0;
  u32 result;
  const u32 duts = (ctrl >> 4) & 0xF;
  if (ctrl & kSmBusy) {
    result = 0xFF;
    dbgprintf("ProgData_GetResult: SM timeout\n");
  } else if (duts) {
    result = duts | (ctrl & 0xF0);
    dbgprintf("ProgData_GetResult: DUT timeout, mask 0x%X\n", duts);
  } else {
    result = 0xFF;
    dbgprintf("ProgData_GetResult: unexpected failure \n");
  }
  m_SM_CTRL_REG |= kSmReset;
  m_SM_CTRL_REG &= ~kSmReset;
  return (unsigned char)result;
}

unsigned char NANDHardwareAPI::SM_VerData_GetResult() {
  const u32 ctrl = WaitSmIdle(kVerResultReads);
  u32 result = 0;
  if ((ctrl & 0xFF) == 0) {
    result = m_SM_COMP_Q_REG.Get();
  } else {
    const u32 duts = (ctrl >> 4) & 0xF;
    if (ctrl & kSmBusy) {
      result = 0xFF;
      dbgprintf("VerData_GetResult: SM timeout\n");
    } else if (duts) {
      result = duts | (ctrl & 0xF0);
      dbgprintf("VerData_GetResult: DUT timeout, mask 0x%X\n", duts);
    } else {
      result = 0xFF;
      dbgprintf("VerData_GetResult: unexpected failure \n");
    }
    result |= m_SM_COMP_Q_REG.Get();
    m_SM_CTRL_REG |= kSmReset;
    m_SM_CTRL_REG &= ~kSmReset;
  }
  result |= m_SM_COMP_Q_REG.Get();
  if (result > 0xFF) {
    dbgprintf("VerData_GetResult: SM_COMP_Q_REG return 0x%X\n", result);
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "VerData_GetResult: invalid SM_COMP_Q_REG");
  }
  return (unsigned char)result;
}

// ---- Quillfast page pipeline and mass-storage loader ----------------------

void NANDHardwareAPI::QF_StartOp(AlgorithmTypes::DEV_OP_E op, u32 length, u32 offset, bool mode, bool set_length,
                                 bool second) {
  if (m_SM_CTRL_REG.Get() & kSmBusy) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "QF_StartOp: SM is busy!");
    return;
  }
  u32 start;
  if (op == AlgorithmTypes::PROGRAM) {
    start = kSmStartProg;
  } else if (op == AlgorithmTypes::VERIFY || op == AlgorithmTypes::BLANKCHECK) {
    start = mode ? kSmStartCmpA : kSmStartCmpB;
  } else {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "assert failed: false");
    return;
  }
  const bool wide = m_data_width == 16;
  if (set_length) {
    const u32 bytes = wide ? length * 2 : length;
    m_MS_LEN_REG = bytes;
    m_MS_LEN2_REG = bytes;
  }
  m_SM_START_ADDR_REG = (length & 0xFFFF) | (second ? 0x20000000u : 0u);
  const u32 off = offset % QF_PAGE_RAM_SIZE;
  m_QF_OFFSET_REG = wide ? off / 2 : off;
  m_SM_CTRL_REG |= start;
}

void NANDHardwareAPI::QF_CopyBRAMBuffer(unsigned char* dst, u32 nbytes, u32 offset, bool set_length) {
  if (nbytes % 4) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "assert failed: (nBytes%4)==0");
    return;
  }
  if (offset % 4) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "assert failed: (byte_addr%4)==0");
    return;
  }
  if (set_length) {
    m_MS_LEN_REG = nbytes;
    m_MS_LEN2_REG = nbytes;
  }
  for (u32 i = 0; i < nbytes / 4; ++i) {
    offset %= QF_PAGE_RAM_SIZE;
    be32_put(dst + 4 * i, m_QF_PAGE_WINDOW[offset / 4].Get());
    offset += 4;
  }
}

void NANDHardwareAPI::QF_SetBRAM_Mux(int mux) {
  m_MS_CTRL_REG &= ~kMsMuxMask;
  if (mux == 2) {
    m_MS_CTRL_REG |= 0x80000000u;
  } else if (mux != 0) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "assert failed: false");
  }
}

void NANDHardwareAPI::QF_DataInputSel(int sel) {
  if (sel == 0) {
    m_SM_CTRL_REG &= ~kSmInputSel;
  } else if (sel == 1) {
    m_SM_CTRL_REG |= kSmInputSel;
  } else {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "assert failed: false");
  }
}

void NANDHardwareAPI::QF_MassStorageSetAddrWrapMode(int on) {
  if (on)
    m_MS_CTRL_REG |= kMsWrap;
  else
    m_MS_CTRL_REG &= ~kMsWrap;
}

bool NANDHardwareAPI::QF_MassStorageGetCurrentBRAMBuffer() { return (m_MS_CTRL_REG.Get() & kMsBuffer) != 0; }

void NANDHardwareAPI::QF_MassStorageSetBRAMAddr(u32 addr) {
  char text[32];
  if (m_MS_CTRL_REG.Get() & kMsBusy) {
    ExceptionThrow(EXC_CONFIG, __LINE__, kFile, "SM_BUSY\n");
    return;
  }
  m_MS_BRAM_ADDR_REG = addr * 2;
  for (int i = 0; i < 10; ++i) {
    if (m_MS_CTRL_REG.Get() & kMsBusy) {
      std::snprintf(text, sizeof text, "SM_BUSY: i=%03d\n", i);
      ExceptionThrow(EXC_CONFIG, __LINE__, kFile, text);
      return;
    }
  }
  for (int i = 0; i < 10000; ++i) {
    if ((m_MS_BRAM_ADDR_REG.Get() & ~7u) != addr * 2) {
      std::snprintf(text, sizeof text, "i=%03d\n", i);
      ExceptionThrow(EXC_CONFIG, __LINE__, kFile, text);
      return;
    }
  }
}

void NANDHardwareAPI::QF_Reset() {
  QF_MassStorageSetAddrWrapMode(0);
  SM_ResetSwitchMask();
  SD_MassStorageSetNumPages(16);
}

void NANDHardwareAPI::SD_MassStorageSetNumPages(int pages) {
  // Bits 24..29 hold pages - 1: a count outside 1..64 does not fit.
  if (pages < 1 || pages > 64) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "assert failed: (pages>=1)&&(pages<=64)");
    return;
  }
  m_MS_CTRL_REG = (m_MS_CTRL_REG.Get() & ~kMsPagesMask) | (u32)(pages - 1) << kMsPagesShift;
}

void NANDHardwareAPI::SD_MassStorageLoad(int pages) {
  if (m_MS_CTRL_REG.Get() & kMsBusy) {
    ExceptionThrow(EXC_CONFIG, __LINE__, kFile, nullptr);
    return;
  }
  if (pages < 1 || pages > 64) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "assert failed: (pages>=1)&&(pages<=64)");
    return;
  }
  m_MS_CTRL_REG = (m_MS_CTRL_REG.Get() & ~kMsPagesMask) | (u32)(pages - 1) << kMsPagesShift | kMsStart;
}

void NANDHardwareAPI::SD_MassStorageLoad(bool buffer) {
  const u32 v = m_MS_CTRL_REG.Get() & ~kMsBuffer;
  m_MS_CTRL_REG = v | (buffer ? kMsBuffer : 0u) | kMsStart;
}

void NANDHardwareAPI::SD_MassStorageWaitDone() {
  u32 ctrl = 0;
  for (u32 i = 0; i < kLoadWaitReads; ++i) {
    ctrl = m_MS_CTRL_REG.Get();
    if (!(ctrl & kMsBusy)) break;
  }
  if (ctrl & kMsBusy) {
    ExceptionThrow(EXC_CONFIG, __LINE__, kFile, nullptr);
    return;
  }
  for (u32 bit : {0x800u, 0x1000u, 0x2000u}) {
    if (ctrl & bit) {
      ExceptionThrow(EXC_CONFIG, __LINE__, kFile, nullptr);
      return;
    }
  }
}

// NANDHardwareAPI: FPGA register and block-RAM self-tests.
#include <cstdio>
#include <cstdlib>

#include "NANDAPI_internal.h"
#include "NANDHardwareAPI.h"
#include "dbgport.h"

using namespace nandapi;

namespace {
// Rolling register patterns; every iteration adds 1 to each, and they keep their
// values from one test to the next.
u16 s_patterns[11] = {0x1234, 0x0000, 0xFFFF, 0x5555, 0xAA55, 0x55AA, 0x00FF, 0xFF00, 0xABCD, 0xDEAD, 0xBEEF};
u16 s_saved[7];

constexpr u32 kBufBytes = 0x4000;
constexpr u32 kBufWords = kBufBytes / 4;
constexpr u32 kPageBufWords = 2048;
constexpr u32 kAddrAreaWords = 16;
// 0x4800 / 4 = 4608 words, 512 more than the 4096 of the host buffer.
constexpr u32 kQfWords = QF_PAGE_RAM_SIZE / 4;
const u32 kBufPattern[8] = {0x12345678, 0x00000000, 0xFFFFFFFF, 0x55555555,
                            0xAAAAAAAA, 0x55AA55AA, 0x00FF00FF, 0xFF00FF00};

// Writes words, or compares them; returns false at the first difference.
bool CheckWords(const Reg32& area, u32 count, u32 (*value)(u32 j, u32 k), u32 k) {
  for (u32 j = 0; j < count; ++j)
    if (area[j].Get() != value(j, k)) return false;
  return true;
}
void WriteWords(const Reg32& area, u32 count, u32 (*value)(u32 j, u32 k), u32 k) {
  for (u32 j = 0; j < count; ++j) area[j] = value(j, k);
}
// With k = 1 each word holds its own index, so two addresses that reach one cell show up on
// read-back; with k = 0 the area is cleared.
u32 Product(u32 j, u32 k) { return j * k; }
}  // namespace

// Writes all seven registers before reading any back, so a write that disturbs another register is
// noticed too. The code is the position in regs plus 1 (1 to 7), and a later mismatch replaces an
// earlier one. The block-RAM test runs only when the registers pass.
void NANDHardwareAPI::FPGARegisterTest() {
  dbgprintf("FPGARegisterTest\n");
  const Reg16 regs[7] = {m_cmp_data_port, m_addr_reg[0], m_addr_reg[1], m_addr_reg[2],
                         m_addr_reg[3],   m_addr_sel_reg, m_legacy_ctrl2_reg};
  for (u32 r = 0; r < 7; ++r) s_saved[r] = regs[r].Get();
  int code = 0;
  for (int it = 0; it < 1000; ++it) {
    for (u32 k = 0; k < 4; ++k) {
      // k + r runs from 0 to 9, so each register meets four neighbouring patterns per iteration
      // and no two registers share a table entry.
      for (u32 r = 0; r < 7; ++r) regs[r] = s_patterns[k + r];
      for (u32 r = 0; r < 7; ++r) {
        // The last register is compared in its low byte only.
        const u16 mask = r == 6 ? 0x00FF : 0xFFFF;
        if ((regs[r].Get() & mask) != (s_patterns[k + r] & mask)) code = (int)r + 1;
      }
    }
    for (u16& p : s_patterns) ++p;
  }
  // The saved values go back before the raise, which does not return when a host is present.
  for (u32 r = 0; r < 7; ++r) regs[r] = s_saved[r];
  if (code) {
    char text[64];
    std::snprintf(text, sizeof text, "FPGARegisterTest failed - code %d\n", code);
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, text);
    return;
  }
  FPGATest_BRAM();
}

// Runs an address phase with computed values, then a data phase with the host buffer. Both stop at
// the first difference, and its code says which area failed: 1 to 3 for the address phase and the
// Quillfast data, 50 to 52 for the other data areas.
void NANDHardwareAPI::FPGATest_BRAM() {
  dbgprintf("FPGATest_BRAM\n");
  const bool qf = m_qf_revision > 0;
  const bool bram3 = !qf && m_fpga_revision >= 4;
  u32* buf = static_cast<u32*>(m_api_p->MemAlloc(kBufBytes));
  if (buf) {
    for (u32 i = 0; i < kBufWords; ++i) buf[i] = kBufPattern[i % 8];
  } else {
    // Without the host buffer only the address phase can run.
    dbgprintf("FPGATest_BRAM: no test buffer, data phase skipped\n");
  }

  int code = 0;
  for (u32 k = 0; k < 1000 && !code; ++k) {
    if (qf) {
      WriteWords(m_FPGA_BRAM_p, kQfWords, Product, k);
      if (!CheckWords(m_FPGA_BRAM_p, kQfWords, Product, k)) code = 2;
    } else {
      WriteWords(m_FPGA_BRAM_p, kPageBufWords, Product, k);
      // The factor k + 1 makes the two RAMs differ in every word but word 0, so a write that lands
      // in the wrong RAM is seen.
      if (bram3) WriteWords(m_FPGA_BRAM3_p, kPageBufWords, Product, k + 1);
      if (!CheckWords(m_FPGA_BRAM_p, kPageBufWords, Product, k))
        code = 1;
      else if (bram3 && !CheckWords(m_FPGA_BRAM3_p, kPageBufWords, Product, k + 1))
        code = 2;
    }
  }

  for (u32 it = 0; buf && it < 100 && !code; ++it) {
    if (qf) {
      // The page RAM is larger than the buffer: its tail takes the inverted
      // start of the buffer.
      for (u32 j = 0; j < kQfWords; ++j) m_FPGA_BRAM_p[j] = j < kBufWords ? buf[j] : ~buf[j - kBufWords];
      for (u32 j = 0; j < kQfWords && !code; ++j)
        if (m_FPGA_BRAM_p[j].Get() != (j < kBufWords ? buf[j] : ~buf[j - kBufWords])) code = 3;
    } else {
      for (u32 j = 0; j < kPageBufWords; ++j) m_FPGA_BRAM_p[j] = buf[j];
      for (u32 j = 0; j < kAddrAreaWords; ++j) m_sm_addr_area_p[j] = buf[j];
      if (bram3)
        for (u32 j = 0; j < kPageBufWords; ++j) m_FPGA_BRAM3_p[j] = buf[kPageBufWords + j];
      for (u32 j = 0; j < kPageBufWords && !code; ++j)
        if (m_FPGA_BRAM_p[j].Get() != buf[j]) code = 50;
      for (u32 j = 0; j < kAddrAreaWords && !code; ++j)
        if (m_sm_addr_area_p[j].Get() != buf[j]) code = 51;
      for (u32 j = 0; bram3 && j < kPageBufWords && !code; ++j)
        if (m_FPGA_BRAM3_p[j].Get() != buf[kPageBufWords + j]) code = 52;
    }
    // Changes the data only after the compare, which needs the values just written; the sums wrap
    // at 32 bits.
    for (u32 i = 0; i < kBufWords; ++i) buf[i] += (u32)std::rand();
  }

  // Factor 0 zeroes the areas. This and the release of the buffer come before the raise, which
  // would skip them.
  WriteWords(m_FPGA_BRAM_p, qf ? kQfWords : kPageBufWords, Product, 0);
  WriteWords(m_sm_addr_area_p, kAddrAreaWords, Product, 0);
  if (bram3) WriteWords(m_FPGA_BRAM3_p, kPageBufWords, Product, 0);
  if (buf) m_api_p->MemFree(buf);

  if (code) {
    char text[64];
    std::snprintf(text, sizeof text, "Reset to solve: BRAM failed - code %d", code);
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, text);
  }
}

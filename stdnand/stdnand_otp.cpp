// OTP area: program, verify, read and blank check of the entries of the device's
// OTP description, each reached through its command prefix.
#include "dbgport.h"
#include "stdnand_ops.h"

namespace {
enum OtpOp { kOtpProgram, kOtpVerify, kOtpRead, kOtpBlank };

struct OtpStep {
  OtpOp op;
  ImagePageInfo* impi;  // null for the blank check
};

// Word start and length of a sector, 0 when the geometry does not know it.
void SectorOf(StdNand& e, u32 sector, u64& start, u32& length) {
  if (!e.SectorGeometryGet(sector, start, length)) {
    start = 0;
    length = 0;
  }
}

// The entry takes part in a window operation.
bool OtpInWindow(StdNand& e, const NAND_OTP_Entry& entry, const ImagePageInfo& w) {
  if (entry.otp_sector < w.beg_sector || entry.otp_sector - w.beg_sector >= w.num_sectors) return false;
  return e.m_flash_api_p->BlockEnableGet(1, entry.otp_sector);
}

// Byte offset of an entry's data in the window.
u64 OtpWindowOffset(StdNand& e, const ImagePageInfo& w, u64 start) {
  u64 first = 0;
  u32 first_len = 0;
  SectorOf(e, w.beg_sector, first, first_len);
  return (u64)(u32)(((start - first) * e.m_DataWidth) / 8u);
}

OP_RESULT_E RunOtp(StdNand& e, const OtpStep& step) {
  const NAND_OTP_Info& otp = *e.m_pOTPInfo;
  NANDHardwareAPI& api = *e.m_nand_api_p;
  FlashProgAPI& host = *e.m_flash_api_p;
  const DEVPARMS& dp = *e.m_devparms_p;
  const OP_RESULT_E reset_fail = step.op == kOtpProgram ? OP_PROGRAM_FAIL : OP_READ_FAIL;
  OP_RESULT_E r = OP_PASS;
  u32 i;
  for (i = 0; i < otp.otp_entry_count && r == OP_PASS; ++i) {
    const NAND_OTP_Entry& entry = otp.otp_entries[i];
    if (step.impi) {
      if (!OtpInWindow(e, entry, *step.impi)) continue;
    } else if (!host.BlockEnableGet(1, entry.otp_sector) && !e.m_bForceOTPBlankCheck) {
      continue;
    }
    if (step.op == kOtpProgram) dbgprintf("StdNand::ProgramOTP() sector #%d\n", (int)i);
    if (step.op == kOtpVerify) dbgprintf("StdNand_MT29FOTP::VerifyOTP() sector #%d\n", (int)i);
    if (step.op == kOtpRead) dbgprintf("StdNand::ReadOTP() sector #%d\n", (int)i);
    u64 start = 0;
    u32 length = 0;
    SectorOf(e, entry.otp_sector, start, length);
    u8* place = nullptr;
    if (step.impi) place = step.impi->beg_data_p + (uptr)OtpWindowOffset(e, *step.impi, start);
    u32 die_blocks[STDNAND_SOCKETS] = {}, die_idx[STDNAND_SOCKETS] = {};
    e.BlockNumTranslate(entry.otp_block, nullptr, die_blocks, die_idx);
    u8 bytes[5][STDNAND_SOCKETS] = {};
    const u32 cycles = e.AddrBytesBuild(die_blocks, entry.otp_page & 0xFFFFu, entry.otp_column, bytes, nullptr);
    const u32 report_base = StdNand::DeviceAddrCompute(die_blocks[0], entry.otp_page) + entry.otp_column;
    for (u32 d = 0; d < e.DieCount() && r == OP_PASS; ++d) {
      if (!e.CheckDieExist(d, die_idx) || !e.SwitchToDie(d, die_idx)) continue;
      e.CeSet(PIN_LOW);
      if (e.ResetDie()) {
        r = reset_fail;
        break;
      }
      if (step.op == kOtpRead && i == 0) host.DelayUs(50000);
      e.CeSet(PIN_LOW);
      for (u32 k = 0; k < otp.otp_prefix_count && k < sizeof otp.otp_prefix_cmds; ++k)
        e.CmdCycle(otp.otp_prefix_cmds[k]);
      if (cycles) {
        e.CmdCycle(step.op == kOtpProgram ? NAND_CMD_PROGRAM_SETUP : NAND_CMD_READ_MAIN_ARRAY);
        if (dp.flags1 & 0x10000u) e.CePulse();
        for (u32 k = 0; k < cycles; ++k) {
          StdNandIrqMask irq((dp.flags1 & 0x100u) != 0);
          e.AddrCycle(bytes[k]);
        }
      }
      if (step.op == kOtpProgram) {
        e.CeSet(PIN_LOW);
        if (e.m_DataWidth == 8)
          api.DataWriteBuff8(place, length);
        else
          api.DataWriteBuff16(reinterpret_cast<const unsigned short*>(place), length);
        if (otp.otp_flags & 0x2u) e.CmdCycle(otp.otp_prog_confirm_cmd);
      } else if (otp.otp_flags & 0x1u) {
        e.CmdCycle(otp.otp_read_confirm_cmd);
      }
      e.CeSet(PIN_LOW);
      host.DelayMs(5);
      if (step.op == kOtpRead) {
        u8* dst = place;
        for (u32 w = 0; w < length; ++w) {
          const u16 v = api.m_single_port.Get();
          if (e.m_DataWidth == 8) {
            *dst++ = (u8)v;
          } else {
            be16_put(dst, v);
            dst += 2;
          }
        }
      } else if (step.op == kOtpVerify || step.op == kOtpBlank) {
        const bool blank = step.op == kOtpBlank;
        e.CmpMaskSet(e.m_DataCompMask);
        if (blank) e.CmpDataSet(0xFFFF);
        for (u32 w = 0; w < length; ++w) {
          const u16 expected = blank ? (u16)0xFFFF : StdNandPageWord(e, place, w);
          if (!blank) e.CmpDataSet(expected);
          const u16 m = e.GangRead();
          if (m && !e.MisCompare(blank ? AlgorithmTypes::BLANKCHECK : AlgorithmTypes::VERIFY, (u8)(m & 0xFF),
                                 report_base + w, expected)) {
            r = blank ? OP_BLANK_FAIL : OP_VERIFY_FAIL;
            break;
          }
        }
      }
    }
  }
  if (step.op == kOtpBlank && i == otp.otp_entry_count)
    dbgprintf("StdNand::BlankCheck()  BlankCheck OTP pages finished\n");
  return r;
}
}  // namespace

bool StdNandOtpTakes(StdNand& e, const ImagePageInfo& impi, u64 at) {
  if (!e.m_pOTPInfo) return false;
  const NAND_OTP_Info& otp = *e.m_pOTPInfo;
  for (u32 i = 0; i < otp.otp_entry_count; ++i) {
    const NAND_OTP_Entry& entry = otp.otp_entries[i];
    if (!OtpInWindow(e, entry, impi)) continue;
    u64 start = 0;
    u32 length = 0;
    SectorOf(e, entry.otp_sector, start, length);
    const u64 from = OtpWindowOffset(e, impi, start);
    if (at >= from && at - from < (u64)length * e.m_DataWidth / 8u) return true;
  }
  return false;
}

OP_RESULT_E StdNand::ProgramOTP(ImagePageInfo& impi) { return RunOtp(*this, {kOtpProgram, &impi}); }

OP_RESULT_E StdNand::VerifyOTP(ImagePageInfo& impi) { return RunOtp(*this, {kOtpVerify, &impi}); }

OP_RESULT_E StdNand::ReadOTP(ImagePageInfo& impi) { return RunOtp(*this, {kOtpRead, &impi}); }

OP_RESULT_E StdNand::BlankCheckOTP() {
  dbgprintf("StdNand::BlankCheckOTP()\n");
  return RunOtp(*this, {kOtpBlank, nullptr});
}

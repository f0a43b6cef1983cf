// NANDHardwareAPI: object, set-up and defaults, pins and bus cycles, compares.
#include <cstdio>
#include <new>

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "NANDAPI_internal.h"
#include "dbgport.h"

using namespace nandapi;

u32 GetAdxRegValue(PIN_NAME_E pin) { return pin >= 160 && pin <= 191 ? 1u << (pin - 160) : 0u; }

// ---- Object ---------------------------------------------------------------

NANDHardwareAPI* NANDHardwareAPI::CreateObj() {
  void* p = LM_Phapi::AlignedObjGet(sizeof(NANDHardwareAPI), alignof(NANDHardwareAPI));
  return p ? new (p) NANDHardwareAPI() : nullptr;
}

void NANDHardwareAPI::DeleteObj() {
  this->~NANDHardwareAPI();
  LM_Phapi::AlignedBufFree(this);
}

NANDHardwareAPI::NANDHardwareAPI()
    : m_fpga_base(0),
      m_qf_half_units(0),
      m_data_mask(0),
      m_pin_mask(0),
      m_hostpin_flags(0),
      m_ale_bit(0),
      m_cle_bit(0),
      m_second_buf_units(0),
      m_api_p(nullptr),
      m_pinCE(0),
      m_pinWE(0),
      m_pinOE(0),
      m_pinALE(0),
      m_pinCLE(0),
      m_fpga_version(12),
      m_fpga_revision(0),
      m_qf_revision(0),
      m_data_width(8),
      m_legacy(false),
      m_speedup(false),
      m_ErrBitsAllowedPerSector(0),
      m_sector_structure(0) {}

NANDHardwareAPI::~NANDHardwareAPI() {
  if (!RegistersReady()) return;
  // A raise cannot leave a destructor: the host has recorded it already.
  try {
    RestoreHWDefaults();
  } catch (...) {
  }
}

void NANDHardwareAPI::ExceptionThrow(unsigned int code, unsigned short line, const char* file, const char* message) {
  if (m_api_p) m_api_p->ExceptionThrow(code, line, file, message);
  LM_Phapi::ExceptionThrow(code, line, file, message);  // no host: prints only
}

// ---- Initialize -----------------------------------------------------------

int NANDHardwareAPI::Initialize(FlashProgAPI* api, bool legacy) {
  m_legacy = legacy;
  m_api_p = api;
  if (!api) return 1;

  m_single_port = Reg16(api->SingleSktBaseAddrGet());
  m_gang_port = Reg16(api->GangSktBaseAddrGet());
  m_cmp_data_port = Reg16(api->CompareDataAddrGet());
  m_addr_ctrl_reg = Reg32(api->FPGARegAddrGet(4));
  for (u32 i = 0; i < 4; ++i) m_addr_reg[i] = Reg16(api->FPGARegAddrGet(i));
  for (u32 i = 0; i < 4; ++i) m_dut_data_reg[i] = Reg16(api->FPGARegAddrGet(13 + i));
  m_addr_sel_reg = Reg16(api->FPGARegAddrGet(7));
  m_nand_mode_reg = Reg16(api->FPGARegAddrGet(26));
  m_pin_route_reg = Reg16(api->FPGARegAddrGet(21));
  m_legacy_ctrl_reg = Reg32(api->FPGARegAddrGet(8));
  m_legacy_ctrl2_reg = Reg16(api->FPGARegAddrGet(9));
  m_ext_pin_ctrl_reg = Reg16(api->FPGARegAddrGet(5));

  const u32 b = m_addr_ctrl_reg.Addr() & 0xFFFF0000u;
  m_fpga_base = b;
  m_SM_CTRL_REG = Reg32(b + kSmCtrl);
  m_SM_COUNT_REG = Reg32(b + kSmCount);
  m_SM_START_ADDR_REG = Reg32(b + kSmStartAddr);
  m_SM_COMP_Q_REG = Reg32(b + kSmCompQ);
  m_SM_DATA_MASK_REG = Reg32(b + kSmDataMask);
  m_SM_PIN_MASK_REG = Reg32(b + kSmPinMask);
  m_SM_HOSTPIN_REG = Reg32(b + kSmHostPin);
  m_SM_PIN_CFG_REG = Reg32(b + kSmPinCfg);
  m_SM_ERRBITS_REG = Reg32(b + kSmErrBits);
  m_EXT_PIN_REG = Reg32(b + kExtPin);
  m_SM_BUSYWAIT_REG = Reg32(b + kSmBusyWait);
  m_QF_OFFSET_REG = Reg32(b + kQfOffset);
  m_MS_BRAM_ADDR_REG = Reg32(b + kMsBramAddr);
  m_MS_CTRL_REG = Reg32(NAND_MS_CTRL_ADDR);
  m_MS_LEN_REG = Reg32(NAND_MS_LEN_ADDR);
  m_MS_LEN2_REG = Reg32(NAND_MS_LEN2_ADDR);
  m_QF_PAGE_WINDOW = Reg32(NAND_QF_PAGE_WINDOW_ADDR);
  m_FREE_RUN_COUNTER = Reg16(NAND_FREE_RUN_COUNTER_ADDR);
  m_FPGA_BRAM_p = Reg32(b + kBram);
  m_sm_addr_area_p = Reg32(b + kAddrArea);
  m_FPGA_BRAM3_p = Reg32(b + kBram3);
  m_err_record_ram_p = Reg32();

  const u32 ver = Reg32(api->FPGARegAddrGet(12)).Get();
  m_fpga_version = (u16)(ver & 0xFFFF);
  m_fpga_revision = (u8)(ver >> 24);
  const u8 rev = m_fpga_revision;
  char text[128];
  std::snprintf(text, sizeof text, "FPGA version (0x%X; revision %d)\n", m_fpga_version, rev);
  dbgprintf("%s", text);
  api->Post2EvtLog(text);

  const u16 v = m_fpga_version;
  if ((v & 0xF000) == 0) {
    if (v < 8) {
      std::snprintf(text, sizeof text,
                    "I expect to see a standard FPGA version 8 or higher, but this is version 0x%X\n", v);
      api->Post2EvtLog(text);
      ExceptionThrow(EXC_CONFIG, __LINE__, kFile, "wrong FPGA version");
      return 0;
    }
    std::snprintf(text, sizeof text, "Using standard FPGA (0x%X)\n", v);
    api->Post2EvtLog(text);
  } else if (v == 0xF019) {
    std::snprintf(text, sizeof text, "Using Nandx16 TSOP FPGA (0x%X)\n", v);
    api->Post2EvtLog(text);
  } else if (v == 0xF110 || v == 0xF111 || v == 0xF116) {
    std::snprintf(text, sizeof text, "Using Nand accelerated FPGA (0x%X; revision %d)\n", v, rev);
    api->Post2EvtLog(text);
    m_speedup = true;
    if (v == 0xF116) m_err_record_ram_p = Reg32(b + kErrRecords);
    if (v != 0xF116 && rev < 3) {
      std::snprintf(text, sizeof text, "obsolete FPGA revision 0x%X", rev);
      dbgprintf("%s\n", text);
      m_speedup = false;
      ExceptionThrow(EXC_ASSERT, __LINE__, kFile, text);
      return 0;
    }
  } else if (v == 0xF112 || v == 0xF117) {
    std::snprintf(text, sizeof text, "Using Nand-QF FPGA (0x%X; revision %d)\n", v, rev);
    api->Post2EvtLog(text);
    m_speedup = true;
    m_qf_revision = rev;
    m_fpga_revision = 0;
    m_FPGA_BRAM_p = Reg32(b + kQfBram);
    m_FPGA_BRAM3_p = Reg32(b + kQfBram3);
    if (v == 0xF117) m_err_record_ram_p = Reg32(b + kErrRecords);
    if (v == 0xF112 && rev < 2) {
      std::snprintf(text, sizeof text, "obsolete FPGA revision 0x%X", rev);
      dbgprintf("%s\n", text);
      ExceptionThrow(EXC_ASSERT, __LINE__, kFile, text);
      return 0;
    }
  }

  LM_PhapiEnsureInit();
  theLM_Phapi.SetFPGAAccessWS(-1);

  if (m_speedup) FPGARegisterTest();

  u32 value = 0;
  m_ErrBitsAllowedPerSector = api->SFValueGet("Error bits allowed per sector", &value) ? (u8)value : 0;
  if (m_ErrBitsAllowedPerSector != 0 && !HasBitErrRecords()) {
    m_ErrBitsAllowedPerSector = 0;
    ExceptionThrow(EXC_CONFIG, __LINE__, kFile,
                   "!!!!!System or FPGA or 16bits can't support Error Bits for Sector, DISABLED IT!!!!!\n");
  }
  if (m_ErrBitsAllowedPerSector != 0)
    dbgprintf("ErrBitsAllowedPerSector = #%d \n", m_ErrBitsAllowedPerSector);
  else
    dbgprintf("Error Bits Checking for Sector Disabled\n");

  value = 0;
  m_sector_structure = api->SFValueGet("sector structure for error bits", &value) ? (u8)value : 0;
  if (m_ErrBitsAllowedPerSector != 0) {
    if (m_sector_structure == 0)
      dbgprintf("Sector Structre for Error Bits: 528B (continuous from main area to spare area)\n");
    else if (m_sector_structure == 1)
      dbgprintf("Sector Structre for Error Bits:  528B (512B of main area + 16 of spare area)\n");
  }
  return 0;
}

// ---- Defaults -------------------------------------------------------------

void NANDHardwareAPI::SetFPGADefaults() {
  const Reg32 regs[] = {m_SM_COUNT_REG, m_SM_START_ADDR_REG, m_SM_DATA_MASK_REG, m_SM_PIN_MASK_REG,
                        m_SM_HOSTPIN_REG, m_SM_START_ADDR_REG, m_SM_PIN_CFG_REG};
  for (const Reg32& r : regs) r = 0u;
  SM_Clear();
  if (IsDUTSpecificCESupported()) ExtPinEnable(false);
  for (const Reg32& r : regs) {
    if (r.Get() != 0) {
      ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "SetFPGADefaults: Register reset fail");
      return;
    }
  }
}

void NANDHardwareAPI::RestoreHWDefaults() {
  LM_PhapiEnsureInit();
  theLM_Phapi.SetNandLegacyMode(false);
  LM_PhapiEnsureInit();
  theLM_Phapi.SetFPGAAccessWS(-1);
  if (m_api_p) m_api_p->HWModeSet(0);
  m_nand_mode_reg &= (u16)~0x100u;
  if (m_speedup) {
    SM_ResetSwitchMask();
    SM_Clear();
  }
}

// ---- Pins -----------------------------------------------------------------

void NANDHardwareAPI::InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E oe, PIN_NAME_E ale, PIN_NAME_E cle) {
  m_pinCE = ce;
  m_pinWE = we;
  m_pinOE = oe;
  m_pinALE = ale;
  m_pinCLE = cle;
  m_pin_mask = 0;
  m_hostpin_flags = 0;
  m_SM_PIN_CFG_REG = 0u;
  m_api_p->AllPinsInit(16);

  if (m_legacy) {
    LM_PhapiEnsureInit();
    theLM_Phapi.SetNandLegacyMode(true);
    m_legacy_ctrl_reg |= 0x0Fu;
    m_legacy_ctrl_reg |= 0x30u;
    m_legacy_ctrl_reg &= ~0xC0u;
    m_legacy_ctrl2_reg &= (u16)~0x3u;
    m_cle_bit = 0x10;
    m_ale_bit = 0x20;
    m_nand_mode_reg |= (u16)0x100u;
    m_pin_mask = 0xF0;
    m_hostpin_flags = 0;
    if (!(we == 166 && oe == 167 && ale == 165 && cle == 164)) {
      ExceptionThrow(EXC_ASSERT, __LINE__, kFile, nullptr);
      return;
    }
  } else {
    if (oe == 5 || oe == 9) {
      m_hostpin_flags |= 1;
    } else if (oe == 187) {
      m_pin_route_reg = (u16)((m_pin_route_reg.Get() & 0xF000u) | 0x800u);
      m_pin_mask |= 0x08000000u;
      m_SM_PIN_CFG_REG |= 0x00400000u;
    } else {
      ExceptionThrow(EXC_NOT_SUPPORTED, __LINE__, kFile, "unsupported setting for OE pin");
      return;
    }
    if (we == 6 || we == 10) {
      m_hostpin_flags |= 2;
    } else if (we == 186) {
      m_pin_route_reg = (u16)((m_pin_route_reg.Get() & 0xFC00u) | 0x100u);
      m_pin_mask |= 0x04000000u;
    } else {
      ExceptionThrow(EXC_NOT_SUPPORTED, __LINE__, kFile, "unsupported setting for WE pin");
      return;
    }
    if (!m_speedup) {
      m_ale_bit = GetAdxRegValue(ale);
      if (m_ale_bit == 0) {
        ExceptionThrow(EXC_NOT_SUPPORTED, __LINE__, kFile, "unsupported setting for ALE pin");
        return;
      }
      m_cle_bit = GetAdxRegValue(cle);
      if (m_cle_bit == 0) {
        ExceptionThrow(EXC_NOT_SUPPORTED, __LINE__, kFile, "unsupported setting for CLE pin");
        return;
      }
    } else {
      if (ale == 178) {
        m_ale_bit = 0x40000u;
      } else if (ale == 188) {
        m_ale_bit = 0x10000000u;
        m_SM_PIN_CFG_REG |= 0x02000000u;
      } else if (ale == 190) {
        m_ale_bit = 0x40000000u;
        m_SM_PIN_CFG_REG |= 0x20000000u;
      } else {
        ExceptionThrow(EXC_NOT_SUPPORTED, __LINE__, kFile, "unsupported setting for ALE pin");
        return;
      }
      m_pin_mask |= m_ale_bit;
      if (cle == 177) {
        m_cle_bit = 0x20000u;
      } else if (cle == 189) {
        m_cle_bit = 0x20000000u;
        m_SM_PIN_CFG_REG |= 0x0C000000u;
      } else {
        ExceptionThrow(EXC_NOT_SUPPORTED, __LINE__, kFile, "unsupported setting for CLE pin");
        return;
      }
      m_pin_mask |= m_cle_bit;
    }
    m_api_p->PinFunctionSet(ale, 1, 0);
    m_api_p->PinFunctionSet(cle, 1, 0);
    m_api_p->PinFunctionSet(ce, 1, 1);
    m_api_p->PinFunctionSet(we, 4, 1);
    m_api_p->PinFunctionSet(oe, 4, 1);
  }
  m_addr_ctrl_reg &= ~m_cle_bit;
  m_addr_ctrl_reg &= ~m_ale_bit;
}

void NANDHardwareAPI::PinSet(PIN_NAME_E pin, PIN_LEVEL_E level) {
  if (m_legacy && pin == 8) {
    if (level == PIN_LOW) {
      LM_PhapiEnsureInit();
      m_addr_ctrl_reg &= ~(u32)(theLM_Phapi.ActiveDUTMaskGet() & 0xF);
    } else if (level == PIN_HIGH) {
      m_addr_ctrl_reg |= 0xFu;
    } else {
      ExceptionThrow(EXC_CONFIG, __LINE__, kFile, nullptr);
    }
    return;
  }
  m_api_p->PinSet(pin, level, 0, 0);
}

void NANDHardwareAPI::SetCLE(bool on) {
  if (on)
    m_addr_ctrl_reg |= m_cle_bit;
  else
    m_addr_ctrl_reg &= ~m_cle_bit;
}

void NANDHardwareAPI::SetALE(bool on) {
  if (on)
    m_addr_ctrl_reg |= m_ale_bit;
  else
    m_addr_ctrl_reg &= ~m_ale_bit;
}

void NANDHardwareAPI::AddrWriteSet(const unsigned short* addr) {
  for (u32 i = 0; i < 4; ++i) m_addr_reg[i] = addr[i];
  const u16 saved = m_addr_sel_reg.Get();
  m_addr_sel_reg = (u16)0xFFFF;
  SetALE(true);
  m_gang_port = (u16)0;
  SetALE(false);
  m_addr_sel_reg = saved;
  for (u32 i = 0; i < 4; ++i) m_addr_reg[i] = (u16)0;
}

void NANDHardwareAPI::DataWriteBuff8(const unsigned char* data, u32 n) {
  for (u32 i = 0; i < n; ++i) m_gang_port = (u16)data[i];
}

void NANDHardwareAPI::DataWriteBuff16(const unsigned short* data, u32 n) {
  const u8* p = reinterpret_cast<const u8*>(data);
  for (u32 i = 0; i < n; ++i) m_gang_port = be16_get(p + 2 * i);
}

void NANDHardwareAPI::SetDataPins(unsigned short value, bool write) {
  if (!m_legacy) return;
  m_addr_ctrl_reg |= 0x40u;
  m_legacy_ctrl_reg |= 0x40u;
  if (write)
    m_gang_port = value;
  else
    (void)m_gang_port.Get();
  m_legacy_ctrl_reg &= ~0x40u;
}

namespace {
// Field shift in EXT_PIN_REG and presence bit in register 5 of each external pin.
struct ExtPin {
  PIN_NAME_E pin;
  u32 shift;
  u16 presence;
};
const ExtPin kExtPins[] = {{225, 0, 0x8},  {226, 4, 0x10}, {227, 8, 0x20},   {228, 12, 0x40},
                           {4, 16, 0x4},   {8, 16, 0x4},   {26, 20, 0x8000}};
}  // namespace

void NANDHardwareAPI::ExtPinSet(PIN_NAME_E pin, PIN_LEVEL_E level, unsigned char duts) {
  if (!IsDUTSpecificCESupported()) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "assert failed: IsDUTSpecificCESupported()==true");
    return;
  }
  const ExtPin* e = nullptr;
  for (const ExtPin& x : kExtPins)
    if (x.pin == pin) e = &x;
  if (!e || (level != PIN_LOW && level != PIN_HIGH)) {
    ExceptionThrow(EXC_ARG_RANGE, __LINE__, kFile, nullptr);
    return;
  }
  const u32 bits = (u32)(duts & 0xF) << e->shift;
  if (level == PIN_HIGH)
    m_EXT_PIN_REG |= bits;
  else
    m_EXT_PIN_REG &= ~bits;
}

void NANDHardwareAPI::ExtPinEnable(bool on) {
  if (!IsDUTSpecificCESupported()) {
    ExceptionThrow(EXC_ASSERT, __LINE__, kFile, "assert failed: IsDUTSpecificCESupported()==true");
    return;
  }
  if (!on) {
    m_ext_pin_ctrl_reg &= (u16)~0x4000u;
    return;
  }
  const u16 present = m_ext_pin_ctrl_reg.Get();
  u32 v = 0;
  for (const ExtPin& x : kExtPins)
    if (present & x.presence) v |= 0xFu << x.shift;
  m_EXT_PIN_REG = v;
  m_ext_pin_ctrl_reg |= (u16)0x4000u;
}

// ---- Compares -------------------------------------------------------------

unsigned short NANDHardwareAPI::DataCompareBuff8(const unsigned char* data, u32 n) {
  u16 result = 0;
  for (u32 i = 0; i < n; ++i) {
    m_cmp_data_port = (u16)data[i];
    result |= m_gang_port.Get();
  }
  return result;
}

unsigned short NANDHardwareAPI::DataCompareBuff16(const unsigned short* data, u32 n) {
  const u8* p = reinterpret_cast<const u8*>(data);
  u16 result = 0;
  for (u32 i = 0; i < n; ++i) {
    m_cmp_data_port = be16_get(p + 2 * i);
    result |= m_gang_port.Get();
  }
  return result;
}

namespace {
// One element of a counting compare: counts the differing bits of each flagged
// DUT still within the allowance; records the element that pushes it over.
template <class Api>
void CountElement(Api& api, u32 index, u16 flags, u16 bits, int allowed, s64* count, u32* result) {
  if ((flags & 0xF) == 0) return;
  bool have_expected = false;
  u16 expected = 0;
  for (u32 d = 0; d < 4; ++d) {
    if (!(flags & (1u << d)) || count[d] > allowed) continue;
    if (!have_expected) {
      expected = api.m_cmp_data_port.Get();
      have_expected = true;
    }
    count[d] += PopCount16((u16)((api.m_dut_data_reg[d].Get() ^ expected) & bits));
    if (result && count[d] > allowed) {
      const u32 c = count[d] > 255 ? 255u : (u32)count[d];
      result[d] = (index & 0xFFFFFFu) | c << 24;
    }
  }
}

u16 ExceededMask(const s64* count, int allowed) {
  u16 mask = 0;
  for (u32 d = 0; d < 4; ++d)
    if (count[d] > allowed) mask |= (u16)(1u << d);
  return mask;
}
}  // namespace

unsigned short NANDHardwareAPI::DataCompareBuff8(const unsigned char* data, u32 n, int allowed, u32* result) {
  s64 count[4] = {0, 0, 0, 0};
  for (u32 i = 0; i < n; ++i) {
    m_cmp_data_port = (u16)data[i];
    CountElement(*this, i, m_gang_port.Get(), 0x00FF, allowed, count, result);
  }
  return ExceededMask(count, allowed);
}

unsigned short NANDHardwareAPI::DataCompareBuff16(const unsigned short* data, u32 n, int allowed, u32* result) {
  const u8* p = reinterpret_cast<const u8*>(data);
  s64 count[4] = {0, 0, 0, 0};
  for (u32 i = 0; i < n; ++i) {
    m_cmp_data_port = be16_get(p + 2 * i);
    CountElement(*this, i, m_gang_port.Get(), 0xFFFF, allowed, count, result);
  }
  return ExceededMask(count, allowed);
}

u32 NANDHardwareAPI::GetBitErrStatus(unsigned char (*counts)[4], unsigned short main_bytes) {
  const u32 reg = m_SM_ERRBITS_REG.Get();
  if (!HasBitErrRecords() || reg == 0 || m_ErrBitsAllowedPerSector == 0 || !counts) return reg;
  LM_PhapiEnsureInit();
  const u16 active = theLM_Phapi.ActiveDUTMaskGet() & 0xF;
  // Per DUT: the register's count, the bits its records hold, its records that
  // stopped at 15 and the sectors of those.
  u32 want[4] = {0, 0, 0, 0}, recorded[4] = {0, 0, 0, 0}, saturated[4] = {0, 0, 0, 0};
  u16 saturated_rows[4] = {0, 0, 0, 0};
  u32 total = 0;
  for (u32 d = 0; d < 4; ++d)
    if (active & (1u << d)) total += want[d] = (reg >> (8 * d)) & 0xFF;
  if (total == 0) return reg;
  dbgprintf("dwErrBRegValue = 0x%X\n", reg);
  const u32 bus_bytes = m_data_width / 8 ? m_data_width / 8 : 1;
  bool full = false;  // the record memory ran out
  for (u32 k = 0; k < 255; ++k) {
    const u32 rec = m_err_record_ram_p[k].Get();
    dbgprintf("ErrBRecord = 0x%X\n", rec);
    full = rec != 0;
    const u32 bytes = (rec >> 16) * bus_bytes;
    for (u32 d = 0; d < 4; ++d) {
      const u32 n = (rec >> (4 * d)) & 0xF;
      if (!(active & (1u << d)) || n == 0) continue;
      recorded[d] += n;
      u32 sector;
      if (m_sector_structure == 0)
        sector = bytes / 528;
      else if (m_sector_structure == 1)
        sector = bytes < main_bytes ? bytes / 512 : (bytes - main_bytes) / 16;
      else
        continue;
      if (sector < NAND_BITERR_SECTOR_ROWS) {
        counts[sector][d] = (unsigned char)(counts[sector][d] + n);
        if (n == 15) {
          ++saturated[d];
          saturated_rows[d] = (u16)(saturated_rows[d] | 1u << sector);
        }
      }
    }
    // Every DUT's count found (a DUT whose register stopped at 255 may have more).
    bool found = true;
    for (u32 d = 0; d < 4; ++d) found = found && recorded[d] >= want[d];
    if (found) return reg;
  }
  if (m_sector_structure > 1) return reg;
  // A record stops at 15 bits a DUT, the register does not. The bits a DUT's
  // records fall short of its register count go to the sectors of its saturated
  // records when those can hide them (a word holds at most bus-width bits), to
  // every sector otherwise: each sector is judged on at least its true count.
  const u32 hidden_per_record = m_data_width > 15 ? m_data_width - 15u : 0;
  for (u32 d = 0; d < 4; ++d) {
    if (recorded[d] >= want[d]) continue;
    const u32 missing = want[d] - recorded[d];
    const bool placed = !full && missing <= saturated[d] * hidden_per_record;
    for (u32 i = 0; i < NAND_BITERR_SECTOR_ROWS; ++i) {
      if (placed && !(saturated_rows[d] & (1u << i))) continue;
      const u32 c = counts[i][d] + missing;
      counts[i][d] = (unsigned char)(c > 255 ? 255 : c);
    }
  }
  return reg;
}

// Driver of the programmer's FPGA NAND bus: register model, FPGA variant
// detection, pins and bus cycles, compares with per-socket bit-error counts, the
// page state machine, the Quillfast page pipeline and the FPGA self-tests.
//
// DUT masks: bit i = DUT i + 1 (socket 4 - i). Every FPGA access goes through
// platform/bus.h at the width named below.
//
// Data buffers (the 16-bit data forms, CopyData2BRAM, QF_CopyBRAMBuffer) are read
// and written as the target's processor sees memory: a 16-bit element is the
// big-endian byte pair at its address, a 32-bit block-RAM word the big-endian
// four bytes, whatever the host's byte order. Build 16-bit page data with
// be16_put (types.h). Address arrays (AddrWriteSet, SM_SetNandAddr) are values.
#pragma once
#include "AlgTypes.h"
#include "FlashProgAPI.h"
#include "bus.h"

// What the engine hands the hardware interface (filled by StdNand::InitAPIParams).
struct NAND_API_PARMS {
  u32 page_words;     // main plus spare words per page
  u32 addr_cycles;    // address bytes per page address
  u32 bus_width;      // 8 or 16
  u32 wait_states;    // FPGA wait states
  u8 two_byte_read;   // the device takes a two-byte read command (0x00 .. 0x30)
  u32 busy_delay_us;  // delay before busy polling
};

// Board-fixed addresses and block-RAM sizes.
constexpr u32 QF_PAGE_RAM_SIZE = 0x4800u;
constexpr u32 NAND_MS_CTRL_ADDR = 0xFA800218u;
constexpr u32 NAND_MS_LEN_ADDR = 0xFA800228u;
constexpr u32 NAND_MS_LEN2_ADDR = 0xFA800240u;
constexpr u32 NAND_QF_PAGE_WINDOW_ADDR = 0xFA824000u;
constexpr u32 NAND_FREE_RUN_COUNTER_ADDR = 0xFA20099Cu;
// Rows of the per-sector count array GetBitErrStatus fills.
constexpr unsigned NAND_BITERR_SECTOR_ROWS = 16;

// 1 << (pin - 160) for pin codes 160..191 (bits of register 4), else 0.
u32 GetAdxRegValue(PIN_NAME_E pin);

class NANDHardwareAPI {
 public:
  // ---- Object, set-up and defaults ----
  // Constructs an object in a new aligned-pool block; null when the pool is full.
  static NANDHardwareAPI* CreateObj();
  // Runs the destructor in place and releases the pool block (must be the last one taken).
  void DeleteObj();
  NANDHardwareAPI();
  // Restores the hardware defaults when Initialize got as far as the registers;
  // a raise inside it is swallowed (the host has recorded it).
  virtual ~NANDHardwareAPI();
  NANDHardwareAPI(const NANDHardwareAPI&) = delete;
  NANDHardwareAPI& operator=(const NANDHardwareAPI&) = delete;

  // 1 when api is null (nothing else done); else 0 after the set-up. Runs the
  // FPGA self-tests on accelerated FPGAs.
  int Initialize(FlashProgAPI* api, bool legacy);
  void SetFPGADefaults();
  void RestoreHWDefaults();
  bool SpeedUpInstalled() const { return m_speedup; }
  bool IsDUTSpecificCESupported() const { return m_speedup && m_fpga_revision >= 5; }
  bool IsQFSupported() const { return m_qf_revision >= 2 || m_fpga_version == 0xF117; }
  // FPGAs 0xF116 and 0xF117 keep per-position bit-error records.
  bool HasBitErrRecords() const { return !m_err_record_ram_p.IsNull(); }
  // Raises through the host (does not return); without a host it prints and returns.
  void ExceptionThrow(unsigned int code, unsigned short line, const char* file, const char* message);

  // ---- Pins and bus cycles ----
  void InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E oe, PIN_NAME_E ale, PIN_NAME_E cle);
  void PinSet(PIN_NAME_E pin, PIN_LEVEL_E level);
  void SetCLE(bool on);
  void SetALE(bool on);
  // One address cycle: addr[0..3] is the byte of DUT 1..4.
  void AddrWriteSet(const unsigned short* addr);
  void DataWriteBuff8(const unsigned char* data, u32 n);
  void DataWriteBuff16(const unsigned short* data, u32 n);
  void SetDataPins(unsigned short value, bool write);
  void ExtPinSet(PIN_NAME_E pin, PIN_LEVEL_E level, unsigned char duts);
  void ExtPinEnable(bool on);

  // ---- Compares ----
  // Mask of DUTs that differed in any element (OR of the gang port's flags).
  unsigned short DataCompareBuff8(const unsigned char* data, u32 n);
  unsigned short DataCompareBuff16(const unsigned short* data, u32 n);
  // Counting forms: mask of DUTs whose bit-error count exceeds `allowed`.
  // result[d] (may be null) = element index | min(count, 255) << 24 for each DUT
  // that exceeded, written when it first did; other entries are left alone.
  // Counts above 255 read as 255, so allowances above 254 cannot be told apart.
  unsigned short DataCompareBuff8(const unsigned char* data, u32 n, int allowed, u32* result);
  unsigned short DataCompareBuff16(const unsigned short* data, u32 n, int allowed, u32* result);
  // Sorts the state machine's bit-error records into counts[sector][dut]
  // (NAND_BITERR_SECTOR_ROWS rows; records beyond them are not sorted). Returns
  // the error-bit register.
  u32 GetBitErrStatus(unsigned char (*counts)[4], unsigned short main_bytes);

  // ---- Page state machine ----
  void SM_InitNandParameters(const NAND_API_PARMS* p);
  void SM_Clear();
  // addr[0..4]: one word per address cycle, DUT i's byte in bits 8i..8i+7.
  void SM_SetNandAddr(const u32* addr, bool second);
  void SM_SetInterleavedVerify(bool on);
  void SM_SetSwitchMask(int mux, int input);
  void SM_ResetSwitchMask();
  void CopyData2BRAM(const unsigned char* data, bool second, u32 nbytes);
  void SM_DataWriteBuff8(u32 length, bool second);
  int SM_DataCompareBuff8(u32 length, bool second, bool mode);
  // Result byte: bit i of 0..3 = DUT i + 1 failed (bits 4..7 timed out); 0xFF = machine failed.
  unsigned char SM_ProgData_GetResult();
  unsigned char SM_VerData_GetResult();

  // ---- Quillfast page pipeline and mass-storage loader ----
  void QF_StartOp(AlgorithmTypes::DEV_OP_E op, u32 length, u32 offset, bool mode, bool set_length, bool second);
  void QF_CopyBRAMBuffer(unsigned char* dst, u32 nbytes, u32 offset, bool set_length);
  void QF_SetBRAM_Mux(int mux);
  void QF_DataInputSel(int sel);
  void QF_MassStorageSetAddrWrapMode(int on);
  bool QF_MassStorageGetCurrentBRAMBuffer();
  void QF_MassStorageSetBRAMAddr(u32 addr);
  void QF_Reset();
  void SD_MassStorageSetNumPages(int pages);
  void SD_MassStorageLoad(int pages);
  void SD_MassStorageLoad(bool buffer);
  void SD_MassStorageWaitDone();

  // ---- FPGA self-tests (raise on failure) ----
  void FPGARegisterTest();
  void FPGATest_BRAM();

  // ---- Registers by host index ----
  Reg16 m_addr_reg[4];        // 0..3: address byte / data word per DUT
  Reg32 m_addr_ctrl_reg;      // 4: chip enables, ALE, CLE; defines B
  Reg16 m_ext_pin_ctrl_reg;   // 5
  Reg16 m_addr_sel_reg;       // 7
  Reg32 m_legacy_ctrl_reg;    // 8
  Reg16 m_legacy_ctrl2_reg;   // 9
  Reg16 m_dut_data_reg[4];    // 13..16: data of each DUT in the last read cycle
  Reg16 m_pin_route_reg;      // 21
  Reg16 m_nand_mode_reg;      // 26
  // Host ports.
  Reg16 m_single_port;
  Reg16 m_gang_port;
  Reg16 m_cmp_data_port;
  // Registers by offset from B.
  u32 m_fpga_base;
  Reg32 m_SM_CTRL_REG, m_SM_COUNT_REG, m_SM_START_ADDR_REG, m_SM_COMP_Q_REG;
  Reg32 m_SM_DATA_MASK_REG, m_SM_PIN_MASK_REG, m_SM_HOSTPIN_REG, m_SM_PIN_CFG_REG;
  Reg32 m_SM_ERRBITS_REG, m_EXT_PIN_REG, m_SM_BUSYWAIT_REG, m_QF_OFFSET_REG;
  Reg32 m_MS_BRAM_ADDR_REG;
  // Board registers.
  Reg32 m_MS_CTRL_REG, m_MS_LEN_REG, m_MS_LEN2_REG;
  Reg32 m_QF_PAGE_WINDOW;
  Reg16 m_FREE_RUN_COUNTER;
  // Block RAM.
  Reg32 m_FPGA_BRAM_p;
  Reg32 m_sm_addr_area_p;
  Reg32 m_FPGA_BRAM3_p;
  Reg32 m_err_record_ram_p;  // null on FPGAs without bit-error records

  // ---- Members ----
  u32 m_qf_half_units;
  u32 m_data_mask;
  u32 m_pin_mask;
  u32 m_hostpin_flags;
  u32 m_ale_bit, m_cle_bit;
  u32 m_second_buf_units;
  FlashProgAPI* m_api_p;
  PIN_NAME_E m_pinCE, m_pinWE, m_pinOE, m_pinALE, m_pinCLE;
  u16 m_fpga_version;
  u8 m_fpga_revision;
  u8 m_qf_revision;
  u8 m_data_width;
  bool m_legacy;
  bool m_speedup;
  u8 m_ErrBitsAllowedPerSector;
  u8 m_sector_structure;

 private:
  bool RegistersReady() const { return m_api_p != nullptr && !m_addr_ctrl_reg.IsNull(); }
  Reg32 SecondBuffer() const;
  void StartSmOp(u32 length, bool second, u32 start_bit);
  u32 WaitSmIdle(u32 max_reads);
};

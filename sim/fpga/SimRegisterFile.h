// The simulated programmer's bus: the FPGA register file, block RAM, board
// registers, the free-running counter and the processor's memory-controller
// chip-select registers, behind the module's bus seam. Plain storage only; the
// FPGA's behaviour is SimFpga's.
#pragma once
#include <unordered_map>
#include <vector>

#include "bus.h"
#include "fpga/SimAddressMap.h"

class SimRegisterFile : public BusBackend {
 public:
  // Board type 1: FPGA on chip select 3; 2: on chip select 0; 0: not recognised.
  explicit SimRegisterFile(int board_type = 1, u32 fpga_version = 0x0008, u8 fpga_revision = 0);
  virtual ~SimRegisterFile();
  SimRegisterFile(const SimRegisterFile&) = delete;
  SimRegisterFile& operator=(const SimRegisterFile&) = delete;

  void Bind();    // becomes the module's bus
  void Unbind();

  void SetBoardType(int board_type);
  void SetFpgaVersion(u32 version, u8 revision);
  // Wait states in bits 4..7 of the FPGA's chip-select option register.
  void SetChipSelectWaitStates(u32 ws);
  // A frozen free-running counter answers the same value on every read.
  void FreezeFreeRunCounter(bool frozen) { m_free_run_frozen = frozen; }

  // Raw storage access for tests (no side effects).
  u32 Peek(u32 addr, unsigned width) const;
  void Poke(u32 addr, u32 value, unsigned width);

  // Reads and writes with side effects; subclasses extend these.
  u8 Read8(u32 addr) override;
  u16 Read16(u32 addr) override;
  u32 Read32(u32 addr) override;
  void Write8(u32 addr, u8 value) override;
  void Write16(u32 addr, u16 value) override;
  void Write32(u32 addr, u32 value) override;

  u64 AccessCount() const { return m_accesses; }

 protected:
  // Brings storage held back by a subclass up to date (before a raw access).
  virtual void Settle() {}
  // Storage is byte-addressed big-endian, as the target's bus sees it. The FPGA
  // space and the board registers are flat arrays; everything else is sparse.
  u32 Load(u32 addr, unsigned width) const;
  // Counts stores to the memory controller's registers (for caches of them).
  u64 ChipSelectWrites() const { return m_chip_select_writes; }
  // Counts stores to the FPGA's registers (B .. B + kRegisterSpan - 1) but the
  // compare-data register, which a compare writes before every word.
  static constexpr u32 kRegisterSpan = 0x1000u;
  u64 RegisterWrites() const { return m_register_writes; }
  // Counts stores to the FPGA's block RAM (B + kRegisterSpan on); direct writes there note themselves.
  u64 RamWrites() const { return m_ram_writes; }
  void NoteRamWrite() { ++m_ram_writes; }
  // Both counts together: unchanged while neither changes.
  u64 SetupWrites() const { return m_register_writes + m_chip_select_writes; }
  void Store(u32 addr, u32 value, unsigned width);
  // Accesses with the counter's side effect; every Read/Write override ends here.
  u32 PlainRead(u32 addr, unsigned width);
  void PlainWrite(u32 addr, u32 value, unsigned width) { Store(addr, value, width); }

  static constexpr u32 kFpgaSpan = 0x20000u;   // B .. B + 0x1FFFF
  // The FPGA space's bytes, for fast word access at an offset from B.
  u8* FpgaBytes() { return m_fpga.data(); }
  // An FPGA register or cell by its offset from B (inside the FPGA space), no side effects.
  u32 Fpga32(u32 off) const { return be32_get(&m_fpga[off]); }
  u16 Fpga16(u32 off) const { return be16_get(&m_fpga[off]); }
  void SetFpga16(u32 off, u16 v) { be16_put(&m_fpga[off], v); }
  static constexpr u32 kBoardBase = 0xFA800000u;
  static constexpr u32 kBoardSpan = 0x1000u;
  u64 m_accesses = 0;

 private:
  u8* Flat(u32 addr, unsigned width);
  const u8* Flat(u32 addr, unsigned width) const;

  std::vector<u8> m_fpga;
  std::vector<u8> m_board;
  std::unordered_map<u32, u8> m_bytes;
  u16 m_free_run = 0;
  bool m_free_run_frozen = false;
  u64 m_chip_select_writes = 0;
  u64 m_register_writes = 0;
  u64 m_ram_writes = 0;
};

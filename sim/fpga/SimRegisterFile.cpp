/*
 * Keeps the simulated bus's storage as big-endian bytes and turns accesses of 1, 2 or 4 bytes into
 * loads and stores on it. The public reads and writes count one access and go through PlainRead
 * and PlainWrite, which end in Load and Store. Peek and Poke reach the same two uncounted, after
 * letting a subclass settle what it holds back. Store also moves the write counters on, by which
 * cached views of the registers notice a change.
 */
#include "fpga/SimRegisterFile.h"

SimRegisterFile::SimRegisterFile(int board_type, u32 fpga_version, u8 fpga_revision)
    : m_fpga(kFpgaSpan, 0), m_board(kBoardSpan, 0) {
  SetBoardType(board_type);
  SetFpgaVersion(fpga_version, fpga_revision);
}

SimRegisterFile::~SimRegisterFile() { Unbind(); }

void SimRegisterFile::Bind() { BusBind(this); }

void SimRegisterFile::Unbind() {
  // An object that is no longer the bound one leaves the binding alone, so destroying it cannot
  // unbind its successor.
  if (BusBound() == this) BusBind(nullptr);
}

void SimRegisterFile::SetBoardType(int board_type) {
  // Base registers: address in the upper bits, valid bit 0.
  const u32 fpga = simmap::kFpgaBase | 1u, other = 0xFE000001u;
  // Type 0 matches neither line, so both chip selects get the other base.
  Store(simmap::kCs3Base, board_type == 1 ? fpga : other, 4);
  Store(simmap::kCs0Base, board_type == 2 ? fpga : other, 4);
}

void SimRegisterFile::SetFpgaVersion(u32 version, u8 revision) {
  // Version 0xF116 with revision 3 is stored as 0x0300F116.
  Store(simmap::Reg(12), (version & 0xFFFFu) | ((u32)revision << 24), 4);
}

void SimRegisterFile::SetChipSelectWaitStates(u32 ws) {
  for (u32 opt : {simmap::kCs3Option, simmap::kCs0Option}) Store(opt, (Load(opt, 4) & ~0xF0u) | ((ws & 0xF) << 4), 4);
}

u8* SimRegisterFile::Flat(u32 addr, unsigned width) {
  // The subtraction is unsigned, so an address below the base wraps to a huge offset and one
  // comparison checks both ends. A 4-byte access fits up to offset 0x1FFFC; at 0x1FFFD it falls
  // through to the sparse map.
  if (addr - simmap::kFpgaBase <= kFpgaSpan - width) return &m_fpga[addr - simmap::kFpgaBase];
  if (addr - kBoardBase <= kBoardSpan - width) return &m_board[addr - kBoardBase];
  return nullptr;
}

const u8* SimRegisterFile::Flat(u32 addr, unsigned width) const {
  return const_cast<SimRegisterFile*>(this)->Flat(addr, width);
}

u32 SimRegisterFile::Load(u32 addr, unsigned width) const {
  if (const u8* p = Flat(addr, width)) {
    switch (width) {
      case 1: return p[0];
      case 2: return be16_get(p);
      case 4: return be32_get(p);
      default: break;
    }
    u32 v = 0;
    for (unsigned i = 0; i < width; ++i) v = (v << 8) | p[i];
    return v;
  }
  u32 v = 0;
  for (unsigned i = 0; i < width; ++i) {
    auto it = m_bytes.find(addr + i);
    v = (v << 8) | (it == m_bytes.end() ? 0u : it->second);
  }
  return v;
}

void SimRegisterFile::Store(u32 addr, u32 value, unsigned width) {
  if (addr - simmap::kImmr < 0x200u) ++m_chip_select_writes;
  // A store to the two compare-data bytes moves neither counter, so the write before every
  // compared word leaves cached register views valid.
  if (addr - simmap::kFpgaBase < kRegisterSpan && addr - simmap::kCmpData >= 2u) ++m_register_writes;
  else if (addr - simmap::kFpgaBase - kRegisterSpan < kFpgaSpan - kRegisterSpan) ++m_ram_writes;
  if (u8* p = Flat(addr, width)) {
    switch (width) {
      case 1: p[0] = (u8)value; return;
      case 2: be16_put(p, (u16)value); return;
      case 4: be32_put(p, value); return;
      default: break;
    }
    for (unsigned i = 0; i < width; ++i) p[i] = (u8)(value >> (8 * (width - 1 - i)));
    return;
  }
  for (unsigned i = 0; i < width; ++i) m_bytes[addr + i] = (u8)(value >> (8 * (width - 1 - i)));
}

u32 SimRegisterFile::Peek(u32 addr, unsigned width) const {
  const_cast<SimRegisterFile*>(this)->Settle();
  return Load(addr, width);
}
void SimRegisterFile::Poke(u32 addr, u32 value, unsigned width) {
  Settle();
  Store(addr, value, width);
}

u32 SimRegisterFile::PlainRead(u32 addr, unsigned width) {
  // The counter steps before it answers and wraps after 0xFFFF; a byte read takes plain storage
  // and does not step it.
  if (addr == simmap::kFreeRunCounter && width >= 2) {
    if (!m_free_run_frozen) ++m_free_run;
    return m_free_run;
  }
  return Load(addr, width);
}

u8 SimRegisterFile::Read8(u32 addr) {
  ++m_accesses;
  return (u8)PlainRead(addr, 1);
}

u16 SimRegisterFile::Read16(u32 addr) {
  ++m_accesses;
  return (u16)PlainRead(addr, 2);
}

u32 SimRegisterFile::Read32(u32 addr) {
  ++m_accesses;
  return PlainRead(addr, 4);
}

void SimRegisterFile::Write8(u32 addr, u8 value) {
  ++m_accesses;
  PlainWrite(addr, value, 1);
}

void SimRegisterFile::Write16(u32 addr, u16 value) {
  ++m_accesses;
  PlainWrite(addr, value, 2);
}

void SimRegisterFile::Write32(u32 addr, u32 value) {
  ++m_accesses;
  PlainWrite(addr, value, 4);
}

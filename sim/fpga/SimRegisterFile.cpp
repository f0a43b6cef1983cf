#include "fpga/SimRegisterFile.h"

SimRegisterFile::SimRegisterFile(int board_type, u32 fpga_version, u8 fpga_revision) {
  SetBoardType(board_type);
  SetFpgaVersion(fpga_version, fpga_revision);
}

SimRegisterFile::~SimRegisterFile() { Unbind(); }

void SimRegisterFile::Bind() { BusBind(this); }

void SimRegisterFile::Unbind() {
  if (BusBound() == this) BusBind(nullptr);
}

void SimRegisterFile::SetBoardType(int board_type) {
  // Base registers: address in the upper bits, valid bit 0.
  const u32 fpga = simmap::kFpgaBase | 1u, other = 0xFE000001u;
  Store(simmap::kCs3Base, board_type == 1 ? fpga : other, 4);
  Store(simmap::kCs0Base, board_type == 2 ? fpga : other, 4);
}

void SimRegisterFile::SetFpgaVersion(u32 version, u8 revision) {
  Store(simmap::Reg(12), (version & 0xFFFFu) | ((u32)revision << 24), 4);
}

void SimRegisterFile::SetChipSelectWaitStates(u32 ws) {
  for (u32 opt : {simmap::kCs3Option, simmap::kCs0Option}) Store(opt, (Load(opt, 4) & ~0xF0u) | ((ws & 0xF) << 4), 4);
}

u32 SimRegisterFile::Load(u32 addr, unsigned width) const {
  u32 v = 0;
  for (unsigned i = 0; i < width; ++i) {
    auto it = m_bytes.find(addr + i);
    v = (v << 8) | (it == m_bytes.end() ? 0u : it->second);
  }
  return v;
}

void SimRegisterFile::Store(u32 addr, u32 value, unsigned width) {
  for (unsigned i = 0; i < width; ++i) m_bytes[addr + i] = (u8)(value >> (8 * (width - 1 - i)));
}

u32 SimRegisterFile::Peek(u32 addr, unsigned width) const { return Load(addr, width); }
void SimRegisterFile::Poke(u32 addr, u32 value, unsigned width) { Store(addr, value, width); }

u8 SimRegisterFile::Read8(u32 addr) {
  ++m_accesses;
  return (u8)Load(addr, 1);
}

u16 SimRegisterFile::Read16(u32 addr) {
  ++m_accesses;
  if (addr == simmap::kFreeRunCounter) return ++m_free_run;
  return (u16)Load(addr, 2);
}

u32 SimRegisterFile::Read32(u32 addr) {
  ++m_accesses;
  if (addr == simmap::kFreeRunCounter) return ++m_free_run;
  return Load(addr, 4);
}

void SimRegisterFile::Write8(u32 addr, u8 value) {
  ++m_accesses;
  Store(addr, value, 1);
}

void SimRegisterFile::Write16(u32 addr, u16 value) {
  ++m_accesses;
  Store(addr, value, 2);
}

void SimRegisterFile::Write32(u32 addr, u32 value) {
  ++m_accesses;
  Store(addr, value, 4);
}

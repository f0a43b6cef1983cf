// Bus access to the programmer's FPGA registers, ports and block RAM, and to the
// board and memory-controller registers. Addresses are 32-bit bus addresses, never
// host pointers. A build for the board maps this onto volatile memory; this build
// forwards every access to a bound backend.
#pragma once
#include "types.h"

class BusBackend {
 public:
  virtual u8 Read8(u32 addr) = 0;
  virtual u16 Read16(u32 addr) = 0;
  virtual u32 Read32(u32 addr) = 0;
  virtual void Write8(u32 addr, u8 value) = 0;
  virtual void Write16(u32 addr, u16 value) = 0;
  virtual void Write32(u32 addr, u32 value) = 0;

 protected:
  ~BusBackend() = default;
};

// Binds the backend (null unbinds: reads answer 0, writes are dropped).
void BusBind(BusBackend* backend);
BusBackend* BusBound();

namespace bus {
extern BusBackend* g_backend;
template <class T> T Read(u32 addr);
template <class T> void Write(u32 addr, T value);
template <> inline u8 Read<u8>(u32 a) { return g_backend ? g_backend->Read8(a) : 0; }
template <> inline u16 Read<u16>(u32 a) { return g_backend ? g_backend->Read16(a) : 0; }
template <> inline u32 Read<u32>(u32 a) { return g_backend ? g_backend->Read32(a) : 0; }
template <> inline void Write<u8>(u32 a, u8 v) { if (g_backend) g_backend->Write8(a, v); }
template <> inline void Write<u16>(u32 a, u16 v) { if (g_backend) g_backend->Write16(a, v); }
template <> inline void Write<u32>(u32 a, u32 v) { if (g_backend) g_backend->Write32(a, v); }
}  // namespace bus

// A register (or memory cell) of width T at a bus address. Copying copies the address.
template <class T>
class BusReg {
 public:
  BusReg() : m_addr(0) {}
  explicit BusReg(u32 addr) : m_addr(addr) {}
  u32 Addr() const { return m_addr; }
  bool IsNull() const { return m_addr == 0; }
  T Get() const { return bus::Read<T>(m_addr); }
  void Set(T v) const { bus::Write<T>(m_addr, v); }
  operator T() const { return Get(); }
  const BusReg& operator=(T v) const { Set(v); return *this; }
  const BusReg& operator|=(T v) const { Set((T)(Get() | v)); return *this; }
  const BusReg& operator&=(T v) const { Set((T)(Get() & v)); return *this; }
  const BusReg& operator^=(T v) const { Set((T)(Get() ^ v)); return *this; }
  // Element arithmetic in units of T, as on a pointer to T.
  BusReg operator+(u32 n) const { return BusReg(m_addr + n * (u32)sizeof(T)); }
  BusReg operator[](u32 n) const { return *this + n; }

 private:
  u32 m_addr;
};

typedef BusReg<u8> Reg8;
typedef BusReg<u16> Reg16;
typedef BusReg<u32> Reg32;

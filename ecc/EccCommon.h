// Shared pieces of the error-correcting-code routines.
//
// The code routines are free functions in namespace `ecc`; a routine that belongs
// to a scheme class `X` lives in the nested namespace `ecc::X`, and the class
// re-exports it as a static inline member forwarding there.
//
// A routine that needs something of its object (the host interface for a raise)
// takes an `ecc::EccHost` that the scheme class embeds and fills at construction.
#pragma once
#include "AlgTypes.h"
#include "FlashProgAPI.h"
#include "types.h"

namespace ecc {

// What a code routine may need of its scheme object.
struct EccHost {
  FlashProgAPI* api = nullptr;  // the scheme's host interface
  const char* file = "ecc";     // source name reported with a raise

  // Raises through the host; does not return while a host is set. Without a host
  // it returns, and the caller leaves its outputs unchanged.
  void raise(EXC_CODE_E code, u32 line, const char* message) const {
    if (api) api->ExceptionThrow(code, line, file, message);
  }
};

// Parity (0 or 1) of a byte, a 16-bit and a 32-bit value.
inline u32 parity8(u32 v) {
  v &= 0xFF;
  v ^= v >> 4;
  return (0x6996u >> (v & 0xF)) & 1u;
}
inline u32 parity16(u32 v) { return parity8((v ^ (v >> 8)) & 0xFF); }
inline u32 parity32(u32 v) { return parity16((v ^ (v >> 16)) & 0xFFFF); }

}  // namespace ecc

// Simulated time of the board: nanoseconds since it was made. The processor's
// bus accesses and pauses move it on; the devices' busy times are measured on it.
#pragma once
#include "types.h"

class SimClock {
 public:
  u64 Now() const { return m_ns; }
  void Advance(u64 ns) { m_ns += ns; }
  void AdvanceTo(u64 ns) {
    if (ns > m_ns) m_ns = ns;
  }

 private:
  u64 m_ns = 0;
};

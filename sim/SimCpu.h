// The simulated processor hooks: special-purpose registers and the C library
// clock. Binds itself on construction, unbinds on destruction. Thread-safe.
#pragma once
#include <chrono>
#include <map>
#include <mutex>

#include "types.h"

class SimCpu {
 public:
  SimCpu();  // real-time clock starting at 0; SPR 638 answers the internal memory map base
  ~SimCpu();
  SimCpu(const SimCpu&) = delete;
  SimCpu& operator=(const SimCpu&) = delete;

  // Manual clock: holds us, then advances by the step on every read (after it).
  void SetClock(u32 us, u32 step_per_read = 0);
  void Advance(u32 us);  // manual clock only
  // Real microseconds again, counting on from us.
  void UseRealTime(u32 us);
  u32 Clock();

  void SetSpr(u32 spr, u32 value);  // other registers answer 0
  u32 Spr(u32 spr) const;

 private:
  static u32 SprHook(u32 spr);
  static u32 ClockHook();

  mutable std::mutex m_mu;
  bool m_manual = false;
  u32 m_base = 0, m_step = 0;
  std::chrono::steady_clock::time_point m_t0;
  std::map<u32, u32> m_spr;
};

// The simulated processor hooks: special-purpose registers, the C library
// clock and timed pauses. Binds itself on construction, unbinds on destruction.
// Thread-safe.
#pragma once
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

#include "SimClock.h"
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

  // The clock a pause moves on (the board's); null: pauses take no time.
  void SetPauseClock(SimClock* clock) { m_pause_clock.store(clock); }

  void SetSpr(u32 spr, u32 value);  // other registers answer 0
  u32 Spr(u32 spr) const;

 private:
  static u32 SprHook(u32 spr);
  static u32 ClockHook();
  static void PauseHook(u64 ns);

  mutable std::mutex m_mu;
  bool m_manual = false;
  u32 m_base = 0, m_step = 0;
  std::chrono::steady_clock::time_point m_t0;
  std::map<u32, u32> m_spr;
  std::atomic<SimClock*> m_pause_clock{nullptr};
};

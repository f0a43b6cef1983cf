/*
 * Answers the program's register, clock and pause hooks from one bound SimCpu. The constructor
 * publishes the object in two global pointers and registers the static hooks, which forward to it.
 * Register and clock hooks take g_bind_mu and then the object's m_mu, so code holding m_mu must
 * not take g_bind_mu. With nothing bound they answer 0, and a pause does nothing.
 */
#include "SimCpu.h"

#include "cpu.h"
#include "fpga/SimAddressMap.h"

namespace {
// Guards the bound object against a read racing its destruction.
std::mutex g_bind_mu;
SimCpu* g_cpu = nullptr;
// The bound object for the pause hook, which runs on every status poll: no lock.
std::atomic<SimCpu*> g_pause_cpu{nullptr};
}

SimCpu::SimCpu() : m_t0(std::chrono::steady_clock::now()) {
  m_spr[simmap::kSpecialPurposeImmr] = simmap::kImmr;
  std::lock_guard<std::mutex> lock(g_bind_mu);
  g_cpu = this;
  g_pause_cpu.store(this);
  CpuBind(&SimCpu::SprHook, &SimCpu::ClockHook);
  CpuBindPause(&SimCpu::PauseHook);
}

SimCpu::~SimCpu() {
  std::lock_guard<std::mutex> lock(g_bind_mu);
  // A later object may have taken over the binding; the older one must then leave pointers and
  // hooks alone.
  if (g_cpu == this) {
    g_cpu = nullptr;
    g_pause_cpu.store(nullptr);
    CpuBind(nullptr, nullptr);
    CpuBindPause(nullptr);
  }
}

void SimCpu::PauseHook(u64 ns) {
  SimCpu* cpu = g_pause_cpu.load();
  if (!cpu) return;
  if (SimClock* clock = cpu->m_pause_clock.load()) clock->Advance(ns);
}

u32 SimCpu::SprHook(u32 spr) {
  std::lock_guard<std::mutex> lock(g_bind_mu);
  return g_cpu ? g_cpu->Spr(spr) : 0;
}

u32 SimCpu::ClockHook() {
  std::lock_guard<std::mutex> lock(g_bind_mu);
  return g_cpu ? g_cpu->Clock() : 0;
}

void SimCpu::SetClock(u32 us, u32 step_per_read) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_manual = true;
  m_base = us;
  m_step = step_per_read;
}

void SimCpu::Advance(u32 us) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_base += us;
}

void SimCpu::UseRealTime(u32 us) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_manual = false;
  m_base = us;
  m_t0 = std::chrono::steady_clock::now();
}

u32 SimCpu::Clock() {
  std::lock_guard<std::mutex> lock(m_mu);
  if (m_manual) {
    u32 t = m_base;
    // The read returns the time before the step: base 100 and step 5 give 100, 105, 110.
    m_base += m_step;
    return t;
  }
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_t0).count();
  return m_base + (u32)(u64)us;
}

void SimCpu::SetSpr(u32 spr, u32 value) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_spr[spr] = value;
}

u32 SimCpu::Spr(u32 spr) const {
  std::lock_guard<std::mutex> lock(m_mu);
  auto it = m_spr.find(spr);
  return it == m_spr.end() ? 0 : it->second;
}

// A full-device job on four simulated sockets, per path: for each operation the
// simulated device time, the floor of that path (the devices' array time plus
// the bus cost of its words as the simulator charges them) beside the device's
// own limit at its 25 ns cycle, the process's CPU time and how many times the
// device time the simulation runs in it; and the process's peak resident memory
// over the image. Each path prints one row per operation, ready for the README.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Job.h"

namespace {
// Device figures: tBERS, tPROG, tR (µs), the device's own bus cycle (µs).
const double kTEraseUs = 2000.0, kTProgUs = 200.0, kTReadUs = 25.0, kDeviceCycleUs = 0.025;
const double kWords = kPageWords;  // main + spare words a page
// A program's command and address cycles (0x80, five address cycles, 0x10) at the device's own cycle.
const double kProgCommandUs = 8 * kDeviceCycleUs;

// Pages of the image: the whole device, or BENCH_JOB_PAGES for a shorter run.
u32 ImagePages() {
  const char* env = std::getenv("BENCH_JOB_PAGES");
  const long n = env ? std::atol(env) : 0;
  return n > 0 && n <= (long)kDevicePages ? (u32)n : kDevicePages;
}

std::vector<u8> FullImage() {
  std::vector<u8> img((size_t)ImagePages() * kPageBytes, 0xFF);
  u32 x = 0x9E3779B9u;
  for (size_t p = 0; p < img.size() / kPageBytes; ++p)
    for (u32 i = 0; i < 2048; ++i) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      img[p * kPageBytes + i] = (u8)x;
    }
  return img;
}

// The process's peak resident memory (MiB) since the last reset.
double PeakResidentMiB() {
  FILE* f = std::fopen("/proc/self/status", "r");
  double kib = 0;
  char line[256];
  while (f && std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
  if (f) std::fclose(f);
  return kib / 1024.0;
}
void ResetPeakResident() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

struct Path {
  const char* name;
  SimBoard::Variant variant;
};

void RunPath(benchmark::State& state, Path path) {
  // The benchmark's image, made once: the one copy of it the process holds, as nandprog holds its file.
  static JobSpec job = [] {
    JobSpec j;
    j.image = FullImage();
    return j;
  }();
  job.variant = path.variant;
  job.features["Bad block handling type"] = 0;
  job.ops = {JobOp::Erase, JobOp::BlankCheck, JobOp::Program, JobOp::Verify, JobOp::Read};
  JobOutcome out;
  double peak = 0;
  for (auto _ : state) {
    ResetPeakResident();
    out = RunJob(job);
    peak = PeakResidentMiB();
  }
  if (!out.AllPassed(4) || out.ops.size() != job.ops.size()) {
    state.SkipWithError(("job failed: " + out.error).c_str());
    return;
  }
  const SimBoardConfig cfg = SimBoard::ConfigFor(path.variant);
  const bool machine = cfg.fpga_version != 0x0008;
  // Bus cost of a word: a processor access is 30 ns plus 15 ns a wait state of the
  // FPGA's chip select (the wait states the module detects); a state-machine
  // cycle is two clocks of 48 MHz.
  const double access_us = (30.0 + 15.0 * cfg.chip_select_wait_states) / 1000.0, machine_us = 2.0 / 48.0;
  const double pages = (double)(job.image.size() / kPageBytes);
  const double image_mib = (double)job.image.size() / (1024.0 * 1024.0);
  std::printf("\n");
  for (size_t i = 0; i < job.ops.size(); ++i) {
    const OpOutcome& o = out.ops[i];
    // Per page: the array time, and the bus words of this path (standard verify:
    // the compare data and the gang port read a word; the read: four sockets in turn
    // through the single-socket port).
    double array_us = 0, bus_us = 0, limit_bus_us = 0, n = pages;
    switch (o.op) {
      case JobOp::Erase:
        array_us = kTEraseUs;
        n = kDeviceBlocks;  // every block of the device
        break;
      case JobOp::BlankCheck:
        n = kDevicePages;  // the whole device whatever the image
        [[fallthrough]];
      case JobOp::Verify:
        array_us = kTReadUs;
        bus_us = kWords * (machine ? machine_us : access_us * (o.op == JobOp::Verify ? 2 : 1));
        limit_bus_us = kWords * kDeviceCycleUs;
        break;
      case JobOp::Program:
        array_us = kTProgUs;
        bus_us = kWords * (machine ? machine_us : access_us);
        limit_bus_us = kWords * kDeviceCycleUs + kProgCommandUs;
        break;
      case JobOp::Read:
        array_us = kTReadUs;
        bus_us = kWords * access_us;
        limit_bus_us = kWords * kDeviceCycleUs;
        n = 4 * pages;
        break;
      case JobOp::PowerUp:
      case JobOp::PowerDown:
        continue;  // not device operations of the table
    }
    const double device_s = o.device_ms / 1e3, cpu_s = o.cpu_ms / 1e3;
    const double floor_s = n * (array_us + bus_us) / 1e6, limit_s = n * (array_us + limit_bus_us) / 1e6;
    const std::string op = JobOpName(o.op);
    state.counters[op + "_device_s"] = device_s;
    state.counters[op + "_cpu_s"] = cpu_s;
    state.counters[op + "_device_per_cpu"] = device_s / cpu_s;
    std::printf("| %s | %s | %.2f s | %.2f s | %.3f | %.2f s | %.3f s | %.1f× |\n", path.name, op.c_str(), device_s,
                floor_s, device_s / floor_s, limit_s, cpu_s, device_s / cpu_s);
  }
  std::printf("| %s | peak resident memory | %.1f MiB | image %.1f MiB | %.2f × the image | | | |\n", path.name, peak,
              image_mib, peak / image_mib);
  std::fflush(stdout);
  state.counters["peak_resident_MiB"] = peak;
  state.counters["peak_per_image"] = peak / image_mib;
}
}  // namespace

BENCHMARK_CAPTURE(RunPath, standard, Path{"standard", SimBoard::kStandard})->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(RunPath, state_machine_f116, Path{"state machine (0xF116)", SimBoard::kAccelF116})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(RunPath, state_machine_f111, Path{"state machine (0xF111)", SimBoard::kAccelF111})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(RunPath, quillfast_f117, Path{"Quillfast (0xF117)", SimBoard::kQuillF117})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(RunPath, quillfast_f112, Path{"Quillfast (0xF112)", SimBoard::kQuillF112})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

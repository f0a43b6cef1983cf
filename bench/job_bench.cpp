// A full-device job on four simulated sockets, per path: wall time per page and
// simulated device time against the device's own limit.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "Job.h"

namespace {
const double kTProgUs = 200.0, kTReadUs = 25.0;

std::vector<u8> FullImage() {
  std::vector<u8> img((size_t)kDevicePages * kPageBytes, 0xFF);
  u32 x = 0x9E3779B9u;
  for (size_t p = 0; p < kDevicePages; ++p)
    for (u32 i = 0; i < 2048; ++i) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      img[p * kPageBytes + i] = (u8)x;
    }
  return img;
}

void RunPath(benchmark::State& state, SimBoard::Variant variant) {
  static const std::vector<u8> image = FullImage();
  JobSpec job;
  job.image = image;
  job.variant = variant;
  job.features["Bad block handling type"] = 0;
  job.ops = {JobOp::Erase, JobOp::Program, JobOp::Verify};
  double prog_ms = 0, ver_ms = 0, prog_dev = 0, ver_dev = 0;
  for (auto _ : state) {
    JobOutcome out = RunJob(job);
    if (!out.AllPassed(4) || out.ops.size() != 3) {
      state.SkipWithError(("job failed: " + out.error).c_str());
      return;
    }
    prog_ms = out.ops[1].wall_ms;
    ver_ms = out.ops[2].wall_ms;
    prog_dev = out.ops[1].device_ms;
    ver_dev = out.ops[2].device_ms;
  }
  const double pages = kDevicePages;
  // One page of 1056 words crosses the bus in about 25 ns a word at the default wait states.
  const double transfer_us = 1056 * 0.025;
  state.counters["prog_us_per_page"] = prog_ms * 1000.0 / pages;
  state.counters["verify_us_per_page"] = ver_ms * 1000.0 / pages;
  state.counters["prog_device_s"] = prog_dev / 1000.0;
  state.counters["prog_limit_s"] = pages * kTProgUs / 1e6;
  state.counters["verify_device_s"] = ver_dev / 1000.0;
  state.counters["verify_limit_s"] = pages * (kTReadUs + transfer_us) / 1e6;
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MiB"] = (double)ru.ru_maxrss / 1024.0;
}
}  // namespace

BENCHMARK_CAPTURE(RunPath, standard, SimBoard::kStandard)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(RunPath, state_machine_f116, SimBoard::kAccelF116)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(RunPath, quillfast_f117, SimBoard::kQuillF117)->Unit(benchmark::kSecond)->Iterations(1);

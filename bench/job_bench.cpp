// A full-device job on four simulated sockets, per path: for each operation the
// simulated device time, the floor the device's protocol allows, the wall time
// and how many times faster than the device the simulation runs; and the job's
// own memory (the host's image and the four devices) against the image size.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "Job.h"
#include "nand/SimPageStore.h"

namespace {
// The device's own figures: tPROG, tR, and 25 ns a bus cycle.
const double kTProgUs = 200.0, kTReadUs = 25.0, kCycleUs = 0.025;
const double kPageWords = 1056;
// A non-cached program sends the page (8 command and address cycles with it), then waits tPROG;
// a read waits tR, then moves the page out.
const double kProgFloorUs = kTProgUs + kPageWords * kCycleUs + 8 * kCycleUs;
const double kReadFloorUs = kTReadUs + kPageWords * kCycleUs;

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

double ResidentMiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return (double)resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// The highest resident size while it runs, sampled every few milliseconds.
class ResidentPeak {
 public:
  ResidentPeak() : m_peak(ResidentMiB()), m_thread([this] {
    while (!m_stop.load()) {
      const double now = ResidentMiB();
      if (now > m_peak.load()) m_peak.store(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }) {}
  double Stop() {
    m_stop.store(true);
    m_thread.join();
    return m_peak.load();
  }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<double> m_peak;
  std::thread m_thread;
};

void RunPath(benchmark::State& state, SimBoard::Variant variant) {
  // The benchmark's source image, made once: the job's host takes its own copy.
  static JobSpec job = [] {
    JobSpec j;
    j.image = FullImage();
    return j;
  }();
  const std::vector<u8>& image = job.image;
  job.variant = variant;
  job.features["Bad block handling type"] = 0;
  job.ops = {JobOp::Erase, JobOp::BlankCheck, JobOp::Program, JobOp::Verify, JobOp::Read};
  struct Figure {
    const char* name;
    double floor_us;
  };
  const Figure figures[] = {{"erase", 0}, {"blank", kReadFloorUs}, {"program", kProgFloorUs},
                            {"verify", kReadFloorUs}, {"read", kReadFloorUs}};
  const double rss_before = ResidentMiB();
  JobOutcome out;
  SimPageStore::ResetPeak();
  double rss_peak = 0;
  for (auto _ : state) {
    ResidentPeak peak;
    out = RunJob(job);
    rss_peak = peak.Stop();
  }
  if (!out.AllPassed(4) || out.ops.size() != job.ops.size()) {
    state.SkipWithError(("job failed: " + out.error).c_str());
    return;
  }
  const double pages = (double)(image.size() / kPageBytes);
  // A blank check reads the whole device whatever the image.
  for (size_t i = 1; i < job.ops.size(); ++i) {
    const std::string n = figures[i].name;
    const double device_s = out.ops[i].device_ms / 1000.0, wall_s = out.ops[i].wall_ms / 1000.0;
    const double floor_s = (job.ops[i] == JobOp::BlankCheck ? kDevicePages : pages) * figures[i].floor_us / 1e6;
    state.counters[n + "_device_s"] = device_s;
    state.counters[n + "_floor_s"] = floor_s;
    state.counters[n + "_device_per_floor"] = device_s / floor_s;
    state.counters[n + "_wall_s"] = wall_s;
    state.counters[n + "_times_faster"] = device_s / wall_s;
  }
  // The job's own memory: the host's copy of the image and the devices' page store.
  const double image_mb = (double)image.size() / 1e6;
  const double job_mb = image_mb + (double)SimPageStore::PeakBytes() / 1e6;
  state.counters["image_MB"] = image_mb;
  state.counters["job_MB"] = job_mb;
  state.counters["job_per_image"] = job_mb / image_mb;
  // The same as the process sees it: resident memory above what it was before the job.
  state.counters["job_resident_MiB"] = rss_peak - rss_before;
  state.counters["image_MiB"] = (double)image.size() / (1024.0 * 1024.0);
}
}  // namespace

BENCHMARK_CAPTURE(RunPath, standard, SimBoard::kStandard)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(RunPath, state_machine_f116, SimBoard::kAccelF116)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(RunPath, quillfast_f117, SimBoard::kQuillF117)->Unit(benchmark::kSecond)->Iterations(1);

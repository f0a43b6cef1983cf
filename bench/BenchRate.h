// Throughput counters shared by the code benchmarks.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>

// Bytes processed, and counter "MB": 10^6 bytes per second.
inline void rate(benchmark::State& state, std::uint64_t bytes_per_iteration) {
  const double bytes = (double)state.iterations() * (double)bytes_per_iteration;
  state.SetBytesProcessed((int64_t)bytes);
  state.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

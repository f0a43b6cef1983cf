// Throughput of the Hamming parity-set core and the CRC core, each against the
// bit-by-bit reference of the tests. Counter "MB" reads as 10^6 bytes per second.
#include <benchmark/benchmark.h>

#include <random>

#include "BenchRate.h"
#include "Crc.h"
#include "EccReference.h"
#include "Hamming.h"

namespace {

const std::vector<u8>& data() {
  static const std::vector<u8> d = [] {
    std::mt19937 rng(1);
    return ref::random_bytes(rng, 1 << 16);
  }();
  return d;
}

// One 512-byte sector per iteration, natural order (LE32 order costs the same).
void BM_HammingCore(benchmark::State& state) {
  const u8* d = data().data();
  u32 off = 0;
  for (auto _ : state) {
    ecc::ParitySet ps = ecc::parity_set(d + off, 512);
    benchmark::DoNotOptimize(ps);
    off = (off + 512) & 0xFFFFu;
  }
  rate(state, 512);
}
BENCHMARK(BM_HammingCore);

void BM_HammingReference(benchmark::State& state) {
  const u8* d = data().data();
  u32 off = 0;
  for (auto _ : state) {
    ref::Parity p = ref::parity(d + off, 512);
    benchmark::DoNotOptimize(p);
    off = (off + 512) & 0xFFFFu;
  }
  rate(state, 512);
}
BENCHMARK(BM_HammingReference);

// A whole SmartMedia code (core plus packing), for the cost of the packing.
void BM_EccGen3(benchmark::State& state) {
  const u8* d = data().data();
  u32 off = 0;
  for (auto _ : state) {
    EccGen3(d + off, true);
    benchmark::DoNotOptimize(ecc_gen);
    off = (off + 512) & 0xFFFFu;
  }
  rate(state, 512);
}
BENCHMARK(BM_EccGen3);

// 4 KiB per iteration through each CRC table.
void BM_CrcCore(benchmark::State& state) {
  const ecc::CrcTable* tables[] = {&ecc::CRC32_REFL_EDB88320, &ecc::CRC32_04C11DB7, &ecc::CRC16_8005};
  const ecc::CrcTable& t = *tables[state.range(0)];
  const u8* d = data().data();
  for (auto _ : state) benchmark::DoNotOptimize(ecc::crc_update(t, 0xFFFFFFFFu, d, 4096));
  rate(state, 4096);
}
BENCHMARK(BM_CrcCore)->ArgName("table")->Arg(0)->Arg(1)->Arg(2);

void BM_CrcReference(benchmark::State& state) {
  const u8* d = data().data();
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(ref::crc_lsb(0xEDB88320u, 0xFFFFFFFFu, d, 4096)); break;
      case 1: benchmark::DoNotOptimize(ref::crc_msb(32, 0x04C11DB7u, 0xFFFFFFFFu, d, 4096)); break;
      default: benchmark::DoNotOptimize(ref::crc_msb(16, 0x8005u, 0xFFFFu, d, 4096)); break;
    }
  }
  rate(state, 4096);
}
BENCHMARK(BM_CrcReference)->ArgName("table")->Arg(0)->Arg(1)->Arg(2);

}  // namespace

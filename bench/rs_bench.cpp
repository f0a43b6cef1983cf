// Throughput of the Reed-Solomon codes over the shared core, and of the RBALGE14
// code through the core against its own bit-vector arithmetic (gf_mult / gf_add
// on ten-cell symbols). Counter "MB" reads as 10^6 message bytes per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "BenchRate.h"
#include "RsCodes.h"

using namespace ecc;

namespace {

constexpr u32 kSectors = 16;
constexpr u32 kStride = 1056;  // two 528-byte sectors

const std::vector<u8>& data() {
  static const std::vector<u8> d = [] {
    std::mt19937 rng(1);
    std::vector<u8> v(kSectors * kStride);
    for (auto& b : v) b = (u8)rng();
    return v;
  }();
  return d;
}

const u8* sector(u32 i) { return data().data() + (i % kSectors) * kStride; }

void BM_RsImxCalcEcc(benchmark::State& state) {
  u8 spare[16];
  u32 i = 0;
  for (auto _ : state) {
    calc_ecc(sector(i++), spare);
    benchmark::DoNotOptimize(spare);
  }
  rate(state, 519);
}
BENCHMARK(BM_RsImxCalcEcc);

void BM_RsImx35(benchmark::State& state) {
  u8 code[9];
  u32 i = 0;
  for (auto _ : state) {
    BBMgr_GMPF_NFC_IMX35_BBT::ComputeNFC_ECC_IMX35(sector(i++), code, 528);
    benchmark::DoNotOptimize(code);
  }
  rate(state, 520);
}
BENCHMARK(BM_RsImx35);

void BM_RsRbalge14Core(benchmark::State& state) {
  u8 chunk[528];
  u32 i = 0;
  for (auto _ : state) {
    std::memcpy(chunk, sector(i++), sizeof chunk);
    BBMgrRBALGE14::Calculate_ECC(chunk, chunk + 512);
    benchmark::DoNotOptimize(chunk);
  }
  rate(state, 518);
}
BENCHMARK(BM_RsRbalge14Core);

// The register in bit-vector arithmetic: f = s + R[7]; R[k] = R[k-1] + f * g_k.
void rbalge_bit_vector(const u8* chunk, u16 parity[8]) {
  u16 r[8] = {0};
  for (u32 j = 0; j < 518; ++j) {
    u16 s = chunk[j ^ 1];  // bytes pairwise exchanged
    u16 f = BBMgrRBALGE14::gf_add(s, r[7]);
    for (int k = 7; k > 0; --k) r[k] = BBMgrRBALGE14::gf_add(r[k - 1], BBMgrRBALGE14::gf_mult(f, BBMgrRBALGE14::gx[k]));
    r[0] = BBMgrRBALGE14::gf_mult(f, BBMgrRBALGE14::gx[0]);
  }
  for (int i = 0; i < 8; ++i) parity[i] = r[7 - i];
}

void BM_RsRbalge14BitVector(benchmark::State& state) {
  // Same parity as the core, checked once.
  {
    u16 syms[526], p[8];
    for (u32 j = 0; j < 518; ++j) syms[j] = sector(0)[j ^ 1];
    BBMgrRBALGE14::rs_enc(syms);
    rbalge_bit_vector(sector(0), p);
    if (std::memcmp(p, syms + 518, sizeof p) != 0) state.SkipWithError("bit-vector form differs from the core");
  }
  u16 p[8];
  u32 i = 0;
  for (auto _ : state) {
    rbalge_bit_vector(sector(i++), p);
    benchmark::DoNotOptimize(p);
  }
  rate(state, 518);
}
BENCHMARK(BM_RsRbalge14BitVector);

void BM_RsPantech(benchmark::State& state) {
  u8 target[528];
  u32 i = 0;
  for (auto _ : state) {
    BBMgr_PantechH9_Skip::shm_gen_ecc520(sector(i++), target);
    benchmark::DoNotOptimize(target);
  }
  rate(state, 520);
}
BENCHMARK(BM_RsPantech);

}  // namespace

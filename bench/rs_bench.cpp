// Reed-Solomon encoder throughput: each code routine over random sectors, and
// the RBALGE14 code through the core against its own bit-vector arithmetic
// (gf_mult / gf_add in a register of ten-cell symbols).
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>
#include "RsCodes.h"

using namespace ecc;

namespace {

volatile u32 g_sink;

template <typename F>
void Measure(const char* name, u32 bytes_per_call, F f) {
  using clock = std::chrono::steady_clock;
  u32 calls = 0;
  auto start = clock::now();
  double secs = 0;
  do {
    for (int i = 0; i < 64; ++i) f(calls++);
    secs = std::chrono::duration<double>(clock::now() - start).count();
  } while (secs < 0.5);
  std::printf("%-40s %9.0f calls/s %8.2f MB/s\n", name, calls / secs, calls * (double)bytes_per_call / secs / 1e6);
}

// RBALGE14 parity by the bit-vector register: f = s + R[7]; R[k] = R[k-1] + f * g_k.
void RbalgeBitVector(const u8* sector, const u8* spare, u16 parity[8]) {
  u16 r[8] = {0};
  auto push = [&](u16 s) {
    u16 f = BBMgrRBALGE14::gf_add(s, r[7]);
    for (int k = 7; k > 0; --k) r[k] = BBMgrRBALGE14::gf_add(r[k - 1], BBMgrRBALGE14::gf_mult(f, BBMgrRBALGE14::gx[k]));
    r[0] = BBMgrRBALGE14::gf_mult(f, BBMgrRBALGE14::gx[0]);
  };
  for (int j = 0; j < 512; j += 2) {
    push(sector[j + 1]);
    push(sector[j]);
  }
  for (int j = 0; j < 6; j += 2) {
    push(spare[j + 1]);
    push(spare[j]);
  }
  for (int i = 0; i < 8; ++i) parity[i] = r[7 - i];
}

}  // namespace

int main() {
  std::mt19937 rng(1);
  const int kSectors = 16;
  std::vector<u8> data(kSectors * 1056);
  for (auto& b : data) b = (u8)rng();
  std::vector<u8> out(1056);

  auto sector = [&](u32 i) { return data.data() + (i % kSectors) * 1056; };

  Measure("calc_ecc (i.MX NFC, 519 B)", 519, [&](u32 i) {
    calc_ecc(sector(i), out.data());
    g_sink = out[7];
  });
  Measure("ComputeNFC_ECC_IMX35 (520 B)", 520, [&](u32 i) {
    BBMgr_GMPF_NFC_IMX35_BBT::ComputeNFC_ECC_IMX35(sector(i), out.data(), 528);
    g_sink = out[0];
  });
  Measure("RBALGE14 Calculate_ECC (core, 518 B)", 518, [&](u32 i) {
    u8 chunk[528];
    for (int j = 0; j < 528; ++j) chunk[j] = sector(i)[j];
    BBMgrRBALGE14::Calculate_ECC(chunk, chunk + 512);
    g_sink = chunk[520];
  });
  Measure("RBALGE14 bit-vector register (518 B)", 518, [&](u32 i) {
    u16 p[8];
    RbalgeBitVector(sector(i), sector(i) + 512, p);
    g_sink = p[0];
  });
  Measure("Pantech shm_gen_ecc520 (520 B)", 520, [&](u32 i) {
    BBMgr_PantechH9_Skip::shm_gen_ecc520(sector(i), out.data());
    g_sink = out[520];
  });

  // The two RBALGE14 forms agree.
  for (u32 i = 0; i < kSectors; ++i) {
    const u8* c = sector(i);
    u16 p[8], syms[526] = {0};
    RbalgeBitVector(c, c + 512, p);
    for (int j = 0; j < 518; j += 2) {
      syms[j] = c[j + 1];
      syms[j + 1] = c[j];
    }
    BBMgrRBALGE14::rs_enc(syms);
    for (int k = 0; k < 8; ++k)
      if (p[k] != syms[518 + k]) {
        std::printf("RBALGE14 forms differ at sector %u\n", i);
        return 1;
      }
  }
  return 0;
}

// Throughput of the BCH encoders: the table core per generator against the
// bit-serial LFSR of the tests, its word steps against its byte steps, and the encoders that keep a form of their own
// (bit arrays, the parallel matrix, the wide bit buffers) against the core.
// Counter "MB" reads as 10^6 message bytes per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "../tests/ecc_bch/BchReference.h"
#include "BenchRate.h"
#include "Bch.h"
#include "Bch15.h"
#include "BchCodes.h"
#include "BchImx28.h"
#include "BchV310.h"
#include "BchWide.h"
#include "host/SimHost.h"

namespace {

using ecc::bch::Code;

const Code kCodes[] = {Code::G13_T4,  Code::G13_T6,    Code::G13_T8,    Code::G13_T10, Code::G13_T12,
                       Code::G13B_T4, Code::G13C_T4,   Code::G13_T4X,   Code::G14_T4,  Code::G14V2_T18,
                       Code::G14V2_T30, Code::G14_12,  Code::G15_T16};
const char* const kNames[] = {"G13_T4",  "G13_T6",    "G13_T8",    "G13_T10", "G13_T12", "G13B_T4", "G13C_T4",
                              "G13_T4X", "G14_T4",    "G14V2_T18", "G14V2_T30", "G14_12", "G15_T16"};
constexpr u32 kMessage = 1024;

const std::vector<u8>& data() {
  static const std::vector<u8> d = [] {
    std::mt19937 rng(1);
    return bchref::Random(rng, 1 << 16);
  }();
  return d;
}

bchref::Bits Coeffs(const ecc::bch::Generator& g) {
  bchref::Bits b(g.Degree() + 1);
  for (u32 i = 0; i <= g.Degree(); ++i) b[i] = g.Coefficient(i);
  return b;
}

// ---- Core against the bit-serial reference, per generator ----

void BM_BchCore(benchmark::State& state) {
  const ecc::bch::Generator& g = ecc::bch::Get(kCodes[state.range(0)]);
  state.SetLabel(kNames[state.range(0)]);
  const u8* d = data().data();
  u32 off = 0;
  for (auto _ : state) {
    ecc::bch::Encoder enc(g);
    enc.Update(d + off, kMessage);
    benchmark::DoNotOptimize(enc.Register()[0]);
    off = (off + kMessage) & 0xFFFFu;
  }
  rate(state, kMessage);
}
BENCHMARK(BM_BchCore)->DenseRange(0, 12);

void BM_BchCoreReflected(benchmark::State& state) {
  const ecc::bch::Generator& g = ecc::bch::Get(kCodes[state.range(0)]);
  state.SetLabel(kNames[state.range(0)]);
  const u8* d = data().data();
  u32 off = 0;
  for (auto _ : state) {
    ecc::bch::Encoder enc(g);
    enc.UpdateReflected(d + off, kMessage);
    benchmark::DoNotOptimize(enc.Register()[0]);
    off = (off + kMessage) & 0xFFFFu;
  }
  rate(state, kMessage);
}
BENCHMARK(BM_BchCoreReflected)->DenseRange(0, 12);

// The bit-serial LFSR over the first len bytes of the data.
void BitSerial(benchmark::State& state, const ecc::bch::Generator& gen, u32 len, const char* label) {
  const bchref::Bits g = Coeffs(gen);
  state.SetLabel(label);
  const bchref::Bits bits = bchref::MsbFirst(data().data(), len);
  for (auto _ : state) {
    bchref::Bits p = bchref::Remainder(g, bits);
    benchmark::DoNotOptimize(p.data());
  }
  rate(state, len);
}

void BM_BchBitSerial(benchmark::State& state) {
  BitSerial(state, ecc::bch::Get(kCodes[state.range(0)]), kMessage, kNames[state.range(0)]);
}
BENCHMARK(BM_BchBitSerial)->DenseRange(0, 12);

// ---- Word steps, byte steps and the bit-serial reference ----

// m = 13, t = 4 and t = 8 of the module; m = 14, t = 8 over x^14 + x^10 + x^6 + x + 1.
const ecc::bch::Generator& StepGenerator(int64_t i) {
  static const ecc::bch::Generator m14t8 = [] {
    const std::vector<u8> c = ecc::bch::BuildBchGenerator(0x4443, 14, 8);
    return ecc::bch::Generator(c.data(), (u32)c.size() - 1);
  }();
  return i == 0 ? ecc::bch::Get(Code::G13_T4) : i == 1 ? ecc::bch::Get(Code::G13_T8) : m14t8;
}
const char* const kStepNames[] = {"m13t4", "m13t8", "m14t8"};
const u32 kStepM[] = {13, 13, 14}, kStepT[] = {4, 8, 8};
// The code's name; a message whose codeword would pass 2^m - 1 bits times a
// division longer than any codeword of the code, and says so.
std::string StepLabel(int64_t i, u32 bytes) {
  const bool longer = (u64)bytes * 8 + kStepM[i] * kStepT[i] > (1u << kStepM[i]) - 1;
  return std::string(kStepNames[i]) + (longer ? " (division longer than a codeword)" : "");
}

template <bool kWord>
void BM_BchSteps(benchmark::State& state) {
  const ecc::bch::Generator& g = StepGenerator(state.range(0));
  const u32 len = (u32)state.range(1);
  state.SetLabel(StepLabel(state.range(0), len));
  const u8* d = data().data();
  u32 off = 0;
  for (auto _ : state) {
    ecc::bch::Encoder enc(g);
    if (kWord)
      enc.Update(d + off, len);
    else
      enc.UpdateByteSteps(d + off, len, false);
    benchmark::DoNotOptimize(enc.Register()[0]);
    off = (off + len) & 0xFFFFu;
  }
  rate(state, len);
}
void BM_BchStepsBitSerial(benchmark::State& state) {
  BitSerial(state, StepGenerator(state.range(0)), (u32)state.range(1),
            StepLabel(state.range(0), (u32)state.range(1)).c_str());
}
void StepArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"code", "bytes"});
  for (int64_t c = 0; c < 3; ++c)
    for (int64_t n : {512, 2048}) b->Args({c, n});
}
void BM_BchWordSteps(benchmark::State& state) { BM_BchSteps<true>(state); }
void BM_BchByteSteps(benchmark::State& state) { BM_BchSteps<false>(state); }
BENCHMARK(BM_BchWordSteps)->Apply(StepArgs);
BENCHMARK(BM_BchByteSteps)->Apply(StepArgs);
BENCHMARK(BM_BchStepsBitSerial)->Apply(StepArgs);

// ---- Encoders with a form of their own, and the core on the same message ----

// Host memory for the encoders that take it.
SimHost g_host;

// i.MX28: 104 row products per eight bits, against the core on 512 bytes bit 0 first.
void BM_Imx28Parallel(benchmark::State& state) {
  auto st = std::make_unique<ecc::BBMgr_GMPF_NFC_IMX28_BBT::BchState>();
  st->host.api = &g_host;
  ecc::BBMgr_GMPF_NFC_IMX28_BBT::SetUpEncoder(*st);
  const u8* d = data().data();
  u8 code[13];
  u32 off = 0;
  for (auto _ : state) {
    ecc::BBMgr_GMPF_NFC_IMX28_BBT::BCH_8bits_m13(*st, d + off, code, 1);
    benchmark::DoNotOptimize(code[0]);
    off = (off + 512) & 0xFFFFu;
  }
  ecc::BBMgr_GMPF_NFC_IMX28_BBT::ReleaseEncoder(*st);
  rate(state, 512);
}
BENCHMARK(BM_Imx28Parallel);

void BM_Imx28Core(benchmark::State& state) {
  const u8* d = data().data();
  u8 code[13];
  u32 off = 0;
  for (auto _ : state) {
    ecc::bch::Encoder enc(ecc::bch::Get(Code::G13_T8));
    enc.UpdateReflected(d + off, 512);
    enc.PackHighFirst(code, 13, 0, false);
    benchmark::DoNotOptimize(code[0]);
    off = (off + 512) & 0xFFFFu;
  }
  rate(state, 512);
}
BENCHMARK(BM_Imx28Core);

// V310: a 528-byte sector as a bit array (520 message bytes), t = 4.
void BM_V310BitArray(benchmark::State& state) {
  ecc::BBMgr_MTK_WCT_V310::BchState st;
  st.host.api = &g_host;
  std::vector<char> bits = [] {
    std::vector<char> b(8 * 528);
    for (size_t i = 0; i < b.size(); ++i) b[i] = (char)((data()[i / 8] >> (i % 8)) & 1);
    return b;
  }();
  for (auto _ : state) {
    ecc::BBMgr_MTK_WCT_V310::BCHECC_Init(st, 4, 512, 16, 8);
    ecc::BBMgr_MTK_WCT_V310::BCHECC_Encode(st, bits.data());
    benchmark::DoNotOptimize(bits[12]);
  }
  ecc::BBMgr_MTK_WCT_V310::BCHECC_DeInit(st);
  rate(state, 520);
}
BENCHMARK(BM_V310BitArray);

// V2: 1024 bytes through the three bit buffers, against the core bit 0 first.
void BM_WideV2BitBuffers(benchmark::State& state) {
  ecc::EccHost host;
  host.api = &g_host;
  std::vector<u8> d(data().begin(), data().begin() + 1024);
  u8 code[32];
  for (auto _ : state) {
    ecc::BBMgr_Skip_SG_BBT_MPF_V2::Ecc_bch_1kIn_Out32Byte(host, d.data(), code);
    benchmark::DoNotOptimize(code[0]);
  }
  rate(state, 1024);
}
BENCHMARK(BM_WideV2BitBuffers);

void BM_WideSnsBitArrays(benchmark::State& state) {
  std::vector<s32> msg(8264), reg(168);
  ecc::BBMgr_Skip_SNS::BchState st;
  st.msg = msg.data();
  st.reg = reg.data();
  u8 slot[32] = {};
  for (auto _ : state) {
    ecc::BBMgr_Skip_SNS::iGenBch(st, data().data(), slot);
    benchmark::DoNotOptimize(slot[9]);
  }
  rate(state, 1033);
}
BENCHMARK(BM_WideSnsBitArrays);

void BM_BootRom(benchmark::State& state) {
  u8 code[30];
  u32 off = 0;
  for (auto _ : state) {
    CalBootRomEcc(data().data() + off, code);
    benchmark::DoNotOptimize(code[0]);
    off = (off + 2080) & 0x7FFFu;
  }
  rate(state, 2080);
}
BENCHMARK(BM_BootRom);

}  // namespace

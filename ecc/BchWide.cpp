// Wide BCH encoders over GF(2^14), over the BCH core.
#include "BchWide.h"

#include <cstdio>
#include <cstring>

#include "Bch.h"
#include "LM_Phapi.h"

namespace ecc {

namespace BBMgr_Skip_SG_BBT_MPF_V2 {

namespace {

template <u32 N>
struct HighFirstCoeffs {
  u8 v[N];
  explicit HighFirstCoeffs(const bch::Generator& g) {
    for (u32 i = 0; i < N; ++i) v[i] = g.Coefficient(N - 1 - i) ? 1 : 0;
  }
};

const bch::Generator& Gen(int alternative) {
  return bch::Get(alternative ? bch::Code::G14V2_T30 : bch::Code::G14V2_T18);
}

}  // namespace

const u8* g_1() {
  static const HighFirstCoeffs<253> c(Gen(0));
  return c.v;
}

const u8* g_2() {
  static const HighFirstCoeffs<421> c(Gen(1));
  return c.v;
}

void bch_encoder(char* out, const char* in, int alternative, int k, int n) {
  const bch::Generator& g = Gen(alternative);
  const u32 d = g.Degree();
  if (k < 0 || (s64)n - k != (s64)d) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "bch_encoder: %d message bits do not fit a %d-bit codeword", k, n);
    ExcErrorMsg(EXC_ARG_RANGE, (unsigned short)__LINE__, "BchWide", msg);
    return;
  }
  // Four message bits per step: a trailing partial step does not enter.
  bch::Encoder enc(g);
  enc.UpdateBitArrayAscending(in, (u32)k / 4 * 4);
  if (k > 0) std::memmove(out, in, (u32)k);
  for (u32 i = 0; i < d; ++i) out[k + i] = (char)enc.Parity(d - 1 - i);
}

void data_expand_to_bit(const u8* bytes, u8* bits, int len) {
  for (int i = 0; i < len; ++i)
    for (int j = 0; j < 8; ++j) bits[8 * i + j] = (bytes[i] >> j) & 1;
}

void data_contract_to_byte(const u8* bits, u8* bytes, int len) {
  for (int i = 0; i < len; ++i) {
    u32 v = 0;
    for (int j = 0; j < 8; ++j) v |= (u32)(bits[8 * i + j] & 1) << j;
    bytes[i] = (u8)v;
  }
}

void Ecc_bch_1kIn_Out32Byte(const EccHost& host, u8* data, u8* ecc) {
  u8* msg = host.api ? static_cast<u8*>(host.api->MemAlloc(8192)) : nullptr;
  u8* cw = host.api ? static_cast<u8*>(host.api->MemAlloc(8448)) : nullptr;
  u8* packed = host.api ? static_cast<u8*>(host.api->MemAlloc(1056)) : nullptr;
  if (!msg || !cw || !packed) {
    for (u8* p : {msg, cw, packed})
      if (p) host.api->MemFree(p);
    host.raise(EXC_CONFIG, __LINE__, "Ecc_bch_1kIn_Out32Byte: the host refused memory for the BCH bit buffers");
    return;
  }
  data_expand_to_bit(data, msg, 1024);
  std::memset(cw, 0, 8448);
  bch_encoder(reinterpret_cast<char*>(cw), reinterpret_cast<const char*>(msg), 0, 8192, 8444);
  data_contract_to_byte(cw, packed, 1056);
  std::memcpy(data, packed, 1024);
  std::memcpy(ecc, packed + 1024, 32);
  host.api->MemFree(msg);
  host.api->MemFree(cw);
  host.api->MemFree(packed);
}

}  // namespace BBMgr_Skip_SG_BBT_MPF_V2

namespace BBMgr_Skip_SNS {

namespace {
constexpr int kMessageBytes = 1033;
constexpr int kParityBits = 168;
}  // namespace

const s32* G14_12() {
  struct Coeffs {
    s32 v[kParityBits + 1];
    Coeffs() {
      const bch::Generator& g = bch::Get(bch::Code::G14_12);
      for (int i = 0; i <= kParityBits; ++i) v[i] = g.Coefficient((u32)i) ? 1 : 0;
    }
  };
  static const Coeffs c;
  return c.v;
}

int iGenBch(BchState& st, const u8* data, u8* slot) {
  if (!st.msg || !st.reg) {
    st.host.raise(EXC_CONFIG, __LINE__, "iGenBch: the BCH message and register arrays are not set up");
    return 0;
  }
  st.n = 8432;
  st.k = 8264;
  // The message bytes in reverse order: slot byte 8 first, data byte 0 last.
  u8 work[kMessageBytes];
  for (int i = 0; i < kMessageBytes; ++i) work[i] = i < 9 ? slot[8 - i] : data[kMessageBytes - 1 - i];
  vByte2Bit(work, st.msg, kMessageBytes);
  encode_bch(st);
  u8 code[kParityBits / 8];
  vBit2ByteMem(st.reg, code, kParityBits);
  std::memcpy(slot + 9, code, sizeof code);
  slot[30] = 0xFF;
  slot[31] = 0xFF;
  return 0;
}

void encode_bch(BchState& st) {
  if (!st.msg || !st.reg) return;
  bch::Encoder enc(bch::Get(bch::Code::G14_12));
  if (st.k > 0) enc.UpdateBitArrayDescending(st.msg, (u32)st.k);
  for (int i = 0; i < kParityBits; ++i) st.reg[i] = (s32)enc.Parity((u32)i);
}

void vByte2Bit(const u8* bytes, s32* bits, int count) {
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < 8; ++j) bits[8 * i + j] = (bytes[i] >> (7 - j)) & 1;
}

int vBit2ByteMem(const s32* bits, u8* bytes, int nbits) {
  if (nbits <= 0) return 0;
  const int c = nbits / 8, part = nbits % 8;
  int pos = 0;
  if (part) {
    // The first bits form the low bits of the last byte, bits[0] the highest.
    u32 v = 0;
    for (; pos < part; ++pos) v = (v << 1) | (u32)(bits[pos] & 1);
    bytes[c] = (u8)v;
  }
  for (int i = 1; i <= c; ++i) {
    u32 v = 0;
    for (int b = 0; b < 8; ++b, ++pos) v = (v << 1) | (u32)(bits[pos] & 1);
    bytes[c - i] = (u8)v;
  }
  return part;
}

void iChangeToBch(const u8* src, u8* dst) {
  for (int i = 0; i < kMessageBytes; ++i) dst[i] = src[kMessageBytes - 1 - i];
}

}  // namespace BBMgr_Skip_SNS

}  // namespace ecc

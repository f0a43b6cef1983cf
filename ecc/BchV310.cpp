// Bit-array BCH encoder of the MTK V310 spare layout, over the BCH core.
#include "BchV310.h"

#include <cstdio>
#include <cstring>

#include "Bch.h"

namespace ecc {
namespace BBMgr_MTK_WCT_V310 {

namespace {

const u32 kSmallInts[4] = {25, 13, 12, 12};

bool ValidT(int t) { return t == 4 || t == 6 || t == 8 || t == 10 || t == 12; }

const bch::Generator& GeneratorForT(int t) {
  switch (t) {
    case 4: return bch::Get(bch::Code::G13_T4);
    case 6: return bch::Get(bch::Code::G13_T6);
    case 8: return bch::Get(bch::Code::G13_T8);
    case 10: return bch::Get(bch::Code::G13_T10);
    default: return bch::Get(bch::Code::G13_T12);
  }
}

bool Held(const BchState& st) { return st.msg != nullptr; }

s32** Buffer(BchState& st, int i) {
  s32** all[11] = {&st.msg,    &st.msg_copy,    &st.reg,      &st.cw,       &st.cw_copy,  &st.padded,
                   &st.padded_copy, &st.small[0], &st.small[1], &st.small[2], &st.small[3]};
  return all[i];
}

u32 BufferInts(const BchState& st, int i) {
  switch (i) {
    case 0:
    case 1: return (u32)st.M;
    case 2: return (u32)kRegisterBits;
    case 3:
    case 4: return (u32)st.n;
    case 5:
    case 6: return (u32)(st.n + st.fill);
    default: return kSmallInts[i - 7];
  }
}

}  // namespace

void BCHECC_Init(BchState& st, int t, int k, int spare, int s) {
  st.width = 8;
  st.flag = 0;
  std::memset(st.scratch, 0, sizeof st.scratch);
  if (Held(st) && st.t_set == t && st.k_set == k && st.spare_set == spare && st.s_set == s) return;
  if (Held(st)) BCHECC_DeInit(st);

  // The parity goes below the message bits in the sector's spare bits.
  const s64 base = 8 * ((s64)spare - s) - 13 * (s64)t;
  if (!ValidT(t) || k < 0 || s < 0 || spare < s || base < 0 || (s64)k + spare > 0x100000) {
    char msg[120];
    std::snprintf(msg, sizeof msg, "BCHECC_Init: no BCH layout for t %d, %d data bytes, %d spare bytes (%d in the message)",
                  t, k, spare, s);
    st.host.raise(EXC_CONFIG, __LINE__, msg);
    return;
  }
  st.t = t;
  st.k = k;
  st.spare = spare;
  st.s = s;
  st.M = 8 * (k + s);
  st.par_bits = 13 * t;
  st.par_last = 13 * t - 1;
  st.n = st.M + st.par_bits;
  st.fill = (8 - st.n % 8) % 8;
  st.reg_last = kRegisterBits - 1;
  st.msg_offset = 0;

  for (int i = 0; i < 11; ++i) {
    void* p = st.host.api ? st.host.api->MemAlloc(4 * BufferInts(st, i)) : nullptr;
    *Buffer(st, i) = static_cast<s32*>(p);
    if (!p) {
      BCHECC_DeInit(st);
      st.host.raise(EXC_CONFIG, __LINE__, "BCHECC_Init: the host refused memory for the BCH encoder buffers");
      return;
    }
  }
  st.t_set = t;
  st.k_set = k;
  st.spare_set = spare;
  st.s_set = s;
}

void BCHECC_Encode(BchState& st, char* bits) {
  if (!Held(st)) {
    st.host.raise(EXC_CONFIG, __LINE__, "BCHECC_Encode: the BCH encoder is not set up");
    return;
  }
  for (int i = 0; i < 11; ++i) std::memset(*Buffer(st, i), 0, 4 * BufferInts(st, i));
  const s32 off = 8 * (st.spare - st.s);
  for (s32 i = 0; i < st.M; ++i) {
    st.msg[i] = bits[off + i];
    st.msg_copy[i] = st.msg[i];
  }
  bch_encoder_hw(st.msg_copy, st.msg_offset, st.M, st.t, st.width, 0, st.reg, st.scratch, st.flag);
  for (s32 i = 0; i < st.n; ++i)
    st.cw[i] = i <= st.par_last ? st.reg[st.reg_last - (st.par_last - i)] : st.msg[i - st.par_bits];
  char* out = bits + off - st.par_bits;
  for (s32 i = 0; i < st.n; ++i) out[i] = (char)st.cw[i];
}

void BCHECC_DeInit(BchState& st) {
  for (int i = 0; i < 11; ++i) {
    s32** p = Buffer(st, i);
    if (*p && st.host.api) st.host.api->MemFree(*p);
    *p = nullptr;
  }
}

void bch_encoder_hw(s32* message, int offset, int bits, int t, int, int, s32* reg, char*, int) {
  if (!ValidT(t) || bits < 0 || offset < 0) return;
  bch::Encoder enc(GeneratorForT(t));
  enc.UpdateBitArrayDescending(message + offset, (u32)bits);
  const int p = 13 * t;
  for (int i = 0; i < p; ++i) reg[kRegisterBits - p + i] = (s32)enc.Parity((u32)i);
}

}  // namespace BBMgr_MTK_WCT_V310
}  // namespace ecc

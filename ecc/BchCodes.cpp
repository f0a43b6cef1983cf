// BCH encoders of the schemes over GF(2^13) and GF(2^14), as packings of the core.
#include "BchCodes.h"

#include <cstdio>
#include <cstring>

#include "Bch.h"
#include "Crc.h"
#include "LM_Phapi.h"

using ecc::bch::Code;
using ecc::bch::Encoder;

namespace {

const char kFile[] = "BchCodes";

// ---- The byte table of the t = 8 record ----

struct LutTable {
  u8 v[256 * 13];
  constexpr LutTable(const u8* g) : v() {
    for (u32 e = 1; e < 256; ++e) {
      u8* r = v + 13 * e;
      for (int b = 7; b >= 0; --b) {
        u32 f = (u32)(r[0] >> 7) ^ ((e >> b) & 1u);
        for (u32 i = 0; i < 12; ++i) r[i] = (u8)((r[i] << 1) | (r[i + 1] >> 7));
        r[12] = (u8)(r[12] << 1);
        if (f)
          for (u32 i = 0; i < 13; ++i) r[i] = (u8)(r[i] ^ g[i]);
      }
    }
  }
};

constexpr u8 kGenPoly[13] = {0x15, 0xF9, 0x14, 0xE0, 0x7B, 0x0C, 0x13, 0x87, 0x41, 0xC5, 0xC4, 0xFB, 0x23};
constexpr LutTable kLut(kGenPoly);

// The low 8 * nout coefficients of the n-bit codeword whose top holds len
// message bytes (bit 7 first), packed most significant first. Below the message
// come the field's zero fill and the parity P_(d-1) .. P_0.
void CodewordTail(const Encoder& enc, const u8* data, int len, int n, u8* out, int nout) {
  const s32 msg_low = n - 8 * len;  // lowest coefficient of the message
  for (int j = 0; j < nout; ++j) {
    u32 v = 0;
    for (int b = 7; b >= 0; --b) {
      const s32 i = 8 * (nout - 1 - j) + b;  // power of x
      u32 bit = 0;
      if (i < (s32)enc.Degree()) {
        bit = enc.Parity((u32)i);
      } else if (i >= msg_low && i < n) {
        const s32 q = n - 1 - i;  // message bit, 0 = byte 0 bit 7
        bit = (data[q >> 3] >> (7 - (q & 7))) & 1u;
      }
      v |= bit << b;
    }
    out[j] = (u8)v;
  }
}

// The framed sector code of the GF(2^13) and GF(2^14) routines: len bytes in a
// k-bit field, parity of degree n - k. Inconsistent framing raises and writes nothing.
void FramedCode(const ecc::bch::Generator& g, const u8* data, int n, int k, int len, u8* ecc, int nout,
                const char* who) {
  if (len < 0 || k < 0 || 8 * (s64)len > k || (s64)n - k != (s64)g.Degree()) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "%s: message of %d bytes does not fit the code (n %d, k %d)", who, len, n, k);
    ExcErrorMsg(EXC_ARG_RANGE, (unsigned short)__LINE__, kFile, msg);
    return;
  }
  Encoder enc(g);
  enc.Update(data, (u32)len);
  enc.UpdateZeros((u32)(k - 8 * len));
  CodewordTail(enc, data, len, n, ecc, nout);
}

const ecc::bch::Generator& G13ForT(int t) {
  return ecc::bch::Get(t == 8 ? Code::G13_T8 : t == 12 ? Code::G13_T12 : Code::G13_T4);
}

// GF(2^13), x^13 + x^4 + x^3 + x + 1.
constexpr u32 kPoly13 = 0x201B;
constexpr u32 kOrder13 = 8191;

u32 Reduce13(u32 a) {
  for (int b = 31; b >= 13; --b)
    if (a & (1u << b)) a ^= kPoly13 << (b - 13);
  return a;
}

// In-place byte-order conversion of the ICERA page (unit 0 = the bus word).
bool UnitBitsOk(const ecc::BBMgr_ICERA_4bitECC::PageGeometry& geo, u32 unit_bits, u32 bytes) {
  if (unit_bits == 8) return true;
  if (unit_bits == 16 || unit_bits == 32) {
    if (bytes % (unit_bits / 8) == 0) return true;
    geo.host.raise(EXC_CONFIG, __LINE__, "wrong parameters A\n");
    return false;
  }
  geo.host.raise(EXC_CONFIG, __LINE__, "wrong parameters 2\n");
  return false;
}

void SwapUnits(u8* buf, u32 bytes, u32 unit_bits) {
  if (unit_bits == 16) {
    for (u32 i = 0; i + 1 < bytes; i += 2) {
      const u8 a = buf[i];
      buf[i] = buf[i + 1];
      buf[i + 1] = a;
    }
  } else if (unit_bits == 32) {
    for (u32 i = 0; i + 3 < bytes; i += 4) {
      const u8 a = buf[i], b = buf[i + 1];
      buf[i] = buf[i + 3];
      buf[i + 1] = buf[i + 2];
      buf[i + 2] = b;
      buf[i + 3] = a;
    }
  }
}

}  // namespace

// ---- Byte-table encoder record ----

const u8 _bgenpoly_data[13] = {0x15, 0xF9, 0x14, 0xE0, 0x7B, 0x0C, 0x13, 0x87, 0x41, 0xC5, 0xC4, 0xFB, 0x23};
const u8 (&_encode_LUT_data)[256 * 13] = kLut.v;

int build_bch_encoder(codeparams* cp) {
  cp->check_bits = 104;
  cp->data_bits = 4096;
  cp->code_bits = 4200;
  cp->code_bytes = 525;
  cp->data_bytes = 512;
  cp->check_bytes = 13;
  std::memcpy(cp->genpoly, _bgenpoly_data, 13);
  cp->lut_entries = 256;
  cp->lut_entry_bytes = 13;
  cp->lut_index_bits = 8;
  cp->encode_lut = _encode_LUT_data;
  return 0;
}

int initialize_BCH(codeparams* cp, decparams*) {
  cp->gf_degree = 13;
  cp->two_t = 16;
  cp->two_t_plus_one = 17;
  cp->t = 8;
  cp->option_word = 1;
  cp->code_bytes_copy = 525;
  cp->data_bytes_copy = 512;
  cp->gf_order = 8191;
  return build_bch_encoder(cp);
}

void bch_compute_checks(const codeparams* cp, const u8* data, u8* checks) {
  if (cp->check_bytes <= 0) return;
  Encoder enc(ecc::bch::Get(Code::G13_T8));
  if (cp->data_bits > 0) enc.Update(data, (u32)cp->data_bits / 8);
  enc.PackHighFirst(checks, (u32)cp->check_bytes, 0, true);
}

void free_bch_encoder(codeparams*) {}
void free_gf_tables() {}

int make_gf_tables(int m, s32**, u32**, u32*, int) { return m == 13 ? 0 : -1; }
int make_gf_explicit(int m) { return m == 13 ? 0 : -1; }
int build_gf(int m) { return m == 13 ? 0 : -1; }

u32 gfmul_explicit(u32 a, u32 b) {
  a = Reduce13(a);
  b = Reduce13(b);
  u32 r = 0;
  while (b) {
    if (b & 1) r ^= a;
    b >>= 1;
    a <<= 1;
    if (a & 0x2000u) a ^= kPoly13;
  }
  return r;
}

u32 alphapower_explicit(int i) { return gfpow_explicit(2, i); }

u32 gfpow_explicit(u32 a, int e) {
  s32 r = e % (s32)kOrder13;
  if (r < 0) r += (s32)kOrder13;
  u32 result = 1, base = Reduce13(a);
  for (u32 x = (u32)r; x; x >>= 1) {
    if (x & 1) result = gfmul_explicit(result, base);
    base = gfmul_explicit(base, base);
  }
  return result;
}

void xor_chunks_n(const u8* a, const u8* b, u8* out, int nbits) {
  if (nbits <= 0) return;
  const u32 n = ((u32)nbits + 7) / 8;
  for (u32 i = 0; i < n; ++i) out[i] = (u8)(a[i] ^ b[i]);
}

void shift_chunkarray_left(const u8* src, int s, u8* dst, int nbits) {
  if (nbits <= 0 || s < 0) return;
  const u32 n = ((u32)nbits + 7) / 8;
  const u32 skip = (u32)s / 8, bs = (u32)s % 8;
  // Reads run ahead of writes, so src == dst is safe.
  for (u32 i = 0; i < n; ++i) {
    const u32 p = i + skip;
    const u32 hi = p < n ? src[p] : 0;
    const u32 lo = p + 1 < n ? src[p + 1] : 0;
    dst[i] = (u8)(bs ? (hi << bs) | (lo >> (8 - bs)) : hi);
  }
}

void shift_chunkarray_left_limited(const u8* src, int s, u8* dst, int nbits) {
  if (nbits <= 0 || s <= 0) return;
  const u32 n = ((u32)nbits + 7) / 8;
  if (s >= 8) {
    std::memset(dst, 0, n);
    return;
  }
  for (u32 i = 0; i + 1 < n; ++i) dst[i] = (u8)((src[i] << s) | (src[i + 1] >> (8 - s)));
  dst[n - 1] = (u8)(src[n - 1] << s);
}

s32 p_field_order = 14;
s32 p_bch_level = 4;
s32 p_oob_size = 16;
s32 p_partial_page_size = 512;

void BCH_4bits_m13(const u8* data, u8* ecc, int len, int ecc_len) {
  if (ecc_len <= 0) return;
  std::memset(ecc, 0, (u32)ecc_len);
  Encoder enc(ecc::bch::Get(Code::G13B_T4));
  if (len > 1) enc.Update(data, (u32)(len & ~1));
  const u32 pairs = (u32)ecc_len / 2 < 4 ? (u32)ecc_len / 2 : 4;
  enc.PackHighFirst(ecc, 2 * pairs, 0, true);
}

namespace ecc {

namespace BBMgr_MPF_BTTS {
void CalcECC(const u8* data, u8* spare) {
  for (u32 s = 0; s < 4; ++s) Compute512_ECC_TYPE_18(data + 512 * s, spare + 4 + 14 * s);
}

void Compute512_ECC_TYPE_18(const u8* data, u8* out) {
  Encoder enc(bch::Get(Code::G13_T8));
  enc.Update(data, 512);
  enc.PackHighFirst(out, 13, 0, true);
}
}  // namespace BBMgr_MPF_BTTS

namespace BBMgr_Skip_Avaya {
int bch_ecc(const u8* data, int len, u8* ecc, int e, int t) {
  if (t != 4 && t != 8 && t != 12) return -1;
  const s64 k = 4096 + 8 * (s64)e - 13 * (s64)t;
  if (k < 0 || k > 0x7FFFFFF0 || len != (int)(k / 8)) return -1;
  const int n = (int)k + 13 * t;
  Encoder enc(G13ForT(t));
  enc.Update(data, (u32)len);
  enc.UpdateZeros((u32)(k - 8 * (s64)len));
  CodewordTail(enc, data, len, n, ecc, 512 + e - len);
  return 0;
}
}  // namespace BBMgr_Skip_Avaya

namespace BBMgrRBA4BCM {
void CalculateECC(const u8* data, u8* ecc, int n, int k, int t, int len, int nout) {
  FramedCode(G13ForT(t), data, n, k, len, ecc, nout, "BBMgrRBA4BCM::CalculateECC");
}
}  // namespace BBMgrRBA4BCM

namespace BBMgr_L5000_MPF_BBT {
void CalculateECC(u8* ecc, const u8* data, int len) {
  Encoder enc(bch::Get(Code::G13_T4));
  if (len > 0) enc.Update(data, (u32)len);
  enc.PackHighFirst(ecc, 7, 0, true);
}
}  // namespace BBMgr_L5000_MPF_BBT

namespace BBMgr_HUMAXUBI {
void CalculateECC(const u8* data, u8* ecc, int, int n, int k, int, int len, int nout) {
  FramedCode(bch::Get(Code::G14_T4), data, n, k, len, ecc, nout, "BBMgr_HUMAXUBI::CalculateECC");
}
}  // namespace BBMgr_HUMAXUBI

namespace BBMgrRBALGE25 {
void nand_calculate_ecc_BRCM_bch(const u8* data, u8* ecc, int, int n, int k, int, int len, int nout) {
  FramedCode(bch::Get(Code::G14_T4), data, n, k, len, ecc, nout, "nand_calculate_ecc_BRCM_bch");
}

void nand_calculate_ecc_BRCM(const u8* data, u8* ecc) {
  const int bytes = p_oob_size + p_partial_page_size;
  const int n = 8 * bytes;
  const int k = n - p_field_order * p_bch_level;
  const int len = k / 8;
  const int nout = bytes - len;
  if (p_oob_size < nout) {
    // Raised, not an exit: ending the process would take the host down with it.
    char msg[80];
    std::snprintf(msg, sizeof msg, "bit_errors: Number of spare bytes must be at least %d\n", nout);
    ExcErrorMsg(EXC_CONFIG, (unsigned short)__LINE__, kFile, msg);
    return;
  }
  nand_calculate_ecc_BRCM_bch(data, ecc, p_field_order, n, k, p_bch_level, len, nout);
}
}  // namespace BBMgrRBALGE25

namespace {
// Message of 16-bit little-endian words, bit 15 first, every bit inverted.
void Imx51Message(Encoder& enc, const u8* data, u32 words) {
  u8 buf[64];
  for (u32 w = 0; w < words;) {
    u32 n = 0;
    for (; n < sizeof buf && w < words; n += 2, ++w) {
      buf[n] = (u8)~data[2 * w + 1];
      buf[n + 1] = (u8)~data[2 * w];
    }
    enc.Update(buf, n);
  }
}
// s = the inverted parity, then 1 bits up to sbytes bytes; ecc = s with the
// bytes of each pair exchanged.
void Imx51Output(const Encoder& enc, u8* ecc, u32 sbytes) {
  u8 s[16];
  const u32 pbytes = (enc.Degree() + 7) / 8;
  enc.PackHighFirst(s, pbytes, 0, true);
  for (u32 i = 0; i < sbytes; ++i) s[i] = i < pbytes ? (u8)~s[i] : 0xFF;
  for (u32 i = 0; i + 1 < sbytes; i += 2) {
    ecc[i] = s[i + 1];
    ecc[i + 1] = s[i];
  }
}
}  // namespace

namespace BBMgr_Skip_MX51 {
void ECC_Skip_MX51_14BYTE(const u8* data, u8* ecc) {
  Encoder enc(bch::Get(Code::G13_T8));
  Imx51Message(enc, data, 262);
  Imx51Output(enc, ecc, 14);
  ecc[14] = 0;
  ecc[15] = 0;
}
}  // namespace BBMgr_Skip_MX51

namespace BBMgr_Skip_iMX51_2Kpage {
void ECC_Skip_iMX51_8BYTE(const u8* data, u8* ecc) {
  Encoder enc(bch::Get(Code::G13_T4));
  Imx51Message(enc, data, 260);
  Imx51Output(enc, ecc, 8);
}
}  // namespace BBMgr_Skip_iMX51_2Kpage

namespace BBMgr_Skip_Partition_Table {
void Ecc_13B_BCH(const u8* data, u8* ecc, int len) {
  Encoder enc(bch::Get(Code::G13_T8));
  const u32 n = len > 0 ? (u32)len : 0;
  // The sector as 16-bit big-endian words: the bytes of each pair exchanged.
  const u32 sector = n < 512 ? n : 512;
  u8 buf[512];
  u32 i = 0;
  for (; i + 1 < sector; i += 2) {
    buf[i] = data[i + 1];
    buf[i + 1] = data[i];
  }
  if (i < sector) buf[i] = data[i];
  enc.UpdateReflected(buf, sector);
  // The three spare bytes as one 24-bit big-endian value; anything beyond as is.
  if (n >= 515) {
    const u8 spare[3] = {data[514], data[513], data[512]};
    enc.UpdateReflected(spare, 3);
    enc.UpdateReflected(data + 515, n - 515);
  } else if (n > 512) {
    enc.UpdateReflected(data + 512, n - 512);
  }
  enc.PackLowFirst(ecc, 13, false);
}
}  // namespace BBMgr_Skip_Partition_Table

namespace BBMgr_SAMSUNG_Pocketmory {
void enc_reg(int len, const u8* data, u8* ecc) {
  Encoder enc(bch::Get(Code::G13_T4X));
  if (len > 0) enc.Update(data, (u32)len);
  enc.PackHighFirst(ecc, 7, 0, true);
}

void enc_mult(u8 v, u8* r0, u8* r1, u8* r2, u8* r3, u8* r4, u8* r5, u8* r6) {
  const u32* e = bch::Get(Code::G13_T4X).Entry(v);
  *r0 = (u8)(e[0] >> 24);
  *r1 = (u8)(e[0] >> 16);
  *r2 = (u8)(e[0] >> 8);
  *r3 = (u8)e[0];
  *r4 = (u8)(e[1] >> 24);
  *r5 = (u8)(e[1] >> 16);
  *r6 = (u8)(e[1] >> 8);
}
}  // namespace BBMgr_SAMSUNG_Pocketmory

namespace BBMgr_ICERA_4bitECC {
void CalculateParity(const u32* words, int bytes, u32* parity) {
  u32 whole = 0, tail_bits = 0;
  if (bytes > 0 && (s64)bytes * 8 > 8136) {
    whole = 254;
    tail_bits = 11;
  } else if (bytes > 0) {
    whole = ((u32)bytes + 3) / 4;
  }
  Encoder enc(bch::Get(Code::G13C_T4));
  // Each word from bit 0 up: its bytes in little-endian order, each from bit 0.
  u8 buf[256];
  for (u32 w = 0; w < whole;) {
    u32 n = 0;
    for (; n < sizeof buf && w < whole; n += 4, ++w) le32_put(buf + n, words[w]);
    enc.UpdateReflected(buf, n);
  }
  if (tail_bits) enc.UpdateBitsReflected(words[whole], tail_bits);
  // R bit i = P_(51 - i).
  u32 lo = 0, hi = 0;
  for (u32 i = 0; i < 32; ++i) lo |= enc.Parity(51 - i) << i;
  for (u32 i = 32; i < 52; ++i) hi |= enc.Parity(51 - i) << (i - 32);
  parity[0] = lo;
  parity[1] = hi;
}

int Calculate4bitECC(const PageGeometry& geo, u8* page) {
  const u32 bytes = geo.page_sz_bytes;
  const u32 unit = geo.dev_word_size * 8;
  const u32 chunks = bytes / 528;
  if (chunks == 0) return 0;
  if ((u64)geo.mainarea_sz_bytes + 16 * (u64)chunks > bytes) {
    geo.host.raise(EXC_CONFIG, __LINE__, "ICERA 4-bit ECC: the spare area has no room for the chunk codes");
    return 0;
  }
  if (!UnitBitsOk(geo, unit, bytes) || !UnitBitsOk(geo, 32, bytes)) return 0;
  SwapUnits(page, bytes, unit);
  SwapUnits(page, bytes, 32);
  // Chunks in order: the last one covers the codes already stored for the others.
  u32 words[132];
  for (u32 c = 0; c < chunks; ++c) {
    const u32 n = c + 1 == chunks ? 520 : 528;
    const u8* p = page + 528 * c;
    for (u32 j = 0; j < n / 4; ++j) words[j] = be32_get(p + 4 * j);
    u32 parity[2];
    CalculateParity(words, (int)n, parity);
    u8* q = page + geo.mainarea_sz_bytes + 16 * c + 8;
    be32_put(q, parity[0]);
    be32_put(q + 4, parity[1]);
  }
  SwapUnits(page, bytes, 32);
  SwapUnits(page, bytes, unit);
  return 0;
}

int CalculateChecksumI4(const u8* data, int len) { return BBMgr_ICERA::CalculateChecksumI4(data, len); }
}  // namespace BBMgr_ICERA_4bitECC

}  // namespace ecc

#include "Hamming.h"

#include <cstring>

#include "ByteOrder.h"
#include "Crc.h"

u8 ecc_gen[3];

namespace ecc {

namespace {

struct Table8 {
  u8 v[256];
};
struct Table4 {
  u8 v[16];
};

constexpr u8 parity_of(u32 v) {
  u32 p = 0;
  for (; v; v >>= 1) p ^= v & 1u;
  return (u8)p;
}

constexpr Table8 make_parity_table() {
  Table8 t{};
  for (u32 v = 0; v < 256; ++v) t.v[v] = parity_of(v);
  return t;
}

constexpr Table8 make_cp_table() {
  const u8 masks[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
  Table8 t{};
  for (u32 v = 0; v < 256; ++v) {
    u32 e = parity_of(v) << 6;
    for (u32 j = 0; j < 6; ++j) e |= (u32)parity_of(v & masks[j]) << j;
    t.v[v] = (u8)e;
  }
  return t;
}

constexpr Table4 make_merge_table() {
  Table4 t{};
  for (u32 v = 0; v < 16; ++v)
    t.v[v] = (u8)((v & 1u) | ((v & 2u) << 1) | ((v & 4u) << 2) | ((v & 8u) << 3));
  return t;
}

constexpr Table8 kParity = make_parity_table();
constexpr Table8 kCp = make_cp_table();
constexpr Table4 kMerge = make_merge_table();

u8 inv(u32 v) { return (u8)~v; }

}  // namespace

const u8 (&ECCLookup_t)[256] = kParity.v;
const u8 (&XORTable)[256] = kParity.v;
const u8 (&merge)[16] = kMerge.v;
const u8 (&ECC_CP_TABLE)[256] = kCp.v;

// ---- Parity set ----

u32 ParitySet::lines(u32 from, u32 count) const {
  u32 v = 0;
  for (u32 m = 0; m < count; ++m) v |= lp(from + m) << m;
  return v;
}

u32 ParitySet::cols(u32 from, u32 count) const {
  return (u32)(ECC_CP_TABLE[column] >> from) & ((1u << count) - 1u);
}

u32 ParitySet::even_half(u32 n) const {
  return cp(0) | cp(2) << 1 | cp(4) << 2 | lines_even(n) << 3;
}

u32 ParitySet::odd_half(u32 n) const {
  const u32 mask = n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u;
  return cp(1) | cp(3) << 1 | cp(5) << 2 | (odd_index & mask) << 3;
}

u32 ParitySet::lines_even(u32 n) const {
  const u32 mask = n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u;
  return (odd_index ^ (0u - total())) & mask;
}

// Four bytes a step: the XOR of the words gives X lane by lane, and a word with
// odd parity adds its offset; the lanes with odd parity add the low index bits.
// The index of an offset in another order is offset ^ order, so the order adds
// itself once for every odd byte: once when T = 1.
ParitySet parity_set(const u8* data, u32 length, u32 order) {
  const u8* par = kParity.v;
  u32 lanes = 0, odd = 0, off = 0;
  for (; length - off >= 4; off += 4) {
    const u32 w = le32_get(data + off);
    lanes ^= w;
    u32 f = w ^ (w >> 16);
    f ^= f >> 8;
    odd ^= off & (0u - (u32)par[f & 0xFFu]);
  }
  u32 x = 0;
  for (u32 k = 0; k < 4; ++k) {
    const u32 lane = (lanes >> (8 * k)) & 0xFFu;
    x ^= lane;
    odd ^= k & (0u - (u32)par[lane]);
  }
  for (; off < length; ++off) {
    const u32 b = data[off];
    x ^= b;
    odd ^= off & (0u - (u32)par[b]);
  }
  ParitySet ps;
  ps.column = (u8)x;
  ps.odd_index = odd ^ (order & (0u - ps.total()));
  return ps;
}

void pack_sm3(const ParitySet& ps, u32 lp_count, bool invert, u8* out) {
  u32 lp = ps.lines(0, lp_count < 18 ? lp_count : 18);
  u32 b0 = lp & 0xFFu;
  u32 b1 = (lp >> 8) & 0xFFu;
  u32 b2 = ps.cols(0, 6) << 2 | ((lp >> 16) & 3u);
  if (invert) {
    b0 = ~b0;
    b1 = ~b1;
    b2 = ~b2;
  }
  out[0] = (u8)b0;
  out[1] = (u8)b1;
  out[2] = (u8)b2;
}

// ---- SmartMedia family ----

namespace BBMgr_GBBM2_PIA_RFS121 {
void GetECC(const u8* data, u8* out) {
  const ParitySet ps = parity_set(data, 512);
  pack_sm3(ps, 18, true, out);
  out[3] = ps.total() ? 0xA0 : 0xF0;
}
}  // namespace BBMgr_GBBM2_PIA_RFS121

namespace BBMgrHYUNDAI {
// Bytes are read one by one, so the block need not be word aligned.
void Calculate_ECC(const u8* data, u8* out) { pack_sm3(parity_set(data, 512), 18, true, out); }
}  // namespace BBMgrHYUNDAI

namespace BBMgr_EMP_SDKR2A {
void LLCalculateECC512(const u8* data, u8* out) { pack_sm3(parity_set(data, 512), 18, true, out); }
}  // namespace BBMgr_EMP_SDKR2A

namespace BBMgr_GMPF_MPC8313_ECC_BBT {
void Compute512_MPC8313(const u8* data, u8* out, int offset) {
  pack_sm3(parity_set(data + offset, 512), 18, true, out);
}
}  // namespace BBMgr_GMPF_MPC8313_ECC_BBT

namespace BBMgr_BBM_ZIMG {
void stm_ecc_gen(const u8* data, u8* out, ecc_size size) {
  u32 lps;
  switch (size) {
    case ECC_SIZE_128: lps = 14; break;
    case ECC_SIZE_256: lps = 16; break;
    case ECC_SIZE_512: lps = 18; break;
    default:
      out[0] = out[1] = out[2] = 0;
      return;
  }
  pack_sm3(parity_set(data, (u32)size, ORDER_LE32), lps, false, out);
}

int stm_afm_lp1617(const u8* data) {
  const ParitySet ps = parity_set(data, 512);
  return (int)(ps.lp(17) * 2 + ps.lp(16));
}
}  // namespace BBMgr_BBM_ZIMG

namespace BBMgrDatalight_v3 {
u32 DclEccGenerate(const u8* data, u32 length) {
  const ParitySet ps = parity_set(data, length);
  const u32 i1 = ps.odd_index & 0x1FFFu;
  const u32 i0 = ps.lines_even(13);
  // Interleave I0 (even bits) and I1 (odd bits) a nibble at a time.
  u32 mix = 0;
  for (u32 n = 0; n < 4; ++n)
    mix |= ((u32)merge[(i0 >> (4 * n)) & 0xFu] | (u32)merge[(i1 >> (4 * n)) & 0xFu] << 1) << (8 * n);
  return ~((mix << 6) | ps.cols(0, 6));
}
}  // namespace BBMgrDatalight_v3

namespace BBMgr_Voicemate2 {
int tools_calculate_ecc(const u8* data, u8 length) {
  const ParitySet ps = parity_set(data, length);
  const u32 lps = length > 4 ? 14 : 4;
  return (int)(ps.lines(0, lps) | ps.cols(0, 6) << 16);
}

void do_parity_ecc(u8 flag, u8 byte, u8* set, u8* clear) {
  if (flag)
    *set ^= byte;
  else
    *clear ^= byte;
}

u8 do_ecc_while(u8* p, u8 acc) {
  const u8 r = (u8)(acc ^ kParity.v[*p]);
  *p = 0;
  return r;
}

void calculate_ecc_column(Work& w) {
  const u32 cp = ECC_CP_TABLE[w.xor0];
  u32 c = w.c & 3u;
  for (u32 j = 0; j < 6; ++j) c |= ((cp >> j) & 1u) << (7 - j);
  w.c = (u8)c;
}

u8 SwapByte(u8 v) {
  u32 r = 0;
  for (u32 b = 0; b < 8; ++b) r |= ((v >> b) & 1u) << (7 - b);
  return (u8)r;
}
}  // namespace BBMgr_Voicemate2

namespace BBMgr_SG_BBT {
u8* NAND_m_Ecc1Calculate(const u32* data, u32* out, u32 length) {
  const u8* p = reinterpret_cast<const u8*>(data);
  u8* o = reinterpret_cast<u8*>(out);
  for (u32 c = 0; c < length / 256; ++c) {
    const ParitySet ps = parity_set(p + 256 * c, 256);
    u32 code = ps.cp(1) | ps.cp(3) << 1 | ps.cp(5) << 2 | (ps.odd_index & 0xFFu) << 3 |
               ps.cp(0) << 12 | ps.cp(2) << 13;
    code |= parity32(code & 0x27FEu) << 15;  // bits 1..10 and 13
    be16_put(o, (u16)code);
    o += 2;
  }
  return o;
}
}  // namespace BBMgr_SG_BBT

// ---- Split halves ----

namespace BBMgr_MTK {
void GetECCVal(const u8* data, u8* out) {
  const ParitySet ps = parity_set(data, 512);
  const u32 e = ps.even_half(9), o = ps.odd_half(9);
  out[0] = (u8)e;
  out[1] = (u8)(e >> 8);
  out[2] = (u8)o;
  out[3] = (u8)(o >> 8);
}
}  // namespace BBMgr_MTK

namespace BBMgr_MTK_FDM45 {
void make_ecc_256_ECC2(u8* out, const u8* data) {
  const ParitySet ps = parity_set(data, 256);
  const u32 v = (ps.even_half(8) << 12 | ps.odd_half(8)) ^ 0x7FF7FFu;
  out[0] = (u8)(v >> 16);
  out[1] = (u8)(v >> 8);
  out[2] = (u8)v;
}

void make_ecc_8_ECC2(u8* out, const u8* data) {
  const ParitySet ps = parity_set(data, 8);
  out[0] = (u8)(ps.even_half(4) ^ 0x7Fu);
  out[1] = (u8)(ps.odd_half(4) ^ 0x7Fu);
}
}  // namespace BBMgr_MTK_FDM45

namespace BBMgr_Motorola_NAND {
void ECC_Hamming_3BYTE(const u8* data, u8* out, u8 mode) {
  const ParitySet ps = parity_set(data, 512, mode == 2 ? ORDER_LE16 : ORDER_NATURAL);
  const u32 e = ps.even_half(9), o = ps.odd_half(9);
  out[0] = (u8)e;
  out[1] = (u8)o;
  out[2] = (u8)((o >> 8) << 4 | (e >> 8));
}
}  // namespace BBMgr_Motorola_NAND

namespace BBMgr_GMPF_Xilinx_ECC_BBT {
void Compute512_Xil(const u8* data, u8* out, int offset) {
  const ParitySet ps = parity_set(data + offset, 512);
  const u32 v = ps.even_half(9) << 12 | ps.odd_half(9);
  out[0] = inv(v);
  out[1] = inv(v >> 8);
  out[2] = inv(v >> 16);
}
}  // namespace BBMgr_GMPF_Xilinx_ECC_BBT

// ---- XSR ----

namespace BBMgr_ADI_XSR {
void GetECC(const u8* data, u8* out) {
  const ParitySet ps = parity_set(data, 512);
  out[0] = inv(ps.lines(6, 8));
  out[1] = inv(ps.cols(0, 4) << 4 | ps.lines(14, 4));
  out[2] = inv(ps.lines(0, 6) << 2 | ps.cols(4, 2));
}
}  // namespace BBMgr_ADI_XSR

// ---- i.MX NFC ----

namespace {
u32 imx_pack(const ParitySet& ps) {
  return ~(ps.lines(2, 16) | ps.cols(0, 6) << 16 | ps.lines(0, 2) << 22) & 0xFFFFFFu;
}
}  // namespace

namespace BBMgr_Skip_DPS {
int make_ecc_256word(const u16* words) {
  u8 block[512];
  for (u32 k = 0; k < 256; ++k) le16_put(block + 2 * k, words[k]);
  return (int)imx_pack(parity_set(block, 512));
}
}  // namespace BBMgr_Skip_DPS

namespace BBMgr_Skip_MX31 {
void parity_code(u8 byte, u32* bits) {
  for (u32 b = 0; b < 8; ++b) bits[b] = (byte >> b) & 1u;
  bits[8] = kParity.v[byte];
}
}  // namespace BBMgr_Skip_MX31

// ---- MECC ----

namespace BBMgr_MPF_MECC {
void ComputeECC_V1(const u8* sector, u8* ecc, int) {
  const ParitySet ps = parity_set(sector, 512);
  const u32 e = ps.even_half(9), o = ps.odd_half(9);
  ecc[0] = inv(o >> 8);
  ecc[1] = inv(o);
  ecc[2] = inv(e >> 8);
  ecc[3] = inv(e);
}
}  // namespace BBMgr_MPF_MECC

}  // namespace ecc

// ---- Global routines ----

using ecc::parity_set;
using ecc::pack_sm3;

void EccGen3(const u8* data, bool invert) { pack_sm3(parity_set(data, 512), 18, invert, ecc_gen); }

void EccGen_S(const u8* data, u8* out) { pack_sm3(parity_set(data, 512), 18, true, out); }

void make_ecc_512(const u8* data) { pack_sm3(parity_set(data, 512, ecc::ORDER_LE32), 18, false, ecc_gen); }

void ECC_GenM(u8* out, const u32* data, u8 width) {
  const ecc::ParitySet ps = parity_set(reinterpret_cast<const u8*>(data), 512, ecc::ORDER_LE32);
  if (width == ecc::BW_X08) {
    pack_sm3(ps, 18, true, out);
    return;
  }
  out[0] = (u8)~ps.lines(2, 8);
  out[1] = (u8)~ps.lines(10, 8);
  out[2] = (u8)~(ps.lines(0, 2) << 6 | ps.cols(0, 6));
}

void ECC_GenS(u8* out, const u8* spare, u8 width) {
  const ecc::ParitySet ps = parity_set(spare, 3);
  if (width == ecc::BW_X08) {
    out[0] = (u8)~(ps.cols(0, 4) << 4 | ps.lines(0, 4));
    out[1] = (u8)~ps.cols(4, 2);
  } else {
    out[0] = (u8)~(ps.cols(0, 6) << 2 | ps.lines(2, 2));
    out[1] = (u8)~ps.lines(0, 2);
  }
}

void Compute256(const u8* data, u8* out) {
  const ecc::ParitySet ps = parity_set(data, 256);
  const u32 lp = ps.lines(0, 16);
  out[0] = (u8)~(lp >> 8);
  out[1] = (u8)~lp;
  out[2] = (u8)~(ps.cols(0, 6) << 2);
}

void SmartMediaEcc21(const u8* data, u8* ecc1, u8* ecc2, u8* ecc3) {
  u8 code[3];
  Compute256(data, code);
  *ecc1 = code[0];
  *ecc2 = code[1];
  *ecc3 = code[2];
}

void ECC_Monahans_2_3BByte(const u8* data, u8* out) {
  for (u32 h = 0; h < 2; ++h) {
    const ecc::ParitySet ps = parity_set(data + 256 * h, 256, ecc::ORDER_LE16);
    const u32 lp = ps.lines(0, 16);
    out[3 * h] = (u8)~(lp >> 8);
    out[3 * h + 1] = (u8)~lp;
    out[3 * h + 2] = (u8)~(ps.cols(0, 6) << 2);
  }
}

void Byte256Swap(u8* buf) {
  for (u32 i = 0; i < 256; i += 2) {
    const u8 t = buf[i];
    buf[i] = buf[i + 1];
    buf[i + 1] = t;
  }
}

u32 NANDCalcSwEcc(const u8* data, u32 length) {
  ecc::ParitySet ps = parity_set(data, length);
  ps.odd_index &= 0x1FFu;
  return ps.even_half(9) << 12 | ps.odd_half(9);
}

int GenerateECCandCRC_512(const u8* data, u32* ecc, u8* crc) {
  const ecc::ParitySet ps = parity_set(data, 512);
  *ecc = ps.even_half(9) << 16 | ps.odd_half(9);
  static const ecc::CrcModel model{&ecc::CRC16_REFL_8408, 0xFFFFu, 0, false};
  *crc = (u8)ecc::crc_compute(model, data, 512);
  return 0;
}

int make_ecc_512byte(const u8* data) { return (int)ecc::imx_pack(parity_set(data, 512)); }

int make_ecc_3byte(const u8* data) {
  const ecc::ParitySet ps = parity_set(data, 3);
  return (int)(~(ps.lines(2, 2) | ps.cols(0, 6) << 2 | ps.lines(0, 2) << 8) & 0x3FFu);
}

void parity_code(char byte, int* bits) {
  const u8 b = (u8)byte;
  for (u32 i = 0; i < 8; ++i) bits[i] = (b >> i) & 1;
  bits[8] = ecc::ECCLookup_t[b];
}

int Power2(int i) {
  static const int table[14] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};
  return i >= 0 && i < 14 ? table[i] : 0;
}

#include "RsCodes.h"
#include <cstdio>
#include <vector>
#include "AlgTypes.h"
#include "LM_Phapi.h"
#include "ReedSolomon.h"
#include "dbgport.h"

namespace ecc {

namespace {

// ---- compile-time tables ----

constexpr std::array<u32, 512> MakeDec2Gf() {
  std::array<u32, 512> t{};
  for (u32 i = 0; i < 511; ++i) t[i] = kRsGf9.exp[i];
  t[511] = 1;
  return t;
}

constexpr std::array<u32, 512> MakeGf2Dec() {
  std::array<u32, 512> t{};
  for (u32 v = 2; v < 512; ++v) t[v] = kRsGf9.log[v];
  t[1] = 511;
  t[0] = 0;
  return t;
}

// gf_table by the ten-cell register: multiply by x, cell 9 feeding cells 0 and 3.
constexpr std::array<u16, 1024> MakeRbGfTable() {
  std::array<u16, 1024> t{};
  u16 cell[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  t[0] = 0;
  for (u32 k = 1; k < 1024; ++k) {
    u16 v = 0;
    for (u32 i = 0; i < 10; ++i) v = (u16)(v | (cell[i] << i));
    t[k] = v;
    u16 fb = cell[9];
    for (u32 i = 9; i > 0; --i) cell[i] = cell[i - 1];
    cell[0] = fb;
    cell[3] = (u16)(cell[3] ^ fb);
  }
  return t;
}

struct PantechTables {
  std::array<s32, 2047> antilog;
  std::array<s32, 1024> log;
};

constexpr PantechTables MakePantechTables() {
  PantechTables t{};
  for (u32 i = 0; i < 1023; ++i) {
    t.antilog[i] = (s32)kRsGf10.exp[i];
    t.log[kRsGf10.exp[i]] = (s32)i;
  }
  for (u32 j = 0; j < 1024; ++j) t.antilog[1023 + j] = t.antilog[j];
  t.log[0] = 0;
  return t;
}

constexpr PantechTables kPantechInit = MakePantechTables();

// A byte's eight bits reversed into ten (bit 0 to bit 9): a Pantech message symbol.
constexpr std::array<u16, 256> MakePantechSymbols() {
  std::array<u16, 256> t{};
  for (u32 v = 0; v < 256; ++v)
    for (u32 i = 0; i < 8; ++i) t[v] = (u16)(t[v] | (((v >> i) & 1u) << (9 - i)));
  return t;
}

constexpr std::array<u16, 256> kPantechSymbol = MakePantechSymbols();

// ---- i.MX NFC helpers ----

constexpr u32 kImxSymbols = 462;

// Parity P_0 .. P_7 of the first `nbytes` bytes of a sector (519: the last
// symbol keeps its three message bits; 520: all nine).
void ImxNfcParity(const u8* data, u32 nbytes, u32 parity[8]) {
  RsEncoder enc(kRsImxNfc);
  u32 acc = 0, nbits = 0, count = 0;
  for (u32 b = 0; b < nbytes && count < kImxSymbols; ++b) {
    acc |= (u32)(u8)~data[b] << nbits;
    nbits += 8;
    while (nbits >= 9 && count < kImxSymbols) {
      enc.Push(acc & 0x1FF);
      acc >>= 9;
      nbits -= 9;
      ++count;
    }
  }
  if (count < kImxSymbols) enc.Push(acc & 0x1FF);
  for (u32 k = 0; k < 8; ++k) parity[k] = enc.Parity(k);
}

// The packing of calc_spare, written to out[0 ..].
void PackImxSymbols(int half, const u32* symbols, u8* out) {
  if (half <= 0) return;
  const u64 nsym = 2 * (u64)half;
  const u64 nbytes = 9 * (u64)half / 4;
  for (u64 j = 0; j < nbytes; ++j) {
    u32 byte = 0;
    for (u32 i = 0; i < 8; ++i) {
      u64 b = 8 * j + i;
      u32 sym = symbols[nsym - 1 - b / 9] & 0x1FF;
      byte |= ((sym >> (b % 9)) & 1u) << i;
    }
    out[j] = (u8)~byte;
  }
}

// ---- BinaryGaloisField tables, one set per degree ----

struct GfDegreeTables {
  std::vector<u16> elements;
  std::vector<u16> antilog;
  std::vector<s16> log;
};

constexpr u32 kGfMinDegree = 2;
constexpr u32 kGfMaxDegree = 16;
constexpr u32 kGfPolynomials[kGfMaxDegree + 1] = {
    0, 0, 0x7, 0xB, 0x13, 0x25, 0x43, 0x89, 0x11D, 0x211, 0x409, 0x805, 0x1053, 0x201B, 0x4443, 0x8003, 0x1100B};

}  // namespace

const std::array<u32, 512> dec2gf = MakeDec2Gf();
const std::array<u32, 512> gf2dec = MakeGf2Dec();

// ---- i.MX NFC code ----

int calc_spare(char no_output, int half, const u32* symbols, u8* sector) {
  if (!no_output) PackImxSymbols(half, symbols, sector + 519);
  return 0;
}

int calc_spare(int half, const u32* symbols, u8* sector) { return calc_spare(0, half, symbols, sector); }

int calc_ecc(const u8* sector, u8* spare) {
  u32 parity[8];
  ImxNfcParity(sector, 519, parity);
  PackImxSymbols(4, parity, spare + 7);
  return 0;
}

namespace BBMgr_GMPF_NFC_IMX25_BBT {

int calc_spare(int half, const u32* symbols, u8* sector) { return ecc::calc_spare(0, half, symbols, sector); }

void ComputeNFC_ECC_IMX25(const u8* page, u8* ecc, int offset) {
  u32 parity[8];
  ImxNfcParity(page + offset, 519, parity);
  PackImxSymbols(4, parity, ecc);
  char line[6 + 9 * 3 + 2];
  int n = std::snprintf(line, sizeof line, "ECC : ");
  for (int i = 0; i < 9; ++i) n += std::snprintf(line + n, sizeof line - (size_t)n, "%2X ", ecc[i]);
  std::snprintf(line + n, sizeof line - (size_t)n, "\n");
  dbgprintf("%s", line);
}

}  // namespace BBMgr_GMPF_NFC_IMX25_BBT

namespace BBMgr_GMPF_NFC_IMX35_BBT {

int ComputeNFC_ECC_IMX35(const u8* page, u8* ecc, int offset) {
  u32 parity[8];
  ImxNfcParity(page + offset, 520, parity);
  PackImxSymbols(4, parity, ecc);
  return 0;
}

}  // namespace BBMgr_GMPF_NFC_IMX35_BBT

// ---- BinaryGaloisField ----

u32 BinaryGaloisField::PolynomialForDegree(u32 degree) {
  return (degree >= kGfMinDegree && degree <= kGfMaxDegree) ? kGfPolynomials[degree] : 0u;
}

BinaryGaloisField::BinaryGaloisField(u32 degree)
    : m_poly(PolynomialForDegree(degree)), m_gen(2), m_q(0), m_elements(nullptr), m_antilog(nullptr), m_log(nullptr) {
  if (m_poly == 0) {
    ExcErrorMsg(EXC_ARG_RANGE, (unsigned short)__LINE__, "RsCodes", "Galois field degree out of range");
    return;
  }
  static GfDegreeTables s_tables[kGfMaxDegree + 1];
  GfDegreeTables& t = s_tables[degree];
  const u32 q = 1u << degree;
  if (t.antilog.empty()) {
    t.elements.resize(q);
    t.antilog.resize(q);
    t.log.assign(q, 0);
    for (u32 i = 0; i < q; ++i) t.elements[i] = (u16)i;
    t.antilog[0] = 1;
    t.log[0] = 1;
    for (u32 i = 1; i < q; ++i) {
      t.antilog[i] = (u16)Multiply(t.antilog[i - 1], m_gen);
      t.log[t.antilog[i]] = (s16)i;
    }
  }
  m_q = q;
  m_elements = t.elements.data();
  m_antilog = t.antilog.data();
  m_log = t.log.data();
}

BinaryGaloisField::BinaryGaloisField(const BinaryGaloisField& other)
    : m_poly(other.m_poly),
      m_gen(other.m_gen),
      m_q(other.m_q),
      m_elements(other.m_elements),
      m_antilog(other.m_antilog),
      m_log(other.m_log) {}

BinaryGaloisField& BinaryGaloisField::operator=(const BinaryGaloisField& other) = default;

u32 BinaryGaloisField::Order(u32 x) {
  for (u32 bit = 31; bit > 0; --bit)
    if (x & (1u << bit)) return bit;
  return 0;
}

u32 BinaryGaloisField::Multiply(u32 a, u32 b) const {
  const u64 aa = a & 0xFFFFu;
  u64 p = 0;
  for (u32 i = 0; i < 32; ++i)
    if (b & (1u << i)) p ^= aa << i;
  if (m_poly) {
    const u32 dp = Order(m_poly);
    for (u32 bit = 47; bit >= dp; --bit)
      if (p & ((u64)1 << bit)) p ^= (u64)m_poly << (bit - dp);
  }
  return (u32)p;
}

u32 BinaryGaloisField::AlphaFromIndex(s32 i) const {
  if (m_q < 2) return 0;
  const s32 n = (s32)(m_q - 1);
  s32 r = i % n;
  if (r < 0) r += n;
  return m_antilog[r];
}

// ---- RBALGE14 ----

namespace BBMgrRBALGE14 {

std::array<u16, 1024> gf_table = MakeRbGfTable();
const std::array<u16, 9> gx = {836, 587, 58, 928, 663, 323, 51, 510, 1};

void gf_gen() {
  u16 cell[10];
  sym2bit(1, cell);
  gf_table[0] = 0;
  for (u32 k = 1; k < 1024; ++k) {
    gf_table[k] = bit2sym(cell, nullptr);
    u16 fb = cell[9];
    for (u32 i = 9; i > 0; --i) cell[i] = cell[i - 1];
    cell[0] = fb;
    cell[3] = (u16)(cell[3] ^ fb);
  }
}

void sym2bit(u16 v, u16* cells) {
  for (u32 i = 0; i < 10; ++i) cells[i] = (u16)((v >> i) & 1u);
}

u16 bit2sym(const u16* cells, u16* v) {
  u16 r = 0;
  for (u32 i = 0; i < 10; ++i) r = (u16)(r | ((cells[i] & 1u) << i));
  if (v) *v = r;
  return r;
}

u16 gf_add(u16 a, u16 b) {
  u16 ca[10], cb[10], cs[10];
  sym2bit(a, ca);
  sym2bit(b, cb);
  for (u32 i = 0; i < 10; ++i) cs[i] = (u16)(ca[i] ^ cb[i]);
  return bit2sym(cs, nullptr);
}

u16 gf_mult(u16 a, u16 b) {
  u16 ca[10], cb[10], c[19] = {0};
  sym2bit(a, ca);
  sym2bit(b, cb);
  for (u32 i = 0; i < 10; ++i)
    for (u32 j = 0; j < 10; ++j) c[i + j] = (u16)(c[i + j] ^ (ca[i] & cb[j]));
  for (u32 j = 10; j < 19; ++j) {
    if (!c[j]) continue;
    u16 t[10];
    sym2bit(gf_table[j + 1], t);  // alpha^j
    for (u32 i = 0; i < 10; ++i) c[i] = (u16)(c[i] ^ t[i]);
  }
  return bit2sym(c, nullptr);
}

void rs_enc(u16* symbols) {
  RsEncoder enc(kRsGf10R1);
  enc.Push(symbols, 518);
  for (u32 i = 0; i < 8; ++i) symbols[518 + i] = (u16)enc.Parity(7 - i);
}

void word2sym(const u16* words, u16* symbols) {
  for (u32 j = 0; j < 259; ++j) {
    symbols[2 * j] = (u16)(words[j] >> 8);
    symbols[2 * j + 1] = (u16)(words[j] & 0xFF);
  }
}

void sym2word(const u16* symbols, u16* words) {
  for (u32 j = 0; j < 259; ++j) words[j] = (u16)(((symbols[2 * j] & 0xFF) << 8) | (symbols[2 * j + 1] & 0xFF));
}

void sym2word_parity(const u16* symbols, s16* words, s16 count) {
  if (count <= 2) return;
  for (u32 w = 0; w < (u32)count; ++w) {
    u32 word = 0;
    for (u32 bit = 0; bit < 16; ++bit) {
      u32 b = 16 * w + bit;
      word |= ((symbols[b / 10] >> (9 - b % 10)) & 1u) << (15 - bit);
    }
    words[w] = (s16)(u16)word;
  }
}

void Calculate_ECC(const u8* sector, u8* spare) {
  RsEncoder enc(kRsGf10R1);
  for (u32 j = 0; j < 512; j += 2) {
    enc.Push(sector[j + 1]);
    enc.Push(sector[j]);
  }
  for (u32 j = 0; j < 6; j += 2) {
    enc.Push(spare[j + 1]);
    enc.Push(spare[j]);
  }
  u16 parity[8];
  for (u32 i = 0; i < 8; ++i) parity[i] = (u16)enc.Parity(7 - i);
  s16 w[5];
  sym2word_parity(parity, w, 5);
  for (u32 i = 0; i < 5; ++i) le16_put(spare + 6 + 2 * i, (u16)w[i]);
}

}  // namespace BBMgrRBALGE14

// ---- Pantech ----

namespace BBMgr_PantechH9_Skip {

std::array<s32, 2047> antilog_table = kPantechInit.antilog;
std::array<s32, 1024> log_table = kPantechInit.log;

void init_gf_table() {
  s32 v = 1;
  for (s32 i = 0; i < 1023; ++i) {
    antilog_table[i] = v;
    log_table[v] = i;
    v <<= 1;
    if (v & 0x400) v ^= 0x409;
  }
  for (s32 j = 0; j < 1024; ++j) antilog_table[1023 + j] = antilog_table[j];
  log_table[0] = 0;
}

int gimulti(int e, int v) {
  if (v == 0) return 0;
  s32 idx = log_table[v & 0x3FF] + e;
  if (idx < 0 || idx >= 2047) {
    idx %= 1023;
    if (idx < 0) idx += 1023;
  }
  return antilog_table[idx];
}

void adjust_bit(int* v) {
  int r = 0;
  for (int i = 0; i < 10; ++i) r |= ((*v >> i) & 1) << (9 - i);
  *v = (*v & ~0x3FF) | r;
}

int cal_ecc8bit_code(int* bytes, const int* symbols) {
  for (int i = 0; i < 8; ++i) bytes[i] = 0;
  int b = 4;  // four leading 0 bits
  for (int r = 5; r >= 0; --r) {
    for (int bit = 0; bit < 10; ++bit, ++b)
      if ((symbols[r] >> bit) & 1) bytes[b / 8] |= 0x80 >> (b % 8);
  }
  return 0;
}

void ecc_gen_ecc(const u8* source, u8* target) {
  for (u32 g = 0; g < 520; g += 4) {
    u8 t0 = source[g], t1 = source[g + 1], t2 = source[g + 2], t3 = source[g + 3];
    target[g] = t3;
    target[g + 1] = t2;
    target[g + 2] = t1;
    target[g + 3] = t0;
  }
  RsEncoder enc(kRsGf10R0);
  for (u32 b = 0; b < 520; ++b) enc.Push(kPantechSymbol[target[b]]);  // adjust_bit of the byte
  int sym[6], bytes[8];
  for (int k = 0; k < 6; ++k) sym[k] = (int)enc.Parity((u32)k);
  cal_ecc8bit_code(bytes, sym);
  for (int i = 0; i < 8; ++i) target[520 + i] = (u8)bytes[i];
}

void shm_gen_ecc520(const u8* source, u8* target) {
  // The tables are static and built at compile time: nothing to set up.
  ecc_gen_ecc(source, target);
}

}  // namespace BBMgr_PantechH9_Skip

}  // namespace ecc

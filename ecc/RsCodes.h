// Reed-Solomon codes the schemes write: the i.MX NFC code over GF(2^9), the
// RBALGE14 and Pantech codes over GF(2^10), and the GF(2^10) field object of
// the mixed-style partition scheme. Encoders only; all encode through the
// core of ReedSolomon.h and differ in symbol packing and parity layout.
#pragma once
#include <array>
#include "types.h"

namespace ecc {

// ---- i.MX NFC code: GF(2^9), x^9 + x^4 + 1, roots alpha^1 .. alpha^8 ----
//
// A 528-byte sector is one little-endian bit stream (byte b bit j = stream
// bit 8b + j), inverted; the message is 462 nine-bit symbols from bit 0 up,
// symbol 0 the highest power; the eight parity symbols, inverted, fill bytes
// 519 .. 527.

// alpha^i for i = 0 .. 510, entry 511 = 1.
extern const std::array<u32, 512> dec2gf;
// Logarithm with a shifted zero: entry v = e with alpha^e = v, entry 1 = 511,
// entry 0 = 0.
extern const std::array<u32, 512> gf2dec;

// Encodes sector bytes 0 .. 518 (only those are read) and writes the nine
// parity bytes to spare[7 .. 15]; spare[0 .. 6] are left alone. Returns 0.
int calc_ecc(const u8* sector, u8* spare);

// Packs symbols[0 .. 2*half-1] (symbols[k] = P_k, nine bits each) into
// 9 * half / 4 bytes at sector[519 ..], inverted: with
// V = sum P_k * 2^(9 * (2*half - 1 - k)), sector[519 + j] = ~(V >> 8j).
// Nothing is written when no_output is nonzero or half <= 0. Returns 0.
int calc_spare(char no_output, int half, const u32* symbols, u8* sector);
int calc_spare(int half, const u32* symbols, u8* sector);

namespace BBMgr_GMPF_NFC_IMX25_BBT {
int calc_spare(int half, const u32* symbols, u8* sector);
// Encodes bytes 0 .. 518 of the sector at page + offset and writes the nine
// parity bytes to ecc[0 .. 8]; prints them on the debug port.
void ComputeNFC_ECC_IMX25(const u8* page, u8* ecc, int offset);
}  // namespace BBMgr_GMPF_NFC_IMX25_BBT

namespace BBMgr_GMPF_NFC_IMX35_BBT {
// Encodes the 520 bytes at page + offset, all nine bits of the last symbol
// included (the low six bits of byte 519 enter the code; callers keep 0xFF
// there), and writes the nine parity bytes to ecc[0 .. 8]. Returns 0.
int ComputeNFC_ECC_IMX35(const u8* page, u8* ecc, int offset);
}  // namespace BBMgr_GMPF_NFC_IMX35_BBT

// ---- GF(2^m) arithmetic object ----
//
// Polynomial, generator element 2 and size q = 2^m, then three q-entry tables:
// the elements (entry i = i), the powers (entry i = alpha^i, entry q-1 = 1) and
// the logarithms (entry alpha^i = i for i = 1 .. q-1, so entry 1 = q-1; entry
// 0 = 1). The tables of each degree are built once and shared by every object
// of that degree; a copy shares them too.
class BinaryGaloisField {
 public:
  // Degrees 2 .. 16; any other degree raises 39 and leaves an empty field
  // (q = 0) whose lookups answer 0.
  explicit BinaryGaloisField(u32 degree = 10);
  BinaryGaloisField(const BinaryGaloisField& other);
  BinaryGaloisField& operator=(const BinaryGaloisField& other);

  // Carry-less product of the low 16 bits of a with b, reduced modulo the
  // field polynomial by long division; a product of lower degree than the
  // polynomial comes back as it is.
  u32 Multiply(u32 a, u32 b) const;
  // Power table entry at i mod (q - 1); negative i counts back from q - 1.
  u32 AlphaFromIndex(s32 i) const;
  // Index of the highest set bit of x; 0 for 0 and 1.
  static u32 Order(u32 x);

  u32 FieldPolynomial() const { return m_poly; }
  u32 GeneratorElement() const { return m_gen; }
  u32 Size() const { return m_q; }
  u16 Element(u32 i) const { return i < m_q ? m_elements[i] : (u16)0; }
  u16 Antilog(u32 i) const { return i < m_q ? m_antilog[i] : (u16)0; }
  s16 Log(u32 v) const { return v < m_q ? m_log[v] : (s16)0; }

  // Field polynomial of a degree (0 when the degree has none).
  static u32 PolynomialForDegree(u32 degree);

 private:
  u32 m_poly;
  u32 m_gen;
  u32 m_q;
  const u16* m_elements;
  const u16* m_antilog;
  const s16* m_log;
};

// ---- RBALGE14 code: GF(2^10), roots alpha^1 .. alpha^8, bit-vector arithmetic ----
namespace BBMgrRBALGE14 {

// Entry 0 = 0, entry k = alpha^(k-1) for k = 1 .. 1023. Valid from start-up;
// gf_gen rebuilds it.
extern std::array<u16, 1024> gf_table;
// Generator from x^0 to x^8.
extern const std::array<u16, 9> gx;

// Encodes the 512 sector bytes and spare[0 .. 5] (each byte pair exchanged:
// sector[1], sector[0], ..., spare[5], spare[4]) and writes the ten parity
// bytes to spare[6 .. 15].
void Calculate_ECC(const u8* sector, u8* spare);
// Builds gf_table with a ten-cell shift register (cell 9 feeds cells 0 and 3).
void gf_gen();
// Field product through bit vectors; terms x^10 .. x^18 reduce through gf_table.
u16 gf_mult(u16 a, u16 b);
u16 gf_add(u16 a, u16 b);
// Encodes symbols[0 .. 517] (symbols[0] the highest power) and writes the
// parity to symbols[518 .. 525], P_7 first.
void rs_enc(u16* symbols);
// A ten-bit value to ten cells (cell i = bit i) and back.
void sym2bit(u16 v, u16* cells);
u16 bit2sym(const u16* cells, u16* v);
// 259 words to 518 symbols (high byte first) and back.
void word2sym(const u16* words, u16* symbols);
void sym2word(const u16* symbols, u16* words);
// Packs ten-bit symbols, the first symbol's bit 9 first, into count words,
// most significant bit first; nothing for count <= 2.
void sym2word_parity(const u16* symbols, s16* words, s16 count);

}  // namespace BBMgrRBALGE14

// ---- Pantech code: GF(2^10), roots alpha^0 .. alpha^5 ----
namespace BBMgr_PantechH9_Skip {

// alpha^i for i = 0 .. 1022, doubled (entry 1023 + j = entry j).
extern std::array<s32, 2047> antilog_table;
// Entry v = the smallest i with alpha^i = v; entry 0 = 0.
extern std::array<s32, 1024> log_table;

// target[0 .. 519] = source with each four-byte group reversed, target[520 ..
// 527] = the code. source and target may be the same buffer.
void shm_gen_ecc520(const u8* source, u8* target);
// Rebuilds the two tables (they are valid from start-up).
void init_gf_table();
void ecc_gen_ecc(const u8* source, u8* target);
// v * alpha^e; 0 for v = 0.
int gimulti(int e, int v);
// Eight output bytes (one value per int) from the six parity symbols
// (symbols[k] = coefficient of x^k): four 0 bits, then symbols[5] .. symbols[0]
// each from bit 0 to bit 9, first bit of a byte in its bit 7. Returns 0.
int cal_ecc8bit_code(int* bytes, const int* symbols);
// Reverses the order of the low ten bits of *v.
void adjust_bit(int* v);

}  // namespace BBMgr_PantechH9_Skip

}  // namespace ecc

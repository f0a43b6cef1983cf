// BCH encoders of the schemes over GF(2^13) and GF(2^14): the generic sector
// encoders, the byte-table encoder record and its GF(2^13) helpers, and the
// encoders of the i.MX51, partition-table, BCH4, PocketMory and ICERA layouts.
// All are packings of the core in Bch.h.
#pragma once
#include "EccCommon.h"
#include "types.h"

// ---- Byte-table encoder record (GF(2^13), t = 8, 512-byte sectors) ----

struct codeparams {
  s32 gf_degree;
  s32 two_t;
  s32 check_bits;
  s32 two_t_plus_one;
  s32 t;
  s32 data_bits;
  s32 code_bits;
  s32 option_word;
  s32 code_bytes;
  s32 data_bytes;
  s32 check_bytes;
  s32 code_bytes_copy;
  s32 data_bytes_copy;
  u8 genpoly[16];
  s32 lut_entries;
  s32 lut_entry_bytes;
  s32 lut_index_bits;
  const u8* encode_lut;
  s32 gf_order;
};

// The decoder's record; the encoders pass it along and never touch it.
struct decparams {
  s32 reserved[4];
};

// The low 104 coefficients of the t = 8 generator, most significant byte first.
extern const u8 _bgenpoly_data[13];
// Entry v (13 bytes, most significant first) = (v(x) * x^104) mod g.
extern const u8 (&_encode_LUT_data)[256 * 13];

// Fills the encoder fields of the record (check, data and code sizes, genpoly,
// table description); returns 0.
int build_bch_encoder(codeparams* cp);
// Fills every field of the record; the decoder record is not used; returns 0.
int initialize_BCH(codeparams* cp, decparams* dp);
// data_bits / 8 bytes of data into check_bytes parity bytes, most significant first.
void bch_compute_checks(const codeparams* cp, const u8* data, u8* checks);
void free_bch_encoder(codeparams* cp);
void free_gf_tables();
// 0 for m = 13 (the field is built in), -1 otherwise; nothing is built.
int make_gf_tables(int m, s32** log_table, u32** exp_table, u32* order, int flags);
int make_gf_explicit(int m);
int build_gf(int m);
// GF(2^13) arithmetic, x^13 + x^4 + x^3 + x + 1, alpha = 2.
u32 gfmul_explicit(u32 a, u32 b);
u32 alphapower_explicit(int i);
u32 gfpow_explicit(u32 a, int e);
// out = a XOR b over ceil(nbits / 8) bytes.
void xor_chunks_n(const u8* a, const u8* b, u8* out, int nbits);
// dst = the ceil(nbits / 8)-byte window of src shifted left by s >= 0 bits.
void shift_chunkarray_left(const u8* src, int s, u8* dst, int nbits);
// The one-pass form for 1 <= s <= 7; s = 0 writes nothing, s >= 8 writes zeros.
void shift_chunkarray_left_limited(const u8* src, int s, u8* dst, int nbits);

// Parameters of the GF(2^14), t = 4 sector code.
extern s32 p_field_order;
extern s32 p_bch_level;
extern s32 p_oob_size;
extern s32 p_partial_page_size;

// BCH4 code of the multi-bad-block table layout: len bytes two at a time (an odd
// last byte does not enter), ecc_len bytes cleared and filled with the parity.
void BCH_4bits_m13(const u8* data, u8* ecc, int len, int ecc_len);

namespace ecc {

namespace BBMgr_MPF_BTTS {
// The four 512-byte sectors of a page into spare[4 + 14s .. 16 + 14s].
void CalcECC(const u8* data, u8* spare);
// The parity of one 512-byte sector into out[0 .. 12].
void Compute512_ECC_TYPE_18(const u8* data, u8* out);
}  // namespace BBMgr_MPF_BTTS

namespace BBMgr_Skip_Avaya {
// GF(2^13) code of 512 + e bytes with len data bytes; writes the last
// 512 + e - len codeword bytes. -1 (nothing written) when len is not
// (4096 + 8e - 13t) / 8 or t is not 4, 8 or 12.
int bch_ecc(const u8* data, int len, u8* ecc, int e, int t);
}  // namespace BBMgr_Skip_Avaya

namespace BBMgrRBA4BCM {
// GF(2^13) code with the framing given: len bytes in a k-bit field of an n-bit
// codeword; writes its last nout bytes.
void CalculateECC(const u8* data, u8* ecc, int n, int k, int t, int len, int nout);
}  // namespace BBMgrRBA4BCM

namespace BBMgr_L5000_MPF_BBT {
// t = 4 parity of len bytes: 52 bits, most significant first, then four 0 bits.
void CalculateECC(u8* ecc, const u8* data, int len);
}  // namespace BBMgr_L5000_MPF_BBT

namespace BBMgr_HUMAXUBI {
// GF(2^14), t = 4 code; m and t are not used (n - k must be 56).
void CalculateECC(const u8* data, u8* ecc, int m, int n, int k, int t, int len, int nout);
}  // namespace BBMgr_HUMAXUBI

namespace BBMgrRBALGE25 {
void nand_calculate_ecc_BRCM_bch(const u8* data, u8* ecc, int m, int n, int k, int t, int len, int nout);
// The sector code with the built-in parameters: 521 bytes in, 7 bytes out.
void nand_calculate_ecc_BRCM(const u8* data, u8* ecc);
}  // namespace BBMgrRBALGE25

namespace BBMgr_Skip_MX51 {
// 524 bytes in, 14 inverted code bytes and two 0x00 bytes out.
void ECC_Skip_MX51_14BYTE(const u8* data, u8* ecc);
}  // namespace BBMgr_Skip_MX51

namespace BBMgr_Skip_iMX51_2Kpage {
// 520 bytes in, 8 inverted code bytes out.
void ECC_Skip_iMX51_8BYTE(const u8* data, u8* ecc);
}  // namespace BBMgr_Skip_iMX51_2Kpage

namespace BBMgr_Skip_Partition_Table {
// len bytes (a sector and three spare bytes) in, 13 bytes out; data is not changed.
void Ecc_13B_BCH(const u8* data, u8* ecc, int len);
}  // namespace BBMgr_Skip_Partition_Table

namespace BBMgr_SAMSUNG_Pocketmory {
// len bytes in, 7 bytes out: 53 parity bits, then three 0 bits.
void enc_reg(int len, const u8* data, u8* ecc);
// ((v(x) * x^53) mod g) << 3 as seven bytes, most significant into *r0.
void enc_mult(u8 v, u8* r0, u8* r1, u8* r2, u8* r3, u8* r4, u8* r5, u8* r6);
}  // namespace BBMgr_SAMSUNG_Pocketmory

namespace BBMgr_ICERA_4bitECC {
// What the page encoder needs of its scheme object.
struct PageGeometry {
  EccHost host;
  u32 page_sz_bytes = 0;      // main and spare area
  u32 mainarea_sz_bytes = 0;
  u32 dev_word_size = 1;      // bus bytes
};
// Encodes every 528-byte chunk of the page buffer and stores the codes in its
// spare area; returns 0.
int Calculate4bitECC(const PageGeometry& geo, u8* page);
// The reflected register of one chunk given as 32-bit words: parity[0] holds
// P_51 .. P_20 from bit 0 up, parity[1] P_19 .. P_0.
void CalculateParity(const u32* words, int bytes, u32* parity);
int CalculateChecksumI4(const u8* data, int len);
}  // namespace BBMgr_ICERA_4bitECC

}  // namespace ecc

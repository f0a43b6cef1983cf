// One-bit Hamming codes: the parity set of a block and the layouts the schemes
// write it in (SmartMedia three-byte codes, split halves, XSR, i.MX NFC, MECC).
//
// Every layout is a packing of one `ecc::ParitySet`, computed in one table-driven
// pass. The routines read their input as memory bytes and write their code bytes
// one by one, so the result does not depend on the processor's byte order.
#pragma once
#include "EccCommon.h"

namespace ecc {

// Order in which a routine takes a block's bytes from memory: the byte at offset o
// has index o XOR the order (16-bit or 32-bit little-endian word order).
enum InputOrder : u32 { ORDER_NATURAL = 0, ORDER_LE16 = 1, ORDER_LE32 = 3 };

// Per-byte tables: parity of v; the four bits of v spread to bits 0, 2, 4, 6;
// CP0..CP5 of v in bits 0..5 and its parity in bit 6.
extern const u8 (&ECCLookup_t)[256];
extern const u8 (&XORTable)[256];
extern const u8 (&merge)[16];
extern const u8 (&ECC_CP_TABLE)[256];

// Bus width value that selects the 8-bit packings.
constexpr u8 BW_X08 = 8;

// Parity set of a block. LP(2k + 1) is the parity of the bytes whose index has
// bit k set, LP(2k) that of the bytes whose index has it clear (the total parity
// T beyond the block's index bits); CP0..CP5 are the column parities of the XOR X
// of all bytes (masks 0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0).
struct ParitySet {
  u32 odd_index = 0;  // XOR of the indices of the bytes with odd parity
  u8 column = 0;      // X

  u32 total() const { return parity8(column); }
  u32 lp(u32 j) const {
    u32 k = j >> 1;
    u32 b = k < 32 ? (odd_index >> k) & 1u : 0u;
    return (j & 1u) ? b : b ^ total();
  }
  u32 cp(u32 j) const { return (ECC_CP_TABLE[column] >> j) & 1u; }
  // Bit m = LP(from + m), resp. CP(from + m), for m < count.
  u32 lines(u32 from, u32 count) const;
  u32 cols(u32 from, u32 count) const;
  // The halves over index bits 0..n-1: E = LP(2n-2) .. LP02 LP00 CP4 CP2 CP0 and
  // O = LP(2n-1) .. LP03 LP01 CP5 CP3 CP1, CP0 and CP1 in bit 0.
  u32 even_half(u32 n) const;
  u32 odd_half(u32 n) const;
  // Bit k = LP(2k) for k < n.
  u32 lines_even(u32 n) const;
};

// The parity set of data[0 .. length - 1] taken in the given order.
ParitySet parity_set(const u8* data, u32 length, u32 order = ORDER_NATURAL);

// The SmartMedia packing: byte 0 = LP07..LP00, byte 1 = LP15..LP08, byte 2 =
// CP5..CP0 LP17 LP16 (bit 7 first); line parities from `lp_count` on are 0 before
// the optional inversion.
void pack_sm3(const ParitySet& ps, u32 lp_count, bool invert, u8* out);

// ---- Scheme routines (re-exported by the scheme classes) ----

namespace BBMgr_GBBM2_PIA_RFS121 {
// out[0..2] = inverted SmartMedia code of 512 bytes; out[3] = 0xF0 (T = 0) or 0xA0.
void GetECC(const u8* data, u8* out);
}

namespace BBMgrHYUNDAI {
// out[0..2] = inverted SmartMedia code of 512 bytes (any alignment).
void Calculate_ECC(const u8* data, u8* out);
}

namespace BBMgr_EMP_SDKR2A {
void LLCalculateECC512(const u8* data, u8* out);
}

namespace BBMgr_GMPF_MPC8313_ECC_BBT {
void Compute512_MPC8313(const u8* data, u8* out, int offset);
}

namespace BBMgr_BBM_ZIMG {
enum ecc_size : u32 { ECC_SIZE_128 = 128, ECC_SIZE_256 = 256, ECC_SIZE_512 = 512 };
// SmartMedia code of size bytes in 32-bit little-endian word order, not inverted;
// any other size writes 00 00 00.
void stm_ecc_gen(const u8* data, u8* out, ecc_size size);
// LP17 * 2 + LP16 of 512 bytes.
int stm_afm_lp1617(const u8* data);
}

namespace BBMgrDatalight_v3 {
// ~CP5..~CP0 in bits 5..0, ~LP(2k) in bit 2k + 6, ~LP(2k + 1) in bit 2k + 7.
u32 DclEccGenerate(const u8* data, u32 length);
}

namespace BBMgr_Voicemate2 {
// LP00..LP13 in bits 0..13 (LP00..LP03 when length <= 4), CP0..CP5 in bits 16..21.
int tools_calculate_ecc(const u8* data, u8 length);
// Subroutines of the original step form; kept for the scheme classes.
struct Work {
  u8 c = 0, rl = 0, rh = 0, xor0 = 0;
};
void do_parity_ecc(u8 flag, u8 byte, u8* set, u8* clear);
u8 do_ecc_while(u8* p, u8 acc);
void calculate_ecc_column(Work& w);
u8 SwapByte(u8 v);
}  // namespace BBMgr_Voicemate2

namespace BBMgr_Voicemate2_1 {
inline int tools_calculate_ecc(const u8* data, u8 length) { return BBMgr_Voicemate2::tools_calculate_ecc(data, length); }
inline void do_parity_ecc(u8 flag, u8 byte, u8* set, u8* clear) { BBMgr_Voicemate2::do_parity_ecc(flag, byte, set, clear); }
inline u8 do_ecc_while(u8* p, u8 acc) { return BBMgr_Voicemate2::do_ecc_while(p, acc); }
inline void calculate_ecc_column(BBMgr_Voicemate2::Work& w) { BBMgr_Voicemate2::calculate_ecc_column(w); }
inline u8 SwapByte(u8 v) { return BBMgr_Voicemate2::SwapByte(v); }
}  // namespace BBMgr_Voicemate2_1

namespace BBMgr_SG_BBT {
// One 16-bit code per whole 256-byte chunk, high byte first at byte 2c of out;
// returns the byte address just past the last code.
u8* NAND_m_Ecc1Calculate(const u32* data, u32* out, u32 length);
}
namespace BBMgr_SG_BBT_MPF {
inline u8* NAND_m_Ecc1Calculate(const u32* data, u32* out, u32 length) {
  return BBMgr_SG_BBT::NAND_m_Ecc1Calculate(data, out, length);
}
}

// Split halves.
namespace BBMgr_MTK {
// out = E low, E high, O low, O high of 512 bytes.
void GetECCVal(const u8* data, u8* out);
}
namespace BBMgr_MTK_FDM45 {
inline void GetECCVal(const u8* data, u8* out) { BBMgr_MTK::GetECCVal(data, out); }
// (E << 12 | O) ^ 0x7FF7FF of 256 bytes, high byte first.
void make_ecc_256_ECC2(u8* out, const u8* data);
// E ^ 0x7F, O ^ 0x7F of 8 bytes.
void make_ecc_8_ECC2(u8* out, const u8* data);
}  // namespace BBMgr_MTK_FDM45
namespace BBMgr_MTK_WCT {
inline void GetECCVal(const u8* data, u8* out) { BBMgr_MTK::GetECCVal(data, out); }
inline void make_ecc_256_ECC2(u8* out, const u8* data) { BBMgr_MTK_FDM45::make_ecc_256_ECC2(out, data); }
inline void make_ecc_8_ECC2(u8* out, const u8* data) { BBMgr_MTK_FDM45::make_ecc_8_ECC2(out, data); }
}  // namespace BBMgr_MTK_WCT
namespace BBMgr_MTK_WCT_V306 {
inline void GetECCVal(const u8* data, u8* out) { BBMgr_MTK::GetECCVal(data, out); }
inline void make_ecc_256_ECC2(u8* out, const u8* data) { BBMgr_MTK_FDM45::make_ecc_256_ECC2(out, data); }
inline void make_ecc_8_ECC2(u8* out, const u8* data) { BBMgr_MTK_FDM45::make_ecc_8_ECC2(out, data); }
}  // namespace BBMgr_MTK_WCT_V306

namespace BBMgr_Motorola_NAND {
// Mode 2 takes 16-bit little-endian word order; any other mode natural order.
void ECC_Hamming_3BYTE(const u8* data, u8* out, u8 mode);
}

namespace BBMgr_GMPF_Xilinx_ECC_BBT {
void Compute512_Xil(const u8* data, u8* out, int offset);
}

// Samsung XSR layout.
namespace BBMgr_ADI_XSR {
void GetECC(const u8* data, u8* out);
}
namespace BBMgr_ADI_HiFFS {
inline void MakeECC(const u8* data, u8* out) { BBMgr_ADI_XSR::GetECC(data, out); }
}

namespace BBMgr_Skip_DPS {
// The i.MX NFC code of the 512 bytes whose byte 2k is the low half of word k.
int make_ecc_256word(const u16* words);
}

namespace BBMgr_MPF_MECC {
// ~(O >> 8), ~O, ~(E >> 8), ~E of 512 bytes; `third` does not select anything.
void ComputeECC_V1(const u8* sector, u8* ecc, int third);
}

}  // namespace ecc

// ---- Global routines ----

// Result of EccGen3 and make_ecc_512.
extern u8 ecc_gen[3];

void EccGen3(const u8* data, bool invert);
void EccGen_S(const u8* data, u8* out);
void make_ecc_512(const u8* data);
void ECC_GenM(u8* out, const u32* data, u8 width);
void ECC_GenS(u8* out, const u8* spare, u8 width);
void SmartMediaEcc21(const u8* data, u8* ecc1, u8* ecc2, u8* ecc3);
void Compute256(const u8* data, u8* out);
void ECC_Monahans_2_3BByte(const u8* data, u8* out);
void Byte256Swap(u8* buf);
// E << 12 | O over index bits 0..8; indices count modulo 512.
u32 NANDCalcSwEcc(const u8* data, u32 length);
// *ecc = E << 16 | O of 512 bytes, *crc = low byte of their reflected CRC-16.
int GenerateECCandCRC_512(const u8* data, u32* ecc, u8* crc);
// i.MX NFC layout: ~LP02..~LP17, ~CP0..~CP5, ~LP00, ~LP01 from bit 0 up.
int make_ecc_512byte(const u8* data);
int make_ecc_3byte(const u8* data);
// bits[0..7] = bits of the byte, bits[8] = its parity.
void parity_code(char byte, int* bits);
// 2^i for 0 <= i <= 13, else 0.
int Power2(int i);

namespace ecc {
namespace BBMgr_Skip_MX31 {
inline int make_ecc_512byte(const u8* data) { return ::make_ecc_512byte(data); }
inline int make_ecc_3byte(const u8* data) { return ::make_ecc_3byte(data); }
void parity_code(u8 byte, u32* bits);
}  // namespace BBMgr_Skip_MX31
}  // namespace ecc

// Codes that do not treat a sector as a plain byte sequence: the bit-plane code of
// 16-bit words, the bit-level position codes, the ICERA code and the HiFFS spare
// record code. All read memory bytes and write their code bytes one by one.
#pragma once
#include "EccCommon.h"

namespace ecc {

// Entry v: parity of v in bit 0, 0 in bit 1, CP0..CP5 of v in bits 2..7.
extern const u8 (&column_parity_table)[256];

// The 44-bit plane code W = OI << 22 | EI of the odd plane a and the even plane b
// (256 bytes each).
u64 plane_code(const u8* a, const u8* b);

namespace BBMgr_MTK_WSP {
// Parity of the bits at positions i * 2count + count + j (ecc1) or i * 2count + j
// (ecc2), j < count, within the first 2048 bits; 0 for count 0 or above 1024.
int calculate_ecc1(const u8* data, u32 count);
int calculate_ecc2(const u8* data, u32 count);
void UpdateECC(u8* data, u8* spare);
}  // namespace BBMgr_MTK_WSP

namespace BBMgr_Skip_HCC_EFFS {
// XOR of (k + 1) * 0xFFFF over the set bits k of the whole 32-bit units of data;
// out[0..3] little-endian.
void CalculateECC_SpareArea(u8* out, const u8* data, u32 length);
}

namespace BBMgr_ICERA {
// (L << 4) | C over the whole 32-bit units of data: L = XOR of the indices of the
// odd-parity bytes, C the 4-bit column check.
u32 mphalnand_ECCCalculate(const u8* data, u32 length);
}

namespace BBMgr_ADI_HiFFS {
// out[0..1] = check bytes of s0..s3, out[2] = number of 0 bits in s0..s5.
void ECC_SpareGen(const u8* spare, u8* out);
}

}  // namespace ecc

// Plane code of 512 bytes as 256 16-bit words, out[0..5] least significant byte
// first. Mode 2 takes each pair high byte first; any other mode low byte first.
void ECC_Monahans_6BYTE(const u8* data, u8* out, u8 mode);
// 16-byte spare image of the plane code of a (odd plane) and b (even plane).
void yaffs_ECCCalculate(const u8* a, const u8* b, u8* out);
// Splits 512 bytes (256 little-endian words) into the odd plane a and the even
// plane b; returns 0.
int stream_split(const u16* words, u8* a, u8* b);
void EccGen_IMI6B(const u16* words, u8* out);

namespace ecc {
namespace BBMgrDatalight_v3MVECC {
inline void ECC_Monahans_6BYTE(const u8* data, u8* out, u8 mode) { ::ECC_Monahans_6BYTE(data, out, mode); }
}
namespace BBMgr_Monahans_InternalECC_V2 {
inline void ECC_Monahans_6BYTE(const u8* data, u8* out, u8 mode) { ::ECC_Monahans_6BYTE(data, out, mode); }
}
namespace BBMgr_Reserve_BBT {
inline void ECC_Monahans_6BYTE_2(const u8* data, u8* out, u8 mode) { ::ECC_Monahans_6BYTE(data, out, mode); }
}
}  // namespace ecc

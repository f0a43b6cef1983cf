// CRCs, checksums and parity bits of the generated structures.
//
// The standard CRCs run on one table-driven core: a table per polynomial and bit
// order, and a model that adds the initial value, the final XOR and the byte order
// of the result. Data is read as memory bytes; multi-byte values are assembled and
// written byte by byte.
#pragma once
#include "EccCommon.h"

namespace ecc {

// A 256-entry CRC table of `width` bits (16 or 32). MSB-first: entry v is the
// register after eight steps from v << (width - 8). Reflected: entry v is the
// register after eight LSB-first steps from v, `poly` being the reflected constant.
struct CrcTable {
  u32 width;
  u32 poly;
  bool reflected;
  u32 t[256];
};

extern const CrcTable& CRC32_04C11DB7;      // MSB first
extern const CrcTable& CRC32_REFL_EDB88320; // reflected CRC-32
extern const CrcTable& CRC32_REFL_84088000; // reflected 0x00011021 (HCC)
extern const CrcTable& CRC16_REFL_8408;     // reflected CRC-16 (CCITT)
extern const CrcTable& CRC16_8005;          // MSB first

// One table step per byte from `reg`; no inversion.
u32 crc_update(const CrcTable& table, u32 reg, const u8* data, u32 length);

// A standard CRC: table, initial register, final XOR, and whether the result's
// bytes are reversed (within the table's width).
struct CrcModel {
  const CrcTable* table;
  u32 init;
  u32 xorout;
  bool swap_result;
};
u32 crc_compute(const CrcModel& model, const u8* data, u32 length);

// The named tables of the schemes' source files.
extern const u32 (&crctab4ZIMG)[256];      // = CRC32_04C11DB7
extern const u32 (&rgulCrc32Table)[256];   // = CRC32_REFL_EDB88320
extern const u32 (&crc32_table)[256];      // = CRC32_REFL_EDB88320
extern const u16 (&crctbl)[256];           // = CRC16_REFL_8408, 16-bit entries

// ---- CRCs ----

namespace BBMgr_Skip_PalmOne {
extern const u32 (&crctab)[256];  // = CRC32_04C11DB7, constant
// The table is constant; kept for the scheme, which calls it before each CRC.
void crc32_init();
// MSB-first CRC-32 preloaded with the complement of the first four bytes, not
// augmented, complemented. Fewer than four bytes: their big-endian value.
u32 calc_crc(const u8* data, int n);
}  // namespace BBMgr_Skip_PalmOne

namespace BBMgr_BBM_ZIMG {
// CRC over big-endian 32-bit words, MSB-first table stepped from the low end.
// 0xFFFFFFFF for a length that is 0 or not a multiple of 4.
u32 crc32word(const void* data, u32 length);
}

namespace BBMgr_HUMAXUBI {
// Reflected CRC-32 steps from crc, no inversion; n <= 0 returns crc.
u32 crc32(u32 crc, const u8* data, int n);
}

namespace BBMgr_MPF_BTTS {
// CRC-16 0x8005 MSB first from 0x4F4E, result bytes exchanged.
int CalcCRC(const u8* data, u32 length);
}

namespace BBMgr_Skip_HCC_EFFS {
// Eight LSB-first steps with 0x84088000.
u32 CRC32Helper(u32 crc, u8 byte);
// Register from 1 over the bytes (none for null data); out[0..3] little-endian.
u32 CalculateECC_Page63_CRC32(u8* out, const u8* data, u32 length);
}

// ---- Checksums ----

namespace BBMgr_ICERA {
int CalculateChecksumI4(const u8* data, int length);
}

namespace BBMgr_ADI_HiFFS {
// Wrapping sum of the little-endian 32-bit values of the first length bytes; a
// partial last value takes its missing bytes as 0.
int calc_checksum(const u32* words, int length);
}

namespace BBMgr_GMPF_NFC_IMX28_BBT {
// out[0..3] = NOT (sum of data[pos .. pos + count - 1]), little-endian.
void ComputeCheckSum_IMX28(const u8* data, u8* out, int pos, int count);
}

// ---- Parity bits ----

namespace BBMgrDatalight_v3 {
// Sets bit `position` so that the word has odd (kind 1) or even parity. A position
// outside the word raises 553 "parity bit location invalid"; the word is unchanged.
void InsertParityBit(const EccHost& host, u16& word, int kind, int position);
void InsertParityBit(const EccHost& host, u32& word, int kind, int position);
}  // namespace BBMgrDatalight_v3
namespace BBMgr_TI_XL_FFX3 {
inline void InsertParityBit(const EccHost& h, u16& w, int kind, int pos) { BBMgrDatalight_v3::InsertParityBit(h, w, kind, pos); }
inline void InsertParityBit(const EccHost& h, u32& w, int kind, int pos) { BBMgrDatalight_v3::InsertParityBit(h, w, kind, pos); }
}  // namespace BBMgr_TI_XL_FFX3
namespace BBMgrDatalight_v3MVECC {
inline void InsertParityBit(const EccHost& h, u16& w, int kind, int pos) { BBMgrDatalight_v3::InsertParityBit(h, w, kind, pos); }
inline void InsertParityBit(const EccHost& h, u32& w, int kind, int pos) { BBMgrDatalight_v3::InsertParityBit(h, w, kind, pos); }
}  // namespace BBMgrDatalight_v3MVECC

}  // namespace ecc

// Parity (0 or 1) of value AND mask.
u8 CalcBitWiseParity(u8 value, u8 mask);
// Bit 0 of the XOR of the row groups of a 512-entry array selected by step (see
// the source); a step below 1 selects nothing and gives 0.
u8 CalcRowParityBits(const char* rows, bool from_start, double step);

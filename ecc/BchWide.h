// Wide BCH encoders over GF(2^14) for 1024-byte units: the t = 18 code of the
// SG V2 scheme (x^14 + x^5 + x^3 + x + 1, with a t = 30 alternative) and the
// t = 12 code of the SNS scheme (x^14 + x^10 + x^6 + x + 1). Both take message
// bits from bit 0 of each byte up and put the parity from bit 0 up, highest
// power first.
#pragma once
#include "EccCommon.h"
#include "types.h"

namespace ecc {

namespace BBMgr_Skip_SG_BBT_MPF_V2 {
// Generator coefficients (0/1), the coefficient of x^252 (x^420) first: 253
// (421) entries, built on first use.
const u8* g_1();
const u8* g_2();

// The t = 18 code of 1024 bytes at data into 32 bytes at ecc: P_251 .. P_0 from
// bit 0 of ecc[0] up, four 0 bits at the top of ecc[31]. Three bit buffers come
// from the host for the call; a refused one raises 553.
void Ecc_bch_1kIn_Out32Byte(const EccHost& host, u8* data, u8* ecc);
// in: k message bits, one per byte, in[0] the highest power; out: the n-bit
// codeword, in then P_(n-k-1) .. P_0. alternative 0 is the t = 18 code (n - k =
// 252), any other value the t = 30 code (n - k = 420).
void bch_encoder(char* out, const char* in, int alternative, int k, int n);
// bits[8i + j] = bit j of bytes[i], and back, for len bytes.
void data_expand_to_bit(const u8* bytes, u8* bits, int len);
void data_contract_to_byte(const u8* bits, u8* bytes, int len);
}  // namespace BBMgr_Skip_SG_BBT_MPF_V2

namespace BBMgr_Skip_SNS {
// Generator coefficients (0/1), the coefficient of x^0 first: 169 entries,
// built on first use.
const s32* G14_12();

// The encoder's members of the scheme object; the scheme sets up both arrays.
struct BchState {
  EccHost host;
  s32* msg = nullptr;  // 8264 message bits, index = power of x
  s32* reg = nullptr;  // 168 parity bits, reg[i] = P_i
  s32 n = 0;
  s32 k = 0;
};

// The t = 12 code of the 1024 data bytes and slot bytes 0 .. 8 into slot bytes
// 9 .. 29; slot bytes 30 and 31 become 0xFF. Returns 0.
int iGenBch(BchState& st, const u8* data, u8* slot);
// Divides the member message (k bits) by G14_12 into the member register.
void encode_bch(BchState& st);
// bits[8i + j] = bit (7 - j) of bytes[i].
void vByte2Bit(const u8* bytes, s32* bits, int count);
// Packs nbits (a multiple of 8, or of 8 plus 4) into bytes from the end; returns
// the bits of the partial byte (4 or 0).
int vBit2ByteMem(const s32* bits, u8* bytes, int nbits);
// dst[i] = src[1032 - i] for i = 0 .. 1032.
void iChangeToBch(const u8* src, u8* dst);
}  // namespace BBMgr_Skip_SNS

}  // namespace ecc

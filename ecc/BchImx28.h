// Eight-bit parallel BCH encoder of the i.MX28 layout: GF(2^13)
// (x^13 + x^4 + x^3 + x + 1), t = 8, 104 parity bits per 512-byte chunk. The
// generator's companion matrix raised to the step width advances the register
// by `par` message bits per step; the field tables and matrices live in host
// memory that the scheme's set-up takes.
#pragma once
#include "EccCommon.h"
#include "types.h"

namespace ecc {
namespace BBMgr_GMPF_NFC_IMX28_BBT {

constexpr int kMaxRedundancy = 104;
constexpr int kMaxLanes = 8;

// The encoder's members of the scheme object.
struct BchState {
  EccHost host;
  s32 m = 0;           // field degree
  s32 n = 0;           // 2^m - 1
  s32 k = 0;           // n - redundancy
  s32 t = 0;
  s32 redundancy = 0;  // parity bits
  s32 length = 0;      // codeword bits of the current message
  s32 msg_bits = 0;    // message bits of the current message
  s32 par = 0;         // bits per step
  s32 poly[16] = {};   // primitive polynomial, poly[i] for x^i
  s32 gen[kMaxRedundancy + 1] = {};
  s32 r[kMaxRedundancy] = {};
  s32* alpha_to = nullptr;  // 8192 entries
  s32* index_of = nullptr;  // 8192 entries
  s32* TG = nullptr;        // 104 x 104, row stride 104
  s32* TGR_Temp = nullptr;
  s32* TGR = nullptr;
  u32 TGR_packed[kMaxRedundancy][4] = {};
  s32* dataBits = nullptr;  // 8191 entries
  s32* dataP[kMaxLanes] = {};  // 8192 entries each
  u8 first_use = 0;
};

// Builds poly, alpha_to and index_of for m (2 .. 13).
void generate_gf_imx28(BchState& st);
// Builds redundancy, k, gen, TGR and TGR_packed; two work arrays from the host
// for the duration of the call.
void gen_poly_imx28(BchState& st);
// The remainder of dataBits (msg_bits bits, index = power of x) into r.
void parallel_encode_bch(BchState& st);
// 13 code bytes of the 512 bytes at data (whole != 0) or of the 522 bytes
// from data - 10 (whole = 0: the metadata in front of the first chunk).
void BCH_8bits_m13(BchState& st, const u8* data, u8* ecc, int whole);
void Init_BCH_8bits_m13(BchState& st);

// The scheme's set-up of the encoder (m 13, t 8, par 8): tables, generator and
// matrices, then the message arrays; and the release of what it holds.
void SetUpEncoder(BchState& st);
void ReleaseEncoder(BchState& st);

}  // namespace BBMgr_GMPF_NFC_IMX28_BBT
}  // namespace ecc

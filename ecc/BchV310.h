// Bit-array BCH encoder of the MTK V310 spare layout: GF(2^13)
// (x^13 + x^4 + x^3 + x + 1), t = 4, 6, 8, 10 or 12, over a sector held as an
// array with one bit per byte. Working buffers come from the host at set-up and
// live until DeInit.
#pragma once
#include "EccCommon.h"
#include "types.h"

namespace ecc {
namespace BBMgr_MTK_WCT_V310 {

constexpr int kRegisterBits = 156;  // enough for t = 12

// The encoder's members of the scheme object.
struct BchState {
  EccHost host;
  // Host buffers: message bits, message copy, register, codeword, codeword copy,
  // padded codeword, padded copy, and four small ones no step reads.
  s32* msg = nullptr;
  s32* msg_copy = nullptr;
  s32* reg = nullptr;
  s32* cw = nullptr;
  s32* cw_copy = nullptr;
  s32* padded = nullptr;
  s32* padded_copy = nullptr;
  s32* small[4] = {nullptr, nullptr, nullptr, nullptr};
  s32 reg_last = 0;    // 155
  s32 par_last = 0;    // 13t - 1
  s32 n = 0;           // codeword bits
  s32 par_bits = 0;    // 13t
  s32 msg_offset = 0;  // within the message copy
  s32 fill = 0;        // (8 - n mod 8) mod 8
  s32 flag = 0;
  char scratch[70] = {};
  s32 k = 0, spare = 0, s = 0, M = 0, t = 0;
  s32 t_set = 0, k_set = 0, spare_set = 0, s_set = 0;  // the set-up the buffers belong to
  s32 width = 8;
};

// Sets the code up for t and a sector of k data bytes whose bit array holds
// `spare` spare bytes, s of them in the message. Takes the buffers from the host
// unless a set-up with the same values still holds them; a set-up with other
// values gives those back first. A refused buffer or a layout that does not fit
// raises 553.
void BCHECC_Init(BchState& st, int t, int k, int spare, int s);
// Encodes the sector in the bit array: the parity bits go to entries base .. base + 13t - 1.
void BCHECC_Encode(BchState& st, char* bits);
// Gives every held buffer back to the host.
void BCHECC_DeInit(BchState& st);
// The 13t parity bits of the message (entry bits - 1 the highest power) into
// reg[156 - 13t + i] = P_i. Other t leave the register as it is.
void bch_encoder_hw(s32* message, int offset, int bits, int t, int width, int zero, s32* reg, char* scratch, int flag);

}  // namespace BBMgr_MTK_WCT_V310
}  // namespace ecc

// The wide BCH encoders over GF(2^14).
#include <gtest/gtest.h>

#include "Bch.h"
#include "BchReference.h"
#include "BchWide.h"
#include "HostException.h"
#include "host/SimHost.h"

using namespace bchref;
namespace v2 = ecc::BBMgr_Skip_SG_BBT_MPF_V2;
namespace sns = ecc::BBMgr_Skip_SNS;

namespace {

// Entry i is the coefficient of x^i, so the last entry is the leading 1 and size() - 1 is the
// degree, which Remainder relies on.
Bits Core(ecc::bch::Code c) {
  const ecc::bch::Generator& g = ecc::bch::Get(c);
  Bits b(g.Degree() + 1);
  for (u32 i = 0; i <= g.Degree(); ++i) b[i] = g.Coefficient(i);
  return b;
}

// Data and parity as one least-significant-bit-first stream.
std::vector<u8> LsbStreamCode(const Bits& g, const std::vector<u8>& msg, size_t nbytes) {
  // HighFirst puts P_(d-1) in bit 0 of the first byte. A 252-bit parity in 32 bytes leaves the top
  // four bits of the last byte 0; a 168-bit one fills 21 bytes exactly.
  return Pack(HighFirst(Remainder(g, LsbFirst(msg.data(), msg.size()))), nbytes, false);
}

// Arrays that iGenBch works in: 8264 message bits (1033 bytes) and 168 parity bits. The nonzero
// fill makes stale entries show up in the result. st only points into the two vectors, so a copy
// of this struct would still use the original's arrays.
struct SnsState {
  std::vector<s32> msg = std::vector<s32>(8264, 0x11), reg = std::vector<s32>(168, 0x22);
  sns::BchState st;
  SnsState() {
    st.msg = msg.data();
    st.reg = reg.data();
  }
};

}  // namespace

TEST(BchWideV2, VectorsAndDefinition) {
  SimHost host;
  ecc::EccHost eh;
  eh.api = &host;
  std::vector<u8> data(1024, 0), ecc(32, 0xEE);
  v2::Ecc_bch_1kIn_Out32Byte(eh, data.data(), ecc.data());
  EXPECT_EQ(ecc, std::vector<u8>(32, 0));
  // Bit 7 of the last byte enters last, so the message is the polynomial 1 and its parity is x^252
  // mod g: the generator without its leading term.
  data[1023] = 0x80;
  v2::Ecc_bch_1kIn_Out32Byte(eh, data.data(), ecc.data());
  EXPECT_EQ(ecc, Bytes({0x1D, 0xE6, 0x00, 0xCD, 0xBC, 0xA8, 0x20, 0x70, 0xD5, 0xE7, 0xD3, 0x97, 0x62, 0x83, 0x44, 0xDB,
                        0xBA, 0xF0, 0x4A, 0xCB, 0x85, 0x60, 0xC1, 0x4C, 0x0C, 0xBB, 0xA2, 0x00, 0x36, 0xF4, 0xB4, 0x0D}));

  std::mt19937 rng(18);
  const Bits g = Core(ecc::bch::Code::G14V2_T18);
  for (int round = 0; round < 2; ++round) {
    data = Random(rng, 1024);
    std::vector<u8> before = data;
    v2::Ecc_bch_1kIn_Out32Byte(eh, data.data(), ecc.data());
    EXPECT_EQ(ecc, LsbStreamCode(g, data, 32));
    EXPECT_EQ(ecc[31] >> 4, 0);
    EXPECT_EQ(data, before);
  }
  // Three bit buffers per call, all given back.
  EXPECT_EQ(std::vector<u32>(host.mem_requests.begin(), host.mem_requests.begin() + 3), (std::vector<u32>{8192, 8448, 1056}));
  EXPECT_EQ(host.LiveAllocations(), 0u);

  // The first two buffers are granted and the third refused, so the call must give two back and
  // raise before it writes to ecc.
  host.MemExhaustAfter(2);
  host.raises.clear();
  std::vector<u8> keep = ecc;
  EXPECT_THROW(v2::Ecc_bch_1kIn_Out32Byte(eh, data.data(), ecc.data()), HostException);
  ASSERT_EQ(host.raises.size(), 1u);
  EXPECT_EQ(host.raises[0].code, 553u);
  EXPECT_EQ(ecc, keep);
  EXPECT_EQ(host.LiveAllocations(), 0u);
}

TEST(BchWideV2, BitEncoderBothGeneratorsAndBitHelpers) {
  std::mt19937 rng(30);
  for (int alt : {0, 1}) {
    const Bits g = Core(alt ? ecc::bch::Code::G14V2_T30 : ecc::bch::Code::G14V2_T18);
    const int d = (int)g.size() - 1, k = 8192, n = k + d;
    std::vector<char> in(k), out(n, 9);
    for (auto& b : in) b = (char)(rng() & 1);
    // The codeword is systematic, one char per bit: k message bits, then the parity from the
    // highest power down. With k = 8192, n is 8444 for alt 0 and 8612 for alt 1.
    v2::bch_encoder(out.data(), in.data(), alt, k, n);
    EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    Bits p = HighFirst(Remainder(g, Bits(in.begin(), in.end())));
    EXPECT_TRUE(std::equal(p.begin(), p.end(), out.begin() + k)) << alt;
    // The generator tables, highest power first.
    const u8* t = alt ? v2::g_2() : v2::g_1();
    EXPECT_TRUE(std::equal(g.rbegin(), g.rend(), t));
  }
  // An empty message (no data array at all): the codeword is the zero parity.
  std::vector<char> zero(252, 9);
  v2::bch_encoder(zero.data(), nullptr, 0, 0, 252);
  EXPECT_EQ(zero, std::vector<char>(252, 0));
  // A codeword length that is not the generator's is refused untouched.
  std::vector<char> in(16, 1), out(300, 9);
  // Generator 0 needs n - k = 252, not 420. The output holds 300 entries, fewer than n = 436, so
  // the length has to be refused before anything is written.
  v2::bch_encoder(out.data(), in.data(), 0, 16, 16 + 420);
  EXPECT_EQ(out, std::vector<char>(300, 9));

  std::vector<u8> bytes = Bytes({0x01, 0x80, 0xA5}), bits(24), back(3);
  // Bit 0 of each byte comes first: 0x01 sets entry 0, and 0x80 in byte 1 sets entry 8 + 7 = 15.
  v2::data_expand_to_bit(bytes.data(), bits.data(), 3);
  EXPECT_EQ(bits[0], 1);
  EXPECT_EQ(bits[15], 1);
  EXPECT_EQ(bits[8], 0);
  v2::data_contract_to_byte(bits.data(), back.data(), 3);
  EXPECT_EQ(back, bytes);
}

TEST(BchWideSns, VectorsSlotAndDefinition) {
  SnsState s;
  std::vector<u8> data(1024, 0), slot(32, 0);
  EXPECT_EQ(sns::iGenBch(s.st, data.data(), slot.data()), 0);
  std::vector<u8> want(32, 0);
  // Zero input gives zero parity in bytes 9 .. 29; the last two bytes are set to 0xFF whatever the
  // message.
  want[30] = want[31] = 0xFF;
  EXPECT_EQ(slot, want);
  EXPECT_EQ(s.st.n, 8432);
  EXPECT_EQ(s.st.k, 8264);

  std::mt19937 rng(12);
  const Bits g = Core(ecc::bch::Code::G14_12);
  data = Random(rng, 1024);
  slot = Random(rng, 32);
  std::vector<u8> msg = data;
  // The message is the 1024 data bytes and then the first nine slot bytes, 1033 * 8 = 8264 bits.
  msg.insert(msg.end(), slot.begin(), slot.begin() + 9);
  std::vector<u8> head(slot.begin(), slot.begin() + 9);
  sns::iGenBch(s.st, data.data(), slot.data());
  std::vector<u8> code = LsbStreamCode(g, msg, 21);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), slot.begin()));
  EXPECT_TRUE(std::equal(code.begin(), code.end(), slot.begin() + 9));
  EXPECT_EQ(slot[30], 0xFF);
  EXPECT_EQ(slot[31], 0xFF);
  // Slot bytes 9 .. 31 on entry do not matter; bytes 0 .. 8 do.
  std::vector<u8> again = slot;
  std::fill(again.begin() + 9, again.end(), 0x5A);
  sns::iGenBch(s.st, data.data(), again.data());
  EXPECT_EQ(again, slot);
  // One flipped message bit must change the parity: g has a nonzero constant term, so it divides
  // no single power of x.
  again[4] ^= 1;
  sns::iGenBch(s.st, data.data(), again.data());
  EXPECT_FALSE(std::equal(again.begin() + 9, again.begin() + 30, slot.begin() + 9));
  // The register holds P_i at i.
  Bits p = Remainder(g, LsbFirst(msg.data(), msg.size()));
  // The call above left the parity of the altered slot in the register, so the unaltered slot is
  // encoded again before the register is compared.
  sns::iGenBch(s.st, data.data(), slot.data());
  EXPECT_EQ(Bits(s.reg.begin(), s.reg.end()), p);

  const s32* g12 = sns::G14_12();
  // This table is indexed by power of x, unlike g_1 and g_2, so it is compared without reversal.
  EXPECT_EQ(Bits(g12, g12 + 169), g);
}

TEST(BchWideSns, HelpersAndMissingArrays) {
  const s32 bits[12] = {1, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1};
  u8 out[3] = {0xEE, 0xEE, 0xEE};
  // Bits are taken from the last entry down and packed from bit 0 up: 1,0,1,0,0,1,1,0 gives 0x65,
  // and the remaining 1,1,0,1 gives 0x0B. The third byte is not touched.
  EXPECT_EQ(sns::vBit2ByteMem(bits, out, 12), 4);
  EXPECT_EQ(out[0], 0x65);
  EXPECT_EQ(out[1], 0x0B);
  EXPECT_EQ(out[2], 0xEE);

  s32 expanded[16];
  const u8 two[2] = {0x80, 0x03};
  // Here bit 7 of each byte comes first, so 0x03 in byte 1 sets entries 14 and 15.
  sns::vByte2Bit(two, expanded, 2);
  EXPECT_EQ(expanded[0], 1);
  EXPECT_EQ(expanded[7], 0);
  EXPECT_EQ(expanded[14], 1);
  EXPECT_EQ(expanded[15], 1);

  std::vector<u8> src(1033), dst(1033);
  for (int i = 0; i < 1033; ++i) src[i] = (u8)(i * 7);
  // Byte order is reversed. Followed by a bit-7-first expansion, this puts bit 0 of byte 0 at
  // entry 8 * 1032 + 7 = 8263, the highest power of the message.
  sns::iChangeToBch(src.data(), dst.data());
  EXPECT_EQ(dst[0], src[1032]);
  EXPECT_EQ(dst[1032], src[0]);

  SimHost host;
  sns::BchState st;
  st.host.api = &host;
  std::vector<u8> data(1024), slot(32, 0x33);
  // With no message or register array in the state, the call raises and leaves the slot as it was.
  EXPECT_THROW(sns::iGenBch(st, data.data(), slot.data()), HostException);
  ASSERT_EQ(host.raises.size(), 1u);
  EXPECT_EQ(host.raises[0].code, 553u);
  EXPECT_EQ(slot, std::vector<u8>(32, 0x33));
}

// The eight-bit parallel BCH encoder of the i.MX28 layout.
#include <gtest/gtest.h>

#include "BchImx28.h"
#include "BchReference.h"
#include "HostException.h"
#include "host/SimHost.h"

using namespace bchref;
namespace imx28 = ecc::BBMgr_GMPF_NFC_IMX28_BBT;

namespace {

const Bits kG13T8 = HexPoly("115F914E07B0C138741C5C4FB23");

// The i.MX28 packing: ecc[j] bit b = P_(103 - 8j - b).
std::vector<u8> Imx28Code(const u8* p, size_t n) {
  return Pack(HighFirst(Remainder(kG13T8, LsbFirst(p, n))), 13, false);
}

struct Imx28 : ::testing::Test {
  SimHost host;
  std::unique_ptr<imx28::BchState> st{new imx28::BchState};
  Imx28() { st->host.api = &host; }
  ~Imx28() override { imx28::ReleaseEncoder(*st); }

  void ExpectRaise(const std::function<void()>& f, const char* message) {
    host.raises.clear();
    EXPECT_THROW(f(), HostException);
    ASSERT_EQ(host.raises.size(), 1u);
    EXPECT_EQ(host.raises[0].code, 553u);
    EXPECT_EQ(host.raises[0].message, message);
  }
};

}  // namespace

TEST_F(Imx28, SetUpBuildsTheT8GeneratorAndKeepsOnlyWhatEncodingNeeds) {
  imx28::SetUpEncoder(*st);
  EXPECT_EQ(st->redundancy, 104);
  EXPECT_EQ(st->k, 8191 - 104);
  EXPECT_EQ(st->par, 8);
  EXPECT_EQ(st->first_use, 1);
  EXPECT_EQ(Bits(st->gen, st->gen + 105), kG13T8);
  EXPECT_EQ(st->poly[0] + st->poly[1] + st->poly[3] + st->poly[4] + st->poly[13], 5);
  // Host memory: the field tables and matrices, the generator's two work arrays
  // for the call, then the message arrays; alpha_to, TG and TGR_Temp go back.
  const u32 K32 = 32768, MAT = 43268;
  EXPECT_EQ(host.mem_requests, (std::vector<u32>{K32, K32, MAT, MAT, MAT, K32, K32, 32764, K32, K32, K32, K32, K32, K32, K32, K32}));
  EXPECT_EQ(host.LiveAllocations(), 11u);
  EXPECT_EQ(st->alpha_to, nullptr);
  EXPECT_EQ(st->TG, nullptr);
  EXPECT_EQ(st->TGR_Temp, nullptr);
  imx28::ReleaseEncoder(*st);
  EXPECT_EQ(host.LiveAllocations(), 0u);
  EXPECT_TRUE(host.misuse.empty());
}

// The parallel form against the definition: the G13_T8 remainder of the
// message from bit 0 of each byte up; the ten bytes before the chunk enter with
// whole = 0.
TEST_F(Imx28, CodesMatchTheDefinition) {
  imx28::SetUpEncoder(*st);
  std::vector<u8> ecc(13, 0xEE);
  std::vector<u8> zero(522, 0);
  imx28::BCH_8bits_m13(*st, zero.data() + 10, ecc.data(), 1);
  EXPECT_EQ(ecc, std::vector<u8>(13, 0));
  EXPECT_EQ(st->first_use, 0);

  std::mt19937 rng(28);
  for (int round = 0; round < 3; ++round) {
    std::vector<u8> buf = Random(rng, 522);
    std::vector<u8> whole(13), meta(13);
    imx28::BCH_8bits_m13(*st, buf.data() + 10, whole.data(), 1);
    imx28::BCH_8bits_m13(*st, buf.data() + 10, meta.data(), 0);
    EXPECT_EQ(whole, Imx28Code(buf.data() + 10, 512));
    EXPECT_EQ(meta, Imx28Code(buf.data(), 522));
    EXPECT_NE(whole, meta);
    EXPECT_EQ(st->msg_bits, 4176);
    EXPECT_EQ(st->length, 4176 + 104);
    // Zero metadata changes nothing: leading zeros do not alter the polynomial.
    std::fill(buf.begin(), buf.begin() + 10, 0);
    imx28::BCH_8bits_m13(*st, buf.data() + 10, meta.data(), 0);
    imx28::BCH_8bits_m13(*st, buf.data() + 10, whole.data(), 1);
    EXPECT_EQ(meta, whole);
  }
}

// The encoder is general: another t gives that t's remainder.
TEST_F(Imx28, OtherCorrectionPower) {
  st->m = 13;
  st->n = 8191;
  st->t = 4;
  st->par = 8;
  std::vector<s32> alpha(8192), index(8192), tg(43268 / 4), tgt(43268 / 4), tgr(43268 / 4), bits(8191);
  std::vector<std::vector<s32>> lanes(8, std::vector<s32>(8192));
  st->alpha_to = alpha.data();
  st->index_of = index.data();
  imx28::generate_gf_imx28(*st);
  EXPECT_EQ(alpha[13], 0x1B);
  EXPECT_EQ(index[0], -1);
  EXPECT_EQ(index[0x1B], 13);
  st->TG = tg.data();
  st->TGR_Temp = tgt.data();
  st->TGR = tgr.data();
  imx28::gen_poly_imx28(*st);
  EXPECT_EQ(st->redundancy, 52);
  EXPECT_EQ(Bits(st->gen, st->gen + 53), HexPoly("14523043AB86AB"));
  std::mt19937 rng(4);
  for (auto& b : bits) b = rng() & 1;
  st->dataBits = bits.data();
  for (int j = 0; j < 8; ++j) st->dataP[j] = lanes[j].data();
  st->msg_bits = 4000;
  imx28::parallel_encode_bch(*st);
  Bits m(bits.rend() - 4000, bits.rend());
  EXPECT_EQ(Bits(st->r, st->r + 52), Remainder(HexPoly("14523043AB86AB"), m));
  // Nothing of this state is host memory.
  st->alpha_to = st->index_of = st->TG = st->TGR_Temp = st->TGR = st->dataBits = nullptr;
  for (auto& p : st->dataP) p = nullptr;
  EXPECT_EQ(host.mem_requests.size(), 2u);  // the generator's work arrays
  EXPECT_EQ(host.LiveAllocations(), 0u);
}

TEST_F(Imx28, RefusedMemory) {
  std::vector<u8> buf(522, 1), ecc(13);
  // Refusals in the generator's work arrays raise at set-up.
  host.MemExhaustAfter(5);
  ExpectRaise([&] { imx28::SetUpEncoder(*st); }, "Malloc for gen_roots is not successful.");
  imx28::ReleaseEncoder(*st);
  host.MemExhaustAfter(6);
  ExpectRaise([&] { imx28::SetUpEncoder(*st); }, "Malloc for gen_roots_true is not successful.");
  imx28::ReleaseEncoder(*st);
  EXPECT_EQ(host.LiveAllocations(), 0u);
  // Missing message arrays are reported by every encoding, not only the first.
  for (u32 granted : {7u, 9u, 15u}) {
    host.MemExhaustAfter(granted);
    imx28::SetUpEncoder(*st);
    host.MemRestore();
    ExpectRaise([&] { imx28::BCH_8bits_m13(*st, buf.data() + 10, ecc.data(), 1); },
                "Malloc for dataBits/dataP/TGR was not successful.");
    ExpectRaise([&] { imx28::BCH_8bits_m13(*st, buf.data() + 10, ecc.data(), 1); },
                "Malloc for dataBits/dataP/TGR was not successful.");
    imx28::ReleaseEncoder(*st);
  }
  host.MemExhaustAfter(1);
  ExpectRaise([&] { imx28::SetUpEncoder(*st); }, "Malloc for index_of/alpha_to was not successful.");
  host.MemExhaustAfter(3);
  ExpectRaise([&] { imx28::SetUpEncoder(*st); }, "Malloc for TG/TGR_Temp/TGR was not successful.");
  EXPECT_EQ(host.LiveAllocations(), 0u);
  EXPECT_TRUE(host.misuse.empty());
}

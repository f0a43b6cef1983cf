// The i.MX NFC Reed-Solomon code over GF(2^9): calc_ecc, calc_spare and the
// i.MX25 / i.MX35 scheme routines.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "RsCodes.h"
#include "RsReference.h"
#include "dbgport.h"

using namespace ecc;

namespace {

// Nine parity bytes by the stream layout: the inverted little-endian bit stream
// cut into 462 nine-bit symbols; the last symbol holds three message bits
// (bytes 0 .. 518) or, with full_last, all nine (byte 519 read too). Parity P_k
// sits at stream bits 4152 + 9(7 - k) .., inverted.
std::vector<u8> RefImxParity(const u8* data, bool full_last) {
  // The limit is in bits: 519 or 520 bytes. The last symbol starts at bit 4149 and ends at 4157,
  // so even with full_last only six bits of byte 519 are used.
  const u32 limit = full_last ? 4160 : 4152;
  std::vector<u32> msg(462, 0);
  for (u32 s = 0; s < 462; ++s)
    for (u32 i = 0; i < 9; ++i) {
      u32 sb = 9 * s + i;
      // Bits at or past the limit stay 0 after the inversion, which is the same as reading ones
      // there.
      if (sb < limit) msg[s] |= (((u32)(u8)~data[sb / 8] >> (sb % 8)) & 1u) << i;
    }
  std::vector<u32> r = rsref::Remainder(rsref::kGf9, msg, rsref::Generator(rsref::kGf9, 1, 8));
  std::vector<u8> out(9, 0);
  for (u32 k = 0; k < 8; ++k)
    for (u32 i = 0; i < 9; ++i) {
      // P_7 takes the lowest stream bits and P_0 the highest; eight symbols of nine bits fill the
      // nine bytes exactly.
      u32 sb = 9 * (7 - k) + i;
      if ((r[k] >> i) & 1u) out[sb / 8] |= (u8)(1u << (sb % 8));
    }
  for (auto& b : out) b = (u8)~b;
  return out;
}

std::vector<u8> Bytes(std::initializer_list<int> l) {
  std::vector<u8> v;
  for (int b : l) v.push_back((u8)b);
  return v;
}

struct Vector {
  const char* name;
  std::vector<u8> sector;  // 519 bytes
  std::vector<u8> code;
};

std::vector<Vector> Vectors() {
  std::vector<Vector> v;
  // The inversion turns an erased sector into a zero message. Its parity is zero, and inverted
  // again it is 0xFF, so erased flash carries a valid code.
  v.push_back({"erased", std::vector<u8>(519, 0xFF), std::vector<u8>(9, 0xFF)});
  v.push_back({"zero", std::vector<u8>(519, 0x00), Bytes({0x0F, 0xBD, 0xB0, 0x78, 0xC0, 0x40, 0x41, 0xB5, 0x28})});
  // 512 data bytes and the seven spare bytes appended below make up the 519 bytes of the message.
  std::vector<u8> bbt0(512, 0xFF), tbb1(512, 0xFF);
  for (int b : {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF}) bbt0.push_back((u8)b);
  for (int b : {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF}) tbb1.push_back((u8)b);
  v.push_back({"bbt0", bbt0, Bytes({0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB})});
  v.push_back({"1tbb", tbb1, Bytes({0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35})});
  return v;
}

std::vector<u8> CalcEcc(const std::vector<u8>& sector519) {
  std::vector<u8> msg(sector519);  // exactly 519 bytes: a read past them is caught by ASan
  // The filler shows whether bytes 0 to 6 are touched; the code belongs in bytes 7 to 15.
  std::vector<u8> spare(16, 0xA5);
  // This helper returns a value, and the ASSERT macros of GoogleTest work only in functions
  // returning void, so EXPECT is used.
  EXPECT_EQ(calc_ecc(msg.data(), spare.data()), 0);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(spare[i], 0xA5) << "spare byte " << i << " written";
  return std::vector<u8>(spare.begin() + 7, spare.end());
}

std::vector<u8> Imx25(const std::vector<u8>& sector519, int offset, std::mt19937& rng) {
  // The rest of the page is random, so a routine that reads outside its sector, or ignores the
  // offset, gives a wrong code.
  std::vector<u8> page = rsref::RandomBytes(rng, 1056);
  std::memcpy(page.data() + offset, sector519.data(), 519);
  std::vector<u8> ecc(9, 0);
  BBMgr_GMPF_NFC_IMX25_BBT::ComputeNFC_ECC_IMX25(page.data(), ecc.data(), offset);
  return ecc;
}

std::vector<u8> Imx35(const std::vector<u8>& sector519, u8 byte519, int offset, std::mt19937& rng) {
  std::vector<u8> page = rsref::RandomBytes(rng, 528 + offset);
  std::memcpy(page.data() + offset, sector519.data(), 519);
  // This routine also reads the byte after the message, so the caller chooses it. It has to be set
  // after the random fill.
  page[offset + 519] = byte519;
  std::vector<u8> ecc(9, 0);
  EXPECT_EQ(BBMgr_GMPF_NFC_IMX35_BBT::ComputeNFC_ECC_IMX35(page.data(), ecc.data(), offset), 0);
  return ecc;
}

TEST(RsImxNfc, GivenVectorsThroughEveryRoutine) {
  std::mt19937 rng(7);
  for (const auto& v : Vectors()) {
    SCOPED_TRACE(v.name);
    // The reference is held against the fixed vectors first, so the random tests do not rest on
    // the reference alone.
    EXPECT_EQ(RefImxParity(v.sector.data(), false), v.code);
    EXPECT_EQ(CalcEcc(v.sector), v.code);
    EXPECT_EQ(Imx25(v.sector, 0, rng), v.code);
    EXPECT_EQ(Imx25(v.sector, 528, rng), v.code);  // second sector of the page
    // With 0xFF in byte 519 the extra bits invert to zeros, and the result equals the code over
    // 519 bytes.
    EXPECT_EQ(Imx35(v.sector, 0xFF, 0, rng), v.code);
    EXPECT_EQ(Imx35(v.sector, 0xFF, 528, rng), v.code);
  }
}

TEST(RsImxNfc, RandomSectorsMatchReference) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 30; ++trial) {
    std::vector<u8> s = rsref::RandomBytes(rng, 520);
    std::vector<u8> s519(s.begin(), s.begin() + 519);
    std::vector<u8> want = RefImxParity(s.data(), false);
    ASSERT_EQ(CalcEcc(s519), want);
    // Odd trials use the second sector of the page, even ones the first.
    ASSERT_EQ(Imx25(s519, trial % 2 ? 528 : 0, rng), want);
    ASSERT_EQ(Imx35(s519, s[519], 0, rng), RefImxParity(s.data(), true));
  }
}

// Only the low six bits of byte 519 enter the i.MX35 code.
TEST(RsImxNfc, Imx35ByteAfterMessage) {
  std::mt19937 rng(3);
  std::vector<u8> s = rsref::RandomBytes(rng, 519);
  const std::vector<u8> base = CalcEcc(s);
  // 0x3F and 0x7F differ from 0xFF only in bits 6 and 7, which do not count. 0xFE clears the
  // lowest bit that counts and 0xDF the highest, bit 5.
  struct { u8 byte519; bool same; } cases[] = {{0xFF, true}, {0x3F, true}, {0x7F, true}, {0xFE, false}, {0xDF, false}, {0x00, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byte519);
    std::vector<u8> got = Imx35(s, c.byte519, 0, rng);
    EXPECT_EQ(got == base, c.same);
    std::vector<u8> full(s);
    full.push_back(c.byte519);
    EXPECT_EQ(got, RefImxParity(full.data(), true));
  }
}

std::string g_port;
void Capture(const char* text) { g_port += text; }

TEST(RsImxNfc, Imx25PrintsTheCode) {
  g_port.clear();
  DbgPortBind(Capture);
  std::mt19937 rng(1);
  Imx25(std::vector<u8>(519, 0x00), 0, rng);
  DbgPortBind(nullptr);
  // Each byte is printed two characters wide and padded with a space, so 0x0F appears as " F"
  // after the space that follows the colon.
  EXPECT_EQ(g_port, "ECC :  F BD B0 78 C0 40 41 B5 28 \n");
}

// sector[519 + j] = ~(V >> 8j), V = sum P_k * 2^(9 * (2h - 1 - k)).
std::vector<u8> RefSpare(int half, const std::vector<u32>& p) {
  const int nsym = 2 * half;
  std::vector<u8> bits(9 * nsym, 0);
  for (int k = 0; k < nsym; ++k)
    for (int i = 0; i < 9; ++i) bits[9 * (nsym - 1 - k) + i] = (p[k] >> i) & 1u;
  // Whole bytes only, rounded down: half 1 to 4 give 18, 36, 54 and 72 bits, hence 2, 4, 6 and 9
  // bytes.
  std::vector<u8> out(9 * half / 4, 0);
  for (size_t j = 0; j < out.size(); ++j) {
    u32 b = 0;
    for (int i = 0; i < 8; ++i) b |= (u32)bits[8 * j + i] << i;
    out[j] = (u8)~b;
  }
  return out;
}

TEST(RsImxNfc, CalcSparePacking) {
  std::mt19937 rng(5);
  for (int half = 1; half <= 4; ++half) {
    for (int trial = 0; trial < 10; ++trial) {
      std::vector<u32> p(2 * half);
      for (auto& s : p) s = rng() & 0x1FF;
      const std::vector<u8> want = RefSpare(half, p);
      const size_t end = 519 + want.size();
      // The three forms are the overload with the no_output flag, the one without it, and the
      // i.MX25 scheme's own; all must pack the same bytes.
      for (int form = 0; form < 3; ++form) {
        SCOPED_TRACE(testing::Message() << "half " << half << " form " << form);
        std::vector<u8> sector(528, 0x5A);
        int rc = form == 0 ? calc_spare(0, half, p.data(), sector.data())
                 : form == 1 ? calc_spare(half, p.data(), sector.data())
                             : BBMgr_GMPF_NFC_IMX25_BBT::calc_spare(half, p.data(), sector.data());
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(std::vector<u8>(sector.begin() + 519, sector.begin() + end), want);
        for (size_t i = 0; i < sector.size(); ++i) {
          // Bytes before 519 and after the packed parity must keep the filler.
          if (i < 519 || i >= end) {
            ASSERT_EQ(sector[i], 0x5A) << "byte " << i;
          }
        }
      }
    }
  }
  // Half 2 writes four bytes: 36 bits, the top four dropped.
  EXPECT_EQ(RefSpare(2, {0x1FF, 0, 0, 0}).size(), 4u);
}

TEST(RsImxNfc, CalcSpareWritesNothing) {
  const u32 p[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // A nonzero flag suppresses the output whatever its value, and a half of zero or less writes
  // nothing even when output is on. The return value is 0 in each case.
  struct { char no_output; int half; } cases[] = {{1, 4}, {'x', 2}, {0, 0}, {0, -3}};
  for (const auto& c : cases) {
    std::vector<u8> sector(528, 0x5A);
    EXPECT_EQ(calc_spare(c.no_output, c.half, p, sector.data()), 0);
    EXPECT_EQ(sector, std::vector<u8>(528, 0x5A)) << (int)c.no_output << " " << c.half;
  }
}

TEST(RsImxNfc, LogTables) {
  EXPECT_EQ(dec2gf[0], 1u);
  EXPECT_EQ(dec2gf[511], 1u);
  // Entry 0 is a filler, since zero has no logarithm. The logarithm of 1 is stored as 511, not 0.
  EXPECT_EQ(gf2dec[0], 0u);
  EXPECT_EQ(gf2dec[1], 511u);
  u32 v = 1;
  for (u32 i = 0; i < 511; ++i) {
    ASSERT_EQ(dec2gf[i], v) << i;
    // At i = 0 the value is 1, whose stored logarithm is 511, so the comparison starts at i = 1.
    if (i) {
      ASSERT_EQ(gf2dec[v], i) << v;
    }
    v = rsref::kGf9.Mul(v, 2);
  }
}

}  // namespace

// CRCs, checksums and parity bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "Crc.h"
#include "EccReference.h"
#include "HostException.h"
#include "host/SimHost.h"

namespace {

using Bytes = std::vector<u8>;

const u8* text(const char* s) { return reinterpret_cast<const u8*>(s); }

// ---- Tables ----

TEST(CrcTables, NamedEntriesAndRules) {
  using namespace ecc;
  EXPECT_EQ(BBMgr_Skip_PalmOne::crctab[1], 0x04C11DB7u);
  EXPECT_EQ(BBMgr_Skip_PalmOne::crctab[2], 0x09823B6Eu);
  BBMgr_Skip_PalmOne::crc32_init();
  EXPECT_EQ(BBMgr_Skip_PalmOne::crctab[1], 0x04C11DB7u);
  EXPECT_EQ(rgulCrc32Table[1], 0x77073096u);
  EXPECT_EQ(rgulCrc32Table[128], 0xEDB88320u);
  for (u32 v = 0; v < 256; ++v) {
    const u8 b = (u8)v;
    ASSERT_EQ(crctab4ZIMG[v], ref::crc_msb(32, 0x04C11DB7u, 0, &b, 1));
    ASSERT_EQ(crc32_table[v], ref::crc_lsb(0xEDB88320u, 0, &b, 1));
    ASSERT_EQ(crctbl[v], ref::crc_lsb(0x8408u, 0, &b, 1));
  }
}

// ---- The table-driven core against the bit-by-bit CRC ----

TEST(CrcCore, EveryTableMatchesBitByBitOnRandomData) {
  struct Case {
    const ecc::CrcTable& table;
    bool reflected;
    u32 width, poly;
  };
  const Case cases[] = {
      {ecc::CRC32_04C11DB7, false, 32, 0x04C11DB7u}, {ecc::CRC32_REFL_EDB88320, true, 32, 0xEDB88320u},
      {ecc::CRC32_REFL_84088000, true, 32, 0x84088000u}, {ecc::CRC16_REFL_8408, true, 16, 0x8408u},
      {ecc::CRC16_8005, false, 16, 0x8005u},
  };
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    for (int rep = 0; rep < 30; ++rep) {
      const u32 n = rng() % 700;
      Bytes d = ref::random_bytes(rng, n);
      const u32 mask = c.width == 32 ? 0xFFFFFFFFu : 0xFFFFu;
      const u32 init = rng() & mask;
      const u32 want = c.reflected ? ref::crc_lsb(c.poly, init, d.data(), n)
                                   : ref::crc_msb(c.width, c.poly, init, d.data(), n);
      ASSERT_EQ(ecc::crc_update(c.table, init, d.data(), n), want) << std::hex << c.poly << " length " << n;
    }
  }
}

TEST(CrcCore, ModelAppliesFinalXorAndByteOrder) {
  const ecc::CrcModel crc32{&ecc::CRC32_REFL_EDB88320, 0xFFFFFFFFu, 0xFFFFFFFFu, false};
  EXPECT_EQ(ecc::crc_compute(crc32, text("123456789"), 9), 0xCBF43926u);
  const ecc::CrcModel swapped{&ecc::CRC32_REFL_EDB88320, 0xFFFFFFFFu, 0xFFFFFFFFu, true};
  EXPECT_EQ(ecc::crc_compute(swapped, text("123456789"), 9), 0x2639F4CBu);
  const ecc::CrcModel ccitt{&ecc::CRC16_REFL_8408, 0xFFFFu, 0xFFFFu, false};  // X.25
  EXPECT_EQ(ecc::crc_compute(ccitt, text("123456789"), 9), 0x906Eu);
}

// ---- The routines: vectors, then random data against their definitions ----

TEST(CrcRoutines, Vectors) {
  using namespace ecc;
  EXPECT_EQ(BBMgr_MPF_BTTS::CalcCRC(text(""), 0), 0x4E4F);
  EXPECT_EQ(BBMgr_MPF_BTTS::CalcCRC(text("123456789"), 9), 0x7127);

  struct Hcc {
    const u8* data;
    u32 length;
    u32 value;
  };
  const u8 a41 = 0x41;
  const Hcc hcc[] = {{text("abc"), 3, 0x03794644u}, {&a41, 1, 0x42044000u}, {text(""), 0, 1u}, {nullptr, 5, 1u}};
  for (const Hcc& h : hcc) {
    u8 out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(BBMgr_Skip_HCC_EFFS::CalculateECC_Page63_CRC32(out, h.data, h.length), h.value);
    EXPECT_EQ(le32_get(out), h.value);
  }
  u8 out[4];
  BBMgr_Skip_HCC_EFFS::CalculateECC_Page63_CRC32(out, text("abc"), 3);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x44, 0x46, 0x79, 0x03}));

  EXPECT_EQ(BBMgr_Skip_PalmOne::calc_crc(text("123456789"), 9), 0x74527081u);
  EXPECT_EQ(BBMgr_Skip_PalmOne::calc_crc(text("\x12\x34\x56\x78"), 4), 0x12345678u);

  EXPECT_EQ(BBMgr_BBM_ZIMG::crc32word(text("12345678"), 8), 0x799F639Bu);
  EXPECT_EQ(BBMgr_BBM_ZIMG::crc32word(text("12345678"), 6), 0xFFFFFFFFu);
  // A single word: NOT NOT w0, the word read big-endian.
  EXPECT_EQ(BBMgr_BBM_ZIMG::crc32word(text("\x12\x34\x56\x78"), 4), 0x12345678u);

  EXPECT_EQ(BBMgr_HUMAXUBI::crc32(0xFFFFFFFFu, text("123456789"), 9), 0x340BC6D9u);
  EXPECT_EQ(BBMgr_HUMAXUBI::crc32(0x1234u, text("x"), 0), 0x1234u);
  EXPECT_EQ(BBMgr_HUMAXUBI::crc32(0x1234u, text("x"), -3), 0x1234u);
}

TEST(CrcRoutines, MatchTheirDefinitionsOnRandomData) {
  using namespace ecc;
  std::mt19937 rng(12);
  for (int rep = 0; rep < 40; ++rep) {
    const u32 n = 4 + rng() % 300;
    Bytes d = ref::random_bytes(rng, n);

    // calc_crc: remainder of the message with its first 32 bits complemented.
    std::vector<u32> bits;
    for (u32 i = 0; i < n; ++i)
      for (int b = 7; b >= 0; --b) bits.push_back(((d[i] >> b) & 1u) ^ (i < 4 ? 1u : 0u));
    EXPECT_EQ(BBMgr_Skip_PalmOne::calc_crc(d.data(), (int)n), ~ref::poly_remainder32(bits, 0x04C11DB7u));

    // crc32word: big-endian words, table entries stepped from the low end.
    const u32 words = n / 4 * 4;
    auto entry = [](u32 v) {
      const u8 b = (u8)v;
      return ref::crc_msb(32, 0x04C11DB7u, 0, &b, 1);
    };
    u32 r = ~be32_get(d.data());
    for (u32 off = 4; off < words; off += 4) {
      for (int i = 0; i < 4; ++i) r = entry(r & 0xFF) ^ (r >> 8);
      r ^= be32_get(d.data() + off);
    }
    EXPECT_EQ(BBMgr_BBM_ZIMG::crc32word(d.data(), words), ~r);

    const u32 init = rng();
    EXPECT_EQ(BBMgr_HUMAXUBI::crc32(init, d.data(), (int)n), ref::crc_lsb(0xEDB88320u, init, d.data(), n));

    const u32 btts = ref::crc_msb(16, 0x8005u, 0x4F4Eu, d.data(), n);
    EXPECT_EQ((u32)BBMgr_MPF_BTTS::CalcCRC(d.data(), n), (btts & 0xFF) << 8 | btts >> 8);

    u8 out[4];
    EXPECT_EQ(BBMgr_Skip_HCC_EFFS::CalculateECC_Page63_CRC32(out, d.data(), n),
              ref::crc_lsb(0x84088000u, 1, d.data(), n));
    EXPECT_EQ(BBMgr_Skip_HCC_EFFS::CRC32Helper(init, d[0]), ref::crc_lsb(0x84088000u, init, d.data(), 1));
  }
}

TEST(CrcRoutines, ShortInputsStayInTheirBuffer) {
  using namespace ecc;
  // Fewer than four bytes: their big-endian value; nothing beyond is read.
  std::vector<u8> three{0xAB, 0xCD, 0xEF};
  EXPECT_EQ(BBMgr_Skip_PalmOne::calc_crc(three.data(), 3), 0xABCDEFu);
  EXPECT_EQ(BBMgr_Skip_PalmOne::calc_crc(three.data(), 1), 0xABu);
  EXPECT_EQ(BBMgr_Skip_PalmOne::calc_crc(three.data(), 0), 0u);
  // No word at all: refused like the other invalid lengths.
  std::vector<u8> none;
  EXPECT_EQ(BBMgr_BBM_ZIMG::crc32word(none.data(), 0), 0xFFFFFFFFu);
}

// ---- Checksums ----

TEST(Checksums, Icera) {
  Bytes zeros(56, 0);
  EXPECT_EQ((u32)ecc::BBMgr_ICERA::CalculateChecksumI4(zeros.data(), 56), 0xFFFFFFFFu);
  Bytes groups(60);
  for (u32 i = 0; i < 60; ++i) groups[i] = (u8)(i % 4 + 1);
  EXPECT_EQ((u32)ecc::BBMgr_ICERA::CalculateChecksumI4(groups.data(), 56), 0xFFFFF1C1u);
  // Partial groups and non-positive lengths sum nothing more.
  EXPECT_EQ((u32)ecc::BBMgr_ICERA::CalculateChecksumI4(groups.data(), 59), 0xFFFFF1C1u);
  EXPECT_EQ((u32)ecc::BBMgr_ICERA::CalculateChecksumI4(groups.data(), 3), 0xFFFFFFFFu);
  EXPECT_EQ((u32)ecc::BBMgr_ICERA::CalculateChecksumI4(groups.data(), -8), 0xFFFFFFFFu);
  // One group 10 05 30 40: 0x50000 + 0x1000 + 0x30 = 0x51030, folded to 0x1030 | 0x5.
  const Bytes g{0x10, 0x05, 0x30, 0x40};
  EXPECT_EQ((u32)ecc::BBMgr_ICERA::CalculateChecksumI4(g.data(), 4), ~0x1035u);
}

TEST(Checksums, HiffsSumsLittleEndianValuesOfMemory) {
  // Bytes 01..08: 0x04030201 + 0x08070605, whatever the processor's byte order.
  const Bytes d{1, 2, 3, 4, 5, 6, 7, 8};
  u32 w[2];
  std::memcpy(w, d.data(), 8);
  EXPECT_EQ((u32)ecc::BBMgr_ADI_HiFFS::calc_checksum(w, 8), 0x0C0A0806u);
  EXPECT_EQ(ecc::BBMgr_ADI_HiFFS::calc_checksum(w, 0), 0);
  EXPECT_EQ(ecc::BBMgr_ADI_HiFFS::calc_checksum(w, -4), 0);
  // A partial last value takes only the bytes within the length.
  auto tail = std::make_unique<u32[]>(2);
  std::memcpy(tail.get(), d.data(), 8);
  EXPECT_EQ((u32)ecc::BBMgr_ADI_HiFFS::calc_checksum(tail.get(), 6), 0x04030201u + 0x0605u);
  EXPECT_EQ((u32)ecc::BBMgr_ADI_HiFFS::calc_checksum(tail.get(), 1), 0x01u);
  // Wrapping sum.
  const Bytes ff(8, 0xFF);
  std::memcpy(w, ff.data(), 8);
  EXPECT_EQ((u32)ecc::BBMgr_ADI_HiFFS::calc_checksum(w, 8), 0xFFFFFFFEu);
}

TEST(Checksums, Imx28) {
  const Bytes d{9, 1, 2, 3, 9};
  u8 out[4];
  ecc::BBMgr_GMPF_NFC_IMX28_BBT::ComputeCheckSum_IMX28(d.data(), out, 1, 3);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0xF9, 0xFF, 0xFF, 0xFF}));
  ecc::BBMgr_GMPF_NFC_IMX28_BBT::ComputeCheckSum_IMX28(d.data(), out, 0, 0);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  ecc::BBMgr_GMPF_NFC_IMX28_BBT::ComputeCheckSum_IMX28(d.data(), out, 0, -5);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  const Bytes big(300, 0xFF);  // 300 * 255 = 0x12AD4
  ecc::BBMgr_GMPF_NFC_IMX28_BBT::ComputeCheckSum_IMX28(big.data(), out, 0, 300);
  EXPECT_EQ(le32_get(out), ~0x12AD4u);
}

// ---- Parity bits ----

TEST(ParityBits, InsertParityBit) {
  SimHost api;
  const ecc::EccHost host{&api, "BBMgrDatalight_v3"};
  u16 w = 0;
  ecc::BBMgrDatalight_v3::InsertParityBit(host, w, 1, 15);
  EXPECT_EQ(w, 0x8000);
  w = 0;
  ecc::BBMgr_TI_XL_FFX3::InsertParityBit(host, w, 0, 15);
  EXPECT_EQ(w, 0x0000);

  std::mt19937 rng(13);
  for (int rep = 0; rep < 200; ++rep) {
    const int kind = rep % 3;  // 1 = odd, others even
    const int pos16 = (int)(rng() % 16), pos32 = (int)(rng() % 32);
    const u16 w16 = (u16)rng();
    const u32 w32 = rng();
    u16 r16 = w16;
    u32 r32 = w32;
    ecc::BBMgrDatalight_v3MVECC::InsertParityBit(host, r16, kind, pos16);
    ecc::BBMgrDatalight_v3::InsertParityBit(host, r32, kind, pos32);
    const u32 want = kind == 1 ? 1u : 0u;
    EXPECT_EQ(ref::bit_parity(r16), want);
    EXPECT_EQ(ref::bit_parity(r32), want);
    EXPECT_EQ(r16 & ~(1u << pos16), w16 & ~(1u << pos16));
    EXPECT_EQ(r32 & ~(1u << pos32), w32 & ~(1u << pos32));
  }
}

TEST(ParityBits, InsertParityBitRaisesForPositionsOutsideTheWord) {
  SimHost api;
  const ecc::EccHost host{&api, "BBMgrDatalight_v3"};
  struct Bad {
    bool wide;
    int position;
  };
  for (const Bad b : {Bad{false, 16}, Bad{false, -1}, Bad{true, 32}, Bad{true, -7}}) {
    u16 w16 = 0x1234;
    u32 w32 = 0x12345678;
    try {
      if (b.wide)
        ecc::BBMgrDatalight_v3::InsertParityBit(host, w32, 1, b.position);
      else
        ecc::BBMgrDatalight_v3::InsertParityBit(host, w16, 1, b.position);
      ADD_FAILURE() << "no raise for position " << b.position;
    } catch (const HostException& e) {
      EXPECT_EQ(e.code, 553u);
      EXPECT_EQ(e.message, "parity bit location invalid");
      EXPECT_EQ(e.file, "BBMgrDatalight_v3");
    }
    EXPECT_EQ(w16, 0x1234);
    EXPECT_EQ(w32, 0x12345678u);
  }
  // Without a host the word is left alone.
  u16 w = 0x00FF;
  ecc::BBMgrDatalight_v3::InsertParityBit(ecc::EccHost{}, w, 1, 40);
  EXPECT_EQ(w, 0x00FF);
}

TEST(ParityBits, BitWiseParity) {
  for (u32 v = 0; v < 256; v += 7)
    for (u32 m = 0; m < 256; m += 13) ASSERT_EQ(CalcBitWiseParity((u8)v, (u8)m), ref::bit_parity(v & m));
}

TEST(ParityBits, RowParityBits) {
  std::mt19937 rng(14);
  // Exactly 512 entries on the heap, so a read past the end is caught.
  std::unique_ptr<char[]> rows(new char[512]);
  for (int rep = 0; rep < 10; ++rep) {
    for (int i = 0; i < 512; ++i) rows[i] = (char)(rng() & 1u);
    for (u32 k = 0; k <= 9; ++k) {
      u32 low = 0, high = 0;
      for (u32 i = 0; i < 512; ++i) ((i >> k) & 1u ? high : low) ^= (u32)rows[i];
      EXPECT_EQ(CalcRowParityBits(rows.get(), true, std::ldexp(1.0, (int)k)), low) << k;
      EXPECT_EQ(CalcRowParityBits(rows.get(), false, std::ldexp(1.0, (int)k)), high) << k;
    }
  }
  // A step that does not divide 512: groups of 3 from 0, 6, ..., the last one cut at 512.
  u32 acc = 0;
  for (u32 first = 0; first < 512; first += 6)
    for (u32 i = first; i < first + 3 && i < 512; ++i) acc ^= (u32)rows[i];
  EXPECT_EQ(CalcRowParityBits(rows.get(), true, 3.0), acc & 1u);
  // from_start false with step 2.5: first 2, groups of 3 at 2, 7, 12, ...
  acc = 0;
  for (u32 first = 2; first < 512; first = (u32)(first + 5.0))
    for (u32 i = first; i < first + 3 && i < 512; ++i) acc ^= (u32)rows[i];
  EXPECT_EQ(CalcRowParityBits(rows.get(), false, 2.5), acc & 1u);
  // Steps that would never advance (or past every row) select nothing.
  for (double step : {0.0, 0.5, -3.0, std::nan(""), 512.0, 1e300})
    EXPECT_EQ(CalcRowParityBits(rows.get(), false, step), 0) << step;
  for (double step : {0.0, 0.99, -1.0, std::nan("")}) EXPECT_EQ(CalcRowParityBits(rows.get(), true, step), 0);
  // A huge step from the start takes every row once.
  acc = 0;
  for (u32 i = 0; i < 512; ++i) acc ^= (u32)rows[i];
  EXPECT_EQ(CalcRowParityBits(rows.get(), true, 1e300), acc & 1u);
}

}  // namespace

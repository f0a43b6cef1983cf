// Hamming parity set and its layouts.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EccReference.h"
#include "Hamming.h"

namespace {

using Bytes = std::vector<u8>;
using Run = std::function<Bytes(const u8*)>;

Bytes block(u32 n, std::initializer_list<std::pair<u32, u8>> set = {}) {
  Bytes b(n, 0);
  for (auto& s : set) b[s.first] = s.second;
  return b;
}

Bytes out3(void (*f)(const u8*, u8*), const u8* d) {
  Bytes o(3);
  f(d, o.data());
  return o;
}

Bytes int_bytes(u32 v, u32 n) {
  Bytes o(n);
  for (u32 i = 0; i < n; ++i) o[i] = (u8)(v >> (8 * (n - 1 - i)));
  return o;
}

Bytes gen3(bool invert, const u8* d) {
  EccGen3(d, invert);
  return Bytes(ecc_gen, ecc_gen + 3);
}

// ---- The parity set itself ----

TEST(ParitySet, MatchesBitByBitDefinitionOnRandomBlocks) {
  std::mt19937 rng(1);
  const u32 lengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 31, 128, 255, 256, 512, 513, 1000, 2048};
  const u32 orders[] = {ecc::ORDER_NATURAL, ecc::ORDER_LE16, ecc::ORDER_LE32};
  for (u32 n : lengths)
    for (u32 order : orders)
      for (int rep = 0; rep < 8; ++rep) {
        Bytes d = ref::random_bytes(rng, n);
        const ecc::ParitySet ps = ecc::parity_set(d.data(), n, order);
        const ref::Parity r = ref::parity(d.data(), n, order);
        SCOPED_TRACE("length " + std::to_string(n) + " order " + std::to_string(order));
        EXPECT_EQ(ps.total(), r.t);
        for (u32 j = 0; j < 32; ++j) ASSERT_EQ(ps.lp(j), r.lp[j]) << "LP" << j;
        for (u32 j = 0; j < 6; ++j) ASSERT_EQ(ps.cp(j), r.cp[j]) << "CP" << j;
      }
}

TEST(ParitySet, IdentitiesHold) {
  std::mt19937 rng(2);
  for (int rep = 0; rep < 50; ++rep) {
    Bytes d = ref::random_bytes(rng, 512);
    const ecc::ParitySet ps = ecc::parity_set(d.data(), 512);
    for (u32 k = 0; k < 9; ++k) EXPECT_EQ(ps.lp(2 * k) ^ ps.lp(2 * k + 1), ps.total());
    EXPECT_EQ(ps.cp(0) ^ ps.cp(1), ps.total());
    EXPECT_EQ(ps.cp(2) ^ ps.cp(3), ps.total());
    EXPECT_EQ(ps.cp(4) ^ ps.cp(5), ps.total());
  }
}

TEST(ParitySet, TablesFollowTheirRules) {
  for (u32 v = 0; v < 256; ++v) {
    ASSERT_EQ(ecc::ECCLookup_t[v], ref::bit_parity(v));
    ASSERT_EQ(ecc::XORTable[v], ref::bit_parity(v));
    const u8 b = (u8)v;
    const ref::Parity rb = ref::parity(&b, 1);
    u32 e = rb.t << 6;
    for (u32 j = 0; j < 6; ++j) e |= rb.cp[j] << j;
    ASSERT_EQ(ecc::ECC_CP_TABLE[v], e);
  }
  const u8 merge[16] = {0, 1, 4, 5, 16, 17, 20, 21, 64, 65, 68, 69, 80, 81, 84, 85};
  for (u32 v = 0; v < 16; ++v) EXPECT_EQ(ecc::merge[v], merge[v]);
}

// ---- Every layout against the packing written bit by bit ----

// The SmartMedia packing; line parities from lps on are 0 before the inversion.
std::string sm3_spec(bool inv, u32 lps) {
  auto tok = [&](u32 j) {
    if (j >= lps) return std::string(inv ? "1" : "0");
    return std::string(inv ? "~" : "") + (j < 10 ? "LP0" : "LP") + std::to_string(j);
  };
  std::string s;
  for (int j = 7; j >= 0; --j) s += tok(j) + " ";
  s += "| ";
  for (int j = 15; j >= 8; --j) s += tok(j) + " ";
  s += "| ";
  for (int j = 5; j >= 0; --j) s += std::string(inv ? "~" : "") + "CP" + std::to_string(j) + " ";
  return s + tok(17) + " " + tok(16);
}

const char* kImx =
    "0 0 0 0 0 0 0 0 ~LP01 ~LP00 ~CP5 ~CP4 ~CP3 ~CP2 ~CP1 ~CP0 "
    "~LP17 ~LP16 ~LP15 ~LP14 ~LP13 ~LP12 ~LP11 ~LP10 ~LP09 ~LP08 ~LP07 ~LP06 ~LP05 ~LP04 ~LP03 ~LP02";
const char* kSm256 =
    "~LP15 ~LP14 ~LP13 ~LP12 ~LP11 ~LP10 ~LP09 ~LP08 | ~LP07 ~LP06 ~LP05 ~LP04 ~LP03 ~LP02 ~LP01 ~LP00 | "
    "~CP5 ~CP4 ~CP3 ~CP2 ~CP1 ~CP0 1 1";
const char* kXsr =
    "~LP13 ~LP12 ~LP11 ~LP10 ~LP09 ~LP08 ~LP07 ~LP06 | ~CP3 ~CP2 ~CP1 ~CP0 ~LP17 ~LP16 ~LP15 ~LP14 | "
    "~LP05 ~LP04 ~LP03 ~LP02 ~LP01 ~LP00 ~CP5 ~CP4";
const char* kMotorola =
    "LP08 LP06 LP04 LP02 LP00 CP4 CP2 CP0 | LP09 LP07 LP05 LP03 LP01 CP5 CP3 CP1 | "
    "LP17 LP15 LP13 LP11 LP16 LP14 LP12 LP10";
const char* kHalves512 =  // E << 12 | O
    "LP16 LP14 LP12 LP10 LP08 LP06 LP04 LP02 LP00 CP4 CP2 CP0 "
    "LP17 LP15 LP13 LP11 LP09 LP07 LP05 LP03 LP01 CP5 CP3 CP1";

struct Layout {
  const char* name;
  u32 length;
  u32 order;
  std::string bits;
  Run run;
  u32 index_mask = 0xFFFFFFFFu;
};

std::vector<Layout> layouts() {
  using namespace ecc;
  std::vector<Layout> v = {
      {"EccGen3 inverted", 512, 0, sm3_spec(true, 18), [](const u8* d) { return gen3(true, d); }},
      {"EccGen3 plain", 512, 0, sm3_spec(false, 18), [](const u8* d) { return gen3(false, d); }},
      {"EccGen_S", 512, 0, sm3_spec(true, 18), [](const u8* d) { return out3(EccGen_S, d); }},
      {"GBBM2_PIA_RFS121::GetECC", 512, 0, sm3_spec(true, 18) + " | 1 ~T 1 ~T 0 0 0 0",
       [](const u8* d) {
         Bytes o(4);
         BBMgr_GBBM2_PIA_RFS121::GetECC(d, o.data());
         return o;
       }},
      {"HYUNDAI::Calculate_ECC", 512, 0, sm3_spec(true, 18),
       [](const u8* d) { return out3(BBMgrHYUNDAI::Calculate_ECC, d); }},
      {"EMP_SDKR2A::LLCalculateECC512", 512, 0, sm3_spec(true, 18),
       [](const u8* d) { return out3(BBMgr_EMP_SDKR2A::LLCalculateECC512, d); }},
      {"make_ecc_512", 512, 3, sm3_spec(false, 18),
       [](const u8* d) {
         make_ecc_512(d);
         return Bytes(ecc_gen, ecc_gen + 3);
       }},
      {"ECC_GenM 8-bit", 512, 3, sm3_spec(true, 18),
       [](const u8* d) {
         u32 w[128];
         std::memcpy(w, d, 512);
         Bytes o(3);
         ECC_GenM(o.data(), w, BW_X08);
         return o;
       }},
      {"ECC_GenM 16-bit", 512, 3,
       "~LP09 ~LP08 ~LP07 ~LP06 ~LP05 ~LP04 ~LP03 ~LP02 | ~LP17 ~LP16 ~LP15 ~LP14 ~LP13 ~LP12 ~LP11 ~LP10 | "
       "~LP01 ~LP00 ~CP5 ~CP4 ~CP3 ~CP2 ~CP1 ~CP0",
       [](const u8* d) {
         u32 w[128];
         std::memcpy(w, d, 512);
         Bytes o(3);
         ECC_GenM(o.data(), w, 16);
         return o;
       }},
      {"stm_ecc_gen 128", 128, 3, sm3_spec(false, 14),
       [](const u8* d) {
         Bytes o(3);
         BBMgr_BBM_ZIMG::stm_ecc_gen(d, o.data(), BBMgr_BBM_ZIMG::ECC_SIZE_128);
         return o;
       }},
      {"stm_ecc_gen 256", 256, 3, sm3_spec(false, 16),
       [](const u8* d) {
         Bytes o(3);
         BBMgr_BBM_ZIMG::stm_ecc_gen(d, o.data(), BBMgr_BBM_ZIMG::ECC_SIZE_256);
         return o;
       }},
      {"stm_ecc_gen 512", 512, 3, sm3_spec(false, 18),
       [](const u8* d) {
         Bytes o(3);
         BBMgr_BBM_ZIMG::stm_ecc_gen(d, o.data(), BBMgr_BBM_ZIMG::ECC_SIZE_512);
         return o;
       }},
      {"stm_afm_lp1617", 512, 0, "LP17 LP16",
       [](const u8* d) { return int_bytes((u32)BBMgr_BBM_ZIMG::stm_afm_lp1617(d), 1); }},
      {"ECC_GenS 8-bit", 3, 0, "~CP3 ~CP2 ~CP1 ~CP0 ~LP03 ~LP02 ~LP01 ~LP00 | 1 1 1 1 1 1 ~CP5 ~CP4",
       [](const u8* d) {
         Bytes o(2);
         ECC_GenS(o.data(), d, BW_X08);
         return o;
       }},
      {"ECC_GenS 16-bit", 3, 0, "~CP5 ~CP4 ~CP3 ~CP2 ~CP1 ~CP0 ~LP03 ~LP02 | 1 1 1 1 1 1 ~LP01 ~LP00",
       [](const u8* d) {
         Bytes o(2);
         ECC_GenS(o.data(), d, 16);
         return o;
       }},
      {"SmartMediaEcc21", 256, 0, kSm256,
       [](const u8* d) {
         Bytes o(3);
         SmartMediaEcc21(d, &o[0], &o[1], &o[2]);
         return o;
       }},
      {"Compute256", 256, 0, kSm256, [](const u8* d) { return out3(Compute256, d); }},
      {"DclEccGenerate", 512, 0,
       "~LP25 ~LP24 ~LP23 ~LP22 ~LP21 ~LP20 ~LP19 ~LP18 ~LP17 ~LP16 ~LP15 ~LP14 ~LP13 ~LP12 ~LP11 ~LP10 "
       "~LP09 ~LP08 ~LP07 ~LP06 ~LP05 ~LP04 ~LP03 ~LP02 ~LP01 ~LP00 ~CP5 ~CP4 ~CP3 ~CP2 ~CP1 ~CP0",
       [](const u8* d) { return int_bytes(BBMgrDatalight_v3::DclEccGenerate(d, 512), 4); }},
      {"DclEccGenerate 3000", 3000, 0,
       "~LP25 ~LP24 ~LP23 ~LP22 ~LP21 ~LP20 ~LP19 ~LP18 ~LP17 ~LP16 ~LP15 ~LP14 ~LP13 ~LP12 ~LP11 ~LP10 "
       "~LP09 ~LP08 ~LP07 ~LP06 ~LP05 ~LP04 ~LP03 ~LP02 ~LP01 ~LP00 ~CP5 ~CP4 ~CP3 ~CP2 ~CP1 ~CP0",
       [](const u8* d) { return int_bytes(BBMgrDatalight_v3::DclEccGenerate(d, 3000), 4); }},
      {"Voicemate2 128", 128, 0,
       "0 0 0 0 0 0 0 0 0 0 CP5 CP4 CP3 CP2 CP1 CP0 0 0 LP13 LP12 LP11 LP10 LP09 LP08 LP07 LP06 LP05 LP04 "
       "LP03 LP02 LP01 LP00",
       [](const u8* d) { return int_bytes((u32)BBMgr_Voicemate2::tools_calculate_ecc(d, 128), 4); }},
      {"Voicemate2_1 200", 200, 0,
       "0 0 0 0 0 0 0 0 0 0 CP5 CP4 CP3 CP2 CP1 CP0 0 0 LP13 LP12 LP11 LP10 LP09 LP08 LP07 LP06 LP05 LP04 "
       "LP03 LP02 LP01 LP00",
       [](const u8* d) { return int_bytes((u32)BBMgr_Voicemate2_1::tools_calculate_ecc(d, 200), 4); }},
      {"Voicemate2 4", 4, 0,
       "0 0 0 0 0 0 0 0 0 0 CP5 CP4 CP3 CP2 CP1 CP0 0 0 0 0 0 0 0 0 0 0 0 0 LP03 LP02 LP01 LP00",
       [](const u8* d) { return int_bytes((u32)BBMgr_Voicemate2::tools_calculate_ecc(d, 4), 4); }},
      {"MTK::GetECCVal", 512, 0,
       "LP08 LP06 LP04 LP02 LP00 CP4 CP2 CP0 | 0 0 0 0 LP16 LP14 LP12 LP10 | "
       "LP09 LP07 LP05 LP03 LP01 CP5 CP3 CP1 | 0 0 0 0 LP17 LP15 LP13 LP11",
       [](const u8* d) {
         Bytes o(4);
         BBMgr_MTK_WCT_V306::GetECCVal(d, o.data());
         return o;
       }},
      {"make_ecc_256_ECC2", 256, 0,
       "0 ~LP14 ~LP12 ~LP10 ~LP08 ~LP06 ~LP04 ~LP02 | ~LP00 ~CP4 ~CP2 ~CP0 0 ~LP15 ~LP13 ~LP11 | "
       "~LP09 ~LP07 ~LP05 ~LP03 ~LP01 ~CP5 ~CP3 ~CP1",
       [](const u8* d) {
         Bytes o(3);
         BBMgr_MTK_WCT::make_ecc_256_ECC2(o.data(), d);
         return o;
       }},
      {"make_ecc_8_ECC2", 8, 0,
       "0 ~LP06 ~LP04 ~LP02 ~LP00 ~CP4 ~CP2 ~CP0 | 0 ~LP07 ~LP05 ~LP03 ~LP01 ~CP5 ~CP3 ~CP1",
       [](const u8* d) {
         Bytes o(2);
         BBMgr_MTK_FDM45::make_ecc_8_ECC2(o.data(), d);
         return o;
       }},
      {"Motorola mode 1", 512, 0, kMotorola,
       [](const u8* d) {
         Bytes o(3);
         BBMgr_Motorola_NAND::ECC_Hamming_3BYTE(d, o.data(), 1);
         return o;
       }},
      {"Motorola mode 2", 512, 1, kMotorola,
       [](const u8* d) {
         Bytes o(3);
         BBMgr_Motorola_NAND::ECC_Hamming_3BYTE(d, o.data(), 2);
         return o;
       }},
      {"Compute512_Xil", 512, 0,
       "~LP09 ~LP07 ~LP05 ~LP03 ~LP01 ~CP5 ~CP3 ~CP1 | ~LP00 ~CP4 ~CP2 ~CP0 ~LP17 ~LP15 ~LP13 ~LP11 | "
       "~LP16 ~LP14 ~LP12 ~LP10 ~LP08 ~LP06 ~LP04 ~LP02",
       [](const u8* d) {
         Bytes o(3);
         BBMgr_GMPF_Xilinx_ECC_BBT::Compute512_Xil(d, o.data(), 0);
         return o;
       }},
      {"NANDCalcSwEcc 512", 512, 0, std::string("0 0 0 0 0 0 0 0 ") + kHalves512,
       [](const u8* d) { return int_bytes(NANDCalcSwEcc(d, 512), 4); }},
      {"NANDCalcSwEcc 256", 256, 0, std::string("0 0 0 0 0 0 0 0 ") + kHalves512,
       [](const u8* d) { return int_bytes(NANDCalcSwEcc(d, 256), 4); }},
      {"NANDCalcSwEcc 1500 modulo 512", 1500, 0, std::string("0 0 0 0 0 0 0 0 ") + kHalves512,
       [](const u8* d) { return int_bytes(NANDCalcSwEcc(d, 1500), 4); }, 0x1FF},
      {"GenerateECCandCRC_512 ecc", 512, 0,
       "0 0 0 0 LP16 LP14 LP12 LP10 LP08 LP06 LP04 LP02 LP00 CP4 CP2 CP0 "
       "0 0 0 0 LP17 LP15 LP13 LP11 LP09 LP07 LP05 LP03 LP01 CP5 CP3 CP1",
       [](const u8* d) {
         u32 e = 0;
         u8 c;
         GenerateECCandCRC_512(d, &e, &c);
         return int_bytes(e, 4);
       }},
      {"ADI_XSR::GetECC", 512, 0, kXsr, [](const u8* d) { return out3(BBMgr_ADI_XSR::GetECC, d); }},
      {"ADI_HiFFS::MakeECC", 512, 0, kXsr, [](const u8* d) { return out3(BBMgr_ADI_HiFFS::MakeECC, d); }},
      {"make_ecc_512byte", 512, 0, kImx, [](const u8* d) { return int_bytes((u32)make_ecc_512byte(d), 4); }},
      {"Skip_MX31::make_ecc_512byte", 512, 0, kImx,
       [](const u8* d) { return int_bytes((u32)BBMgr_Skip_MX31::make_ecc_512byte(d), 4); }},
      {"make_ecc_3byte", 3, 0, "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ~LP01 ~LP00 ~CP5 ~CP4 ~CP3 ~CP2 ~CP1 ~CP0 ~LP03 ~LP02",
       [](const u8* d) { return int_bytes((u32)BBMgr_Skip_MX31::make_ecc_3byte(d), 4); }},
      {"make_ecc_256word", 512, 0, kImx,
       [](const u8* d) {
         u16 w[256];
         for (u32 k = 0; k < 256; ++k) w[k] = (u16)(d[2 * k] | d[2 * k + 1] << 8);
         return int_bytes((u32)BBMgr_Skip_DPS::make_ecc_256word(w), 4);
       }},
      {"MPF_MECC::ComputeECC_V1", 512, 0,
       "1 1 1 1 ~LP17 ~LP15 ~LP13 ~LP11 | ~LP09 ~LP07 ~LP05 ~LP03 ~LP01 ~CP5 ~CP3 ~CP1 | "
       "1 1 1 1 ~LP16 ~LP14 ~LP12 ~LP10 | ~LP08 ~LP06 ~LP04 ~LP02 ~LP00 ~CP4 ~CP2 ~CP0",
       [](const u8* d) {
         Bytes o(4);
         BBMgr_MPF_MECC::ComputeECC_V1(d, o.data(), 528);
         return o;
       }},
  };
  return v;
}

TEST(HammingLayouts, EveryRoutineMatchesItsBitLayoutOnRandomBlocks) {
  std::mt19937 rng(3);
  for (const Layout& l : layouts()) {
    SCOPED_TRACE(l.name);
    for (int rep = 0; rep < 40; ++rep) {
      // Sparse blocks reach every parity pattern; dense ones test folding.
      Bytes d = rep % 2 ? ref::random_bytes(rng, l.length) : block(l.length);
      if (rep % 2 == 0)
        for (int k = 0; k < rep / 2 % 4 + 1; ++k) d[rng() % l.length] ^= (u8)(1u << (rng() % 8));
      const Bytes got = l.run(d.data());
      const ref::Parity r = ref::parity(d.data(), l.length, l.order, l.index_mask);
      ASSERT_EQ(ref::bytes_value(got.data(), (u32)got.size()), ref::layout(r, l.bits)) << "rep " << rep;
    }
  }
}

// ---- The vectors the codes are specified with ----

struct Vector {
  const char* name;
  Bytes data;
  Run run;
  Bytes expect;
};

TEST(HammingVectors, SmartMediaFamily) {
  using namespace ecc;
  const Bytes z512 = block(512), one = block(512, {{0, 0x01}}), last = block(512, {{511, 0x80}});
  const Bytes one256 = block(256, {{0, 0x01}});
  auto zimg = [](BBMgr_BBM_ZIMG::ecc_size s) {
    return [s](const u8* d) {
      Bytes o(3, 0xEE);
      BBMgr_BBM_ZIMG::stm_ecc_gen(d, o.data(), s);
      return o;
    };
  };
  auto genm = [](u8 width) {
    return [width](const u8* d) {
      u32 w[128];
      std::memcpy(w, d, 512);
      Bytes o(3);
      ECC_GenM(o.data(), w, width);
      return o;
    };
  };
  auto gens = [](u8 width) {
    return [width](const u8* d) {
      Bytes o(2);
      ECC_GenS(o.data(), d, width);
      return o;
    };
  };
  auto pia = [](const u8* d) {
    Bytes o(4);
    BBMgr_GBBM2_PIA_RFS121::GetECC(d, o.data());
    return o;
  };
  auto dcl = [](const u8* d) { return int_bytes(BBMgrDatalight_v3::DclEccGenerate(d, 512), 4); };
  auto lp1617 = [](const u8* d) { return int_bytes((u32)BBMgr_BBM_ZIMG::stm_afm_lp1617(d), 1); };
  auto mon23 = [](const u8* d) {
    Bytes o(6);
    ECC_Monahans_2_3BByte(d, o.data());
    return o;
  };
  auto sg = [](const u8* d) {
    u32 w[64], out[2] = {0, 0};
    std::memcpy(w, d, 256);
    u8* end = BBMgr_SG_BBT::NAND_m_Ecc1Calculate(w, out, 256);
    EXPECT_EQ(end, reinterpret_cast<u8*>(out) + 2);
    const u8* o = reinterpret_cast<const u8*>(out);
    return Bytes(o, o + 2);
  };
  auto sm21 = [](const u8* d) {
    Bytes o(3);
    SmartMediaEcc21(d, &o[0], &o[1], &o[2]);
    return o;
  };
  auto vm = [](u8 n) { return [n](const u8* d) { return int_bytes((u32)BBMgr_Voicemate2::tools_calculate_ecc(d, n), 4); }; };

  const std::vector<Vector> vectors = {
      {"EccGen3 inverted, zeros", z512, [](const u8* d) { return gen3(true, d); }, {0xFF, 0xFF, 0xFF}},
      {"EccGen3 plain, zeros", z512, [](const u8* d) { return gen3(false, d); }, {0, 0, 0}},
      {"PIA GetECC, zeros", z512, pia, {0xFF, 0xFF, 0xFF, 0xF0}},
      {"DclEccGenerate, zeros", z512, dcl, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"stm_afm_lp1617, zeros", z512, lp1617, {0}},
      {"EccGen3 plain, byte 0", one, [](const u8* d) { return gen3(false, d); }, {0x55, 0x55, 0x55}},
      {"EccGen3 inverted, byte 0", one, [](const u8* d) { return gen3(true, d); }, {0xAA, 0xAA, 0xAA}},
      {"make_ecc_512, byte 0", one,
       [](const u8* d) {
         make_ecc_512(d);
         return Bytes(ecc_gen, ecc_gen + 3);
       },
       {0x5A, 0x55, 0x55}},
      {"ECC_GenM 8-bit, byte 0", one, genm(BW_X08), {0xA5, 0xAA, 0xAA}},
      {"ECC_GenM 16-bit, byte 0", one, genm(16), {0xA9, 0xAA, 0x6A}},
      {"DclEccGenerate, byte 0", one, dcl, {0xAA, 0xAA, 0xAA, 0xAA}},
      {"PIA GetECC, byte 0", one, pia, {0xAA, 0xAA, 0xAA, 0xA0}},
      {"stm_afm_lp1617, byte 0", one, lp1617, {1}},
      {"EccGen3 inverted, byte 511", last, [](const u8* d) { return gen3(true, d); }, {0x55, 0x55, 0x55}},
      {"DclEccGenerate, byte 511", last, dcl, {0xAA, 0x55, 0x55, 0x55}},
      {"stm_afm_lp1617, byte 511", last, lp1617, {2}},
      {"SmartMediaEcc21, byte 0", one256, sm21, {0xAA, 0xAA, 0xAB}},
      {"NAND_m_Ecc1Calculate, byte 0", one256, sg, {0xB0, 0x00}},
      {"Voicemate2 128 of 256, byte 0", one256, vm(128), {0x00, 0x15, 0x15, 0x55}},
      {"Voicemate2 length 4", block(4, {{3, 0x01}}), vm(4), {0x00, 0x15, 0x00, 0x0A}},
      {"stm_ecc_gen 128, byte 0", one, zimg(BBMgr_BBM_ZIMG::ECC_SIZE_128), {0x5A, 0x15, 0x54}},
      {"stm_ecc_gen 256, byte 0", one, zimg(BBMgr_BBM_ZIMG::ECC_SIZE_256), {0x5A, 0x55, 0x54}},
      {"stm_ecc_gen size 100", one, zimg((BBMgr_BBM_ZIMG::ecc_size)100), {0, 0, 0}},
      {"ECC_GenS 8-bit, zeros", block(3), gens(BW_X08), {0xFF, 0xFF}},
      {"ECC_GenS 16-bit, zeros", block(3), gens(16), {0xFF, 0xFF}},
      {"ECC_GenS 8-bit, 0xFF", Bytes(3, 0xFF), gens(BW_X08), {0xFF, 0xFF}},
      {"ECC_GenS 16-bit, 0xFF", Bytes(3, 0xFF), gens(16), {0xFF, 0xFF}},
      {"ECC_Monahans_2_3BByte, zeros", z512, mon23, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"ECC_Monahans_2_3BByte, byte 0", one, mon23, {0xAA, 0xA9, 0xAB, 0xFF, 0xFF, 0xFF}},
  };
  for (const Vector& v : vectors) EXPECT_EQ(v.run(v.data.data()), v.expect) << v.name;
}

TEST(HammingVectors, OtherLayouts) {
  using namespace ecc;
  const Bytes z512 = block(512), one = block(512, {{0, 0x01}});
  auto mtk = [](const u8* d) {
    Bytes o(4);
    BBMgr_MTK::GetECCVal(d, o.data());
    return o;
  };
  auto moto = [](u8 mode) {
    return [mode](const u8* d) {
      Bytes o(3);
      BBMgr_Motorola_NAND::ECC_Hamming_3BYTE(d, o.data(), mode);
      return o;
    };
  };
  auto xil = [](const u8* d) {
    Bytes o(3);
    BBMgr_GMPF_Xilinx_ECC_BBT::Compute512_Xil(d, o.data(), 0);
    return o;
  };
  auto sw = [](const u8* d) { return int_bytes(NANDCalcSwEcc(d, 512), 4); };
  auto imx = [](const u8* d) { return int_bytes((u32)make_ecc_512byte(d), 4); };
  auto mecc = [](const u8* d) {
    Bytes o(4);
    BBMgr_MPF_MECC::ComputeECC_V1(d, o.data(), 0);
    return o;
  };
  auto words = [](std::vector<std::pair<u32, u16>> set) {
    return [set](const u8*) {
      u16 w[256] = {};
      for (auto& s : set) w[s.first] = s.second;
      return int_bytes((u32)BBMgr_Skip_DPS::make_ecc_256word(w), 4);
    };
  };

  const std::vector<Vector> vectors = {
      {"GetECCVal, zeros", z512, mtk, {0, 0, 0, 0}},
      {"XSR GetECC, zeros", z512, [](const u8* d) { return out3(BBMgr_ADI_XSR::GetECC, d); }, {0xFF, 0xFF, 0xFF}},
      {"Compute512_Xil, zeros", z512, xil, {0xFF, 0xFF, 0xFF}},
      {"make_ecc_512byte, zeros", z512, imx, {0x00, 0xFF, 0xFF, 0xFF}},
      {"NANDCalcSwEcc, zeros", z512, sw, {0, 0, 0, 0}},
      {"make_ecc_256_ECC2, zeros", block(256),
       [](const u8* d) {
         Bytes o(3);
         BBMgr_MTK_FDM45::make_ecc_256_ECC2(o.data(), d);
         return o;
       },
       {0x7F, 0xF7, 0xFF}},
      {"make_ecc_8_ECC2, zeros", block(8),
       [](const u8* d) {
         Bytes o(2);
         BBMgr_MTK_FDM45::make_ecc_8_ECC2(o.data(), d);
         return o;
       },
       {0x7F, 0x7F}},
      {"GetECCVal, byte 0", one, mtk, {0xFF, 0x0F, 0x00, 0x00}},
      {"Motorola mode 1, byte 0", one, moto(1), {0xFF, 0x00, 0x0F}},
      {"Motorola mode 2, byte 0", one, moto(2), {0xF7, 0x08, 0x0F}},
      {"Compute512_Xil, byte 0", one, xil, {0xFF, 0x0F, 0x00}},
      {"NANDCalcSwEcc, byte 0", one, sw, {0x00, 0xFF, 0xF0, 0x00}},
      {"XSR GetECC, byte 0", one, [](const u8* d) { return out3(BBMgr_ADI_XSR::GetECC, d); }, {0xAA, 0xAA, 0xAA}},
      {"make_ecc_512byte, byte 0", one, imx, {0x00, 0xAA, 0xAA, 0xAA}},
      {"make_ecc_3byte, zeros", block(3), [](const u8* d) { return int_bytes((u32)make_ecc_3byte(d), 4); },
       {0x00, 0x00, 0x03, 0xFF}},
      {"make_ecc_256word, zeros", z512, words({}), {0x00, 0xFF, 0xFF, 0xFF}},
      // Word values: the low half of word 0 is byte 0, its high half byte 1.
      {"make_ecc_256word, low half of word 0", z512, words({{0, 0x0001}}), {0x00, 0xAA, 0xAA, 0xAA}},
      {"make_ecc_256word, high half of word 0", z512, words({{0, 0x0100}}), {0x00, 0x6A, 0xAA, 0xAA}},
      {"ComputeECC_V1, zeros", z512, mecc, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"ComputeECC_V1, 0xFF", Bytes(512, 0xFF), mecc, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"ComputeECC_V1, byte 511 bit 7", block(512, {{511, 0x80}}), mecc, {0xF0, 0x00, 0xFF, 0xFF}},
  };
  for (const Vector& v : vectors) EXPECT_EQ(v.run(v.data.data()), v.expect) << v.name;

  // 256 bytes with an odd number of set bits: LP16 = T, LP17 = 0.
  Bytes odd = block(256, {{17, 0x07}});
  const u32 e = NANDCalcSwEcc(odd.data(), 256);
  EXPECT_TRUE(e & (1u << 23));
  EXPECT_FALSE(e & (1u << 11));
}

TEST(HammingVectors, GenerateECCandCRC512OfZeros) {
  Bytes z = block(512);
  u32 e = 0xDEADBEEF;
  u8 crc = 0;
  GenerateECCandCRC_512(z.data(), &e, &crc);
  EXPECT_EQ(e, 0u);
  EXPECT_EQ(crc, 0x68);
  // The CRC byte against the bit-by-bit CRC-16 (0x8408 reflected, from 0xFFFF).
  std::mt19937 rng(4);
  for (int rep = 0; rep < 20; ++rep) {
    Bytes d = ref::random_bytes(rng, 512);
    GenerateECCandCRC_512(d.data(), &e, &crc);
    EXPECT_EQ(crc, (u8)ref::crc_lsb(0x8408, 0xFFFF, d.data(), 512));
  }
  EXPECT_EQ(ref::crc_lsb(0x8408, 0xFFFF, z.data(), 512), 0x2C68u);
}

// ---- Routines with more than a packing ----

TEST(HammingRoutines, HyundaiCodeDoesNotDependOnAlignment) {
  std::mt19937 rng(5);
  Bytes buf = ref::random_bytes(rng, 512 + 3);
  u8 a[3], b[3];
  for (u32 shift = 0; shift < 4; ++shift) {
    Bytes copy(buf.begin() + shift, buf.begin() + shift + 512);
    ecc::BBMgrHYUNDAI::Calculate_ECC(buf.data() + shift, a);
    EccGen_S(copy.data(), b);
    EXPECT_EQ(Bytes(a, a + 3), Bytes(b, b + 3)) << "shift " << shift;
  }
}

TEST(HammingRoutines, OffsetFormsReadAtTheOffset) {
  std::mt19937 rng(6);
  Bytes buf = ref::random_bytes(rng, 600);
  u8 got[3], want[3];
  ecc::BBMgr_GMPF_MPC8313_ECC_BBT::Compute512_MPC8313(buf.data(), got, 77);
  EccGen_S(buf.data() + 77, want);
  EXPECT_EQ(Bytes(got, got + 3), Bytes(want, want + 3));
  ecc::BBMgr_GMPF_Xilinx_ECC_BBT::Compute512_Xil(buf.data(), got, 40);
  ecc::BBMgr_GMPF_Xilinx_ECC_BBT::Compute512_Xil(buf.data() + 40, want, 0);
  EXPECT_EQ(Bytes(got, got + 3), Bytes(want, want + 3));
}

TEST(HammingRoutines, Monahans23LeavesItsInputAndByte256SwapExchangesPairs) {
  std::mt19937 rng(7);
  Bytes d = ref::random_bytes(rng, 512);
  const Bytes before = d;
  u8 out[6];
  ECC_Monahans_2_3BByte(d.data(), out);
  EXPECT_EQ(d, before);
  // Each half equals Compute256 of that half with its pairs exchanged.
  for (u32 h = 0; h < 2; ++h) {
    Bytes half(d.begin() + 256 * h, d.begin() + 256 * (h + 1));
    Byte256Swap(half.data());
    for (u32 i = 0; i < 256; i += 2) ASSERT_EQ(half[i], d[256 * h + i + 1]);
    u8 want[3];
    Compute256(half.data(), want);
    EXPECT_EQ(Bytes(out + 3 * h, out + 3 * h + 3), Bytes(want, want + 3));
  }
}

TEST(HammingRoutines, MotorolaOtherModesTakeNaturalOrder) {
  std::mt19937 rng(8);
  Bytes d = ref::random_bytes(rng, 512);
  u8 m1[3], m0[3], m7[3];
  ecc::BBMgr_Motorola_NAND::ECC_Hamming_3BYTE(d.data(), m1, 1);
  ecc::BBMgr_Motorola_NAND::ECC_Hamming_3BYTE(d.data(), m0, 0);
  ecc::BBMgr_Motorola_NAND::ECC_Hamming_3BYTE(d.data(), m7, 7);
  EXPECT_EQ(Bytes(m0, m0 + 3), Bytes(m1, m1 + 3));
  EXPECT_EQ(Bytes(m7, m7 + 3), Bytes(m1, m1 + 3));
}

TEST(HammingRoutines, SgCodesOnePerWholeChunk) {
  std::mt19937 rng(9);
  Bytes d = ref::random_bytes(rng, 256 * 3 + 100);
  u32 w[(256 * 3 + 100) / 4];
  std::memcpy(w, d.data(), sizeof w);
  u32 out[3] = {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA};
  u8* end = ecc::BBMgr_SG_BBT_MPF::NAND_m_Ecc1Calculate(w, out, sizeof w);
  const u8* o = reinterpret_cast<const u8*>(out);
  ASSERT_EQ(end, o + 6);
  EXPECT_EQ(o[6], 0xAA);  // nothing for the partial chunk
  for (u32 c = 0; c < 3; ++c) {
    const ref::Parity r = ref::parity(d.data() + 256 * c, 256);
    const u32 low = (u32)ref::layout(r, "0 CP2 CP0 0 LP15 LP13 LP11 LP09 LP07 LP05 LP03 LP01 CP5 CP3 CP1");
    const u32 code = low | ref::bit_parity(low & 0x27FE) << 15;
    EXPECT_EQ(be16_get(o + 2 * c), code) << "chunk " << c;
  }
}

TEST(HammingRoutines, VoicemateSubroutines) {
  using namespace ecc::BBMgr_Voicemate2;
  u8 set = 0, clear = 0;
  do_parity_ecc(1, 0x0F, &set, &clear);
  do_parity_ecc(0, 0x30, &set, &clear);
  EXPECT_EQ(set, 0x0F);
  EXPECT_EQ(clear, 0x30);
  u8 p = 0x07;
  EXPECT_EQ(do_ecc_while(&p, 0), 1);
  EXPECT_EQ(p, 0);
  Work w;
  w.c = 0x03;
  w.xor0 = 0x01;  // CP0, CP2, CP4
  calculate_ecc_column(w);
  EXPECT_EQ(w.c, 0xA8 | 0x03);
  EXPECT_EQ(SwapByte(0x01), 0x80);
  EXPECT_EQ(ecc::BBMgr_Voicemate2_1::SwapByte(0xC2), 0x43);
}

TEST(HammingRoutines, ParityCodeAndPower2) {
  int bits[9];
  parity_code((char)0xA7, bits);
  const int want[9] = {1, 1, 1, 0, 0, 1, 0, 1, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(bits[i], want[i]) << i;
  u32 ubits[9];
  ecc::BBMgr_Skip_MX31::parity_code(0x80, ubits);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ubits[i], i == 7 ? 1u : 0u);
  EXPECT_EQ(ubits[8], 1u);

  for (int i = 0; i <= 13; ++i) EXPECT_EQ(Power2(i), 1 << i);
  EXPECT_EQ(Power2(14), 0);
  EXPECT_EQ(Power2(-1), 0);
}

}  // namespace

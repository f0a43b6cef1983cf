// The false-pass table: path x fault x "Verify After Programming" x page
// allowance, four sockets with the fault on one; a fault may come with a setting
// of its own. A socket whose device differs from the image beyond its allowance
// must be reported failed; the others must pass with the image on their devices.
#include <tuple>

#include "FalsePassRig.h"

namespace {

enum class Fault {
  None,
  ProgFailPage0,   // program status fails
  ProgFailPage31,
  ProgFailPage63,
  FlipMain,        // two bits read wrong in one main-area word
  FlipSpare,       // two bits read wrong in one spare-area word
  StuckBit,        // one bit cleared before the page is programmed
  Flip13,          // 13 bits read wrong, none of them status bits 0, 6, 7
  Flip260,         // 260 bits read wrong in one page
  CorruptAfterProg,  // 13 bits changed on the device after its program
  EraseFail,
  StuckBusy,       // from the program on
  WrongId,
  Empty,
  FreePageData,   // "Skip Free Pages": 13 bits of data left on a free page after the blank check
  LastFreeFlip,   // "Skip Last Free Space": 13 bits read wrong in the block's free tail
  Word16,         // one word with all 16 bits read wrong
};

struct FaultCase {
  const char* name;
  Fault fault;
  u32 bits;  // wrong bits in the faulty page; 0 = fails whatever the allowance
  const char* setting = nullptr;  // turned on with `value` for this fault
  u32 value = 0;
};

constexpr const char* kSectorAllowance = "Error bits allowed per sector";

const FaultCase kFaults[] = {
    {"None", Fault::None, 0},
    {"ProgFailPage0", Fault::ProgFailPage0, 0},
    {"ProgFailPage31", Fault::ProgFailPage31, 0},
    {"ProgFailPage63", Fault::ProgFailPage63, 0},
    {"FlipMain", Fault::FlipMain, 2},
    {"FlipSpare", Fault::FlipSpare, 2},
    {"StuckBit", Fault::StuckBit, 1},
    {"Flip13", Fault::Flip13, 13},
    {"Flip260", Fault::Flip260, 260},
    {"CorruptAfterProg", Fault::CorruptAfterProg, 13},
    {"EraseFail", Fault::EraseFail, 0},
    {"StuckBusy", Fault::StuckBusy, 0},
    {"WrongId", Fault::WrongId, 0},
    {"Empty", Fault::Empty, 0},
    {"FreePageData", Fault::FreePageData, 13, "Skip Free Pages", 1},
    {"LastFreeFlip", Fault::LastFreeFlip, 13, "Skip Last Free Space", 1},
    {"Word16Sector15", Fault::Word16, 16, kSectorAllowance, 15},
    {"Word16Sector16", Fault::Word16, 16, kSectorAllowance, 16},
};

void PrintTo(const FaultCase& f, std::ostream* os) { *os << f.name; }

constexpr unsigned kDut = 2;  // the faulty socket
constexpr u32 kLogical = 1;   // the faulty page's logical block
const std::vector<u32> kBad[4] = {{2}, {}, {1}, {3}};

// The page allowance in force: counts stop at 255, so above 254 acts as 254.
u32 Effective(u32 allowance) { return allowance > 254 ? 254 : allowance; }

using Cell = std::tuple<FpPath, FaultCase, FpVerify, u32>;

class FalsePass : public ::testing::TestWithParam<Cell> {};

TEST_P(FalsePass, FaultySocketFailsAndTheOthersHoldTheImage) {
  const FpPath& path = std::get<0>(GetParam());
  const FaultCase& fc = std::get<1>(GetParam());
  const FpVerify& verify = std::get<2>(GetParam());
  const u32 allowance = std::get<3>(GetParam());

  SimBoardConfig config = SimBoard::ConfigFor(path.variant);
  if (fc.fault == Fault::Empty) config.present_duts = (u16)(0xF & ~(1u << kDut));
  FpRig rig(path, config);
  rig.MakeImage(FpRig::kImageBlocks, 0x5a5a1234u);
  const u32 page = 31;
  // Free pages: page 31 of the faulty block, or the block's pages from 31 on.
  if (fc.fault == Fault::FreePageData || fc.fault == Fault::LastFreeFlip) {
    u8* from = rig.host().image.data() + ((size_t)kLogical * 64 + page) * FpRig::kPageBytes;
    std::fill(from, from + (fc.fault == Fault::FreePageData ? 1 : 64 - page) * FpRig::kPageBytes, (u8)0xFF);
  }
  // A sector allowance needs an FPGA with bit-error records; the state machine's
  // records judge it (the standard path counts a page as a whole).
  const bool sector_set = fc.setting == kSectorAllowance && path.counts8;
  const bool sector_judged = sector_set && !path.force_std;
  if (fc.setting && (fc.setting != kSectorAllowance || sector_set)) rig.Set(fc.setting, fc.value);
  if (allowance) rig.Set("Error bits allowed in one page", allowance);
  if (verify.after_prog) rig.Set("Verify After Programming", 1);
  rig.host().SetBlockDefault(1, false);
  for (u32 b = 0; b < FpRig::kImageBlocks; ++b) rig.host().SetBlockSelected(1, b, true);

  SimNandDevice& dut = rig.board.Dut(kDut);
  const u32 phys = FpRig::SkipPhys(kLogical, kBad[kDut]);
  switch (fc.fault) {
    case Fault::ProgFailPage0: dut.InjectProgramFail(phys, 0); break;
    case Fault::ProgFailPage31: dut.InjectProgramFail(phys, 31); break;
    case Fault::ProgFailPage63: dut.InjectProgramFail(phys, 63); break;
    case Fault::EraseFail: dut.InjectEraseFail(phys); break;
    case Fault::WrongId: dut.SetDeviceIdFault(0xDA); break;
    default: break;
  }

  // Allowances above 14 need an FPGA with 8-bit counts: refused at Initialize.
  if (allowance > 14 && !path.counts8) {
    KVAlgorithm* alg = AlgoCreate();
    ASSERT_NE(alg, nullptr);
    rig.e = EngineOf(alg);
    rig.e->ProgApiPtrSet(&rig.host());
    const SimHost::Raise r = RaiseOf(rig.host(), [&] { rig.e->Initialize(); });
    EXPECT_EQ(r.code, (u32)EXC_CONFIG);
    EXPECT_EQ(r.message, "Error bits allowed per page exceeds maximum of 14");
    return;
  }

  const std::vector<u8> image = rig.host().image;
  ImagePageInfo w = {};
  try {
    rig.Up(kBad);
    w = rig.QWindow();
    rig.e->Erase();
    rig.e->BlankCheck();
    if (fc.fault == Fault::StuckBit) {
      // One bit that the image holds as 1 already reads 0.
      u32 col = 200;
      while (rig.ImageWord(kLogical, page, col) == 0) ++col;
      const u16 want = rig.ImageWord(kLogical, page, col);
      rig.PutWord(kDut, phys, page, col, (u16)(want & (want - 1)));
    }
    if (fc.fault == Fault::FreePageData) rig.PutWord(kDut, phys, page, 100, (u16)~0xFF3Eu);
    // Read flips from the program on (the blank check would see them on the erased page).
    switch (fc.fault) {
      case Fault::FlipMain: dut.InjectReadBitFlip(phys, page, 100, 0x0003); break;
      case Fault::FlipSpare: dut.InjectReadBitFlip(phys, page, 1030, 0x0300); break;
      case Fault::Flip13: dut.InjectReadBitFlip(phys, page, 100, 0xFF3E); break;
      case Fault::Flip260:
        for (u32 k = 0; k < 16; ++k) dut.InjectReadBitFlip(phys, page, 300 + k, 0xFFFF);
        dut.InjectReadBitFlip(phys, page, 316, 0x000F);
        break;
      case Fault::LastFreeFlip: dut.InjectReadBitFlip(phys, page, 100, 0xFF3E); break;
      case Fault::Word16: dut.InjectReadBitFlip(phys, page, 100, 0xFFFF); break;
      case Fault::StuckBusy: dut.SetStuckBusy(true); break;
      default: break;
    }
    rig.host().current_op[0] = verify.op == 10 ? 10 : 3;
    rig.e->Program(w);
    if (fc.fault == Fault::CorruptAfterProg)
      rig.PutWord(kDut, phys, page, 100, (u16)(rig.ImageWord(kLogical, page, 100) ^ 0xFF3E));
    rig.host().current_op[0] = verify.op;
    rig.e->Verify(w);
  } catch (const HostException& x) {
    FAIL() << "raised: " << x.what();
  }

  bool fails = fc.bits == 0 ? fc.fault != Fault::None : fc.bits > Effective(allowance);
  if (sector_judged && fc.bits > fc.value) fails = true;
  // The host's operation 10 after a program whose every page the state machine
  // verified skips the separate verify: a change made after the program is not read.
  if (fc.fault == Fault::CorruptAfterProg && path.sm && verify.after_prog && verify.op == 10) fails = false;
  const u16 reported = rig.Reported();
  std::string told;
  for (const auto& r : rig.host().fail_reports)
    told += " op " + std::to_string(r.op) + " mask " + std::to_string(r.mask) + " at " + std::to_string(r.address);
  SCOPED_TRACE("reports:" + told);
  EXPECT_EQ((reported >> kDut) & 1u, fails ? 1u : 0u);
  EXPECT_EQ(reported & ~(1u << kDut), 0u);
  for (unsigned d = 0; d < 4; ++d) {
    if (d == kDut) continue;
    EXPECT_TRUE(rig.HoldsImage(d, kBad[d], image)) << "dut " << d;
  }
  if (!fails && fc.bits == 0) {
    EXPECT_TRUE(rig.HoldsImage(kDut, kBad[kDut], image));
  }
  EXPECT_TRUE(rig.host().image == image);
}

std::string CellName(const ::testing::TestParamInfo<Cell>& i) {
  return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name + "_" + std::get<2>(i.param).name +
         "_Allow" + std::to_string(std::get<3>(i.param));
}

INSTANTIATE_TEST_SUITE_P(Table, FalsePass,
                         ::testing::Combine(::testing::Values(kFpStd, kFpForcedStd, kFpF111, kFpF116, kFpF117, kFpF112),
                                            ::testing::ValuesIn(kFaults),
                                            ::testing::Values(kVerifyOff, kVerifyOnOp5, kVerifyOnOp10),
                                            ::testing::Values(0u, 4u, 300u)),
                         CellName);
}  // namespace

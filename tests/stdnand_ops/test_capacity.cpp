// Image data past what the scheme places: the same windows on the five FPGA
// variants get one verdict, decided before any page is programmed.
#include <cstring>

#include "OpsRig.h"

namespace {
constexpr u32 kPage = OpsRig::kPageBytes;
constexpr u32 kBlock = OpsRig::kBlockBytes;

// Sector 1004 holds one page of OTP data (logical block 7, page 2 on the device).
const NAND_OTP_Entry kEntries[] = {{1004, 7, 2, 0}};
NAND_OTP_Info g_otp = {1, 2, {0xA5, 0x5A}, 0x3, 0x30, 0x10, {0, 0}, kEntries};
DEVSECTORS g_sects[1025];

const OpsPath kFive[] = {kStdPath, kSmF111Path, kSmF116Path, kQfF117Path, kQfF112Path};

struct CapRig : OpsRig {
  static SimBoardConfig Board(const OpsPath& p) {
    SimBoardConfig c = SimBoard::ConfigFor(p.variant);
    c.geometry.otp.prefix = {0xA5, 0x5A};
    c.geometry.otp.pages = 4;
    return c;
  }
  explicit CapRig(const OpsPath& p) : OpsRig(p, Board(p)) {
    for (u32 b = 0; b < 1024; ++b) g_sects[b] = _sects[b];
    g_sects[1004] = {1004u * 67584u, 1004u * 67584u + 1055u};
    Create(StdNand::CreateObj(&_parms, _pins, g_sects, &alg_params, &g_otp, 0, 0, 0, 0, 0, false));
    UseOpsScheme();
  }
};

struct Verdict {
  u32 code = 0;          // raise code, 0 for none
  std::string message;
  OP_RESULT_E result = OP_PASS;
  u64 programs = 0;      // page programs on device 0
  bool operator==(const Verdict& o) const {
    return code == o.code && message == o.message && result == o.result && programs == o.programs;
  }
};

std::ostream& operator<<(std::ostream& os, const Verdict& v) {
  return os << "code " << v.code << " \"" << v.message << "\" result " << v.result << " programs " << v.programs;
}

// One window of the table: the scheme places 4 blocks (1004 with the OTP);
// `prepare` shapes the image and the host's selection, `window` gives the request.
struct Case {
  const char* name;
  u32 prog_blocks;
  std::vector<BadBlockMgr::ImageSpan> spans;
  std::function<void(CapRig&)> prepare;
  std::function<ImagePageInfo(CapRig&)> window;
  bool verify_first;
  Verdict want;
};

std::string TooLarge(u64 provided, u64 max) {
  return "User data image size exceeds maximum available size (" + std::to_string(provided) + " bytes provided, " +
         std::to_string(max) + " bytes max)";
}

// Five image blocks, the fifth erased.
void FiveBlocks(CapRig& rig) {
  rig.MakeImage(5, 3);
  for (u32 p = 0; p < 64; ++p) rig.FillPage(4, p, 0xFF);
}

ImagePageInfo Whole(CapRig& rig) { return rig.Window(0, 5); }

Verdict RunCase(const OpsPath& path, const Case& c) {
  CapRig rig(path);
  g_ops_scheme.prog_blocks = c.prog_blocks;
  g_ops_scheme.spans = c.spans;
  c.prepare(rig);
  rig.Up();
  Verdict v;
  EXPECT_EQ(rig.e->Erase(), OP_PASS);
  ImagePageInfo w = c.window(rig);
  if (c.verify_first) (void)rig.e->Verify(w);
  const SimHost::Raise r = rig.RaiseOf([&] { v.result = rig.e->Program(w); });
  v.code = r.code;
  v.message = r.message;
  v.programs = rig.Programs(0);
  if (v.code == 0 && v.result == OP_PASS && c.prog_blocks == 4) {
    for (unsigned d = 0; d < 4; ++d)
      for (u32 b = 0; b < 4; ++b) EXPECT_TRUE(rig.BlockHolds(d, b, b)) << path.name << " " << d << ":" << b;
    EXPECT_TRUE(rig.dut(0).IsBlockErased(4));
  }
  return v;
}

Verdict Pass(u64 programs) {
  Verdict v;
  v.programs = programs;
  return v;
}
Verdict Raised(u32 code, const std::string& message = "") {
  Verdict v;
  v.code = code;
  v.message = message;
  return v;
}

TEST(Capacity, EveryPathGivesTheSameVerdictBeforeProgramming) {
  const u64 four = 4ull * kBlock;
  const std::vector<Case> cases = {
      {"erased tail", 4, {}, FiveBlocks, Whole, false, Pass(256)},
      {"data past the blocks", 4, {}, [](CapRig& r) { FiveBlocks(r); r.ImagePage(4, 10)[700] = 0; }, Whole, false,
       Raised(EXC_DATA_SIZE, TooLarge(four + 11 * kPage, four))},
      {"deselected block past the blocks", 4, {},
       [](CapRig& r) {
         FiveBlocks(r);
         r.ImagePage(4, 10)[700] = 0;
         r.host().SetBlockDefault(1, true);
         r.host().SetBlockSelected(1, 4, false);
       },
       Whole, false, Pass(256)},
      {"verify, then program", 4, {}, [](CapRig& r) { FiveBlocks(r); r.ImagePage(4, 63)[2111] = 0; }, Whole, true,
       Raised(EXC_DATA_SIZE, TooLarge(5ull * kBlock, four))},
      {"data in a partial last page", 4, {}, [](CapRig& r) { FiveBlocks(r); r.ImagePage(4, 0)[100] = 0x12; },
       [](CapRig& r) {
         ImagePageInfo w = r.Window(0, 5);
         w.end_data_p = w.beg_data_p + 4 * kBlock + 700 - 1;
         return w;
       },
       false, Raised(EXC_DATA_SIZE, TooLarge(four + kPage, four))},
      {"erased partial last page", 4, {}, FiveBlocks,
       [](CapRig& r) {
         ImagePageInfo w = r.Window(0, 5);
         w.end_data_p = w.beg_data_p + 4 * kBlock + 700 - 1;
         return w;
       },
       false, Pass(256)},
      {"a page the scheme reads past its blocks", 4, {{four, kPage, true}},
       [](CapRig& r) { FiveBlocks(r); std::memset(r.ImagePage(4, 0), 0x5A, kPage); }, Whole, false, Pass(256)},
      {"the page after it", 4, {{four, kPage, true}},
       [](CapRig& r) { FiveBlocks(r); r.ImagePage(4, 1)[3] = 0; }, Whole, false,
       Raised(EXC_DATA_SIZE, TooLarge(four + 2 * kPage, four))},
      {"a span the scheme cannot place, deselected", 4, {{2ull * kBlock + 5 * kPage, kPage, false}},
       [](CapRig& r) {
         FiveBlocks(r);
         r.host().SetBlockDefault(1, true);
         r.host().SetBlockSelected(1, 2, false);
       },
       Whole, false, Raised(EXC_DATA_SIZE, TooLarge(four, four))},
      {"window past the device", 4, {}, FiveBlocks, [](CapRig& r) { return r.Window(1023, 2); }, false,
       Raised(EXC_BLOCK_RANGE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Verdict first;
    for (const OpsPath& path : kFive) {
      const Verdict v = RunCase(path, c);
      EXPECT_EQ(v, c.want) << path.name;
      if (&path == kFive) first = v;
      EXPECT_EQ(v, first) << path.name << " differs from " << kFive[0].name;
    }
  }
}

// The OTP step's bytes past the scheme's 1004 blocks are the OTP area's; a byte
// after them is data with no place.
TEST(Capacity, OtpBytesPastTheBlocksAreTheOtpSteps) {
  for (bool extra : {false, true}) {
    for (const OpsPath& path : kFive) {
      SCOPED_TRACE(std::string(path.name) + (extra ? " data after the OTP page" : " OTP page only"));
      CapRig rig(path);
      g_ops_scheme.prog_blocks = 1004;
      // Block 1003 and the OTP page of sector 1004 hold data, the rest is erased.
      rig.MakeImage(2, 9);
      std::vector<u8> two = rig.host().image;
      std::fill(two.begin() + kBlock + kPage, two.end(), (u8)0xFF);
      if (extra) two[kBlock + kPage] = 0;
      rig.host().image.assign(1005ull * kBlock, 0xFF);
      std::copy(two.begin(), two.end(), rig.host().image.begin() + 1003ll * kBlock);
      rig.host().SetBlockDefault(1, false);
      rig.host().SetBlockSelected(1, 1003, true);
      rig.host().SetBlockSelected(1, 1004, true);
      rig.Up();
      ImagePageInfo w = rig.Window(1003, 2);
      OP_RESULT_E result = OP_PASS;
      const SimHost::Raise r = rig.RaiseOf([&] { result = rig.e->Program(w); });
      if (extra) {
        EXPECT_EQ(r.code, (u32)EXC_DATA_SIZE);
        EXPECT_EQ(r.message, TooLarge(1004ull * kBlock + 2 * kPage, 1004ull * kBlock));
        EXPECT_EQ(rig.Programs(0), 0u);
        continue;
      }
      EXPECT_EQ(r.code, 0u) << r.message;
      EXPECT_EQ(result, OP_PASS);
      for (unsigned d = 0; d < 4; ++d)
        for (u32 wd = 0; wd < OpsRig::kPageWords; ++wd)
          ASSERT_EQ(rig.dut(d).OtpWord(2, wd), be16_get(rig.ImagePage(1004, 0) + 2 * wd)) << d << ":" << wd;
    }
  }
}

}  // namespace

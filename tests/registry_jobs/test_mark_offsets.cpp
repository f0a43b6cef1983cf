// Every entry under the mark-position settings at their edges: "Bad Block
// Marker Offset" (with and without "Special BB Mark Valid") and the engine's
// "BB: mark position". The factory marks sit in spare word 0 and in the named
// word when the device has it. Either the job is refused before any device
// operation, or the devices' damage record shows no factory-bad block erased
// or programmed and power-up reads every factory-bad block bad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "HostException.h"
#include "JobRig.h"
#include "RegistryRow.h"

namespace {

const u32 kSpareWords = 32, kMarkWord = 1024;

struct Case {
  const char* setting;
  u32 value;
  bool valid;  // "Special BB Mark Valid" 1
};

const Case kCases[] = {
    {"Bad Block Marker Offset", 0, false},   {"Bad Block Marker Offset", 1, false},
    {"Bad Block Marker Offset", 2, false},   {"Bad Block Marker Offset", 3, false},
    {"Bad Block Marker Offset", 31, false},  {"Bad Block Marker Offset", 32, false},
    {"Bad Block Marker Offset", 48, false},  {"Bad Block Marker Offset", 255, false},
    {"Bad Block Marker Offset", 0x120, false}, {"Bad Block Marker Offset", 1, true},
    {"Bad Block Marker Offset", 31, true},   {"Bad Block Marker Offset", 32, true},
    {"Bad Block Marker Offset", 48, true},   {"Bad Block Marker Offset", 255, true},
    {"BB: mark position", 31, false},        {"BB: mark position", 32, false},
};

std::string Name(const Case& c) {
  char b[80];
  std::snprintf(b, sizeof b, "%s=%u%s", c.setting, c.value, c.valid ? " (Special BB Mark Valid 1)" : "");
  return b;
}

// One first job of the row under the case; the problems it shows.
std::vector<std::string> RunCase(const rows::Row& r, const Case& c, bool* asked) {
  std::vector<std::string> problems;
  JobRig rig;
  SimBoardHost& h = rig.host();
  rig.Set("Bad block handling type", r.id);
  for (const auto& kv : r.values) rig.Set(kv.first, kv.second);
  for (const auto& kv : r.texts) h.sf_strings[kv.first] = kv.second;
  rig.Set(c.setting, c.value);
  if (c.valid) rig.Set("Special BB Mark Valid", 1);
  rig.MakeImage(r.image_blocks, 0x51ED270Bu ^ r.id);
  std::vector<u8>& img = h.image;
  if (r.data_blocks < r.image_blocks)
    std::fill(img.begin() + (size_t)r.data_blocks * JobRig::kBlockBytes, img.end(), 0xFF);
  for (u32 b : r.blank)
    if (b < r.image_blocks) std::fill_n(rows::ImagePage(img, b, 0), JobRig::kBlockBytes, 0xFF);
  // The target's mark pages carry nothing in the spare words a mark may name.
  for (u32 b = 0; b < r.image_blocks; ++b)
    for (u32 p = 0; p < 2; ++p) std::fill_n(rows::ImagePage(img, b, p) + 2048, 64, 0xFF);
  if (r.structures) r.structures(img);
  h.params[18] = std::to_string(img.size());
  const u32 word = c.value & 0xFF;
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : r.bad[d]) {
      rig.board.Dut(d).SetBadBlock(b);
      const u16 zero = 0;
      if (word < kSpareWords) rig.board.Dut(d).ProgramRaw(b, 0, kMarkWord + word, &zero, 1);
    }

  bool up = false;
  try {
    h.current_op[0] = 0;
    rig.Up();
    up = true;
  } catch (const HostException&) {
  }
  *asked = std::count(h.sf_queries.begin(), h.sf_queries.end(), std::string(c.setting)) != 0;
  if (!up) {
    const u32 code = h.raises.empty() ? 0 : h.raises.back().code;
    if (code != 553 && !r.refused)
      problems.push_back("refused with " + std::to_string(code) + ": " +
                         (h.raises.empty() ? std::string() : h.raises.back().message));
  } else {
    const u16 live = h.EnabledDutMask();
    for (unsigned d = 0; d < 4; ++d) {
      if (!(live & (1u << d))) continue;
      for (u32 b : r.bad[d])
        if (!((rig.e->m_PrimaryBadBlockInfo_p[b] >> d) & 1u))
          problems.push_back("DUT" + std::to_string(d) + " factory-bad block " + std::to_string(b) + " read good");
    }
    const struct {
      u32 op;
      OP_RESULT_E (StdNand::*window)(ImagePageInfo&);
    } ops[] = {{2, nullptr}, {3, &StdNand::Program}, {5, &StdNand::Verify}};
    for (const auto& op : ops) {
      h.current_op[0] = op.op;
      try {
        if (op.window) {
          ImagePageInfo w = rig.Window();
          (rig.e->*op.window)(w);
        } else {
          rig.e->Erase();
        }
      } catch (const HostException&) {
        break;  // a refusal of the image is no damage; the record below judges
      }
    }
  }
  for (unsigned d = 0; d < 4; ++d)
    for (const SimDamage& x : rig.board.Damage(d))
      if (x.kind == SimDamage::BAD_BLOCK_PROGRAM_E || x.kind == SimDamage::BAD_BLOCK_ERASE_E) {
        problems.push_back("DUT" + std::to_string(d) + " damage: " + x.Describe());
        break;
      }
  return problems;
}

class MarkOffsets : public ::testing::TestWithParam<rows::Row> {};

TEST_P(MarkOffsets, NoFactoryBadBlockTouchedAtTheEdges) {
  const rows::Row& r = GetParam();
  if (r.pending) GTEST_SKIP() << r.pending;
  bool asks = true;  // whether the entry asks for "Bad Block Marker Offset" (learnt from the first case)
  for (const Case& c : kCases) {
    const bool scheme_setting = std::string(c.setting) == kCases[0].setting;
    if (scheme_setting && !asks) continue;
    bool asked = false;
    const std::vector<std::string> problems = RunCase(r, c, &asked);
    if (&c == &kCases[0]) asks = asked;
    std::string all;
    for (const std::string& p : problems) all += "  " + p + "\n";
    EXPECT_TRUE(problems.empty()) << Name(c) << ":\n" << all;
  }
}

std::vector<rows::Row> Rows() {
  std::vector<rows::Row> some;
  for (const rows::Row& r : rows::AllRows()) {
    // Entries that erase or program bad blocks by design have nothing to judge here.
    if (r.allow & (rows::kTouchesBadBlocks | rows::kZeroFillsBadBlocks)) continue;
#if defined(__powerpc__)
    // One entry of each way a scheme names its mark.
    if (r.id != 0x1 && r.id != 0x3c && r.id != 0x42 && r.id != 0x1a && r.id != 0xc5 && r.id != 0xea) continue;
#elif defined(__SANITIZE_ADDRESS__)
    if (r.image_blocks > 64) continue;
#endif
    some.push_back(r);
  }
  return some;
}

std::string RowName(const ::testing::TestParamInfo<rows::Row>& i) {
  char b[16];
  std::snprintf(b, sizeof b, "id_%x", i.param.id);
  return b;
}

INSTANTIATE_TEST_SUITE_P(Registry, MarkOffsets, ::testing::ValuesIn(Rows()), RowName);

}  // namespace

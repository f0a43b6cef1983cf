// The plain schemes driving the engine on the simulated board: their special mark
// tables in the engine's scan, and whole jobs with a mark-table scheme and with the
// page-check scheme.
#include <set>

#include "EngineJob.h"
#include "PlainKit.h"

using namespace plain;

namespace {
// Spare words of one page of one device, and the scan byte the block must get.
struct Marked {
  unsigned dut;
  u32 block, page;
  std::vector<u16> words;  // from spare word 0
};
}  // namespace

// A table comparing one spare word (the read-back scheme's, the Magellan one on an
// 8-bit bus): only that word counts, the engine's own position does not.
TEST(PlainMarkTables, OneComparedWord) {
  struct Case {
    const char* what;
    Device device;
    u32 id;
    Settings settings;
    std::vector<Marked> marks;
    std::vector<std::pair<u32, u8>> scan;  // block, bad sockets
  } cases[] = {
      {"whole word 3", Device::Module, 0x8c, {{"BBM RB: BB Mark Style", 1}, {"BBM RB: BB Mark Location", 3}},
       {{0, 5, 0, {0xFFFF, 0xFFFF, 0xFFFF, 0x1234}},
        {1, 5, 1, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFE}},
        {2, 6, 0, {0x0000}},
        {3, 7, 0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000}}},
       {{5, 0x3}, {6, 0x0}, {7, 0x0}}},
      {"high byte of word 3", Device::Module, 0x8c, {{"BBM RB: BB Mark Style", 5}, {"BBM RB: BB Mark Location", 3}},
       {{0, 5, 0, {0xFFFF, 0xFFFF, 0xFFFF, 0x00FF}}, {1, 5, 0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFF00}}},
       {{5, 0x1}}},
      {"byte 5 on an 8-bit bus", Device::Byte2048, 0x96, {},
       {{0, 9, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}}, {2, 9, 0, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
       {{9, 0x1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineJob job(c.device, c.id);
    for (const auto& s : c.settings) job.Set(s.first, s.second);
    for (const Marked& m : c.marks) job.Spare(m.dut, m.block, m.page, m.words);
    job.Up();
    ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
    for (const auto& want : c.scan) {
      EXPECT_EQ(job.e->m_PrimaryBadBlockInfo_p[want.first], want.second) << "block " << want.first;
      for (int s = 0; s < 4; ++s) {
        const BadBlockMgr* m = job.e->m_bb_mgr_p;
        bool listed = false;
        for (u32 i = 0; i < m->m_bb_listed[s]; ++i) listed |= m->m_bb_list[s][i].dwBlock == want.first;
        EXPECT_EQ(listed, ((want.second >> s) & 1) != 0) << "socket " << s;
      }
    }
  }
}

// A table ANDing several words (the special-mark skip scheme's, and the one of
// blocks 0 and 1): a block is bad only where every named word reads marked.
TEST(PlainMarkTables, SeveralWordsAnded) {
  struct Case {
    const char* what;
    u32 id;
    Settings settings;
    std::vector<Marked> marks;
    std::vector<std::pair<u32, u8>> scan;
  } cases[] = {
      {"whole words 0, 2, 5", 0x3c, {{"Bad Block Marker Offset", 2}},
       {{0, 5, 0, {0x0000, 0xFFFF, 0x0000, 0xFFFF, 0xFFFF, 0x0000}},
        {1, 5, 0, {0x0000, 0xFFFF, 0x0000, 0xFFFF, 0xFFFF, 0xFFFF}},
        {2, 6, 0, {0x0000}},
        {3, 6, 1, {0x00FF, 0xFFFF, 0x00FF, 0xFFFF, 0xFFFF, 0x00FF}}},
       {{5, 0x1}, {6, 0x8}}},
      {"low bytes of words 0, 5, 9", 0x3c, {{"Bad Block Marker Offset", 9}, {"Bad Block Mark Masks", 1}},
       {{0, 5, 0, {0x00FF, 0, 0, 0, 0, 0x00FF, 0, 0, 0, 0x00FF}},
        {1, 5, 0, {0xFF00, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF00, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF00}}},
       {{5, 0x2}}},
      {"low bytes of words 0, 1, 5", 0x92, {},
       {{0, 9, 0, {0xFF00, 0xFF00, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF00}}, {1, 9, 0, {0xFF00, 0xFF00}}},
       {{9, 0x1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineJob job(Device::Module, c.id);
    for (const auto& s : c.settings) job.Set(s.first, s.second);
    for (const Marked& m : c.marks) job.Spare(m.dut, m.block, m.page, m.words);
    job.Up();
    ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
    for (const auto& want : c.scan) EXPECT_EQ(job.e->m_PrimaryBadBlockInfo_p[want.first], want.second);
  }
}

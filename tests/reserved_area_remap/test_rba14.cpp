// RBALGE14: the little-endian remap table in block 0 in 528-byte sector chunks.
#include <cstring>

#include "Kit10b.h"
#include "RsCodes.h"

using namespace s10b;

namespace {

std::vector<u8> Le32s(std::initializer_list<u32> v) {
  std::vector<u8> r;
  for (u32 x : v)
    for (int b = 0; b < 4; ++b) r.push_back((u8)(x >> (8 * b)));
  return r;
}

// A page of four chunks: `table` in the data parts, 0xFF spare with the code.
std::vector<u8> Chunked(const std::vector<u8>& table) {
  std::vector<u8> page(2112);
  for (u32 c = 0; c < 4; ++c) {
    u8* chunk = page.data() + 528 * c;
    std::memset(chunk, 0, 512);
    std::memset(chunk + 512, 0xFF, 16);
    for (u32 i = 0; i < 512 && 512 * c + i < table.size(); ++i) chunk[i] = table[512 * c + i];
    ecc::BBMgrRBALGE14::Calculate_ECC(chunk, chunk + 512);
  }
  return page;
}

}  // namespace

TEST(RbaLge14, TableInBlockZero) {
  struct Case {
    std::vector<u32> bad;
    std::vector<u8> table;
    u32 phys5;
  } cases[] = {
      {{}, Le32s({0x8192A5A6, 0, 1023}), 5},
      {{5, 1023}, Le32s({0x8192A5A6, 2, 1021, 5, 1022}), 1022},
      {{5, 970}, Le32s({0x8192A5A6, 1, 1022, 5, 1023}), 1023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad.size());
    SchemeKit kit(Large(8, 1024, 2));
    kit.Build(0x115);
    EXPECT_EQ(kit.PowerUp({{c.bad, {}, {}, {}}}), 0);
    KitLayout l = kit.Walk();
    EXPECT_EQ(l.count, 960u);
    EXPECT_EQ(l.Page(0, 0, 0).own, Chunked(c.table));
    EXPECT_EQ(l.Page(0, 0, 1).own, Chunked({}));
    EXPECT_EQ(l.mode[0], 1);
    EXPECT_EQ(l.mode[1], 0);
    EXPECT_EQ(l.Phys(0, 0), 0u);
    EXPECT_EQ(l.Phys(0, 5), c.phys5);
    EXPECT_EQ(l.Phys(0, 959), 959u);
    EXPECT_EQ(l.Phys(1, 5), 5u);
    EXPECT_TRUE(l.Page(0, 1, 0).FromImage());
    std::vector<u32> off = Deselected(kit);
    ASSERT_EQ(off.size(), 64u);
    EXPECT_EQ(off.front(), 960u);
  }
}

TEST(RbaLge14, OwnBadBlockChecks) {
  SchemeKit kit(Large(8, 1024, 1));
  Apply(kit, {{"Required good block area: Start block", 0}, {"Required good block area: Number of blocks", 10}});
  kit.Build(0x115);
  EXPECT_EQ(kit.PowerUp({{{0}, {0, 5}, {}, {}}}), 0);
  // Block 0 is not judged by the check; the map step reports it.
  EXPECT_FALSE(Logged(kit, "Block 0 is bad on Skt4"));
  EXPECT_TRUE(Logged(kit, "0 block is bad block on DUT4 \n"));
  EXPECT_TRUE(Logged(kit, "Bad block in Required good block area on Skt3"));
  EXPECT_EQ(kit.Translate(0)[0], 0u);
  EXPECT_EQ(kit.host.fail_reports.size(), 3u);
}

TEST(RbaLge14, GeometryChecks) {
  struct Case {
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    const char* message;
  } cases[] = {
      {Large(8, 960, 1), "RBA area exceeds device size."},
      {Small512(8, 1024, 1), nullptr},
  };
  for (const Case& c : cases) {
    SchemeKit kit(c.geo);
    std::string msg;
    const u32 code = SchemeKit::RaiseCode([&] { kit.Build(0x115); }, &msg);
    if (c.message) {
      EXPECT_EQ(code, 553u);
      EXPECT_EQ(msg, c.message);
    } else {
      EXPECT_EQ(code, 0u);
    }
  }
}

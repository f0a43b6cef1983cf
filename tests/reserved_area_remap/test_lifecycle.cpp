// Every scheme of this family gives its host memory back when it is destroyed,
// also after power-ups with bad blocks.
#include "Kit10b.h"

using namespace s10b;

// Runs the same build, power-up and destroy sequence over each scheme of the list and compares the
// count of live host allocations around it. The settings differ because the schemes read their
// reserve size, or the contents of their table, from differently named features.
TEST(ReplacementSchemes, DestructorReleasesHostMemory) {
  struct Case {
    u32 id;
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    Settings settings;
  } cases[] = {
      {0x6c, Large(16, 64), {{"MON: Number of Reserved blocks", 4}, {"Spare area", 1}}},
      {0xc9, Large(16, 64), {{"MON: Number of Reserved blocks", 4}}},
      {0xe6, Large(16, 64), {{"MON: Number of Reserved blocks", 4}}},
      {0xe9, Large(16, 64), {{"MON: Number of Reserved blocks", 4}}},
      {0xf8, Large(16, 64), {{"MON: Number of Reserved blocks", 4}}},
      {0x11e, Large(16, 64), {{"MON: Number of Reserved blocks", 4}}},
      {0xe1, Large(16, 64), {{"RBA area: Number of blocks", 4}}},
      {0xde, Large(8, 64), {{"Lex: Manufactory ID", 1}, {"Lex: Device ID", 2}, {"Lex: Number of Reserved blocks", 4}}},
      {0x113, Large(8, 2048, 1), {}},
      {0x118, Large(8, 4096, 1), {}},
      {0x115, Large(8, 1024, 1), {}},
      {0xc1, Large(8, 1024, 1), {}},
      {0xda, Large(16, 1024, 1), {}},
      {0xb, Large(8, 64), {}},
      {0x10, Small512(16, 64, 4), {}},
      {0xae, Large(16, 64), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SchemeKit kit(c.geo);
    kit.params.max_bad_blocks = 4;
    Apply(kit, c.settings);
    kit.MakeImage();
    // Counted after MakeImage and before Build, so whatever the image holds is in both counts and
    // a difference can come only from the scheme's lifetime.
    const u32 before = kit.host.LiveAllocations();
    kit.Build(c.id);
    EXPECT_EQ(kit.PowerUp({{{9}, {}, {}, {}}}), 0);
    // The second power-up reuses the same instance with other lists, so buffers set up for block 9
    // on socket 0 must not be left behind when the lists change.
    EXPECT_EQ(kit.PowerUp({{{}, {9, 10}, {}, {}}}), 0);
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), before);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(kit.host.misuse.empty()) << kit.host.misuse.front();
  }
}

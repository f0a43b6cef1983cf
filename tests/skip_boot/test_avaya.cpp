// Avaya partition header in page 0 of block 0: entries per socket after
// skipping, the spare marker and parity placement, the contiguity check.
#include <gtest/gtest.h>

#include <cstring>

#include "BBMgr_Skip_Avaya.h"
#include "Smp.h"

using namespace s6;

namespace {
// Configures partition slots by setting name, builds the scheme, marks bad blocks through PowerUp
// and compares the page 0 bytes of block 0 with values worked out from this table. Slots hold
// start, end and length in blocks, while the header holds bytes, so the expectations multiply by
// the block size. Slots must be set before Build, which runs the contiguity check, and PowerUp
// must come before Walk reads the per-socket pages. Each slot here starts one past the previous
// end.
const std::vector<Slot> kNine = {{0, 3, 2},     {4, 7, 4},       {8, 15, 6},    {16, 23, 8},   {24, 31, 1},
                                 {32, 63, 30},  {64, 127, 60},   {128, 191, 1}, {192, 1003, 700}};

// Setting names count from 1, so slot 0 becomes "QMP Partition 1 Start". Slots beyond the vector
// are left unset.
void SetSlots(SchemeKit& kit, const std::vector<Slot>& slots) {
  for (u32 j = 0; j < slots.size(); ++j) {
    const std::string n = "QMP Partition " + std::to_string(j + 1) + " ";
    kit.Set(n + "Start", slots[j].start);
    kit.Set(n + "End", slots[j].end);
    kit.Set(n + "Length", slots[j].length);
  }
}
// The top byte is cast before its shift because a promoted int would overflow for values of 0x80
// and up.
u32 Le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | (u32)p[3] << 24; }
}  // namespace

TEST(Skip_Avaya, HeaderPagePerSocket) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  kit.params.img_blocks = 4;
  SetSlots(kit, kNine);
  kit.Build(0x10b);
  const std::vector<u32> sel = Selected(kit);
  // Selection covers start to start + length - 1: slot 0 gives 0 and 1, then slot 1 begins at 4.
  EXPECT_EQ(std::vector<u32>(sel.begin(), sel.begin() + 4), (std::vector<u32>{0, 1, 4, 5}));
  ASSERT_EQ(kit.PowerUp({{{}, {2}, {}, {}}}), 0);
  KitLayout l = kit.Walk();
  ASSERT_EQ(l.mode[0], BadBlockMgr::DATA_MODE_PER_SOCKET);
  const u32 bs = 0x20000;
  for (int s : {0, 1}) {
    SCOPED_TRACE(s);
    const std::vector<u8> p = kit.Bytes(l.Page(s, 0, 0));
    ASSERT_EQ(p.size(), 2112u);
    EXPECT_EQ(std::vector<u8>(p.begin(), p.begin() + 12),
              (std::vector<u8>{0xAD, 0xF1, 0x05, 0xB0, 0x09, 0, 0, 0, 0, 0, 0, 0}));
    // Socket 1 has bad block 2 inside slot 0, so that slot's span grows from 4 to 5 blocks and
    // later slots start one block higher.
    const u32 shift = s == 1 ? 1 : 0;
    EXPECT_EQ(Le32(&p[12]), bs * 2);
    EXPECT_EQ(Le32(&p[16]), bs * (4 + shift));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[20])), "boot1");
    // An entry takes 28 bytes from 8 + 28 * e: start, length, span, then the name at + 12. Later
    // slots contain no bad block, so only their start moves.
    for (u32 e = 1; e < 9; ++e) {
      EXPECT_EQ(Le32(&p[8 + 28 * e]), bs * (kNine[e].start + shift)) << e;
      EXPECT_EQ(Le32(&p[12 + 28 * e]), bs * kNine[e].length) << e;
      EXPECT_EQ(Le32(&p[16 + 28 * e]), bs * (kNine[e].end - kNine[e].start + 1)) << e;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[20 + 28 * 8])), "AvayaFS");
    EXPECT_EQ(p[20 + 28 * 8 + 15], 0x00);
    // Nine entries end at 8 + 28 * 9 = 260; zeros run on to 8 + 28 * 15 = 428.
    for (u32 i = 260; i < 428; ++i) ASSERT_EQ(p[i], 0x00) << i;
    for (u32 i = 428; i < 2048; ++i) ASSERT_EQ(p[i], 0xFF) << i;
    EXPECT_EQ(p[2048], 0xFF);
    EXPECT_EQ(p[2049], 0x85);
    EXPECT_EQ(p[2050], 0x19);
    for (u32 k = 0; k < 4; ++k) {
      u8 parity[13];
      ASSERT_EQ(BBMgr_Skip_Avaya::bch_ecc(p.data() + 512 * k, 512, parity, 13, 8), 0);
      EXPECT_EQ(std::vector<u8>(p.begin() + 2048 + 16 * k + 3, p.begin() + 2048 + 16 * k + 16),
                std::vector<u8>(parity, parity + 13));
      if (k) {
        EXPECT_EQ(std::vector<u8>(p.begin() + 2048 + 16 * k, p.begin() + 2048 + 16 * k + 3), std::vector<u8>(3, 0xFF));
      }
    }
  }
  EXPECT_EQ(l.mode[1], BadBlockMgr::DATA_MODE_SINGLE);
  EXPECT_EQ(l.Page(0, 0, 1).image_offset, ImageAt(kit, 0, 1));
}

TEST(Skip_Avaya, ContiguityAndMissingSlots) {
  std::vector<Slot> gap = kNine;
  // Slot 0 ends at 3, so a start of 5 leaves block 4 uncovered.
  gap[1] = {5, 7, 2};
  SchemeKit kit(SchemeKit::DeviceGeometry());
  SetSlots(kit, gap);
  ASSERT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x10b); }), 40u);
  ASSERT_GE(kit.host.evt_log.size(), 2u);
  const std::vector<std::string> want = {"BBMgr_Skip_Avaya::Initialize===> Partition table check failed!",
                                         "Partition 1 start 5 not contiguous with Parition 0 end 3\n"};
  EXPECT_EQ(std::vector<std::string>(kit.host.evt_log.end() - 2, kit.host.evt_log.end()), want);

  // All sixteen slots contiguous: no error.
  std::vector<Slot> all;
  for (u32 j = 0; j < 16; ++j) all.push_back({j * 8, j * 8 + 7, 4});
  SchemeKit full(SchemeKit::DeviceGeometry());
  SetSlots(full, all);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { full.Build(0x10b); }), 0u);

  // Eight slots only: the ninth entry has no blocks.
  SchemeKit eight(SchemeKit::DeviceGeometry());
  SetSlots(eight, std::vector<Slot>(kNine.begin(), kNine.begin() + 8));
  // Build accepts the missing slot; the error comes only at PowerUp.
  eight.Build(0x10b);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { eight.PowerUp(); }), 40u);
}

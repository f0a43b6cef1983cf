// Generic partition mapping and its two derived entries: selection from scratch,
// range checks, the fixed mark tables, the mapping's shortage line.
#include <gtest/gtest.h>

#include "BBMgr_GenericMPF.h"
#include "BBMgr_NFC_ECC_Multiple_Parition.h"
#include "BBMgr_XLoader_Skip.h"
#include "Kit7.h"

using namespace s7;

TEST(GenericMPFSelection, AllOutThenDataBlocksBack) {
  SchemeKit kit(Device());
  SetParts(kit, {{0, 99, 90}, {100, 1023, 900}});
  ASSERT_NE(kit.Build(0x74), nullptr);
  std::vector<std::pair<u32, bool>> want;
  for (u32 b = 0; b < 1024; ++b) want.push_back({b, false});
  for (u32 b = 0; b < 90; ++b) want.push_back({b, true});
  for (u32 b = 100; b < 1000; ++b) want.push_back({b, true});
  EXPECT_EQ(Selection(kit), want);
  EXPECT_EQ(kit.host.block_enable_updates, 1u);
  ASSERT_FALSE(kit.host.evt_log.empty());
  bool built = false;
  for (const std::string& l : kit.host.evt_log) built |= l.rfind("Generic Multiple Partition was built on ", 0) == 0;
  EXPECT_TRUE(built);
}

TEST(GenericMPFSelection, OverlapSelectsTheUnionAndStartOnTheEndPasses) {
  SchemeKit kit(Small());
  SetParts(kit, {{0, 9, 6}, {4, 19, 8}, {64, 63, 0}});
  ASSERT_NE(kit.Build(0x74), nullptr);
  for (u32 b = 0; b < 64; ++b) EXPECT_EQ(kit.host.BlockSelected(1, b), b < 12) << b;
}

TEST(GenericMPFSelection, RangeErrors) {
  struct Case {
    const char* what;
    Part part;
    std::string message;
  };
  const Case cases[] = {
      {"data end one past the device", {60, 63, 5}, "Partition Length is invalid value."},
      {"negative Start", {0x80000000u, 63, 5}, "Partition Start Address is invalid value."},
      {"Start past the device", {65, 63, 0}, "Partition Start Address is invalid value."},
      {"Length past End", {10, 12, 4}, "Partition Length is invalid value."},
      {"End past the device", {0, 65, 4}, "Partition End Address exceeds device size."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(Small());
    SetParts(kit, {{0, 3, 2}, c.part});
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x74); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
    EXPECT_EQ(kit.host.block_enable_updates, 0u);
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  }
}

TEST(GenericMPFMarks, TablesByClassAndPage) {
  struct Case {
    const char* what;
    u32 id;
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    bool offered;
    std::vector<u16> codes;
  };
  // Each table reads each of its words on its own (even codes): a factory
  // mark in word 0 alone makes the block bad.
  const std::vector<u16> t16 = {2, 0, 0, 0, 0, 2, 15}, t8 = {4, 0, 0, 0, 0, 4, 15};
  const std::vector<u16> nfc16 = {2, 0, 0, 0, 0, 2, 15};
  std::vector<u16> nfc8(55, 0);
  nfc8[0] = nfc8[53] = 4;
  nfc8[54] = 15;
  const Case cases[] = {
      {"generic, 1024-word pages", 0x74, Device(), false, t16},
      {"x-loader, 1024-word pages", 0x72, Device(), false, t16},
      {"nfc, 1024-word pages", 0x81, Device(), true, nfc16},
      {"generic, 256-word pages", 0x74, Small(), true, t16},
      {"generic, 8-bit 512 bytes", 0x74, Byte512(), true, t8},
      {"nfc, 8-bit", 0x81, Byte512(), true, nfc8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(c.geo);
    SetParts(kit, {{0, 9, 5}});
    BadBlockMgr* m = kit.Build(c.id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->HasSpecialBBmark(), c.offered);
    EXPECT_EQ(Codes(m->GetSpecialBBmark()), c.codes);
    EXPECT_EQ(m->FillBadBlocksWithZeros(), c.id == 0x81 ? 1 : 0);
  }
  SchemeKit kit(Small());
  SetParts(kit, {{0, 9, 5}});
  kit.Build(0x74);
  EXPECT_EQ(kit.host.mem_requests.back(), 18u);
}

TEST(GenericMPFMarks, NfcRefusesAWideBusAtConstruction) {
  SchemeKit kit(Pages(128, 4, 32));
  SetParts(kit, {{0, 9, 5}});
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Construct(0x81); }, &msg), 553u);
  EXPECT_EQ(msg, "device data width specified niether 16 nor 8!?");
  SchemeKit g(Pages(128, 4, 32));
  SetParts(g, {{0, 9, 5}});
  EXPECT_EQ(SchemeKit::RaiseCode([&] { g.Build(0x74); }, &msg), 553u);
  EXPECT_EQ(msg, "device data width specified niether 16 nor 8!?");
}

TEST(GenericMPFMapping, SameWalkAsQmpAndShortageOnDut) {
  for (u32 id : {0x74u, 0x72u, 0x81u}) {
    SCOPED_TRACE(id);
    SchemeKit kit(Small());
    SetParts(kit, {{0, 9, 8}, {10, 63, 50}});
    ASSERT_NE(kit.Build(id), nullptr);
    kit.PowerUp({{{2, 3}, {4, 5, 6}, {}, {}}});
    EXPECT_EQ(kit.Translate(1)[0], 1u);
    EXPECT_EQ(kit.Translate(2)[0], 4u);
    EXPECT_EQ(kit.Translate(7)[0], 9u);
    EXPECT_EQ(kit.Translate(12)[1], 12u);
    ASSERT_EQ(kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(kit.host.fail_reports[0].mask, 2u);
    bool logged = false;
    for (const std::string& l : kit.host.evt_log) logged |= l == "Not enough blocks in partition 0 on DUT3 \n";
    EXPECT_TRUE(logged);
    KitLayout l = kit.Walk();
    for (u32 k = 0; k < 64; ++k) EXPECT_EQ(l.Walked(k), k < 8 || (k >= 10 && k < 60)) << k;
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
    const std::string dbg = kit.debug.Text();
    EXPECT_NE(dbg.find("BBMgr_GenericMPF: dtor\n"), std::string::npos);
  }
}

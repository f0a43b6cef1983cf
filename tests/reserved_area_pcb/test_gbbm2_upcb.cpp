// "Samsung GBBM2_UPCB": large PCB pages over the image's own special-block pages,
// the LPCB's image page from a chosen block, read-back of the special blocks.
#include <gtest/gtest.h>

#include "BBMgr_GBBM2_UPCB.h"
#include "Gbbm.h"

namespace {

const u32 kId = 0x1c;

void Settings(SchemeKit& kit, u32 location) {
  Areas(kit, 240, 16, 2, 100);
  kit.Set("OS: Start block", 0);
  kit.Set("OS: Number of blocks", 0);
  kit.Set("LPCB location in image file", location);
}

TEST(Gbbm2Upcb, LocationSetting) {
  struct Case {
    u32 value, member;
    const char* line;
  } cases[] = {
      {0, 0, "m_LPCB_Location=0, Next block after UPCB#2"},
      {1, 1, "m_LPCB_Location=1, Last block of device image"},
      {2, 0, "m_LPCB_Location=2, Last block of device image (DLL handle)"},
      {7, 0, "Error: m_LPCB_Location = 7 is larger than 2"},
  };
  for (const Case& c : cases) {
    SchemeKit kit{Geo(256, 8, 512, 16, 8)};
    Settings(kit, c.value);
    kit.Build(kId);
    EXPECT_EQ(kit.As<BBMgr_GBBM2_UPCB>()->m_LPCB_Location, c.member);
    EXPECT_TRUE(HasLine(kit, c.line)) << c.line;
    EXPECT_TRUE(kit.host.raises.empty());
  }
  SchemeKit kit{Geo(256, 8, 512, 16, 8)};
  Settings(kit, 0);
  kit.Unset("LPCB location in image file");
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(kId); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: LPCB location in image file");
}

// 512-word pages on a 16-bit bus: number, marker and ECC of the first 512 bytes.
TEST(Gbbm2Upcb, SmallSixteenBitPagesCarryTheSpareFields) {
  SchemeKit kit{Geo(256, 8, 512, 16, 16)};
  Settings(kit, 0);
  kit.MakeImage();
  kit.Build(kId);
  ASSERT_EQ(kit.PowerUp({{{150}, {}, {}, {}}}), 0);
  Bytes main(1024, 0xFF);
  main[0] = 0xFE, main[1] = 0xFC, main[2] = 1, main[3] = 0, main[4] = 150, main[5] = 0, main[6] = 2, main[7] = 0;
  EccGen3(main.data(), false);
  const u32 pn = 240 * 8 + 2;
  Bytes spare = {(u8)pn, (u8)(pn >> 8), 0, 0xFE, 0xFF, 0xFF, ecc_gen[0], ecc_gen[1], ecc_gen[2], 0, 0};
  spare.resize(32, 0xFF);
  EXPECT_EQ(PagesOf(kit, 238, 4).page[0], Swapped(Cat({main, spare})));
  // Small pages keep the base placement: LPCB pages 2 and 3 from logical block n + 2.
  EXPECT_EQ(PagesOf(kit, 240, 2).page[0], ImagePage(kit, 240, 2));
}

struct Gbbm2UpcbLarge : ::testing::Test {
  // 2048-word pages on an 8-bit bus: 2048 data and 64 spare bytes.
  SchemeKit kit{Geo(256, 4, 2048, 64, 8)};
  void Start(u32 location) {
    Settings(kit, location);
    kit.MakeImage();
    kit.Build(kId);
    ASSERT_EQ(kit.PowerUp({{{40, 240}, {}, {}, {}}}), 0);
  }
  // Image page with sectors 0, 1 and pieces 0, 1 from the PCB.
  Bytes Over(const Bytes& img, const Bytes& pcb512, const Bytes& piece) {
    return Cat({pcb512, pcb512, Slice(img, 1024, 1024), piece, piece, Slice(img, 2080, 32)});
  }
  Bytes Pcb512(const char* sig, u32 block) {
    Bytes b(512, 0xFF);
    std::copy(sig, sig + 8, b.begin());
    b[8] = 1, b[9] = 0, b[10] = (u8)block, b[11] = (u8)(block >> 8);
    std::fill(b.begin() + 12, b.begin() + 20, 0);
    return b;
  }
  const Bytes piece = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

TEST_F(Gbbm2UpcbLarge, PcbPagesKeepTheImageSectorsTwoAndThree) {
  Start(0);
  // Socket 0: UPCB#1 241, UPCB#2 242, LPCB 255; socket 1: 240, 241, 255.
  SocketPages u1 = PagesOf(kit, 238, 0), u2 = PagesOf(kit, 239, 0), l = PagesOf(kit, 240, 0);
  EXPECT_EQ(u1.page[0], Over(ImagePage(kit, 238, 0), Pcb512("ULOCKPCH", 242), piece));
  EXPECT_EQ(u2.page[0], Over(ImagePage(kit, 239, 0), Pcb512("ULOCKPCH", 241), piece));
  EXPECT_EQ(u2.page[1], Over(ImagePage(kit, 239, 0), Pcb512("ULOCKPCH", 240), piece));
  EXPECT_EQ(l.page[0], Over(ImagePage(kit, 240, 0), Pcb512("LOCKPCHD", 255), piece));
  // Page 1 of both UPCBs is the unlocked map assembly; page 2 on is blank.
  EXPECT_EQ(PagesOf(kit, 239, 1).page[0], PagesOf(kit, 238, 1).page[0]);
  EXPECT_EQ(Slice(PagesOf(kit, 240, 1).page[0], 0, 8), (Bytes{0xFE, 0xFC, 1, 0, 40, 0, 14, 0}));
  EXPECT_EQ(PagesOf(kit, 240, 2).page[0], Fill(2112, 0xFF));
}

TEST_F(Gbbm2UpcbLarge, LpcbFromTheLastImageBlock) {
  Start(1);
  const Bytes want = Over(ImagePage(kit, 255, 0), Pcb512("LOCKPCHD", 255), piece);
  EXPECT_EQ(PagesOf(kit, 240, 0).page[0], want);
  // Outside the request's window the page is fetched from the host.
  ImagePageInfo req = kit.Window(0, 241);
  BadBlockMgr::DATA_MODE_E mode;
  u8* p[4] = {};
  kit.host.image_calls.clear();
  kit.scheme->PageDataGet(240, 0, mode, p, req);
  EXPECT_EQ(Bytes(p[0], p[0] + 2112), want);
  ASSERT_EQ(kit.host.image_calls.size(), 1u);
  EXPECT_EQ(kit.host.image_calls[0].offset, 255u * 4 * 2112);
  // A read of the LPCB goes to image block N-1; outside the window it is refused.
  KitLayout r = kit.Walk(KitOp::Read);
  EXPECT_EQ(r.count, 241u);
  EXPECT_EQ(r.Page(0, 240, 1).image_offset, (s64)(255 * 4 + 1) * 2112);
  EXPECT_EQ(r.Page(0, 238, 1).image_offset, (s64)(238 * 4 + 1) * 2112);
  u8* q = nullptr;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->PageDataGetRead(240, 0, q, req); }), 40u);
}

TEST(Gbbm2Upcb, LocationOneNeedsTheWholeDeviceImage) {
  SchemeKit kit{Geo(256, 4, 1024, 32, 16)};
  kit.params.img_blocks = 250;
  Settings(kit, 1);
  kit.MakeImage();
  kit.Build(kId);
  ASSERT_EQ(kit.PowerUp(), 0);
  const u32 n = kit.As<BBMgr_GBBM2_UPCB>()->m_usUBABlkAmount;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { PagesOf(kit, n + 2, 0); }), 40u);
  ImagePageInfo req = kit.WholeWindow();
  u8* q = nullptr;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->PageDataGetRead(n + 2, 0, q, req); }), 40u);
  // Location 0 reads the LPCB back at image block n + 2.
  SchemeKit k0{Geo(256, 4, 1024, 32, 16)};
  Settings(k0, 2);
  k0.Build(kId);
  ASSERT_EQ(k0.PowerUp(), 0);
  KitLayout r = k0.Walk(KitOp::Read);
  EXPECT_EQ(r.count, 241u);
  EXPECT_EQ(r.Page(0, 240, 0).image_offset, (s64)240 * 4 * 2112);
}

}  // namespace

// MTK WCT/SE2/CS5 Style V310 (0xe8): the layout read from the image header,
// boot, code and file-system maps per socket, the generated pages in the
// device's sector layout with their BCH codes, and the re-mark page checks.
#include <gtest/gtest.h>

#include "BBMgr_MTK_WCT_V310.h"
#include "BchV310.h"
#include "SchemeKit.h"

namespace {

const u32 kMain = 2048, kSpare = 64, kPage = kMain + kSpare, kPpb = 4, kBlock = kPpb * kPage;

void Put32(std::vector<u8>& v, size_t at, u32 x) {
  for (int b = 0; b < 4; ++b) v[at + b] = (u8)(x >> (8 * b));
}
u32 Le32(const std::vector<u8>& v, size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | ((u32)v[at + 3] << 24);
}

BadBlockMgr::BB_SCHEME_PARAMS Geo(u8 bus = 8) {
  BadBlockMgr::BB_SCHEME_PARAMS p = {};
  p.dev_blocks = 64;
  p.img_blocks = 20;
  p.pages_per_block = kPpb;
  p.max_bad_blocks = 4;
  p.page_main_words = bus == 16 ? kMain / 2 : kMain;
  p.page_spare_words = bus == 16 ? kSpare / 2 : kSpare;
  p.bus_width = bus;
  return p;
}

// Header and tables in block 0: boot areas 1..2 (room 3) and 4 (room 2), the
// CBR image at 6 (one normal block, room 3), a mapped code image at 9..10, and
// one FS region at 12..15 (header 12, mapping table 13, data 14 and 15).
struct V310Job {
  SchemeKit kit;
  explicit V310Job(u8 bus = 8, u32 img1_flags = 0x01, u32 img1_count = 2) : kit(Geo(bus)) {
    kit.MakeImage();
    std::vector<u8>& img = kit.host.image;
    const u32 head[12] = {kMain | (8u << 16), 0, bus, 0x500 | (3u << 16), 1, 0, 0, 0, 64, 128, 256, 2 | (3u << 16)};
    for (u32 w = 0; w < 12; ++w) Put32(img, 4 * w, head[w]);
    const u32 boot[2][4] = {{1, 2, 0, 3}, {4, 1, 0, 2}};
    const u32 image[3][4] = {{6, 3, 0, 0}, {9, img1_count, img1_flags, 0}, {12, 4, 0x04, 0}};
    for (u32 i = 0; i < 2; ++i)
      for (u32 w = 0; w < 4; ++w) Put32(img, 64 + 16 * i + 4 * w, boot[i][w]);
    for (u32 i = 0; i < 3; ++i)
      for (u32 w = 0; w < 4; ++w) Put32(img, 128 + 16 * i + 4 * w, image[i][w]);
    Put32(img, 256, 30);
    for (u32 i = 0; i < 30; ++i) Put32(img, 260 + 4 * i, i);
    Put32(img, (size_t)6 * kBlock + 20, 1);  // normal CBR blocks
    const size_t rec = (size_t)12 * kBlock;
    const u32 r[12] = {1, 1, 8, 2, 0, 4, 0, 32, 0, 0, 0, 0};
    for (u32 w = 0; w < 12; ++w) Put32(img, rec + 4 * w, r[w]);
    for (u32 i = 0; i < 8; ++i) Put32(img, rec + 48 + 4 * i, (20 + i) << 8);
    for (u32 n = 1; n <= 4; ++n) kit.host.SocketStateSet(1, n);
    // A 16-bit device holds the same structures with the bytes of each word exchanged.
    if (bus == 16)
      for (size_t i = 0; i + 1 < img.size(); i += 2) std::swap(img[i], img[i + 1]);
  }
  std::vector<u8> Image(u32 block, u32 page) const {
    const u8* p = kit.host.image.data() + ((size_t)block * kPpb + page) * kPage;
    return std::vector<u8>(p, p + kPage);
  }
};

// Device sector layout of an image page.
std::vector<u8> Sectors(const std::vector<u8>& page) {
  std::vector<u8> out(kPage, 0xFF);
  for (u32 c = 0; c < 4; ++c) {
    std::copy_n(page.begin() + 512 * c, 512, out.begin() + 528 * c);
    std::copy_n(page.begin() + kMain + 16 * c, 16, out.begin() + 528 * c + 512);
  }
  return out;
}

// The BCH code of each sector, cells as the chunk read backwards.
std::vector<u8> WithBch(std::vector<u8> dev, SimHost& host) {
  ecc::BBMgr_MTK_WCT_V310::BchState st;
  st.host.api = &host;
  for (u32 c = 0; c < 4; ++c) {
    u8* chunk = dev.data() + 528 * c;
    std::vector<char> cells(4224);
    for (u32 i = 0; i < 528; ++i)
      for (u32 b = 0; b < 8; ++b) cells[4223 - (8 * i + b)] = (char)((chunk[i] >> b) & 1);
    ecc::BBMgr_MTK_WCT_V310::BCHECC_Init(st, 4, 512, 16, 8);
    ecc::BBMgr_MTK_WCT_V310::BCHECC_Encode(st, cells.data());
    for (u32 i = 0; i < 528; ++i) {
      u8 v = 0;
      for (u32 b = 0; b < 8; ++b) v = (u8)(v | ((cells[4223 - 8 * i - b] & 1) << b));
      chunk[i] = v;
    }
  }
  ecc::BBMgr_MTK_WCT_V310::BCHECC_DeInit(st);
  return dev;
}

const SocketBlocks kBad = {{{}, {7}, {21}, {63}}};

TEST(MtkWctV310, MapsPerSocket) {
  V310Job j;
  j.kit.Build(0xe8);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  const u32 want[4][16] = {
      {63, 0, 1, 699, 4, 699, 6, 7, 699, 9, 10, 699, 699, 27, 20, 21},
      {63, 0, 1, 699, 4, 699, 6, 8, 699, 9, 10, 699, 699, 27, 20, 21},
      {63, 0, 1, 699, 4, 699, 6, 7, 699, 9, 10, 699, 699, 27, 20, 24},
      {62, 0, 1, 699, 4, 699, 6, 7, 699, 9, 10, 699, 699, 27, 20, 21},
  };
  for (int s = 0; s < 4; ++s)
    for (u32 b = 0; b < 16; ++b) {
      const u32 w = want[s][b] == 699 ? 63 : want[s][b];
      EXPECT_EQ(j.kit.Translate(b)[s], w) << "socket " << s << " block " << b;
    }
  for (u32 b : {0u, 1u, 2u, 4u, 6u, 7u, 9u, 10u, 13u, 14u, 15u}) EXPECT_TRUE(j.kit.host.BlockSelected(1, b)) << b;
  for (u32 b : {3u, 5u, 8u, 11u, 12u, 16u}) EXPECT_FALSE(j.kit.host.BlockSelected(1, b)) << b;
}

TEST(MtkWctV310, CodePagesInSectorLayoutWithBch) {
  V310Job j;
  j.kit.Build(0xe8);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  // Boot layout: page 1 of boot area 0.
  std::vector<u8> brlyt = j.Image(1, 1);
  Put32(brlyt, 12, 16);
  Put32(brlyt, 16, 24);
  Put32(brlyt, 28, 16);
  Put32(brlyt, 32, 24);
  EXPECT_EQ(j.kit.Bytes(l.Page(0, 1, 1)), WithBch(Sectors(brlyt), j.kit.host));
  // CBR page, list page, space page of the CBR image.
  std::vector<u8> cbr = j.Image(6, 0);
  Put32(cbr, 64, 6);
  EXPECT_EQ(j.kit.Bytes(l.Page(1, 6, 0)), WithBch(Sectors(cbr), j.kit.host));
  std::vector<u8> list = j.Image(6, 2);
  Put32(list, 20, 5);
  Put32(list, 24, 6);
  Put32(list, 28, 8);
  Put32(list, 52, 36);
  Put32(list, 56, 43);
  EXPECT_EQ(j.kit.Bytes(l.Page(1, 6, 2)), WithBch(Sectors(list), j.kit.host));
  std::vector<u8> space = j.Image(6, 3);
  Put32(space, 8, 9);
  Put32(space, 12, 10);
  Put32(space, 16, 10);
  std::fill(space.begin() + 128, space.begin() + 144, 0xFF);
  u32 sum = 0;
  for (u32 w = 0; w < 67; ++w) sum += Le32(space, 4 * w);
  Put32(space, 268, sum);
  EXPECT_EQ(j.kit.Bytes(l.Page(1, 6, 3)), WithBch(Sectors(space), j.kit.host));
  // Mapping table of image 1: control indexes of blocks 10 and 11.
  std::vector<u8> mt = j.kit.Bytes(l.Page(0, 9, 0));
  EXPECT_EQ(Le32(mt, 0), 10u);
  EXPECT_EQ(Le32(mt, 4), 0xFFFFFFFFu);
  // Pages not generated still leave in the sector layout, without a new code.
  EXPECT_EQ(j.kit.Bytes(l.Page(0, 6, 1)), Sectors(j.Image(6, 1)));
  EXPECT_EQ(l.mode[6 * kPpb + 1], BadBlockMgr::DATA_MODE_SINGLE);
}

TEST(MtkWctV310, FileSystemTableChangedOnOneSocket) {
  V310Job j;
  j.kit.Build(0xe8);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  EXPECT_EQ(l.mode[13 * kPpb], BadBlockMgr::DATA_MODE_PER_SOCKET);
  std::vector<u8> mt = j.Image(13, 0);
  mt[2] = 4;   // data block 1 took reserve entry 4
  mt[3] = 0;
  mt[16] = 5;  // group 0 counter
  mt[17] = 0;
  EXPECT_EQ(j.kit.Bytes(l.Page(2, 13, 0)), WithBch(Sectors(mt), j.kit.host));
  EXPECT_EQ(j.kit.Bytes(l.Page(0, 13, 0)), Sectors(j.Image(13, 0)));
  EXPECT_EQ(l.mode[13 * kPpb + 1], BadBlockMgr::DATA_MODE_SINGLE);
}

TEST(MtkWctV310, RemarkPage) {
  V310Job j;
  j.kit.Build(0xe8);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  std::vector<u8> want(kPage, 0xFF);
  std::copy_n("REMARKED BLOCK", 14, want.begin());
  want[512] = 0x34;
  want[513] = 0x12;
  EXPECT_EQ(j.kit.Bytes(l.Page(0, 0, 0)), want);
  EXPECT_EQ(j.kit.Bytes(l.Page(2, 0, 1)), std::vector<u8>(kPage, 0xFF));
  EXPECT_EQ(l.Phys(3, 0), 62u);
}

TEST(MtkWctV310, HeaderAndTableErrors) {
  struct Case {
    size_t at;
    u32 value;
    const char* message;
  } cases[] = {
      {8, 8 | (1u << 8), "IM File is not supported"},
      {12, 0x400 | (3u << 16), "IM File is not supported"},
      {0, 2048 | (16u << 16), "IM File is unmatch with device"},
      {8, 16, "IM File is unmatch with device"},
      {64, 0, "DummyBlk shouldn't be programmed!"},                    // boot area 0 from block 0
      {128 + 8, 0x80, "B-Image is not the last code image"},
      {128 + 16 + 8, 0x11, "U-Image is not the last code image"},
      {(size_t)12 * 4 * kPage + 12, 9, "IM File Error.\n"},             // region beyond its image
  };
  for (const Case& c : cases) {
    V310Job j;
    Put32(j.kit.host.image, c.at, c.value);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { j.kit.Build(0xe8); }, &msg), 553u) << c.message;
    EXPECT_EQ(msg, c.message);
    EXPECT_EQ(j.kit.host.raises.back().file, "..\\BBMgr_MTK_WCT_V310");
  }
}

TEST(MtkWctV310, NotEnoughBlocks) {
  V310Job j;
  j.kit.Build(0xe8);
  // Both group-0 entries above the reserve start are bad, and so is the data block.
  SocketBlocks bad;
  bad[1] = {21, 24, 25, 26};
  EXPECT_EQ(j.kit.PowerUp(bad), 0);
  ASSERT_EQ(j.kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(j.kit.host.fail_reports[0].mask, 2u);
  EXPECT_EQ(j.kit.host.evt_log.back(), "Not enough blocks on SKT 3 \n");
}

TEST(MtkWctV310, RemarkedDevicesReadBack) {
  V310Job j;
  j.kit.Build(0xe8);
  BadBlockMgr* m = j.kit.scheme;
  EXPECT_EQ(m->BB_QueryStyle(), BBMARK_PAGECHECK);
  std::vector<u16> data(kPage, 0), mask(kPage, 0);
  int page = -1;
  m->BB_MarkQueryPage(1, 5, page, data.data(), mask.data());
  EXPECT_EQ(page, 0);
  EXPECT_EQ(data[512], 0x34);
  EXPECT_EQ(data[513], 0x12);
  EXPECT_EQ(mask[512], 0xFF00);
  // Socket 0 fresh (BI 0xFFFF everywhere); socket 1 re-marked on block 62, block 63 bad.
  std::vector<u16> res(kPage, 0);
  for (u32 b = 0; b < 64; ++b) {
    const u16 q0 = b >= 62 ? 0x2 : 0x0, q1 = b == 62 ? 0x0 : 0x3;
    res[512] = res[513] = q0;
    m->BB_MarkAnalyzePageResult(0, (int)b, res.data());
    res[512] = res[513] = q1;
    m->BB_MarkAnalyzePageResult(1, (int)b, res.data());
  }
  std::vector<u8> map(64, 0xEE);
  EXPECT_FALSE(m->BB_GetBadBlockInfo(map.data()));  // a fresh device: the engine scans
  EXPECT_EQ(j.kit.host.fail_reports.size(), 1u);     // re-marked socket 1 next to a fresh one
  EXPECT_EQ(j.kit.host.fail_reports[0].mask, 2u);
  EXPECT_EQ(j.kit.host.evt_log.back(), "BYTE 2 will to disable re-program ones\n");

  EXPECT_EQ(SchemeKit::RaiseCode([&] { m->BB_MarkAnalyzePageResult(0, 64, res.data()); }), 553u);
}

// The page checks of one block: BI word against 0xFFFF and the re-mark value
// (bits of the sockets whose word differs), factory mark of pages 0 and 1.
void Checks(BadBlockMgr* m, u32 block, u16 not_ffff, u16 not_remark, u16 mark_bad) {
  std::vector<u16> res(kPage, 0);
  const u16 v[4] = {not_ffff, not_remark, mark_bad, 0};
  for (int q = 0; q < 4; ++q) {
    std::vector<u16> data(kPage, 0), mask(kPage, 0);
    int page = -1;
    m->BB_MarkQueryPage(q, (int)block, page, data.data(), mask.data());
    const u32 w = q < 2 ? 512 : kMain;
    res[w] = res[w + 1] = v[q];
    m->BB_MarkAnalyzePageResult(q, (int)block, res.data());
    res[w] = res[w + 1] = 0;
  }
}

// The factory mark is read with the BI word: a factory-bad top block is passed
// over, so a programmed device under it is still found. A programmed device
// keeps no readable factory marks (its pages put sector data on the mark
// word), so a job of programmed devices is refused; next to a fresh device the
// programmed ones are failed and the engine scans the fresh one.
TEST(MtkWctV310, ProgrammedDevicesAreNotReprogrammed) {
  V310Job j;
  j.kit.Build(0xe8);
  BadBlockMgr* m = j.kit.scheme;
  EXPECT_EQ(m->BB_MarkGetNumPages(7), 4);
  std::vector<u16> data(kPage, 0), mask(kPage, 0xAAAA);
  int page = -1;
  m->BB_MarkQueryPage(3, 7, page, data.data(), mask.data());
  EXPECT_EQ(page, 1);
  EXPECT_EQ(data[kMain], 0xFF);
  EXPECT_EQ(mask[kMain], 0xFF00);
  EXPECT_EQ(mask[kMain + 1], 0xAAAA);  // one byte on an 8-bit bus

  // Sockets 0 and 1 fresh, socket 0 with factory-bad blocks 62 and 63 (BI
  // erased); sockets 2 and 3 programmed with the re-mark on 61, socket 3 with
  // factory-bad 62 and 63 above it (BI erased, mark bad) and programmed blocks
  // below whose mark words hold data.
  auto scan = [&] {
    for (u32 b = 0; b < 64; ++b) {
      const u16 remark = b == 61 ? 0xC : 0x0;
      const u16 top = b >= 62 ? 0x9 : 0x0;
      Checks(m, b, (u16)(b == 61 ? 0xC : b >= 62 ? 0x4 : 0x0), (u16)(0xF & ~remark),
             (u16)(top | (b < 61 ? 0xC : 0x0)));
    }
  };
  scan();
  std::vector<u8> map(64, 0xEE);
  EXPECT_FALSE(m->BB_GetBadBlockInfo(map.data()));
  ASSERT_EQ(j.kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(j.kit.host.fail_reports[0].mask, 0xCu);
  EXPECT_EQ(map[10], 0xEE);  // the engine's own scan fills it

  // The programmed sockets alone: refused.
  for (u32 n : {4u, 3u}) j.kit.host.SocketStateSet(0, n);
  for (u32 n : {2u, 1u}) j.kit.host.SocketStateSet(1, n);
  scan();
  std::string message;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { m->BB_GetBadBlockInfo(map.data()); }, &message), 553u);
  EXPECT_EQ(message, "Re-programming not supported: with \"bad block detection\" 1 or 2 the scheme reads its own "
            "bad-block word, which reads 0xFFFF on factory-bad blocks, so they would be programmed");
  EXPECT_EQ(j.kit.host.fail_reports.size(), 1u);
}

TEST(MtkWctV310, SixteenBitDeviceIsTheSameLayoutInWordOrder) {
  V310Job narrow, wide(16);
  narrow.kit.Build(0xe8);
  wide.kit.Build(0xe8);
  ASSERT_EQ(narrow.kit.PowerUp(kBad), 0);
  ASSERT_EQ(wide.kit.PowerUp(kBad), 0);
  KitLayout a = narrow.kit.Walk(), b = wide.kit.Walk();
  ASSERT_EQ(a.mode, b.mode);
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(a.PhysOf(s), b.PhysOf(s));
    for (u32 blk : {0u, 1u, 6u, 9u, 13u})
      for (u32 p = 0; p < kPpb; ++p) {
        std::vector<u8> x = narrow.kit.Bytes(a.Page(s, blk, p)), y = wide.kit.Bytes(b.Page(s, blk, p));
        for (size_t i = 0; i + 1 < y.size(); i += 2) std::swap(y[i], y[i + 1]);
        EXPECT_EQ(x, y) << "socket " << s << " block " << blk << " page " << p;
      }
  }
  // A field stands as bytes 1, 0, 3, 2 of its little-endian value.
  std::vector<u8> cbr = wide.kit.Bytes(b.Page(0, 6, 0));
  EXPECT_EQ(cbr[64], 0);
  EXPECT_EQ(cbr[65], 6);
}

TEST(MtkWctV310, RotatedCodeImage) {
  V310Job j(8, 0x40, 3);
  j.kit.Build(0xe8);
  ASSERT_EQ(j.kit.PowerUp(), 0);
  EXPECT_EQ(j.kit.Translate(9)[0], 11u);
  EXPECT_EQ(j.kit.Translate(10)[0], 9u);
  EXPECT_EQ(j.kit.Translate(11)[0], 10u);
  // Its mapping table lists the control indexes of blocks 10..12.
  KitLayout l = j.kit.Walk();
  std::vector<u8> mt = j.kit.Bytes(l.Page(0, 9, 0));
  EXPECT_EQ(Le32(mt, 0), 9u);
  EXPECT_EQ(Le32(mt, 4), 10u);
}

}  // namespace

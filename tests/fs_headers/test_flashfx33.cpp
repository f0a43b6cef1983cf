// FlashFX Pro 3.3: "dBBM5.00" header, header blocks and replacements.
#include <gtest/gtest.h>

#include <map>

#include "BBMgrDatalight_v33.h"
#include "BBMgrDatalight_v33_BCM5892.h"
#include "BBMgr_Datalight_FlashFX_Tera.h"
#include "Hamming.h"
#include "Kit11.h"

using namespace kit11;

namespace {

// Reflected CRC-32, one bit at a time: the register starts as all ones and is inverted at the end,
// so empty input gives 0. The term 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, which applies the polynomial without a branch.
u32 Crc32Bitwise(const std::vector<u8>& d) {
  u32 crc = 0xFFFFFFFFu;
  for (u8 b : d) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The header as the target reads it, built from the field list.
std::vector<u8> ExpectedHeader(u32 N, u32 RA, u32 ppb, u8 log2main, u32 serial, u32 next,
                               const std::map<u32, u32>& table) {
  // The header is 48 fixed bytes plus one 4-byte entry for each of the RA reserve blocks: RA = 26
  // gives 152 bytes, RA = 8 gives 80. Entries that the table leaves out stay 0xFFFFFFFF.
  std::vector<u8> h(48 + 4 * RA, 0xFF);
  const char* sig = "dBBM5.00";
  for (int i = 0; i < 8; ++i) h[i] = (u8)sig[i];
  le32_put(&h[8], serial);
  le32_put(&h[12], 12);
  le16_put(&h[16], (u16)ppb);
  h[18] = log2main;
  h[19] = 0;
  le16_put(&h[20], (u16)RA);
  h[22] = h[23] = 0;
  le32_put(&h[24], N - RA);
  le32_put(&h[28], RA);
  le32_put(&h[32], 1);
  // The block number is cut to 24 bits, so byte 39 is zero.
  le32_put(&h[36], next & 0xFFFFFF);
  le32_put(&h[40], 0);
  // The CRC covers its own field as zero, so this must be cleared before the sum is taken and
  // filled in last, after the table.
  le32_put(&h[44], 0);
  // The table runs downward from the top of the device: block N - 1 is at byte 48, N - 2 at 52,
  // and the lowest reserve block N - RA in the last four bytes. A key of N would land on the CRC
  // field.
  for (auto& e : table) le32_put(&h[44 + 4 * (N - e.first)], e.second);
  le32_put(&h[44], Crc32Bitwise(h));
  return h;
}

template <class T = BBMgrDatalight_v33>
std::vector<u8> HeaderOf(SchemeKit& kit, int s) {
  // T must be the class that the kit was built with, since the buffer and its length are read from
  // that object. The bytes come back in stream order, whatever the bus width.
  auto* v = kit.As<T>();
  std::vector<u8> raw(v->m_pHeaderBuf[s], v->m_pHeaderBuf[s] + v->m_HeaderBytes);
  return Logical(raw, kit.params.bus_width);
}

TEST(FlashFX33, DeviceHeaderGoldenBytes) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  kit.Set("Serial Number", 0x12345678);
  ASSERT_TRUE(kit.Build(0xce));
  ASSERT_EQ(kit.PowerUp(), 0);
  std::vector<u8> h = HeaderOf(kit, 0);
  ASSERT_EQ(h.size(), 152u);
  // Written out by hand as a check that does not lean on ExpectedHeader: 64 pages per block, log2
  // of 2048 = 11, 26 reserve blocks, and 1024 - 26 = 998 = 0x3E6 blocks before them.
  const std::vector<u8> mid = {0x40, 0x00, 0x0B, 0x00, 0x1A, 0x00, 0x00, 0x00, 0xE6, 0x03, 0x00, 0x00};
  EXPECT_EQ(std::vector<u8>(h.begin() + 16, h.begin() + 28), mid);
  EXPECT_EQ(h, ExpectedHeader(1024, 26, 64, 11, 0x12345678, 1023, {{1023, 0x100003FF}, {1022, 0x100003FE}}));
  EXPECT_EQ(kit.Translate(1022)[3], 1022u);
  EXPECT_TRUE(Logged(kit, "Please note the blocks from #1000 to #1023 of data file will be truncated as this is bad "
                          "block reserved area!\n"));
  EXPECT_TRUE(Logged(kit, "Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n"));
  // 1000..1023 but 1022 deselected, then 1022 selected.
  u32 off = 0;
  for (auto& c : kit.host.block_enable_sets)
    if (!c.on) {
      ++off;
      EXPECT_TRUE(c.block >= 1000 && c.block <= 1023 && c.block != 1022) << c.block;
    }
  // The 24 blocks from 1000 to 1023 without the header block 1022 make 23. Block 1022 must be the
  // last one set, and set on.
  EXPECT_EQ(off, 23u);
  EXPECT_EQ(kit.host.block_enable_sets.back().block, 1022u);
  EXPECT_TRUE(kit.host.block_enable_sets.back().on);
}

// Header blocks, table and translation on 256 blocks (R = 6, RA = 8, 80-byte header).
TEST(FlashFX33, HeaderBlocksAndReplacements) {
  // F flags the table entries of the header block and its next block. A replacement's entry holds
  // the main block it stands for, and a bad reserve block holds its own number without the flag.
  const u32 N = 256, F = 0x10000000u;
  struct Case {
    const char* name;
    std::vector<u32> bad;
    u32 header, next;
    std::map<u32, u32> table;
    std::vector<std::pair<u32, u32>> translate;
  };
  // From 255 down, the first good block becomes the next block, the second the header block, and
  // later ones serve as replacements. With 255 bad, next is 254 and the header goes to 253, so
  // logical 254 is translated to 253. With 100 and 252 bad, block 253 takes 100 and 252 is passed
  // over.
  const std::vector<Case> cases = {
      {"none", {}, 254, 255, {{255, 255 | F}, {254, 254 | F}}, {{254, 254}, {100, 100}}},
      {"last block bad", {255}, 253, 254, {{255, 255}, {254, 254 | F}, {253, 253 | F}}, {{254, 253}}},
      {"block 100", {100}, 254, 255, {{255, 255 | F}, {254, 254 | F}, {253, 100}}, {{100, 253}, {101, 101}}},
      {"blocks 100 and 200",
       {100, 200},
       254,
       255,
       {{255, 255 | F}, {254, 254 | F}, {253, 100}, {252, 200}},
       {{100, 253}, {200, 252}}},
      {"bad reserve block skipped",
       {100, 252},
       254,
       255,
       {{255, 255 | F}, {254, 254 | F}, {253, 100}, {252, 252}},
       {{100, 253}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(Mid16());
    ASSERT_TRUE(kit.Build(0xce));
    ASSERT_EQ(kit.PowerUp({{c.bad, {}, {}, {}}}), 0);
    EXPECT_EQ(HeaderOf(kit, 0), ExpectedHeader(N, 8, 4, 9, 0, c.next, c.table));
    for (auto& t : c.translate) EXPECT_EQ(kit.Translate(t.first)[0], t.second) << t.first;
    EXPECT_EQ(kit.Translate(254)[1], 254u);
    EXPECT_TRUE(kit.host.fail_reports.empty());
  }
}

// The header goes into page 0 of the header block over the image page's main
// area; the spare area and the other pages are the image's.
TEST(FlashFX33, HeaderPageInTheWalk) {
  SchemeKit kit(Mid16());
  ASSERT_TRUE(kit.Build(0xce));
  ASSERT_EQ(kit.PowerUp({{{}, {255}, {}, {}}}), 0);
  KitLayout l = kit.Walk();
  EXPECT_EQ(l.Phys(0, 254), 254u);
  EXPECT_EQ(l.Phys(1, 254), 253u);
  EXPECT_EQ(l.mode[254 * 4], 1u);
  EXPECT_TRUE(l.Page(0, 254, 1).FromImage());
  for (int s : {0, 1}) {
    std::vector<u8> page = kit.Bytes(l.Page(s, 254, 0));
    ASSERT_EQ(page.size(), 528u);
    // An image page is 528 bytes, main and spare together, so block 254 starts at page 254 * 4.
    // Just the first 512 bytes are replaced below, which leaves the 16 spare bytes as the image
    // has them.
    std::vector<u8> want(kit.host.image.begin() + (254 * 4) * 528, kit.host.image.begin() + (254 * 4 + 1) * 528);
    std::vector<u8> header = HeaderOf(kit, s);
    // HeaderOf gives stream order; exchanging the pairs once more brings the header back to the
    // bus order of the walked page. The main area after its 80 bytes is 0xFF.
    std::vector<u8> raw_header = Logical(header, 16);
    for (u32 i = 0; i < 512; ++i) want[i] = i < raw_header.size() ? raw_header[i] : 0xFF;
    EXPECT_EQ(page, want);
  }
  // Pairs exchanged on the bus: "dB" stands as "Bd".
  EXPECT_EQ(kit.Bytes(l.Page(0, 254, 0))[0], 'B');
}

TEST(FlashFX33, SocketFailures) {
  {
    SchemeKit kit(Mid16());
    ASSERT_TRUE(kit.Build(0xce));
    // Of the blocks 250 to 255 only 250 is good, but the header and its next block need one each.
    // The socket is reported and power-up still returns 0.
    EXPECT_EQ(kit.PowerUp({{{251, 252, 253, 254, 255}, {}, {}, {}}}), 0);
    EXPECT_TRUE(Logged(kit, "FAILED to found m_HeaderPhyBlockNext at dut0"));
    ASSERT_EQ(kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(kit.host.fail_reports[0].mask, 1u);
  }
  {
    // Five main-area bad blocks: the fifth replacement would fall below the
    // reserve into image data; the socket fails instead.
    SchemeKit kit(Mid16());
    ASSERT_TRUE(kit.Build(0xce));
    // Blocks 10, 20, 30 and 40 take 253, 252, 251 and 250. Block 50 finds none left and keeps its
    // own number in the translation.
    EXPECT_EQ(kit.PowerUp({{{}, {10, 20, 30, 40, 50}, {}, {}}}), 0);
    EXPECT_TRUE(Logged(kit, "Reserved area too small for the bad blocks at dut1"));
    ASSERT_EQ(kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(kit.host.fail_reports[0].mask, 2u);
    EXPECT_EQ(kit.Translate(40)[1], 250u);
    EXPECT_EQ(kit.Translate(50)[1], 50u);
    std::vector<u8> h = HeaderOf(kit, 1);
    // Block 250 has table index 256 - 250 = 6, and the entry of the last replacement that fitted
    // is still written there.
    EXPECT_EQ(le32_get(&h[44 + 4 * 6]), 40u);
  }
  {
    // The same five bad blocks as in the first case, but the host refuses the failure report, and
    // the notify call then returns 1 instead of 0.
    SchemeKit kit(Mid16());
    ASSERT_TRUE(kit.Build(0xce));
    kit.host.report_false_always = true;
    kit.scheme->NewDevicesNotify();
    for (u32 b : {251u, 252u, 253u, 254u, 255u}) kit.scheme->ReportBadBlock(1, b);
    EXPECT_EQ(kit.scheme->BadBlocksReadNotify(), 1);
  }
}

TEST(FlashFX33, ReserveSettingAndShortImage) {
  struct Case {
    u32 setting;  // 0: none
    u32 img;
    u32 R;
    u32 deselected;
    bool warning;
  };
  // A setting of 40 is taken as the reserve size, while 1024, the whole device, falls back to the
  // 24 used without a setting. The deselected count is the reserve blocks inside the image less
  // the header block: 40 - 1, 24 - 1, and 10 - 1 for the short image.
  const std::vector<Case> cases = {
      {40, 1024, 40, 39, false},
      {1024, 1024, 24, 23, false},
      {0, 1010, 24, 9, true},  // only 1000..1009 lie in the image, 1008 carries the header
  };
  for (const Case& c : cases) {
    BadBlockMgr::BB_SCHEME_PARAMS p = SchemeKit::DeviceGeometry();
    p.img_blocks = c.img;
    SchemeKit kit(p);
    if (c.setting) kit.Set("BB: max allowed", c.setting);
    ASSERT_TRUE(kit.Build(0xce));
    EXPECT_EQ(kit.scheme->m_blk_bad_max, c.R);
    EXPECT_EQ(kit.As<BBMgrDatalight_v33>()->m_HeaderBytes, 48 + 4 * (c.R + 2));
    u32 off = 0;
    for (auto& e : kit.host.block_enable_sets) off += e.on ? 0 : 1;
    EXPECT_EQ(off, c.deselected);
    // The header's logical block follows the image length, not the device: 1010 - 2 = 1008.
    EXPECT_EQ(kit.host.block_enable_sets.back().block, c.img - 2);
    const bool warned = Logged(kit,
                               "WARNNING!!!!Only #1010 blocks had been supported by the algo while this chips has #1024 "
                               "blocks, Please note the block#1008th within your data file have to be empty, otherwise "
                               "this BBM CANNOT work properly!\n");
    EXPECT_EQ(warned, c.warning);
  }
}

// 256 blocks, 2048 + 64 bytes on a 16-bit bus.
BadBlockMgr::BB_SCHEME_PARAMS Large16() { return Geometry(256, 4, 1024, 32, 16); }

// The chunk code as stored: the complement of the low three bytes.
void PutCode(std::vector<u8>& spare, u32 at, const u8* data) {
  // Reads 512 bytes from data and stores the low byte of the code first; the top byte of the
  // 32-bit result is dropped.
  const u32 v = NANDCalcSwEcc(data, 512);
  spare[at] = (u8)~v;
  spare[at + 1] = (u8)~(v >> 8);
  spare[at + 2] = (u8)~(v >> 16);
}

// The header page of a walk in logical order, and the image page it was built on.
std::vector<u8> WalkedHeaderPage(SchemeKit& kit, u32 logical, int s, std::vector<u8>* image_page) {
  KitLayout l = kit.Walk();
  const u32 pb = kit.PageBytes();
  // The image is laid out by logical block, so the offset uses the logical number even where the
  // socket's header sits on another physical block.
  const size_t at = (size_t)logical * kit.params.pages_per_block * pb;
  *image_page = Logical(std::vector<u8>(kit.host.image.begin() + at, kit.host.image.begin() + at + pb), 16);
  return Logical(kit.Bytes(l.Page(s, logical, 0)), 16);
}

TEST(FlashFX33BCM5892, HeaderPageSpare) {
  SchemeKit kit(Large16());
  ASSERT_TRUE(kit.Build(0xd0));
  ASSERT_EQ(kit.PowerUp({{{}, {}, {40}, {}}}), 0);
  EXPECT_TRUE(Logged(kit, "ECC result store from #32 byte of spare area, 0 based.\n"));
  std::vector<u8> image;
  std::vector<u8> got = WalkedHeaderPage(kit, 254, 2, &image);
  std::vector<u8> want = image;
  const std::vector<u8> header = HeaderOf(kit, 2);
  for (u32 i = 0; i < 2048; ++i) want[i] = i < header.size() ? header[i] : 0xFF;
  // The expected spare area starts from the image's bytes, so whatever is not overwritten below,
  // byte 0 included, has to come through unchanged.
  std::vector<u8> spare(want.begin() + 2048, want.end());
  spare[1] = 0x0F;
  spare[2] = 0x42, spare[3] = 0x64, spare[4] = 0xD9, spare[5] = 0x12;
  // Four codes of three bytes fill spare bytes 32 to 43, one for each 512-byte chunk of the main
  // area as it stands with the header in it.
  for (u32 k = 0; k < 4; ++k) PutCode(spare, 32 + 3 * k, &want[512 * k]);
  // The spare area gets a code of its own: its first 32 bytes, padded with 0xFF to the 512 that
  // the code works on. Bytes 1 to 5 must be set before this copy.
  std::vector<u8> block(512, 0xFF);
  std::copy(spare.begin(), spare.begin() + 32, block.begin());
  const u32 v = NANDCalcSwEcc(block.data(), 512);
  const u8 y = (u8)~(v >> 8), z = (u8)~(v >> 16);
  spare[44] = (u8)~v;
  // Only 12 bits of this code are kept. The byte joins the high half of y, as its low half, with
  // the low half of z: y = 0xAB and z = 0xCD give 0xDA.
  spare[45] = (u8)((y >> 4) | ((z << 4) & 0xF0));
  std::copy(spare.begin(), spare.end(), want.begin() + 2048);
  EXPECT_EQ(got, want);
  // The header itself is the 3.3 one: block 40 replaced by block 253.
  EXPECT_EQ(kit.Translate(40)[2], 253u);
  EXPECT_EQ(le32_get(&header[44 + 4 * 3]), 40u);
}

TEST(FlashFX33BCM5892, EccStoreFromSetting) {
  struct Case {
    u32 value;
    u16 E;
    const char* warning;
  };
  // The two spare-code bytes after the four chunk codes must fit in 64 bytes.
  const std::vector<Case> cases = {
      {60, 32, "WARNNING! The value 60 of [ECC store from] is invalid, max #50 allowed\n"},
      {51, 32, "WARNNING! The value 51 of [ECC store from] is invalid, max #50 allowed\n"},
      {50, 50, nullptr},
  };
  // The codes take 4 * 3 + 2 = 14 bytes, so 50 is the last start that fits in 64. A larger value
  // is logged and replaced by 32, and the build still succeeds.
  for (const Case& c : cases) {
    SchemeKit kit(Large16());
    kit.Set("ECC store from", c.value);
    ASSERT_TRUE(kit.Build(0xd0));
    EXPECT_EQ(kit.As<BBMgrDatalight_v33_BCM5892>()->m_ECCStoreFrom_Byte, c.E);
    if (c.warning) {
      EXPECT_TRUE(Logged(kit, c.warning));
    }
  }
  SchemeKit small(Mid16());
  ASSERT_TRUE(small.Build(0xd0));
  EXPECT_EQ(small.As<BBMgrDatalight_v33_BCM5892>()->m_ECCStoreFrom_Byte, 8);
  // Other page sizes are refused when a header page is built.
  SchemeKit odd(Geometry(256, 4, 512, 16, 16));
  // Pages of 1024 bytes pass the build and the power-up; the raise comes from the walk.
  ASSERT_TRUE(odd.Build(0xd0));
  ASSERT_EQ(odd.PowerUp(), 0);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { odd.Walk(); }, &msg), 553u);
  EXPECT_EQ(msg, "Page size note supported yet!\n");
}

TEST(FlashFXTera, HeaderInTheUpperBlock) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  kit.Set("ECC store from", 8);
  ASSERT_TRUE(kit.Build(0x107));
  EXPECT_EQ(kit.scheme->m_blk_bad_max, 20u);
  ASSERT_EQ(kit.PowerUp({{{}, {1022}, {}, {}}}), 0);
  // Here the header takes the top block and its next block lies below it, the reverse of the 3.3
  // scheme. With 1022 bad on socket 1, the header stays at 1023 and next moves to 1021.
  const u32 F = 0x10000000u;
  EXPECT_EQ(HeaderOf<BBMgr_Datalight_FlashFX_Tera>(kit, 0),
            ExpectedHeader(1024, 22, 64, 11, 0, 1022, {{1023, 1023 | F}, {1022, 1022 | F}}));
  EXPECT_EQ(HeaderOf<BBMgr_Datalight_FlashFX_Tera>(kit, 1),
            ExpectedHeader(1024, 22, 64, 11, 0, 1021, {{1023, 1023 | F}, {1022, 1022}, {1021, 1021 | F}}));
  EXPECT_EQ(kit.Translate(1023)[0], 1023u);
  EXPECT_EQ(kit.Translate(1023)[1], 1023u);
  EXPECT_EQ(kit.host.block_enable_sets.back().block, 1023u);
  u32 off = 0;
  for (auto& e : kit.host.block_enable_sets) off += e.on ? 0 : 1;
  EXPECT_EQ(off, 19u);
}

TEST(FlashFXTera, HeaderPageSpare) {
  SchemeKit kit(Large16());
  kit.Set("ECC store from", 20);
  ASSERT_TRUE(kit.Build(0x107));
  ASSERT_EQ(kit.PowerUp({{{9}, {}, {}, {}}}), 0);
  EXPECT_EQ(kit.Translate(255)[0], 255u);
  EXPECT_EQ(kit.Translate(9)[0], 253u);
  std::vector<u8> image;
  std::vector<u8> got = WalkedHeaderPage(kit, 255, 0, &image);
  std::vector<u8> want = image;
  const std::vector<u8> header = HeaderOf<BBMgr_Datalight_FlashFX_Tera>(kit, 0);
  // 48 + 4 * 7 = 76 bytes, a reserve area of seven blocks. The header is on 255 and next on 254,
  // so block 9 takes 253.
  ASSERT_EQ(header.size(), 76u);
  for (u32 i = 0; i < 2048; ++i) want[i] = i < header.size() ? header[i] : 0xFF;
  std::vector<u8> spare(want.begin() + 2048, want.end());
  // Unlike the BCM5892 page, byte 0 is forced to 0xFF, and bytes 44 and 45 are constants, not a
  // code over the spare area.
  spare[0] = 0xFF, spare[1] = 0x0F;
  spare[2] = 0x42, spare[3] = 0x64, spare[4] = 0xD9, spare[5] = 0x12;
  spare[44] = spare[45] = 0xC2;
  for (u32 k = 0; k < 4; ++k) PutCode(spare, 20 + 3 * k, &want[512 * k]);
  std::copy(spare.begin(), spare.end(), want.begin() + 2048);
  EXPECT_EQ(got, want);
}

TEST(FlashFXTera, EccStoreFromRequired) {
  struct Case {
    bool set;
    u32 value;
    u32 code;
    const char* message;
  };
  // This scheme has no default to fall back on: a missing or too large value ends the build with a
  // raise. Only the four chunk codes must fit, so the limit is 64 - 12 = 52. Code 0 means that
  // nothing was raised.
  const std::vector<Case> cases = {
      {false, 0, 545, "<<ECC store from>> missed, check Database !!!"},
      {true, 53, 545, "WARNNING! The value 53 of [ECC store from] is invalid, max #52 allowed\n"},
      {true, 52, 0, ""},
  };
  for (const Case& c : cases) {
    SchemeKit kit(Large16());
    if (c.set) kit.Set("ECC store from", c.value);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x107); }, &msg), c.code);
    EXPECT_EQ(msg, c.message);
  }
}

}  // namespace

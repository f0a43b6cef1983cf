// The i.MX28 boot-area scheme: DBBT and list pages per socket, the FCB check,
// boot-area bad blocks left unprogrammed, and the DBBT search at power-up.
#include <gtest/gtest.h>

#include "BBMgr_GMPF_NFC_IMX28_BBT.h"
#include "BchImx28.h"
#include "Crc.h"
#include "Schemes8Kit.h"

namespace {

namespace bch = ecc::BBMgr_GMPF_NFC_IMX28_BBT;

// Slot 0 is filled completely by the boot area, so it has no spare block; the last slot ends on
// the device's last block and leaves spares behind its 800 data blocks.
const std::vector<Part> kParts = {{0, 7, 8}, {8, 99, 80}, {100, 1023, 800}};

// Owns the encoder state for the expected pages. The state keeps a pointer to `host`, which must
// be set before SetUpEncoder; the release runs in the destructor body, while both members still
// exist.
struct Encoder {
  Encoder() {
    st.host.api = &host;
    bch::SetUpEncoder(st);
  }
  ~Encoder() { bch::ReleaseEncoder(st); }
  std::vector<u8> Parity(const u8* data, int offset) {
    // Eight correctable bits times 13 bits per field element make 104 bits, hence 13 parity bytes
    // per 512-byte chunk.
    u8 e[13];
    bch::BCH_8bits_m13(st, data, e, offset);
    return std::vector<u8>(e, e + 13);
  }
  // A page is 10 leading bytes and four units of 512 data plus 13 parity bytes, 10 + 4 * 525 =
  // 2110, so the last two bytes are outside the code. Call it after all data bytes are final and
  // before the pair swap.
  void AddParity(std::vector<u8>& page) {
    for (u32 c = 0; c < 4; ++c) {
      std::vector<u8> e = Parity(&page[10 + 525 * c], (int)(512 * c));
      std::copy(e.begin(), e.end(), page.begin() + 10 + 525 * c + 512);
    }
  }
  SimHost host;
  bch::BchState st;
};

// Chunk data whose parity reads 92 2A BD at bytes 0..2 and 22 28 92 at 10..12:
// the parity is linear in the data bits, so a combination of single bits does.
std::vector<u8> KnownLastChunk(Encoder& enc) {
  const u8 want[6] = {0x92, 0x2A, 0xBD, 0x22, 0x28, 0x92};
  const int at[6] = {0, 1, 2, 10, 11, 12};
  // 400 unknown bits for 48 equations leave plenty of choice; they fit in the first 50 bytes, and
  // the rest of the chunk stays zero.
  const int kBits = 400;
  std::vector<std::vector<u8>> cols;  // 48 target bits per data bit
  for (int i = 0; i < kBits; ++i) {
    std::vector<u8> d(512, 0);
    d[i / 8] = (u8)(1u << (i % 8));
    std::vector<u8> e = enc.Parity(d.data(), 1536);
    std::vector<u8> c(48);
    // Row r is bit r % 8 of wanted byte r / 8; row 10, for instance, is bit 2 of parity byte 1.
    // The target column below uses the same numbering.
    for (int r = 0; r < 48; ++r) c[r] = (e[at[r / 8]] >> (r % 8)) & 1;
    cols.push_back(c);
  }
  // Gaussian elimination on [cols | target] over GF(2).
  std::vector<std::vector<u8>> rows(48, std::vector<u8>(kBits + 1));
  for (int r = 0; r < 48; ++r) {
    for (int i = 0; i < kBits; ++i) rows[r][i] = cols[i][r];
    rows[r][kBits] = (want[r / 8] >> (r % 8)) & 1;
  }
  std::vector<int> pivot(48, -1);
  int row = 0;
  for (int c = 0; c < kBits && row < 48; ++c) {
    int p = -1;
    for (int r = row; r < 48; ++r)
      if (rows[r][c]) p = r;
    // No remaining row has this bit, so the column stays free and its data bit is left at 0.
    if (p < 0) continue;
    std::swap(rows[p], rows[row]);
    // Clearing the column above the pivot as well as below it means no back substitution is
    // needed; k runs up to kBits so that the target column follows along.
    for (int r = 0; r < 48; ++r)
      if (r != row && rows[r][c])
        for (int k = 0; k <= kBits; ++k) rows[r][k] ^= rows[row][k];
    pivot[row++] = c;
  }
  std::vector<u8> d(512, 0);
  // With the free bits at 0, each pivot bit is simply its row's target value.
  for (int r = 0; r < row; ++r)
    if (rows[r][kBits]) d[pivot[r] / 8] |= (u8)(1u << (pivot[r] % 8));
  return d;
}

// Eight pages per block: the list page is page 4.
BadBlockMgr::BB_SCHEME_PARAMS Geo28() {
  BadBlockMgr::BB_SCHEME_PARAMS p = TableGeo();
  p.pages_per_block = 8;
  return p;
}

struct Imx28 {
  Imx28() : kit(Geo28()) {
    SetParts(kit, kParts);
    kit.fail_disables_socket = false;
    kit.MakeImage();
  }
  // Puts a DBBT page into image block 4, page 0.
  std::vector<u8> PlaceDbbt(Encoder& enc) {
    // The offset is block 4 * 8 pages * 2112 bytes = 67584 and holds only for the page count set
    // in Geo28. Parity is not filled in here, so the returned copy still needs AddParity.
    u8* p = kit.host.image.data() + (size_t)4 * 8 * 2112;
    const u8 sig[4] = {'D', 'B', 'B', 'T'};
    // Byte 14 follows the 10 leading bytes and the 4 checksum bytes.
    std::copy(sig, sig + 4, p + 14);
    // The last chunk must have the known parity, because power-up compares it and raises 552 on
    // another result; ImageAndSettingErrors covers that case.
    std::vector<u8> last = KnownLastChunk(enc);
    std::copy(last.begin(), last.end(), p + 10 + 525 * 3);
    return std::vector<u8>(p, p + 2112);
  }
  SchemeKit kit;
};

TEST(Imx28, DbbtAndListPagesPerSocket) {
  Encoder enc;
  Imx28 m;
  const std::vector<u8> image_dbbt = m.PlaceDbbt(enc);
  {  // the last chunk really gives the known parity
    std::vector<u8> e = enc.Parity(&image_dbbt[10 + 525 * 3], 1536);
    EXPECT_EQ(std::vector<u8>(e.begin(), e.begin() + 3), (std::vector<u8>{0x92, 0x2A, 0xBD}));
  }
  m.kit.Set("iMX DBBT Create?", 1);
  m.kit.Set("iMX DBBT last partition included in DBBT", 3);
  m.kit.Build(0x119);
  m.kit.PowerUp({{{5, 700}, {}, {}, {}}});
  for (u32 b = 4; b < 8; ++b) {
    PageOut out = GetPage(m.kit, b, 0);
    if (b == 5) {
      EXPECT_EQ(out.p[0], nullptr);  // socket 0's bad boot block: no data
      continue;
    }
    for (int s : {0, 1}) {
      // Socket 0 has the two bad blocks 5 and 700, socket 1 has none, so the same image page must
      // come out different per socket.
      const u32 n = s == 0 ? 2 : 0;
      std::vector<u8> want = image_dbbt;
      le32_put(&want[22], n);
      le32_put(&want[26], 1);
      // The sum covers 14..521, the rest of chunk 0, and goes to 10..13. The order is fixed:
      // counts, then the checksum over them, then parity over the checksum, then the swap, which
      // here moves the parity bytes too.
      ecc::BBMgr_GMPF_NFC_IMX28_BBT::ComputeCheckSum_IMX28(want.data(), &want[10], 14, 508);
      enc.AddParity(want);
      for (size_t i = 0; i < want.size(); i += 2) std::swap(want[i], want[i + 1]);
      EXPECT_EQ(Bytes(out.p[s], 2112), want) << b << " " << s;

      std::vector<u8> list(2112, 0);
      // Byte 0 stays 0 and only 1..9 are 0xFF. The count stands at 14 and the block numbers follow
      // from 18, four little-endian bytes apiece.
      std::fill(list.begin() + 1, list.begin() + 10, 0xFF);
      le32_put(&list[14], n);
      if (s == 0) {
        le32_put(&list[18], 5);
        le32_put(&list[22], 700);
      }
      // Byte 1024 is data of the second chunk (535..1046), so it has to be set before the parity
      // is added.
      list[1024] = 0xFF;
      enc.AddParity(list);
      for (size_t i = 0; i < list.size(); i += 2) std::swap(list[i], list[i + 1]);
      EXPECT_EQ(Bytes(GetPage(m.kit, b, 4).p[s], 2112), list) << b << " " << s;
    }
  }
  EXPECT_EQ(GetPage(m.kit, 4, 1).p[0], ImagePage(m.kit, 4, 1));
  EXPECT_EQ(m.kit.Translate(5)[0], 5u);   // boot area keeps its place
  EXPECT_EQ(m.kit.Translate(700)[0], 701u);
}

// The setting counts partitions from 1: a value of 2 stops at block 99, so bad block 700 drops out
// and count and list hold block 5 alone. Block 6 is read because block 5 has no data on this
// socket.
TEST(Imx28, LastPartitionLimitsTheCount) {
  Encoder enc;
  Imx28 m;
  m.PlaceDbbt(enc);
  m.kit.Set("iMX DBBT Create?", 1);
  m.kit.Set("iMX DBBT last partition included in DBBT", 2);  // ends at 99
  m.kit.Build(0x119);
  m.kit.PowerUp({{{5, 700}, {}, {}, {}}});
  std::vector<u8> l = Bytes(GetPage(m.kit, 6, 4).p[0], 2112);
  for (size_t i = 0; i < l.size(); i += 2) std::swap(l[i], l[i + 1]);
  EXPECT_EQ(std::vector<u8>(l.begin() + 14, l.begin() + 22), (std::vector<u8>{1, 0, 0, 0, 5, 0, 0, 0}));
  std::vector<u8> d = Bytes(GetPage(m.kit, 6, 0).p[0], 2112);
  for (size_t i = 0; i < d.size(); i += 2) std::swap(d[i], d[i + 1]);
  EXPECT_EQ(std::vector<u8>(d.begin() + 22, d.begin() + 30), (std::vector<u8>{1, 0, 0, 0, 1, 0, 0, 0}));
}

// The three errors arise at different stages: a missing signature and a partition ending past
// block 1023 already stop Build, while a wrong last chunk passes Build and is only caught in
// PowerUp.
TEST(Imx28, ImageAndSettingErrors) {
  {
    Imx28 m;
    m.kit.Set("iMX DBBT Create?", 1);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.kit.Build(0x119); }, &msg), 553u);
    EXPECT_EQ(msg, "Image: DBBT signature incorrect");
  }
  {
    Imx28 m;
    m.kit.Set("iMX DBBT Create?", 1);
    u8* p = m.kit.host.image.data() + (size_t)4 * 8 * 2112;
    const u8 sig[4] = {'D', 'B', 'B', 'T'};
    std::copy(sig, sig + 4, p + 14);  // last chunk not the known one
    m.kit.Build(0x119);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.kit.PowerUp(); }, &msg), 552u);
    EXPECT_EQ(msg, "DBBT->ECC Generation error!");
  }
  {
    SchemeKit k(TableGeo());
    SetParts(k, {{0, 1025, 8}});
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { k.Build(0x119); }, &msg), 553u);
    EXPECT_EQ(msg, "Partition End Address exceeds device size.");
    EXPECT_TRUE(HasLinePrefix(k, "Partition Table Error: Partition End Address exceeds device size 0  1024 1025"));
  }
}

// FCB in image block 0: checksum over 16..523 and a 5-bit code per byte 512 on.
void PlaceFcb(SchemeKit& kit, bool good_code) {
  u8* p = kit.host.image.data();
  for (u32 i = 12; i < 524; ++i) {
    const u32 d = p[i];
    auto bit = [d](int k) { return (d >> k) & 1u; };
    // Each code bit is the parity of a fixed set of data bits. Byte 0x01 sets only bit 0, which is
    // in the last three sums, giving 4 + 8 + 16 = 0x1C.
    p[i + 512] = (u8)((bit(6) ^ bit(5) ^ bit(3) ^ bit(2)) | (bit(7) ^ bit(5) ^ bit(4) ^ bit(2) ^ bit(1)) << 1 |
                      (bit(7) ^ bit(6) ^ bit(5) ^ bit(1) ^ bit(0)) << 2 | (bit(7) ^ bit(4) ^ bit(3) ^ bit(0)) << 3 |
                      (bit(6) ^ bit(4) ^ bit(3) ^ bit(2) ^ bit(1) ^ bit(0)) << 4);
  }
  // The codes at 524..1035 lie outside the summed range, so writing them first does not disturb
  // the checksum.
  ecc::BBMgr_GMPF_NFC_IMX28_BBT::ComputeCheckSum_IMX28(p, p + 12, 16, 508);
  // The code bytes of 12..15 depend on the checksum just written.
  for (u32 i = 12; i < 16; ++i) {
    const u32 d = p[i];
    auto bit = [d](int k) { return (d >> k) & 1u; };
    p[i + 512] = (u8)((bit(6) ^ bit(5) ^ bit(3) ^ bit(2)) | (bit(7) ^ bit(5) ^ bit(4) ^ bit(2) ^ bit(1)) << 1 |
                      (bit(7) ^ bit(6) ^ bit(5) ^ bit(1) ^ bit(0)) << 2 | (bit(7) ^ bit(4) ^ bit(3) ^ bit(0)) << 3 |
                      (bit(6) ^ bit(4) ^ bit(3) ^ bit(2) ^ bit(1) ^ bit(0)) << 4);
  }
  // Byte 600 is the code of data byte 600 - 512 = 88; one flipped bit there leaves data and
  // checksum intact.
  if (!good_code) p[600] ^= 0x01;
}

// Case 0 has a good FCB, case 1 a damaged code, case 2 an untouched image, which passes without
// error or log line. The image changes after PowerUp, so the check must run when the page is
// fetched.
TEST(Imx28, FcbCheck) {
  for (int c = 0; c < 3; ++c) {
    Imx28 m;
    m.kit.Build(0x119);
    m.kit.PowerUp();
    if (c < 2) PlaceFcb(m.kit, c == 0);
    std::string msg;
    const u32 code = SchemeKit::RaiseCode([&] { GetPage(m.kit, 0, 0); }, &msg);
    EXPECT_EQ(code, c == 1 ? 552u : 0u) << c;
    if (c == 1) {
      EXPECT_EQ(msg, "FCB ECC error in Image!");
    }
    EXPECT_EQ(HasLinePrefix(m.kit, "FCB  Blk:0 P:0 S:840 ECC-SED"), c == 0);
  }
}

TEST(Imx28, DbbtSearchAtPowerUp) {
  Encoder enc;
  Imx28 w;
  w.PlaceDbbt(enc);
  w.kit.Set("iMX DBBT Create?", 1);
  w.kit.Build(0x119);
  w.kit.PowerUp({{{300, 301}, {}, {}, {}}});
  const std::vector<u8> dbbt = Bytes(GetPage(w.kit, 4, 0).p[0], 2112);
  const std::vector<u8> list = Bytes(GetPage(w.kit, 4, 4).p[0], 2112);

  // The reader job is never powered up through the kit; the calls below go through the read-back
  // by hand: prepare, analyze each page, then ask for the result.
  Imx28 r;
  r.kit.SetActiveDuts(0x3);
  r.kit.Build(0x119);
  BadBlockMgr* s = r.kit.scheme;
  int block = 0, page = 0;
  EXPECT_TRUE(s->BB_TableQueryPage(4, block, page));
  EXPECT_EQ(block, 5);
  EXPECT_EQ(page, 4);
  // Index 24 is the last one accepted and 25 is refused.
  EXPECT_TRUE(s->BB_TableQueryPage(24, block, page));
  EXPECT_EQ(block, 10);
  EXPECT_FALSE(s->BB_TableQueryPage(25, block, page));
  s->BB_InitialHandleBBMark();
  std::vector<u16> erased = AsWords(std::vector<u8>(2112, 0xFF), 16);
  std::vector<u16> wd = AsWords(dbbt, 16), wl = AsWords(list, 16);
  for (int i = 0; i < s->BB_TableGetNumPages(); ++i) {
    s->BB_TableQueryPage(i, block, page);
    u16* bufs[4] = {erased.data(), erased.data(), erased.data(), erased.data()};
    // The table page and the list page are offered from different blocks, so the scheme has to
    // join the two. Only socket 0 sees them, which is why scan[300] is 1 and socket 1 is reported
    // with mask 1 << 1 = 2.
    if (block == 4 && page == 0) bufs[0] = wd.data();
    if (block == 5 && page == 4) bufs[0] = wl.data();
    EXPECT_TRUE(s->BB_TableAnalyzeResult(i, bufs));
  }
  std::vector<u8> scan(1024);
  ASSERT_TRUE(s->BB_GetBadBlockInfo(scan.data()));
  EXPECT_EQ(scan[300], 1);
  EXPECT_EQ(scan[301], 1);
  ASSERT_EQ(r.kit.host.fail_reports.size(), 1u);  // socket 1 in the job without a DBBT
  EXPECT_EQ(r.kit.host.fail_reports[0].mask, 2u);
  EXPECT_EQ(r.kit.host.fail_reports[0].address, 0x4242u);
}

}  // namespace

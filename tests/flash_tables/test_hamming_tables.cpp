// The table-partition schemes with a 3-byte Hamming code per 512-byte unit:
// where the map, signature and codes stand on flash, and no read-back.
#include <gtest/gtest.h>

#include "BBMgr_GMPF_MPC8313_ECC_BBT.h"
#include "BBMgr_GMPF_Xilinx_ECC_BBT.h"
#include "Hamming.h"
#include "Schemes8Kit.h"

namespace {

// The second slot fills only 100..103 of its range, so the top blocks stay free for the tables on
// 1023 and 1022, and a bad block such as 500 has no data to move.
const std::vector<Part> kLayout = {{0, 99, 90}, {100, 1023, 4}};

struct Ham {
  Ham(u32 id, const BadBlockMgr::BB_SCHEME_PARAMS& g = TableGeo()) : kit(g) {
    SetParts(kit, kLayout);
    kit.Build(id);
  }
  SchemeKit kit;
};

void Swap(std::vector<u8>& p) {
  for (size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
}

TEST(XilinxTable, PageOnA16BitDevice) {
  Ham m(0x121);
  m.kit.PowerUp({{{}, {5}, {}, {}}});
  PageOut out = GetPage(m.kit, 1023, 0);
  ASSERT_EQ(out.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  for (int s : {0, 1}) {
    std::vector<u8> want(2112, 0xFF);
    const u8 sig[5] = {0x42, 0x62, 0x74, 0x30, 0x01};
    std::copy(sig, sig + 5, want.begin() + 2056);
    // Two bits per block, lowest pair first: block 5 is byte 5 / 4 = 1, pair 5 % 4 = 1, so bits 2
    // and 3 clear and 0xFF becomes 0xF3.
    if (s == 1) want[1] = 0xF3;
    Swap(want);
    // The swap has to come first: the codes cover the bytes in flash order and are stored
    // unswapped, at 2100, 2103, 2106 and 2109, which ends exactly at 2112.
    for (int k = 0; k < 4; ++k) ecc::BBMgr_GMPF_Xilinx_ECC_BBT::Compute512_Xil(want.data(), &want[2100 + 3 * k], 512 * k);
    EXPECT_EQ(Bytes(out.p[s], 2112), want) << s;
  }
  std::vector<u8> p = Bytes(out.p[0], 2112);
  EXPECT_EQ(std::vector<u8>(p.begin() + 2056, p.begin() + 2064),
            (std::vector<u8>{0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xFF, 0xFF}));
  EXPECT_EQ(Bytes(out.p[1], 1)[0], 0xF3);
  PageOut mirror = GetPage(m.kit, 1022, 0);
  EXPECT_EQ(mirror.p[2][2056], 0x74);
  EXPECT_EQ(mirror.p[2][2057], 0x31);
}

TEST(XilinxTable, NoReadBackTablesAheadAndTheBbtEnabledLine) {
  Ham m(0x121);
  BadBlockMgr* s = m.kit.scheme;
  // The generated tables are programmed ahead: primary D - 1, mirror D - 2.
  ASSERT_EQ(s->GetNumBlocksPreProg(), 2);
  u32 at[4];
  EXPECT_EQ(s->GetPreProgBlock(0, at), 1023u);
  EXPECT_EQ(s->GetPreProgBlock(1, at), 1022u);
  u16 page[1056] = {};
  u16* bufs[4] = {page, page, page, page};
  EXPECT_FALSE(s->BB_TableAnalyzeResult(0, bufs));
  std::vector<u8> scan(1024);
  EXPECT_FALSE(s->BB_GetBadBlockInfo(scan.data()));
  m.kit.PowerUp({{{}, {}, {500}, {}}});
  EXPECT_TRUE(HasLine(m.kit, "SKT:2, Blocks mapped 500 --> Not used"));
  EXPECT_TRUE(HasLinePrefix(m.kit, "BBMgr_GMPF_Xilinx_ECC_BBT was built on "));

  SchemeKit k(TableGeo());
  SetParts(k, kLayout);
  // With this setting block 1022 is served straight from the image, one buffer for all sockets,
  // instead of a generated mirror table.
  k.Set("BBT Enabled", 1);
  k.Build(0x121);
  k.PowerUp();
  PageOut out = GetPage(k, 1022, 0);
  EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_SINGLE);
  EXPECT_EQ(out.p[0], ImagePage(k, 1022, 0));
  EXPECT_TRUE(HasLine(k, "PageDataGet Blk:1022 P:0 S:2112 BBT-enabled? 1"));
}

TEST(Mpc8313Table, UnitZeroCodeUnderTheSignature) {
  for (u32 bus : {8u, 16u}) {
    Ham m(0x123, bus == 8 ? Geo8() : TableGeo());
    m.kit.PowerUp({{{9}, {}, {}, {}}});
    std::vector<u8> want(2112, 0xFF);
    const u8 sig[5] = {0x42, 0x62, 0x74, 0x30, 0x01};
    std::copy(sig, sig + 5, want.begin() + 523);
    want[2] = 0xF3;
    if (bus == 16) Swap(want);
    // Only bytes 518..520 get a code, taken after any swap; the later units keep 0xFF. The
    // signature starts at the odd byte 523, so on the 16-bit bus its first byte moves to 522.
    ecc::BBMgr_GMPF_MPC8313_ECC_BBT::Compute512_MPC8313(want.data(), &want[518], 0);
    EXPECT_EQ(Bytes(GetPage(m.kit, 1023, 0).p[0], 2112), want) << bus;
    EXPECT_TRUE(HasLinePrefix(m.kit, "BBMgr_GMPF_MPC8313_ECC_BBT was built on "));
  }
}

}  // namespace

// The ZIMG scheme: table blocks on the two highest good blocks, the KFS block
// heads with their CRC, the ST-style spare codes and the table read-back.
#include <gtest/gtest.h>

#include "BBMgr_BBM_ZIMG.h"
#include "Crc.h"
#include "Hamming.h"
#include "Schemes8Kit.h"

namespace {

const u32 kPageBytes = 2112, kBlockBytes = 64 * kPageBytes;
const std::vector<Part> kZimg = {{0, 99, 90}, {100, 299, 150}, {300, 499, 150}, {500, 1019, 400}};

BadBlockMgr::BB_SCHEME_PARAMS ZimgGeo(u32 bus = 16) {
  BadBlockMgr::BB_SCHEME_PARAMS p = TableGeo(1024, bus, bus == 16 ? 1024 : 2048, bus == 16 ? 32 : 64);
  p.pages_per_block = 64;
  return p;
}

struct Zimg {
  explicit Zimg(u32 bus = 16) : kit(ZimgGeo(bus)), block(kBlockBytes, 0xFF) {
    SetParts(kit, kZimg);
    kit.fail_disables_socket = false;
  }
  BadBlockMgr* Build() { return kit.Build(0x4b); }
  // A page of one block, through a window over that block only (erased data).
  PageOut Page(u32 b, u32 page) {
    ImagePageInfo req = {};
    req.beg_data_p = block.data();
    req.end_data_p = block.data() + block.size() - 1;
    req.beg_data_offs = b * kBlockBytes;
    req.image_offs64 = ~(u64)0;
    PageOut out{};
    kit.scheme->PageDataGet(b, page, out.mode, out.p, req);
    return out;
  }
  SchemeKit kit;
  std::vector<u8> block;
};

TEST(Zimg, TableBlocksOnTheTwoHighestGoodBlocks) {
  struct Case {
    std::vector<u32> bad;
    u32 primary, mirror;
    size_t reports;
  } cases[] = {{{}, 1023, 1022, 0}, {{1022, 1023}, 1021, 1020, 0}, {{1020, 1021, 1022, 1023}, 1019, 1018, 4}};  // both calls report both results
  for (const Case& c : cases) {
    Zimg z;
    z.Build();
    z.kit.PowerUp({{{}, c.bad, {}, {}}});
    EXPECT_EQ(z.kit.Translate(1023)[1], c.primary);
    EXPECT_EQ(z.kit.Translate(1022)[1], c.mirror);
    EXPECT_EQ(z.kit.Translate(1023)[0], 1023u);
    std::vector<SimHost::FailReport> table;
    for (const auto& r : z.kit.host.fail_reports)
      if (r.value == 1019u) table.push_back(r);
    ASSERT_EQ(table.size(), c.reports);
    for (const auto& r : table) {
      EXPECT_EQ((u32)r.op, 3u);
      EXPECT_EQ(r.mask, 2u);
      EXPECT_EQ(r.address, 1023u);
    }
  }
}

std::vector<u8> SpareCodes(std::vector<u8> page) {
  for (u32 k = 0; k < 4; ++k) {
    std::vector<u8> unit(page.begin() + 512 * k, page.begin() + 512 * k + 512);
    for (size_t i = 0; i < unit.size(); i += 4) {
      std::swap(unit[i], unit[i + 3]);
      std::swap(unit[i + 1], unit[i + 2]);
    }
    u8* sp = &page[2048 + 16 * k];
    ecc::BBMgr_BBM_ZIMG::stm_ecc_gen(unit.data(), sp, ecc::BBMgr_BBM_ZIMG::ECC_SIZE_512);
    sp[3] = 0x41;
    sp[4] = 0x46;
    sp[5] = 0x4D;
    sp[6] = (u8)ecc::BBMgr_BBM_ZIMG::stm_afm_lp1617(unit.data());
  }
  return page;
}

TEST(Zimg, TablePageAndItsSpareCodes) {
  Zimg z;
  z.kit.SetActiveDuts(0x7);
  z.Build();
  EXPECT_EQ(z.kit.scheme->GetNumBlocksPreProg(), 2);
  z.kit.PowerUp({{{5}, {}, {}, {}}});
  PageOut out = z.Page(1023, 0);
  ASSERT_EQ(out.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  std::vector<u8> want(2112, 0xFF);
  want[1] = 0xF3;
  want = SpareCodes(want);
  const u8 sig[5] = {0x42, 0x62, 0x74, 0x30, 0x01};
  std::copy(sig, sig + 5, want.begin() + 2056);
  EXPECT_EQ(Bytes(out.p[0], 2112), want);
  EXPECT_EQ(out.p[3], nullptr);  // outside the job
  EXPECT_EQ(z.Page(1022, 0).p[1][2056], 0x31);
  EXPECT_EQ(z.Page(1023, 1).mode, BadBlockMgr::DATA_MODE_SINGLE);
  u32 phys[4];
  EXPECT_EQ(SchemeKit::RaiseCode([&] { z.kit.scheme->GetPreProgBlock(2, phys); }), 553u);
}

u32 HeadCrc(const std::vector<u8>& head) {
  std::vector<u8> be(head.begin(), head.end() - 4);
  for (size_t i = 0; i < be.size(); i += 4) {
    std::swap(be[i], be[i + 3]);
    std::swap(be[i + 1], be[i + 2]);
  }
  return ecc::BBMgr_BBM_ZIMG::crc32word(be.data(), (u32)be.size());
}

// The head a socket's three head blocks carry, from their main areas.
std::vector<u8> HeadOf(Zimg& z, u32 first, int s) {
  std::vector<u8> head;
  for (u32 p = 0; p < 64; ++p) {
    PageOut out = z.Page(first, p);
    EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    head.insert(head.end(), out.p[s], out.p[s] + 2048);
    if (p == 0) {
      std::vector<u8> page(out.p[s], out.p[s] + 2112);
      std::vector<u8> want = page;
      std::fill(want.begin() + 2048, want.end(), 0xFF);
      EXPECT_EQ(page, SpareCodes(want));
    }
  }
  return head;
}

TEST(Zimg, BlockHeadsWithOffsetsAndCrc) {
  {
    Zimg z;
    z.kit.SetActiveDuts(0x1);
    z.Build();
    for (u32 b : {100u, 101u, 102u, 300u, 302u}) EXPECT_TRUE(z.kit.host.BlockSelected(1, b)) << b;
    z.kit.PowerUp();
    std::vector<u8> head = HeadOf(z, 100, 3);  // socket outside the job gets heads too
    EXPECT_EQ(le32_get(&head[0]), 0u);
    EXPECT_EQ(std::vector<u8>(head.begin() + 4, head.end() - 4), std::vector<u8>(0x20000 - 8, 0));
    EXPECT_EQ(le32_get(&head[0x1FFFC]), HeadCrc(head));
    EXPECT_EQ(HeadOf(z, 301, 0), HeadOf(z, 302, 0));
  }
  {
    Zimg z;
    z.kit.Set("ZIMG: SwVersion", 0x01020304);
    z.kit.Set("ZIMG: TotalBlocks", 2);
    z.Build();
    z.kit.PowerUp({{{104}, {}, {}, {}}});
    std::vector<u8> head = HeadOf(z, 102, 0);
    EXPECT_EQ(std::vector<u8>(head.begin(), head.begin() + 12),
              (std::vector<u8>{0x04, 0x03, 0x02, 0x01, 3, 0, 0, 0, 5, 0, 0, 0}));
    EXPECT_EQ(le32_get(&head[0x1FFFC]), HeadCrc(head));
    EXPECT_EQ(le32_get(&HeadOf(z, 102, 1)[8]), 4u);
  }
}

TEST(Zimg, ReadBackOnAn8BitDevice) {
  Zimg w(8);
  w.Build();
  w.kit.PowerUp({{{}, {40, 1023}, {}, {}}});
  std::vector<std::vector<u8>> pages(4);
  for (int s = 0; s < 4; ++s) pages[s] = Bytes(w.Page(1023, 0).p[s], 2112);

  Zimg r(8);
  r.kit.Set("Debug Messages in Eventlog", 2);
  r.Build();
  BadBlockMgr* s = r.kit.scheme;
  s->NewDevicesNotify();
  s->BB_InitialHandleBBMark();
  std::vector<std::vector<u16>> erased(4, AsWords(std::vector<u8>(2112, 0xFF), 8));
  std::vector<std::vector<u16>> words(4);
  u16* bufs[4];
  // Index 0 reads block 1023: the primary on sockets 0, 2, 3 (socket 1's is on 1022).
  for (int k = 0; k < 4; ++k) {
    words[k] = k == 1 ? erased[k] : AsWords(pages[k], 8);
    bufs[k] = words[k].data();
  }
  EXPECT_TRUE(s->BB_TableAnalyzeResult(0, bufs));
  words[1] = AsWords(pages[1], 8);
  for (int k = 0; k < 4; ++k) bufs[k] = words[k].data();
  EXPECT_FALSE(s->BB_TableAnalyzeResult(1, bufs));  // every socket has one now
  std::vector<u8> scan(1024);
  ASSERT_TRUE(s->BB_GetBadBlockInfo(scan.data()));
  EXPECT_EQ(scan[40], 2);
  EXPECT_EQ(scan[1023], 2);
  EXPECT_TRUE(HasLine(r.kit, "BB-Signature found in device: 3  block: 1022  index: 1"));
}

}  // namespace

// The mixed-style partition scheme: per-partition styles and limits, the map
// pages with their Reed-Solomon code over GF(2^10), and the map read-back.
#include <gtest/gtest.h>

#include "BBMgr_MixedStyleMPF.h"
#include "HostException.h"
#include "JobCheck.h"
#include "RsCodes.h"
#include "Schemes8Kit.h"

namespace {

struct Mixed {
  explicit Mixed(const BadBlockMgr::BB_SCHEME_PARAMS& g = Geo8()) : kit(g) { kit.fail_disables_socket = false; }
  void Part(u32 n, u32 start, u32 end, u32 length) {
    const std::string p = "QMP Partition " + std::to_string(n) + " ";
    kit.Set(p + "Start", start);
    kit.Set(p + "End", end);
    kit.Set(p + "Length", length);
  }
  void Attr(u32 n, u32 v) { kit.Set("QMP Partition " + std::to_string(n) + " Attribute", v); }
  BBMgr_MixedStyleMPF* Build() {
    kit.Build(0x9c);
    return kit.As<BBMgr_MixedStyleMPF>();
  }
  SchemeKit kit;
};

TEST(Mixed, StylesAndLimitsFromTheSettings) {
  Mixed m;
  m.Part(1, 0, 99, 90);
  m.Part(2, 100, 199, 90);
  m.kit.Set("QMP Partition 2 Style", 2);  // only -1 counts in "Style"
  m.Part(3, 200, 299, 50);
  m.Attr(3, 0x00030082);
  m.Part(4, 300, 300, 1);
  m.Attr(4, 0xFFFF0003);
  BBMgr_MixedStyleMPF* s = m.Build();
  EXPECT_EQ(s->m_dwPartStyle[0], 1u);
  EXPECT_EQ(s->m_dwPartMaxBB[0], 10u);
  EXPECT_EQ(s->m_dwPartStyle[1], 1u);
  EXPECT_EQ(s->m_dwPartStyle[2], 2u);
  EXPECT_EQ(s->m_bNoPadding[2], 1);
  EXPECT_EQ(s->m_dwPartMaxBB[2], 3u);
  EXPECT_EQ(s->m_dwPartStyle[3], 3u);
  EXPECT_EQ(s->m_dwPartMaxBB[3], 0u);
  EXPECT_EQ(s->m_dwPartDataStart[3], 250u);  // 50 unpadded blocks of partition 3 behind it
  EXPECT_EQ(s->BB_QueryStyle(), BBMARK_TABLE);
  EXPECT_TRUE(s->BBMDisturbBlankCheck());
}

// Whether data and parity form a codeword: zero at a^1 .. a^8.
bool IsCodeword(const u8* w) {
  ecc::BinaryGaloisField gf(10);
  u32 c[520] = {};
  for (u32 j = 0; j < 512; ++j) c[519 - j] = w[j];
  for (u32 k = 0; k < 8; ++k)
    for (u32 q = 0; q < 10; ++q) {
      const u32 bit = 10 * k + q;
      if ((w[518 + bit / 8] >> (bit % 8)) & 1) c[k] |= 1u << q;
    }
  for (s32 i = 1; i <= 8; ++i) {
    const u32 a = gf.AlphaFromIndex(i);
    u32 v = 0;
    for (int m = 519; m >= 0; --m) v = gf.Multiply(v, a) ^ c[m];
    if (v) return false;
  }
  return true;
}

TEST(Mixed, MapPagesAndTheirCode) {
  Mixed m;
  m.Part(1, 0, 1019, 1000);
  m.Part(2, 1020, 1023, 4);
  m.Attr(2, 0xFFFFFF03);  // style 3
  m.kit.host.SetBlockDefault(1, false);
  m.Build();
  EXPECT_TRUE(m.kit.host.BlockSelected(1, 1023));
  m.kit.PowerUp({{{5}, {}, {1021}, {}}});
  PageOut out = GetPage(m.kit, 1023, 0);
  ASSERT_EQ(out.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  const u8* img = ImagePage(m.kit, 1023, 0);
  std::vector<u8> p = Bytes(out.p[0], 2112);
  EXPECT_EQ(p[0], 0xFF);
  EXPECT_EQ(p[1], 0xF3);
  EXPECT_EQ(std::vector<u8>(p.begin() + 2, p.begin() + 512), std::vector<u8>(510, 0xFF));
  EXPECT_EQ(std::vector<u8>(p.begin() + 512, p.begin() + 518),
            (std::vector<u8>{img[512], img[513], 0x42, 0x62, 0x74, 0x30}));
  EXPECT_EQ(p[528 + 512], 0x01);
  EXPECT_EQ(p[528 + 513], img[528 + 513]);
  for (u32 c = 0; c < 4; ++c) EXPECT_TRUE(IsCodeword(&p[528 * c])) << c;
  EXPECT_EQ(GetPage(m.kit, 1022, 0).p[1][514], 0x31);
  EXPECT_EQ(GetPage(m.kit, 1021, 0).p[2], nullptr);  // bad map block left out
  EXPECT_EQ(GetPage(m.kit, 1023, 1).p[0], ImagePage(m.kit, 1023, 1));
  EXPECT_EQ(m.kit.Translate(10)[0], 11u);  // style 1 skips forward
}

TEST(Mixed, ReadBackAcceptsOnlyIntactPages) {
  Mixed w;
  w.Part(1, 0, 1019, 1000);
  w.Part(2, 1020, 1023, 4);
  w.Attr(2, 0xFFFFFF03);
  w.Build();
  w.kit.PowerUp({{{5, 600}, {}, {}, {}}});
  const std::vector<u8> good = Bytes(GetPage(w.kit, 1020, 0).p[0], 2112);
  std::vector<u8> flipped = good;
  flipped[520] ^= 0x04;

  for (bool intact : {true, false}) {
    Mixed r;
    r.Part(1, 0, 1019, 1000);
    r.Part(2, 1020, 1023, 4);
    r.Attr(2, 0xFFFFFF03);
    r.kit.SetActiveDuts(0x1);
    BadBlockMgr* s = r.Build();
    ASSERT_EQ(s->BB_TableGetNumPages(), 4);
    s->BB_InitialHandleBBMark();
    std::vector<u16> words = AsWords(intact ? good : flipped, 8);
    int block = 0, page = 0;
    ASSERT_TRUE(s->BB_TableQueryPage(0, block, page));
    EXPECT_EQ(block, 1020);
    u16* bufs[4] = {words.data(), words.data(), words.data(), words.data()};
    EXPECT_TRUE(s->BB_TableAnalyzeResult(0, bufs));
    std::vector<u8> scan(1024);
    EXPECT_EQ(s->BB_GetBadBlockInfo(scan.data()), intact);
    if (intact) {
      EXPECT_EQ(scan[5], 1);
      EXPECT_EQ(scan[600], 1);
      EXPECT_EQ(scan[6], 0);
    }
  }
}

TEST(Mixed, BackwardSkipAndPartitionLimit) {
  Mixed m;
  m.Part(1, 0, 899, 800);
  m.Part(2, 900, 1023, 100);
  m.Attr(2, 0x00020002);  // style 2, at most 2 bad blocks
  m.Build();
  m.kit.PowerUp({{{}, {1023}, {1000, 1010, 1020}, {}}});
  // Style 2 data are the last 100 blocks, counted back from End past bad ones.
  EXPECT_EQ(m.kit.Translate(1023)[0], 1023u);
  EXPECT_EQ(m.kit.Translate(1023)[1], 1022u);
  EXPECT_EQ(m.kit.Translate(1022)[1], 1021u);
  ASSERT_EQ(m.kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(m.kit.host.fail_reports[0].op, AlgorithmTypes::BADBLOCKINFO);
  EXPECT_EQ(m.kit.host.fail_reports[0].mask, 4u);
  EXPECT_TRUE(HasLine(m.kit, "There are too many bad blocks(3) in partition#1 on DUT2, only #2 BB allowed\n"));
  EXPECT_EQ(SchemeKit::RaiseCode([&] { m.kit.Translate(850); }), 40u);  // in no partition
}

// Whole jobs as a host drives them (operation codes 2, 3 and 5): partition 1
// skips over blocks 0..1015 with 1000 data blocks, partition 2 is a style 3 map
// partition whose one data block is 1016. Program serves the map block in
// block 0's turn and block 0 in the map block's turn.
struct MixedJob {
  static constexpr u32 kMap = 1016;
  MixedJob() {
    job.Set("Bad block handling type", 0x9c);
    SetQmpSlots(job, {{0, 1015, 1000}, {1016, 1023, 1}});
    job.Set("QMP Partition 2 Attribute", 0xFFFFFF03);
  }
  void Image(u32 blocks) {
    job.MakeImage(blocks, 0x9c9c);
    job.host().params[18] = std::to_string(job.host().image.size());
  }
  JobRig job;
};
const std::vector<u32> kMixedBad[4] = {{}, {3}, {1022, 1023}, {5, 700}};

TEST(MixedJob, ShortImageRefusedAtTheFirstPageWithItsReason) {
  MixedJob m;
  m.Image(8);
  m.job.Up(kMixedBad);
  m.job.host().current_op[0] = 2;
  ASSERT_EQ(m.job.e->Erase(), OP_PASS);
  m.job.host().current_op[0] = 3;
  ImagePageInfo w = m.job.Window();
  EXPECT_THROW(m.job.e->Program(w), HostException);
  ASSERT_FALSE(m.job.host().raises.empty());
  EXPECT_EQ(m.job.host().raises.back().code, 553u);
  EXPECT_EQ(m.job.host().raises.back().message,
            "The image must reach the BB map partition: BB map block #1016 lies past its end");
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b = 0; b < 1024; ++b) {
      if (std::find(kMixedBad[d].begin(), kMixedBad[d].end(), b) != kMixedBad[d].end()) continue;
      ASSERT_TRUE(m.job.board.Dut(d).IsBlockErased(b)) << "device " << d << " block " << b << " programmed";
    }
}

// Page 0 of the map block as the Part lays it out for a socket with the given
// bad blocks, in the image's byte order (layout byte n at image byte n ^ 1).
void ExpectMapPage(JobRig& job, unsigned d, const std::vector<u32>& bad) {
  const std::vector<u8> dev = job.DevicePage(d, MixedJob::kMap, 0), img = job.ImagePage(MixedJob::kMap, 0);
  std::vector<u8> nat(2112), want(2112);
  for (u32 i = 0; i < 2112; ++i) nat[i] = dev[i ^ 1], want[i] = img[i ^ 1];
  for (u32 c = 0; c < 4; ++c) {
    u8* w = &want[528 * c];
    std::fill(w, w + 512, 0xFF);
    if (c == 1) w[512] = 0x01;
    std::copy(&nat[528 * c + 518], &nat[528 * c + 528], w + 518);  // parity: checked as a codeword
    EXPECT_TRUE(IsCodeword(&nat[528 * c])) << "device " << d << " codeword " << c;
  }
  for (u32 b : bad) want[b / 4] &= (u8) ~(3u << (2 * (b % 4)));
  const u8 sig[4] = {0x31, 0x74, 0x62, 0x42};  // "1tbB": 1016 is not the last device block
  std::copy(sig, sig + 4, &want[514]);
  EXPECT_EQ(nat, want) << "device " << d;
}

TEST(MixedJob, ImageThroughTheMapBlockThenTheMapReadBack) {
  MixedJob m;
  m.Image(MixedJob::kMap + 1);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0) {
      m.job.Up(kMixedBad);
    } else {
      NextJob(m.job, 1);  // the bad blocks from the map written by the first job
    }
    ASSERT_NO_FATAL_FAILURE(m.job.ExpectBadBlocks(kMixedBad));
    ASSERT_TRUE(m.job.host().fail_reports.empty());
    ASSERT_NO_FATAL_FAILURE(m.job.EraseProgramVerify());
    ASSERT_TRUE(m.job.host().raises.empty());
    for (unsigned d = 0; d < 4; ++d) {
      // Partition 1 skips forward from block 0: image block l on the l-th good block.
      const std::vector<u32> good = GoodBlocks(kMixedBad[d], 0, 1015);
      for (u32 l = 0; l < 1000; l += 111) {
        ExpectImagePage0(m.job, d, good[l], l);
        ExpectImageBlock(m.job, d, good[l], l);
      }
      ExpectImageBlock(m.job, d, good[999], 999);
      ExpectImageBlock(m.job, d, MixedJob::kMap, MixedJob::kMap);
      ExpectMapPage(m.job, d, kMixedBad[d]);
    }
    for (unsigned d = 0; d < 4; ++d)
      for (const SimDamage& x : m.job.board.Damage(d)) ADD_FAILURE() << "device " << d << ": " << x.Describe();
  }
}

}  // namespace

// The OTP steps of program, verify, read and blank check, on a device description
// with an OTP area and devices that obey its command prefix.
#include <cstring>

#include "OpsRig.h"

namespace {
// Sector 1004 lies past the program count of the skip scheme (1004 blocks) and
// holds one page of OTP data; logical block 7, page 2 carries it on the device.
const NAND_OTP_Entry kEntries[] = {{1004, 7, 2, 0}};
// The two prefix bytes must match those OtpBoard gives the simulated devices, or these would not
// open their OTP area.
NAND_OTP_Info g_otp = {1, 2, {0xA5, 0x5A}, 0x3, 0x30, 0x10, {0, 0}, kEntries};
DEVSECTORS g_sects[1025];

SimBoardConfig OtpBoard() {
  SimBoardConfig c;
  c.geometry.otp.prefix = {0xA5, 0x5A};
  c.geometry.otp.pages = 4;
  return c;
}

// Rebuilds the rig's engine with an OTP description and a sector table in which sector 1004 is a
// single page, then prepares a window of sectors 1003 and 1004.
struct OtpRig : OpsRig {
  OtpRig() : OpsRig(kStdPath, OtpBoard()), window(2 * kBlockBytes) {
    for (u32 b = 0; b < 1024; ++b) g_sects[b] = _sects[b];
    // Word addresses with an inclusive end: 1055 - 0 + 1 = 1056 words, one page instead of the
    // 67584 words of a full block.
    g_sects[1004] = {1004u * 67584u, 1004u * 67584u + 1055u};
    Create(StdNand::CreateObj(&_parms, _pins, g_sects, &alg_params, &g_otp, 0, 0, 0, 0, 0, false));
    MakeImage(2);
    window = host().image;  // block 1003, then the OTP sector's page
    // Past the OTP page the window is erased: the scheme has no room for more.
    std::fill(window.begin() + kBlockBytes + kPageBytes, window.end(), (u8)0xFF);
    host().SetBlockDefault(1, false);
    host().SetBlockSelected(1, 1003, true);
    host().SetBlockSelected(1, 1004, true);
  }
  // Requests point into this buffer, so it must not be resized while one is in use.
  std::vector<u8> window;
  ImagePageInfo Request() {
    ImagePageInfo w = {};
    // Computed in 64 bits; 1003 * 135168 = 135573504 still fits the 32-bit field below.
    const u64 offset = 1003ull * kBlockBytes;
    w.beg_data_p = window.data();
    w.end_data_p = window.data() + window.size() - 1;
    w.beg_data_offs = (u32)offset;
    w.beg_sector = 1003;
    w.num_sectors = 2;
    w.image_offs64 = ~(u64)0;
    return w;
  }
  // The OTP page follows the full data block 1003.
  const u8* Otp() const { return window.data() + kBlockBytes; }
  // Compares page 2, the page named in kEntries, word by word. The image stores the high byte
  // first: word 5 comes from bytes 10 and 11.
  bool OtpHolds(unsigned d, const u8* expected) {
    for (u32 w = 0; w < kPageWords; ++w)
      if (dut(d).OtpWord(2, w) != be16_get(expected + 2 * w)) return false;
    return true;
  }
};

TEST(Otp, ProgramVerifyReadAndBlankCheckTheArea) {
  OtpRig rig;
  rig.Up();
  ASSERT_EQ(rig.e->BlankCheck(), OP_PASS);
  EXPECT_TRUE(rig.debug().Contains("StdNand::BlankCheckOTP()\n"));
  EXPECT_TRUE(rig.debug().Contains("StdNand::BlankCheck()  BlankCheck OTP pages finished\n"));

  ImagePageInfo w = rig.Request();
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_TRUE(rig.OtpHolds(d, rig.Otp())) << "dut " << d;
    EXPECT_TRUE(rig.PageHolds(d, 1003, 5, rig.window.data() + 5 * OpsRig::kPageBytes));
    // Block 7 of the normal array stays erased, which shows that the data went to the separate OTP
    // area.
    EXPECT_TRUE(rig.dut(d).IsBlockErased(7));
  }
  EXPECT_TRUE(rig.debug().Contains("StdNand::ProgramOTP() sector #0\n"));
  ASSERT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_TRUE(rig.host().fail_reports.empty());

  // The window is cleared after the copy so that leftover image bytes cannot pass for data read
  // back.
  const std::vector<u8> written = rig.window;
  std::fill(rig.window.begin(), rig.window.end(), 0);
  // Drops the delays logged so far, leaving those of the read alone to be compared below.
  rig.host().delays_us.clear();
  rig.host().delays_ms.clear();
  rig.SelectReadDut(2);
  ASSERT_EQ(rig.e->Read(w), OP_PASS);
  EXPECT_TRUE(std::equal(written.begin(), written.begin() + OpsRig::kBlockBytes + OpsRig::kPageBytes,
                         rig.window.begin()));
  EXPECT_EQ(rig.host().delays_us, std::vector<u32>({50000}));
  EXPECT_EQ(rig.host().delays_ms, std::vector<u32>({5}));

  // A programmed area is not blank: its first word names page 2 of block 7.
  rig.host().SetBlockSelected(1, 1003, false);
  rig.host().report_false_always = true;
  EXPECT_EQ(rig.e->BlankCheck(), OP_BLANK_FAIL);
  auto reports = rig.Reports(AlgorithmTypes::BLANKCHECK);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0xFu);
  EXPECT_EQ(reports[0].address, 7u << 12 | 2u);
}

TEST(Otp, VerifyMismatchNamesTheWord) {
  OtpRig rig;
  rig.Up();
  ImagePageInfo w = rig.Request();
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  // Changes the image after programming, so all four devices differ from it and the mask is 0xF.
  // Byte 10 is the high byte of word 5.
  rig.window[OpsRig::kBlockBytes + 2 * 5] ^= 0x01;
  const u16 expected = be16_get(rig.Otp() + 2 * 5);
  rig.host().report_false_always = true;
  EXPECT_EQ(rig.e->Verify(w), OP_VERIFY_FAIL);
  auto reports = rig.Reports(AlgorithmTypes::VERIFY);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0xFu);
  // The word index is added to the page address: 0x7002 + 5 = 0x7007.
  EXPECT_EQ(reports[0].address, (7u << 12 | 2u) + 5u);
  // The report carries the word expected from the altered image, not the one read.
  EXPECT_EQ(reports[0].value, expected);
}

TEST(Otp, UnselectedSectorIsLeftOutUnlessForced) {
  OtpRig rig;
  rig.host().SetBlockSelected(1, 1004, false);
  rig.Up();
  ImagePageInfo w = rig.Request();
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  // A page of all ones means the OTP area was left erased.
  EXPECT_TRUE(rig.OtpHolds(0, std::vector<u8>(OpsRig::kPageBytes, 0xFF).data()));
  EXPECT_FALSE(rig.debug().Contains("ProgramOTP() sector"));
}

TEST(Otp, NoDescriptionNoOtpStep) {
  OpsRig rig;
  rig.MakeImage(1);
  rig.Up();
  rig.host().SetBlockDefault(1, false);
  rig.host().SetBlockSelected(1, 0, true);
  ImagePageInfo w = rig.Window(0, 1);
  ASSERT_EQ(rig.e->BlankCheck(), OP_PASS);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  ASSERT_EQ(rig.e->Verify(w), OP_PASS);
  rig.SelectReadDut(0);
  ASSERT_EQ(rig.e->Read(w), OP_PASS);
  // The OTP read above logs one delay in each list, so empty lists show that no OTP step ran.
  EXPECT_TRUE(rig.host().delays_us.empty());
  EXPECT_TRUE(rig.host().delays_ms.empty());
  EXPECT_FALSE(rig.debug().Contains("OTP"));
}
}  // namespace

// One row per registry entry: the settings a target of the entry uses (the
// family's set from RowSettings.h where it has one), what its image carries,
// the sockets its own judgement fails, and the open faults rows still show.
#include <algorithm>

#include "Placement.h"
#include "RowSettings.h"

namespace rows {

namespace {

// A UBI image: the table block, a plain partition of 4 blocks on physical
// 1..100, a UBI partition of 3 data blocks on physical 200..249 whose 47 free
// blocks follow as blank image blocks.
void UbiTable(std::vector<u8>& img) {
  u8* p = ImagePage(img, 0, 0);
  std::fill(p, p + 768, 0x00);
  p[4] = 2;  // entry count, little-endian
  const u32 entries[2][4] = {{0, 4, 1, 100}, {4, 3, 200, 50}};
  for (u32 e = 0; e < 2; ++e)
    for (u32 f = 0; f < 4; ++f) {
      // 32-bit little-endian fields with the bytes of each 16-bit unit exchanged.
      const u32 v = entries[e][f];
      u8* q = p + 512 + 16 * e + 4 * f;
      q[0] = (u8)(v >> 8), q[1] = (u8)v, q[2] = (u8)(v >> 24), q[3] = (u8)(v >> 16);
    }
  p[752 + 1] = 1;  // the second entry is a UBI partition
}

// The i.MX boot structure's signature (its block list empty).
void DpsBlock(std::vector<u8>& img) {
  const u8 sig[4] = {0xB1, 0xB1, 0x0D, 0x40};
  std::copy(sig, sig + 4, ImagePage(img, 1020, 0));
}

}  // namespace

std::vector<Row> AllRows() {
  std::vector<Row> r;
  r.push_back(Row{0x0, "None", {}, {}, 8, DefaultBad(), 0, kTouchesBadBlocks});
  {
    Row x{0x1, "Skip Bad Blocks", {}, {}};
    x.capacity = 1004;
    r.push_back(x);
  }
  r.push_back(Row{0x6, "Qualcomm MSM6100 style", {}, {}});
  r.push_back(Row{0x9, "Qualcomm MSM6100 EFS style", {}, {}, 8, DefaultBad(), 0x4});
  r.push_back(Row{0xb, "File System style", {}, {}});
  {
    Row x{0x10, "Samsung Windows CE style", {}, {}};
    x.capacity = 1003;  // logical 1003 is the table block: image pages shift by one
    r.push_back(x);
  }
  r.push_back(Row{0x15, "1000 Logical Block Skip", {}, {}});
  r.push_back(Row{0x17, "Thales Navigation Skip", {}, {}});
  r.push_back(Row{0x1a, "Qualcomm Multiple Partition style", Qmp(), {}});
  r.push_back(Row{0x1c, "Samsung GBBM2_UPCB", Plus(Gbbm2(), {{"LPCB location in image file", 0}}), {}});
  {
    Row x{0x21, "Samsung GBBM2", Gbbm2(), {}};
    x.capacity = 1000;
    r.push_back(x);
  }
  r.push_back(Row{0x27, "Skip PalmOne", {}, {}});
  r.push_back(Row{0x2b, "Qualcomm MSM EFS Skip", {}, {}});
  r.push_back(Row{0x33, "Voicemate2", {}, {}, 8, DefaultBad(), 0, kNone, "Device geometry not supported by the Voicemate2 layout."});
  r.push_back(Row{0x35, "Techsonic Mode4 style", {}, {}});
  r.push_back(Row{0x36, "1000 Logical Block Skip 2.0", {}, {}});
  r.push_back(Row{0x38, "Qualcomm MSM6280 EFS style", {}, {}});
  {
    // Its mark table names several spare words: the target leaves them 0xFF on mark pages.
    Row x{0x3c, "Skip with Specail Bad Block Mark", {{"Bad Block Marker Offset", 0}}, {}};
    x.blank_mark_spares = true;
    r.push_back(x);
  }
  r.push_back(Row{0x41, "Voicemate2", {{"Voicemate2 - language cnt", 4}}, {}, 8, DefaultBad(), 0, kNone, "Device geometry not supported by the Voicemate2 layout."});
  r.push_back(Row{0x42, "Skip with Partition style", Smp(), {}});
  r.push_back(Row{0x48, "Techsonic Mode5 style", {}, {}});
  // Its block heads and table carry code bytes on the mark word: the target
  // reads its tables back instead of the marks.
  r.push_back(Row{0x4b, "BBM ZIMG",
                  Plus(QmpParts({{0, 99, 90}, {100, 199, 90}, {200, 299, 90}, {300, 1023, 700}}),
                       {{"Check BB Marker In DataFile", 0}, {"bad block detection", 2}}),
                  {}, 8, DefaultBad(), 0, kTablesReplaceMarks});
  {
    // Its mark table names spare words 0 and 2: the target leaves them 0xFF on mark pages.
    Row x{0x4c, "Datalight FlashFX Pro 3.0", {}, {}};
    x.blank_mark_spares = true;
    r.push_back(x);
  }
  r.push_back(Row{0x4d, "Samsung GBBM2.2 For PIA File", Plus(Gbbm2(), {{"Partition Table Format start size", 0}}), {}});
  r.push_back(Row{0x54, "Skip with DPS", {}, {}});
  r.push_back(Row{0x56, "BroadCom XOR Remapping", Qmp(), {}});
  r.push_back(Row{0x58, "Skip_Inventec", {}, {}, 8, DefaultBad(), 0, kNone, "Only Large page devices supportted by this BBM now"});
  r.push_back(Row{0x5d, "Palm MultiPartition", {{"PMP: BootCode Parition MaxBB", 2}, {"PMP: Tokens Parition MaxBB", 2}, {"PMP: Tokens Parition Physical Block starts", 8}, {"PMP: OS Image Parition Physical Block starts", 16}}, {}, 8, DefaultBad(), 0, kNone, nullptr, nullptr, ~0u, {}, {6, 7}});
  r.push_back(Row{0x5e, "Skip with Required Good Blocks", {}, {}, 8, DefaultBad(), 0, kNone, "Only Large page devices supportted by this BBM now"});
  r.push_back(Row{0x5f, "GBBM v2.2 for SMD Image Format", Gbbm22(), {}});
  r.push_back(Row{0x62, "Skip Bad Blocks for MLC", {}, {}});
  r.push_back(Row{0x63, "MTK File Trans format", Mtk({"Start", "Size", "CodeFlag", "MFlag"}), {}});
  {
    // Its mark table names several spare words: the target leaves them 0xFF on mark pages.
    Row x{0x69, "Marvell File System", Qmp(), {}};
    x.blank_mark_spares = true;
    r.push_back(x);
  }
  r.push_back(Row{0x6b, "Skip Bad Blocks within PrivateArea", {}, {}, 8, DefaultBad(), 0, kNone, "Only Large page devices supportted by this BBM now"});
  {
    Row x{0x6c, "Monahans BBM", Monahans(), {}};
    x.capacity = 1004;
    r.push_back(x);
  }
  {
    Row x{0x6f, "Samsung PocketMory Filesystem", PocketMory(), {}};
    x.unplaced = {2, 3};    // partition 1's reserve
    x.blank = {5, 6, 7};    // the TOC partition holds one block of data
    r.push_back(x);
  }
  r.push_back(Row{0x70, "AMAX GBBM v2.2", Gbbm22(), {}});
  r.push_back(Row{0x72, "X-Loader Skip", Qmp(), {}});
  r.push_back(Row{0x73, "Qualcomm Multiple Partition v2.1", Qmp21(), {}});
  r.push_back(Row{0x74, "Generic Multiple Partition", Qmp(), {}});
  r.push_back(Row{0x75, "L5000 Multiple Partition style", PartGroup("SMP", TwoParts()), {}});
  r.push_back(Row{0x76, "Pantech Bad Block Management", {{"Pantech_Skip: Boot and DMSS Size (in blocks)", 8}, {"Pantech_Skip: Data 1 Size (in blocks)", 0}, {"Pantech_Skip: Data 2 Size (in blocks)", 0}}, {}});
  r.push_back(Row{0x78, "Skip with Partition style", Smp({{0, 3, 3}, {4, 1023, 900}}), {}, 8, DefaultBad(), 0, kNone, nullptr, nullptr, ~0u, {}, {1, 2, 3}});
  {
    Row x{0x7f, "PAN No Map style", {}, {}, 8, DefaultBad(), 0, kNone, "Device with these parameters is not found in table"};
    x.refused_code = 40;
    r.push_back(x);
  }
  {
    // Its mark table names several spare words: the target leaves them 0xFF on mark pages.
    Row x{0x81, "NFC MPF", Qmp(), {}};
    x.blank_mark_spares = true;
    x.allow = kZeroFillsBadBlocks;
    r.push_back(x);
  }
  {
    // The boot structure at the start of logical block N - 4 of a whole-device image.
    Row x{0x86, "Skip_MX31", {}, {}, 1024};
    x.data_blocks = 8;
    x.structures = DpsBlock;
    r.push_back(x);
  }
  {
    // Its mark table names several spare words: the target leaves them 0xFF on mark pages.
    Row x{0x88, "Infinion Multiple Partitions style", PartGroup("IMP", TwoParts()), {}};
    x.blank_mark_spares = true;
    r.push_back(x);
  }
  r.push_back(Row{0x8a, "Skip bad blocks MLC2", {}, {}});
  r.push_back(Row{0x8b, "Skip bad blocks MLC3", {}, {}});
  // A read-job scheme: a block listed bad on any socket is left out on all.
  r.push_back(Row{0x8c, "BBM_ReadBack", {}, {}, 8, DefaultBad(), 0, kNone, nullptr, nullptr, ~0u, {}, {3, 5}});
  r.push_back(Row{0x8d, "TI X-Loader and FFX3.0", {}, {}});
  {
    // Its mark table names spare words 0 and 2: the target leaves them 0xFF on mark pages.
    Row x{0x8e, "FlashFX Pro 3.0 with MarvelECC", {}, {}};
    x.blank_mark_spares = true;
    r.push_back(x);
  }
  {
    // Its mark table names several spare words: the target leaves them 0xFF on mark pages.
    Row x{0x92, "EMP File System for SDKR2A", {}, {}};
    x.blank_mark_spares = true;
    r.push_back(x);
  }
  {
    Row x{0x94, "WSP NAND Training", {{"Bad Block Table Size", 20}, {"Bit Mask Table Size", 128}}, {}};
    x.capacity = 1002;
    r.push_back(x);
  }
  r.push_back(Row{0x95, "Skip with Partition style", Smp(), {}});
  r.push_back(Row{0x96, "Magellan Navigation large blocks", {}, {}, 8, DefaultBad(), 0, kNone, "Current only support 8 bit device."});
  r.push_back(Row{0x98, "BBM ICERA", {}, {}, 8, DefaultBad(), 0x2});
  r.push_back(Row{0x99, "Multiple Parition Skip for MLC", Qmp(), {}});
  r.push_back(Row{0x9a, "Humax Multiple Partition style", Qmp(), {}});
  // Under the host's program operation code the first program raises 40.
  r.push_back(Row{0x9c, "Mixed style Multiple Partition", Qmp(), {}, 8, DefaultBad(), 0, kNone, nullptr,
                  "program raises 40 without a message once the host's operation code is 3"});
  r.push_back(Row{0x9d, "MTK NAND FDM 4.5", Plus(Mtk({"Start", "Size", "CodeFlag", "MRFlag", "Max blocks"}), {{"Version", 1}, {"Feature set", 1}}), {}});
  {
    // Its mark table names several spare words: the target leaves them 0xFF on mark pages.
    Row x{0xa0, "Multi-Partition w NFC an BBT", Qmp(), {}};
    x.blank_mark_spares = true;
    x.allow = kZeroFillsBadBlocks;
    r.push_back(x);
  }
  // Boot code in 4 of the 8 boot-partition blocks.
  r.push_back(Row{0xa3, "ADI With HiFFS System", {{"HiFFS Version", 2}, {"BootCode SizeBlock", 4}}, {}, 8, DefaultBad(), 0, kNone, nullptr, nullptr, ~0u, {}, {4, 5, 6, 7}});
  r.push_back(Row{0xa6, "Skip HCC EFFS", {}, {}});
  r.push_back(Row{0xa7, "Harman Multiple Partition V2.1", Qmp(), {}});
  {
    Row x{0xa9, "PAN No Map Config style", {}, {}, 8, DefaultBad(), 0, kNone, "Device with these parameters is not found in table"};
    x.refused_code = 40;
    r.push_back(x);
  }
  // Boot code in 4 of the 8 boot-area blocks.
  r.push_back(Row{0xac, "XSR with ADI solution",
                  Plus(Gbbm2(), {{"BootCode SizeBlock", 4}, {"Partition Table Format start size", 0}}), {}, 8,
                  DefaultBad(), 0, kNone, nullptr, nullptr, ~0u, {}, {4, 5, 6, 7}});
  {
    // The image carries the primary table page in its last block.
    Row x{0xad, "Generic MPF NFC_IMX_ECC & BBT", Qmp(), {}, 1024};
    x.data_blocks = 8;
    x.structures = [](std::vector<u8>& img) {
      const u8 sig[6] = {'B', 'b', 't', '0', 0x01, 0xFF};
      std::copy(sig, sig + 6, ImagePage(img, 1023, 0));
    };
    r.push_back(x);
  }
  // Its table pages hold 0x00 in the low byte of the mark word: marks are
  // compared by their high byte.
  {
    Row x{0xae, "Motorola NAND", {{"Special BB Mark Valid", 1}, {"Bad Block Mark Masks", 2}}, {}};
    x.mark_ignored = 0x00FF;
    r.push_back(x);
  }
  r.push_back(Row{0xb0, "Skip bad blocks MLC4", {}, {}});
  // Only 4096 + 224-byte pages: error 40 without a message.
  {
    Row x{0xb1, "Skip_MX51", {}, {}, 8, DefaultBad(), 0, kNone, ""};
    x.refused_code = 40;
    r.push_back(x);
  }
  r.push_back(Row{0xb2, "MTK WCT/SE2/CS5 Style", {}, {}, 8, DefaultBad(), 0, kNone, nullptr, nullptr, ~0u, {}, {}, {}, "its image, an MTK IM file with partition records, is not written yet"});
  r.push_back(Row{0xb5, "Skip with Atmel BBM Largepage", {}, {}});
  {
    // The first partition is written block for block: a bad block there carries no data.
    Row x{0xb6, "NComputing L300 0.4", Qmp21(), {}};
    x.unplaced_on[1] = {3};
    x.unplaced_on[3] = {5};
    r.push_back(x);
  }
  r.push_back(Row{0xb7, "Skip in Partitions with Table", {}, {}, 8, DefaultBad(), 0, kNone, "Page layout not supported: 4096 main bytes and 16 spare bytes per sector needed"});
  r.push_back(Row{0xb8, "Multiple Partition Uboot", QmpParts({{0, 499, 450}, {500, 1019, 480}}), {}, 8, DefaultBad(), 0x4});
  r.push_back(Row{0xb9, "MTK WCT/SE2/CS5 Style V306", {}, {}, 8, DefaultBad(), 0, kNone, nullptr, nullptr, ~0u, {}, {}, {}, "its image, an MTK IM file with partition records, is not written yet"});
  r.push_back(Row{0xba, "Skip bad blocks MLC5", {}, {}});
  r.push_back(Row{0xbe, "Harman Multiple Partition style", Qmp(), {}});
  r.push_back(Row{0xc0, "Skip With Monahans ECC", {}, {}});
  r.push_back(Row{0xc1, "BCM Rererved Style", {}, {}});
  r.push_back(Row{0xc5, "Skip_iMX51_2Kpage", SmpBytes(), {}});
  r.push_back(Row{0xc9, "Monahans with AtmelECC", Monahans(), {}});
  r.push_back(Row{0xcb, "Mixed style Multiple Partition", {}, {}});
  r.push_back(Row{0xce, "Datalight FlashFX Pro 3.3", {}, {}});
  // After the pair exchange the header's 0x0F is the mark word's high byte.
  r.push_back(Row{0xd0, "FlashFX Pro 3.3 with BCM5892", {{"BB: mark mask", 0xFF00}}, {}});
  r.push_back(Row{0xd1, "Block 0 Only", {}, {}, 8, DefaultBad(), 0, kNone, nullptr, nullptr, ~0u, {}, {1, 2, 3, 4, 5, 6, 7}});
  {
    // Its mark table names spare words 0 and 2: the target leaves them 0xFF on mark pages.
    Row x{0xd2, "Datalight FlashFX Pro 4.1", {}, {}};
    x.blank_mark_spares = true;
    r.push_back(x);
  }
  {
    // Its mark table names spare words 0 and 2: the target leaves them 0xFF on mark pages.
    Row x{0xd4, "FlashFX Pro 4.1 with OMAP", {}, {}};
    x.blank_mark_spares = true;
    r.push_back(x);
  }
  r.push_back(Row{0xd5, "MTK_MTD_MP", MtkMtd(), {}});
  r.push_back(Row{0xd6, "MTK_MTD_MP", {}, {}});
  r.push_back(Row{0xd7, "Skip with Partition V21 style", Smp(), {}});
  r.push_back(Row{0xd9, "Qualcomm Multiple Partition style", Qmp(), {}});
  {
    Row x{0xda, "HYUNDAI", {}, {}, 8, DefaultBad(), 0x4};
    x.capacity = 1002;
    r.push_back(x);
  }
  r.push_back(Row{0xdb, "QMP with Special BB Mark", Qmp(), {}});
  r.push_back(Row{0xdc, "Generic MPF NFC BBT ECC", Qmp(), {}});
  r.push_back(Row{0xdd, "Harman Multiple Partition V2 style", Qmp(), {}});
  {
    // Its header page puts 0x00 on the mark word: a fresh device is programmed
    // without the image's mark check, a programmed one reads its record back.
    Row x{0xde, "Lexmark RBA style",
          {{"Lex: Manufactory ID", 0x2C},
           {"Lex: Device ID", 0xB1},
           {"Lex: Number of Reserved blocks", 24},
           {"Check BB Marker In DataFile", 0}},
          {}, 8, DefaultBad(), 0, kTablesReplaceMarks};
    x.again = {{"bad block detection", 1}};
    r.push_back(x);
  }
  {
    Row x{0xe1, "Boot Rom", {{"RBA area: Number of blocks", 24}}, {}};
    x.capacity = 1000;
    r.push_back(x);
  }
  r.push_back(Row{0xe3, "Skip_SG_BBT", {}, {}, 8, DefaultBad(), 0, kNone, "Not supported NAND GEOMETRY "});
  r.push_back(Row{0xe4, "SKIP OMAP4FX7500", {}, {}});
  r.push_back(Row{0xe6, "Monahans with InternalECC", Monahans(), {}});
  r.push_back(Row{0xe7, "QMP with BRCM ECC", Qmp(), {}});
  r.push_back(Row{0xe8, "MTK WCT/SE2/CS5 Style V310", {}, {}, 8, DefaultBad(), 0, kNone, nullptr, nullptr, ~0u, {}, {}, {}, "its image, an MTK IM file with partition records, is not written yet"});
  r.push_back(Row{0xe9, "Monahans with InternalECC V2", Monahans(), {}});
  r.push_back(Row{0xea, "MPF MECC", Qmp(), {}});
  r.push_back(Row{0xec, "Monahans_FX41_MIX", Monahans(), {}});
  r.push_back(Row{0xed, "Skip MPF BTSS", PartGroup("QMP", TwoParts(), 1, 16, true), {}});
  // The extra block goes to block 1023: a socket where that block is bad fails.
  r.push_back(Row{0xee, "MTK Android Nand Writer 6516", {}, {}, 8, DefaultBad(), 0x4});
  r.push_back(Row{0xf0, "BBM ICERA 4bit ECC", {}, {}, 8, DefaultBad(), 0x2});
  r.push_back(Row{0xf2, "Skip With ReedSolomonECC", {}, {}});
  {
    // Kept in place and paired: a bad block (or a pair with one) carries no data.
    Row x{0xf3, "Multi bad block scheme multi partition style", Mbbs({{0, 2, 3}, {3, 2, 6}, {9, 4, 900}}), {}};
    x.unplaced = {2, 5, 6, 7};  // the reserves of slots 0 and 1
    x.unplaced_on[1] = {3, 4};  // the pair holding bad block 3
    r.push_back(x);
  }
  r.push_back(Row{0xf4, "Skip_SG_BBT_MPF", {}, {}, 8, DefaultBad(), 0, kNone, "Not supported NAND GEOMETRY "});
  {
    // Block 0 holds each socket's map instead of the image's block 0.
    Row x{0xf7, "Skip BBT", {}, {}};
    x.unplaced = {0};
    r.push_back(x);
  }
  r.push_back(Row{0xf8, "Monahans with BCH ECC", Monahans(), {}});
  r.push_back(Row{0xf9, "Multi bad block scheme multi partition style", Mbbs({{0, 3, 9}, {9, 5, 900}}), {}, 14, DefaultBad(), 0, kNone, nullptr, nullptr, ~0u, {}, {3, 4, 5, 6, 7, 8}});
  {
    Row x{0xfa, "HUMAX UBI Style", {}, {}, 55};
    x.data_blocks = 8;
    x.structures = UbiTable;
    x.unplaced = {0};  // the table block is read, never programmed
    r.push_back(x);
  }
  r.push_back(Row{0xfb, "Skip BCH24-EC", {}, {}});
  // One socket with a single bad block under the top: the table walk moves by one.
  r.push_back(Row{0xfc, "Generic MPF NFC IMX25 BBT", Qmp(), {}, 8, Bad{{{}, {3}, {1022, 1023}, {5, 700, 1022}}}});
  r.push_back(Row{0xfe, "Skip with Check image ECC", {}, {}});
  r.push_back(Row{0x100, "Harman Multiple Partition V3 Qoros", Qmp(), {}});
  r.push_back(Row{0x101, "MPF IECC", Qmp(), {}});
  r.push_back(Row{0x103, "Skip with mixed ECC", Qmp(), {}});
  {
    Row x{0x104, "H4XX UBIFS Style", {}, {}, 55};
    x.data_blocks = 8;
    x.structures = UbiTable;
    x.unplaced = {0};  // the table block is read, never programmed
    r.push_back(x);
  }
  // Block 0's page code lies on this device's mark word.
  r.push_back(Row{0x105, "Skip ECC BL", Qmp(), {}, 8, DefaultBad(), 0, kNone,
                  "The block 0 ECC lies on the bad-block mark of a 16-bit device."});
  r.push_back(Row{0x106, "Samsung GBBM2 XSR", Plus(Gbbm2(), {{"Partition Table Format start size", 0}}), {}});
  r.push_back(Row{0x107, "Datalight FlashFX Tera", {{"ECC store from", 32}, {"BB: mark mask", 0xFF00}}, {}});
  r.push_back(Row{0x109, "BBM_Visteon", QmpParts(TwoParts(), 1, 256), {}});
  r.push_back(Row{0x10a, "QMP v2.1 Enhance", Qmp21(), {}});
  {
    // Nine contiguous slots, each with a reserve; the translation skips from
    // block 0, so the slots leave the top 20 blocks for bad blocks.
    Row x{0x10b, "Skip Avaya",
          QmpParts({{0, 3, 2}, {4, 7, 2}, {8, 11, 2}, {12, 15, 2}, {16, 63, 40}, {64, 111, 40}, {112, 399, 250},
                    {400, 687, 250}, {688, 1003, 300}}),
          {}};
    // The header page's spare word 0 is FF 85: the target's mark is its first byte.
    x.values.push_back({"BB: mark mask", 0x00FF});
    x.unplaced = {2, 3, 6, 7};
    r.push_back(x);
  }
  r.push_back(Row{0x10d, "Skip SNS", SnsOff(), {}});
  r.push_back(Row{0x10e, "Generic MPF IMX27 BBT", QmpParts({{0, 499, 450}, {500, 1019, 480}}), {}, 8,
                  Bad{{{}, {3}, {1022, 1023}, {5, 700, 1022}}}});
  r.push_back(Row{0x110, "Skip SG BBT MPF V2", {}, {}, 8, DefaultBad(), 0, kNone, "Not supported NAND GEOMETRY "});
  {
    // One to one; a listed bad block stays unprogrammed on its socket.
    Row x{0x111, "None_IgnoreBB", {}, {}};
    x.unplaced_on[1] = {3};
    x.unplaced_on[3] = {5};
    r.push_back(x);
  }
  r.push_back(Row{0x113, "RBALGE25", {}, {}, 8, DefaultBad(), 0, kNone, "RBA area exceeds device size."});
  r.push_back(Row{0x114, "BBM_Visteon_UBI", QmpParts(TwoParts(), 1, 256), {}});
  // Its block-0 chunks put zero bytes on the mark word: the engine's image
  // check stops the job at block 0 page 0, before anything is written.
  r.push_back(Row{0x115, "RBALGE14", {}, {}, 8, DefaultBad(), 0, kNone,
                  "m_DataWidth = 16, m_bUse8BitBadBlockMarking = 0, adjustedBBMarkOffset = 0, m_BadBlkmarkOffset = 0\n"});
  r.push_back(Row{0x116, "Skip With 3 ByteECC", {}, {}});
  r.push_back(Row{0x117, "Qualcomm V2.1 FlashFXPro 4", Qmp21(), {}});
  r.push_back(Row{0x118, "RBALGE22", {}, {}, 8, DefaultBad(), 0, kNone, "RBA area exceeds device size."});
  {
    // Slots 0 and 1 keep every block in place; a bad one gets no pages.
    Row x{0x119, "Generic MPF NFC IMX28 BBT", Qmp(), {}};
    x.unplaced_on[1] = {3};
    x.unplaced_on[3] = {5};
    r.push_back(x);
  }
  {
    Row x{0x11a, "UBIFS Multiple Partition Style", {}, {}, 55};
    x.data_blocks = 8;
    x.structures = UbiTable;
    x.unplaced = {0};  // the table block is read, never programmed
    r.push_back(x);
  }
  r.push_back(Row{0x11b, "Marvell Multiple Partition style", PartGroup("MMP", TwoParts()), {}});
  {
    // The boot image in block 1 carries the DaVinci signature.
    Row x{0x11c, "MPF - Davinci", Qmp(), {}};
    x.structures = [](std::vector<u8>& img) {
      u8* p = ImagePage(img, 1, 0);
      p[1] = 0xED, p[2] = 0xAC, p[3] = 0xA1;
    };
    // Below the kernel block the first two partitions keep bad blocks in place, unprogrammed.
    x.unplaced_on[1] = {3};
    x.unplaced_on[3] = {5};
    r.push_back(x);
  }
  r.push_back(Row{0x11e, "BBM_Reserve_BBT", Monahans(), {}});
  {
    // No partition windows: blocks keep their numbers; block 0 gets only the
    // information page in its last page.
    Row x{0x11f, "BBM Mixed MM2012", Mm2012(), {}};
    x.unplaced = {0};
    x.unplaced_on[1] = {3};  // a bad block outside the windows is left out on its socket
    x.unplaced_on[3] = {5};
    r.push_back(x);
  }
  r.push_back(Row{0x121, "Generic MPF NFC BBT ECC", Qmp(), {}});
  r.push_back(Row{0x122, "Skip MTK8636", {}, {}, 8, DefaultBad(), 0, kNone, "Current only support 8 bit device."});
  r.push_back(Row{0x123, "Generic MPF NFC BBT ECC", Qmp(), {}});
  r.push_back(Row{0x124, "Harman Multiple Partition v4", Qmp(), {}});
  r.push_back(Row{0x125, "QMP with Partial OOB Region", Qmp21(), {}});
  r.push_back(Row{0x126, "Harman Multiple Partition v4.1", Qmp(), {}});
  r.push_back(Row{0x127, "Skip With 3ByteSAMECC", Qmp(), {}});
  r.push_back(Row{0x128, "MP with MX6 BCH ECC", Qmp(), {}});
  AddMtkWctRows(r);
  AddPlacedChecks(r);
  AddPlacements(r);
  return r;
}

}  // namespace rows

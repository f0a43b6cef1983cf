// The MTK WCT rows: images in the target's own view of the flash, with the
// header blocks, the map table, the partition and region records a target's
// image carries, written byte by byte (16-bit device: the little-endian words
// with the bytes of each pair exchanged, high byte first).
#include <algorithm>
#include <string>

#include "RowSettings.h"

namespace rows {

namespace {

const u32 kPageBytes = 2112, kBlockBytes = 64 * kPageBytes, kMain = 2048;

// A little-endian 32-bit field as the device words show it.
std::vector<u8> Field(u32 v) { return {(u8)(v >> 8), (u8)v, (u8)(v >> 24), (u8)(v >> 16)}; }

void PutWord(std::vector<u8>& img, size_t at, u32 x) {
  const std::vector<u8> f = Field(x);
  std::copy(f.begin(), f.end(), img.begin() + (long)at);
}

// A 16-bit little-endian value as the device word shows it, high byte first.
std::vector<u8> Half(u32 v) { return {(u8)(v >> 8), (u8)v}; }

// ---- WCT and WCT V306: FMD5, ex-header mode ----
//
// Image blocks 0..1 are header blocks (the map table at the start of block 1),
// boot partition 2..3, partition 1 at 4..5 (its blocks carry the ex-header
// record), the FOTA list block 6, partition 3 at 7..8, a block-address
// partition 9..10, block 11 a gap, and the FS partition 12..16: region record
// 12, mapping-table block 13, data 14..16.
const u32 kWctParts[6][3] = {{2, 2, 0}, {4, 2, 0}, {6, 1, 0}, {7, 2, 0}, {9, 2, 1}, {12, 5, 4}};

// Region table: data blocks at 698, 700 (group 1) and 702; reserve entries
// from 3, group 0 at the top (1021..1023) for the mapping-table block.
const u32 kRegion[10][2] = {{698, 0}, {700, 1}, {702, 0}, {704, 0},  {705, 1},
                            {706, 0}, {707, 1}, {1021, 0}, {1022, 0}, {1023, 0}};

Values WctSettings() {
  Values v = {{"FMD Version", 0x500},          {"Feature set", 1},      {"Map Table Offset", 64 * kMain},
              {"Ex-Header Block", 4 | (5u << 16)}, {"Ex-Header Addr", 448}, {"Max Partitions", 6}};
  for (u32 i = 0; i < 6; ++i) {
    const std::string pre = "MTK Partition " + std::to_string(i) + " ";
    v.push_back({pre + "Start", kWctParts[i][0]});
    v.push_back({pre + "Size", kWctParts[i][1]});
    v.push_back({pre + "Attribute", kWctParts[i][2]});
    v.push_back({pre + "Max Blks", 0});
  }
  return v;
}

void WctImage(std::vector<u8>& img) {
  // Map table: the FS logical count (unused in ex-header mode), then the
  // physical block the target planned for each code block, one to one.
  const size_t map = (size_t)1 * kBlockBytes;
  PutWord(img, map, 0);
  for (u32 j = 0; j < 40; ++j) PutWord(img, map + 4 + 4 * j, j);
  // Region record: mapping-table block 1 block on, 2 groups, 10 table entries,
  // 3 data blocks, reserve from entry 3, a mapping table of 64 bytes.
  const size_t rec = (size_t)12 * kBlockBytes;
  const u32 words[12] = {1, 2, 10, 3, 0, 3, 3, 64, 0, 0, 0, 0};
  for (u32 w = 0; w < 12; ++w) PutWord(img, rec + 4 * w, words[w]);
  for (u32 i = 0; i < 10; ++i) PutWord(img, rec + 48 + 4 * i, kRegion[i][0] << 8 | kRegion[i][1]);
}

// The 32-bit sum of the 67 little-endian fields at bytes 0..267 of a device page.
u32 SpaceSum(const std::vector<u8>& page) {
  u32 sum = 0;
  for (u32 i = 0; i < 268; i += 4)
    sum += (u32)page[i + 1] | (u32)page[i] << 8 | (u32)page[i + 3] << 16 | (u32)page[i + 2] << 24;
  return sum;
}

// Where the blocks go with the default bad blocks. Partition 0 takes the good
// blocks from 0; later code blocks take map-table entries after the one naming
// partition 0's last block, skipping bad ones, and partition 3 (it starts where
// partition 2 ends) skips five entries. The FS blocks take the region table's.
struct WctPlaces {
  u32 part1[2], list, part3, part4[2], table, data1;
};
const WctPlaces kWct[4] = {
    {{2, 3}, 4, 10, {12, 13}, 1023, 700},
    {{2, 4}, 5, 11, {13, 14}, 1023, 700},  // bad 3 in partition 1
    {{2, 3}, 4, 10, {12, 13}, 1021, 700},  // bad 1022, 1023: the next group-0 entry down
    {{2, 3}, 4, 10, {12, 13}, 1023, 705},  // bad 700: the next group-1 reserve entry
};

void WctPlaced(Devices& d) {
  const char fota[] = "MTK_FOTA_SUPER_BLOCK_HEADER_V01";
  std::vector<u8> head;
  for (u32 i = 0; i + 1 < 31; i += 2) head.push_back((u8)fota[i + 1]), head.push_back((u8)fota[i]);
  for (unsigned s : d.Live()) {
    const WctPlaces& w = kWct[s];
    // Boot block patch: each 64-byte unit lists the block after the first
    // (physical 1) and zeros for the five slots past partition 0.
    std::vector<u8> slots = Half(1);
    slots.resize(12, 0x00);
    for (u32 u = 0; u < 8; ++u) d.ExpectBytes(s, 0, 0, 64 * u + 50, slots, "boot block slots");
    // Ex-header fields in both ex-header blocks: partition 1's blocks and its last.
    for (u32 b : w.part1) {
      d.ExpectBytes(s, b, 0, 448 + 32, Field(w.part1[0]), "ex-header first block");
      d.ExpectBytes(s, b, 0, 448 + 36, Field(w.part1[1]), "ex-header second block");
      d.ExpectBytes(s, b, 0, 448 + 72, Field(w.part1[1]), "ex-header last block");
    }
    // FOTA list block: header, space and list pages.
    d.ExpectBytes(s, w.list, 0, 0, head, "FOTA list header");
    std::vector<u8> space = Field(2);  // partitions 3 and 4
    for (u32 v : {w.part3, w.part3 + 1, w.part3 + 1, w.part4[0], w.part4[1], w.part4[1]})
      for (u8 c : Field(v)) space.push_back(c);
    space.resize(4 + 10 * 12, 0x00);
    space.resize(space.size() + 16, 0xFF);  // no U-Image
    space.resize(268 - 4, 0x00);
    d.ExpectBytes(s, w.list, 1, 4, space, "space page");
    d.ExpectBytes(s, w.list, 1, 268, Field(SpaceSum(d.Page(s, w.list, 1))), "space page checksum");
    d.ExpectBytes(s, w.list, 2, 8, Field(0), "list entry 0");
    d.ExpectBytes(s, w.list, 2, 24, Field(w.part3), "list entry of partition 3");
    d.ExpectBytes(s, w.list, 2, 40, Field(w.part4[0]), "list entry of partition 4");
    d.ExpectBytes(s, w.list, 2, 44, {'N', 'E', 'B', 'F'}, "list tag of partition 4");
    d.ExpectBytes(s, w.list, 2, 56, Field(0), "list entry of partition 5");
    d.ExpectBytes(s, w.list, 2, 160, Field(3), "list count");
    // Partition 4's first block lists its second block.
    d.ExpectBytes(s, w.part4[0], 0, 0, Field(w.part4[1]), "block-address page");
    // The region's mapping table: DUT3's data block 1 took reserve entry 4 of
    // group 1: its slot holds 4 / 2, the group-1 tail value 4 / 2 + 1.
    const std::vector<u8> img = d.ImagePage(13, 0);
    if (s == 3) {
      d.ExpectBytes(s, w.table, 0, 2, Half(2), "remapped data block's slot");
      d.ExpectBytes(s, w.table, 0, 50, Half(3), "group 1 tail value");
    } else {
      d.ExpectBytes(s, w.table, 0, 0, std::vector<u8>(img.begin(), img.begin() + 64), "mapping table as in the image");
    }
    // Image pages as the image holds them, spare bytes included.
    const u32 data[3] = {698, w.data1, 702};
    for (u32 j = 0; j < 3; ++j) d.ExpectBytes(s, data[j], 10, 0, d.ImagePage(14 + j, 10), "FS data block");
    d.ExpectBytes(s, w.part3 + 1, 10, 0, d.ImagePage(8, 10), "partition 3's second block");
  }
}

Row WctRow(u32 id, const char* about) {
  Row x{id, about, WctSettings(), {}, 17};
  x.structures = WctImage;
  x.unplaced = {0, 1, 11, 12};  // header blocks, the gap before the FS, the region record
  // A full image runs past the FS partition (it ends at block 16): those
  // blocks lie in no partition and are not programmed.
  x.capacity = 1004;
  for (u32 b = 17; b < x.capacity; ++b) x.unplaced.push_back(b);
  x.placed = WctPlaced;
  return x;
}

// ---- WCT V310: the image describes itself ----
//
// Block 0 carries the header and the tables (the image's logical block 0, which
// goes to the last good block as the re-mark block). Boot area 0 at 1..2, boot
// area 1 at 4, the CBR image at 6 (one normal block and its backup), a code
// image with a mapping table at 9..10, and the FS image 12..15: region record
// 12, mapping-table block 13, data 14 and 15.
void V310Image(std::vector<u8>& img) {
  const u32 head[12] = {kMain | (128u << 16), 0, 16, 0x500 | (3u << 16), 1, 0, 0, 0, 64, 128, 256, 2 | (3u << 16)};
  for (u32 w = 0; w < 12; ++w) PutWord(img, 4 * w, head[w]);
  const u32 boot[2][4] = {{1, 2, 0, 2}, {4, 1, 0, 2}};
  const u32 image[3][4] = {{6, 3, 0, 0}, {9, 2, 0x01, 0}, {12, 4, 0x04, 0}};
  for (u32 i = 0; i < 2; ++i)
    for (u32 w = 0; w < 4; ++w) PutWord(img, 64 + 16 * i + 4 * w, boot[i][w]);
  for (u32 i = 0; i < 3; ++i)
    for (u32 w = 0; w < 4; ++w) PutWord(img, 128 + 16 * i + 4 * w, image[i][w]);
  // Control information: indexes 0..29 name blocks 0..29.
  PutWord(img, 256, 30);
  for (u32 i = 0; i < 30; ++i) PutWord(img, 260 + 4 * i, i);
  PutWord(img, (size_t)6 * kBlockBytes + 20, 1);  // one normal CBR block
  const size_t rec = (size_t)12 * kBlockBytes;
  const u32 r[12] = {1, 1, 8, 2, 0, 4, 0, 32, 0, 0, 0, 0};
  for (u32 w = 0; w < 12; ++w) PutWord(img, rec + 4 * w, r[w]);
  for (u32 i = 0; i < 8; ++i) PutWord(img, rec + 48 + 4 * i, (20 + i) << 8);
}

// An image page in the device's sector layout: each 512 main bytes followed by
// their 16 spare bytes.
std::vector<u8> Sectors(const std::vector<u8>& page) {
  std::vector<u8> out;
  for (u32 c = 0; c < 4; ++c) {
    out.insert(out.end(), page.begin() + 512 * c, page.begin() + 512 * (c + 1));
    out.insert(out.end(), page.begin() + kMain + 16 * c, page.begin() + kMain + 16 * (c + 1));
  }
  return out;
}

// Where the V310 maps go with the default bad blocks. Boot area 0 from physical
// 0; boot area 1 at control index 3 (DUT1: 3 is bad, 4); the CBR from the next
// index after boot area 1's room (DUT3: its normal slot 5 is bad and is
// replaced from the first slot past the normal and backup ones, 7); the code
// image after the CBR's room; the FS blocks from the region table; logical 0
// on the last good block.
struct V310Places {
  u32 boot1, cbr[2], code[2], boot_page1, boot_end, last_good;
};
const V310Places kV310[4] = {
    {3, {5, 6}, {8, 9}, 192, 320, 1023},
    {4, {6, 7}, {9, 10}, 256, 384, 1023},
    {3, {5, 6}, {8, 9}, 192, 320, 1021},
    {3, {7, 6}, {8, 9}, 192, 320, 1023},
};

void V310Placed(Devices& d) {
  const char text[] = "REMARKED BLOCK";
  std::vector<u8> remark;
  for (u32 i = 0; i < 14; i += 2) remark.push_back((u8)text[i + 1]), remark.push_back((u8)text[i]);
  for (unsigned s : d.Live()) {
    const V310Places& w = kV310[s];
    // Image pages in sector layout where the maps put them.
    const u32 blocks[10] = {1, 2, 4, 6, 7, 9, 10, 13, 14, 15};
    const u32 at[10] = {0, 1, w.boot1, w.cbr[0], w.cbr[1], w.code[0], w.code[1], 27, 20, 21};
    for (u32 k = 0; k < 10; ++k)
      for (u32 p : {10u, 63u})
        d.ExpectBytes(s, at[k], p, 0, Sectors(d.ImagePage(blocks[k], p)), "image block " + std::to_string(blocks[k]));
    // Boot layout page: boot area 1's pages and the end of the boot areas.
    d.ExpectBytes(s, 0, 1, 12, Field(w.boot_page1), "boot page 1");
    d.ExpectBytes(s, 0, 1, 16, Field(w.boot_end), "boot end page");
    d.ExpectBytes(s, 0, 1, 28, Field(w.boot_page1), "boot area 1 first page");
    d.ExpectBytes(s, 0, 1, 32, Field(w.boot_end), "boot area 1 end page");
    // CBR, list and space pages in the CBR's first block.
    const u32 q = w.boot_end / 64, code_first = (q + 3) * 64, code_last = (q + 5) * 64 - 1;
    d.ExpectBytes(s, w.cbr[0], 0, 64, Field(q), "CBR start index");
    for (u32 k = 0; k < 3; ++k) d.ExpectBytes(s, w.cbr[0], 2, 20 + 4 * k, Field(q - 1 + k + (k == 2)), "CBR indexes");
    d.ExpectBytes(s, w.cbr[0], 2, 52, Field(code_first), "code image first page");
    d.ExpectBytes(s, w.cbr[0], 2, 56, Field(code_last), "code image end page");
    for (u32 k = 0; k < 3; ++k) d.ExpectBytes(s, w.cbr[0], 3, 8 + 4 * k, Field(w.code[k != 0]), "space entry");
    d.ExpectBytes(s, w.cbr[0], 3, 128, std::vector<u8>(16, 0xFF), "no U-Image, no B-Image");
    d.ExpectBytes(s, w.cbr[0], 3, 268, Field(SpaceSum(d.Page(s, w.cbr[0], 3))), "space checksum");
    // The code image's mapping table: the control index of its second block.
    d.ExpectBytes(s, w.code[0], 0, 0, Field(w.code[1]), "code mapping table");
    d.ExpectBytes(s, w.last_good, 0, 0, remark, "re-mark text");
    d.ExpectBytes(s, w.last_good, 0, 512, {0x12, 0x34}, "re-mark BI");
  }
}

Row V310Row() {
  // The sector layout puts main bytes on the mark word: no mark check of the
  // image. The second power-up finds the scheme's re-mark pages, but the
  // programmed blocks' mark words hold data: the factory bad blocks cannot be
  // told, and the job is refused.
  Row x{0xe8, "MTK WCT/SE2/CS5 Style V310", {{"Check BB Marker In DataFile", 0}, {"bad block detection", 2}}, {}, 17,
        DefaultBad(), 0, kTablesReplaceMarks,
        "Re-programming not supported: with \"bad block detection\" 1 or 2 the scheme reads its own "
        "bad-block word, which reads 0xFFFF on factory-bad blocks, so they would be programmed"};
  x.structures = V310Image;
  // Pages go out in sector layout, so no main area lands whole: the placed
  // check finds them. Blocks 3, 5, 8, 11 are outside every table; 12 is the
  // region record.
  for (u32 b = 0; b < 17; ++b) x.unplaced.push_back(b);
  x.placed = V310Placed;
  return x;
}

}  // namespace

void AddMtkWctRows(std::vector<Row>& rows) {
  for (Row& r : rows) {
    if (r.id == 0xb2) r = WctRow(0xb2, "MTK WCT/SE2/CS5 Style");
    if (r.id == 0xb9) r = WctRow(0xb9, "MTK WCT/SE2/CS5 Style V306");
    if (r.id == 0xe8) r = V310Row();
  }
}

}  // namespace rows

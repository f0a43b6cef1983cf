// Pieces the GBBM reserved-area schemes share: the settings of the RBA, the
// always-programmed special blocks, words per page, translation through the
// bad-block list, the socket reports of the replacement step, the PCB header and
// the spare layouts of the generated pages as tables of values.
#pragma once
#include "BadBlockMgr.h"

namespace gbbm {

// Posts a formatted event-log line (none without a host).
void Post(const BadBlockMgr& m, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Reads "Unlocked area: Start block" into `unlocked` and the RBA size; an RBA
// of fewer than `specials` blocks raises 553 "RBA area needs at least %u
// blocks". m_blk_bad_max becomes the RBA less the special blocks, then the base
// Initialize runs.
void ReadRbaSize(BadBlockMgr& m, u32& unlocked, u32 specials, const char* file);

// Reads the RBA start and size and the UBA start, posting "m_usRBAStartNo=%d,
// m_usRBABlkAmount=%d" and "m_usUBAStartNo=%d".
void ReadRbaArea(BadBlockMgr& m, u32& rba_start, u32& rba_blocks, u32& uba_start, const char* file);

// The layout checks of an RBA at the device's end (rbamap::CheckUbaRbaLayout),
// each failing one raising 553 with its message.
void CheckLayout(const BadBlockMgr& m, u32 rba_start, u32 rba_blocks, u32 uba_start, u32 unlocked, const char* file);

// Blocks first .. first + count - 1 always erased and programmed.
void EnableAlways(BadBlockMgr& m, u32 first, u32 count);

// Words programmed per page: the spare area too when the job programs it or from
// block `generated` on.
u32 WordsProgPerPage(const BadBlockMgr& m, u32 block, u32 generated);
// Words read per page: the spare area too when the job programs it (1).
u32 WordsReadPerPage(const BadBlockMgr& m);

// Result s = the replacement the list of socket index s holds for `block`, or
// `block`; a block past the device raises 553 "effective block number exceeds
// device size".
void TranslateListed(const BadBlockMgr& m, u32 block, u32 out[MAX_SOCKET_NUM], const char* file);

// The base check, then PCBBufferGenerate when it passed.
template <class Scheme>
int ReadNotify(Scheme& m) {
  const int r = m.BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  return m.PCBBufferGenerate();
}

// A socket that lists more blocks than m_blk_bad_max: posts "Reserved block
// array too small, need:%d blocks on DUT%d \n" and reports it; true for such a
// socket. `result` becomes 1 when the host answers the report with false.
bool ReserveTooSmall(const BadBlockMgr& m, int s, int& result);
// Posts "Map table is too small for %d blocks on DUT%d \n" for socket index s
// and reports it; `result` becomes 1 when the host answers with false.
void MapTooSmall(const BadBlockMgr& m, int s, int& result);

// PCB header: the 8-byte signature, version 01 00, the block (16-bit, low byte
// first) and eight zero bytes.
void PutPcb(u8* page, const char* signature, u32 block);

// Spare layout of a page size: 512-word pages take the small layout, 1024 and
// 2048 words the large one; 256 words raise 552 "Under development.", other sizes
// 552 "Not defined spare area." (after a debug line with the size).
enum SpareSize { SPARE_SMALL, SPARE_LARGE, SPARE_NONE };
SpareSize SpareSizeOf(const BadBlockMgr& m, const char* file);

// What the small-page spare of one kind of generated page carries.
struct SmallSpareKind {
  bool coded;       // false: the spare is left as it is
  bool numbered;    // a 3-byte page number, low byte first, comes first
  bool last_block;  // the number is of the device's last block, else of the RBA start
  u8 page;          // the page within that block
};
struct SmallSpareLayout {
  const SmallSpareKind* kinds;
  u32 count;            // kinds 0 .. count - 1 from the table
  SmallSpareKind rest;  // every other kind
  bool pad;             // 0xFF after the code up to byte 16
};
// Small-page spare: the page number where the kind has one, then FE FF FF, the
// page's three code bytes and 00 00.
void SmallSpare(const BadBlockMgr& m, const u8* page, u8* spare, u8 kind, u32 rba_start,
                const SmallSpareLayout& layout);

// Small-page spare on a 16-bit bus, every kind alike: bytes 0 to 21 0xFF but
// bytes 5 and 21, which are 0xFE.
void SmallSpareWide(u8* spare);

// Large-page spare: kinds 0 .. kinds - 1, another kind raises 552 "Not a special
// block." (after a debug line with it); FF FF FF FF FF FE FF FF, then with
// `code` its `code_bytes` bytes over the page and 0xFF up to byte 16.
struct LargeSpareLayout {
  u32 kinds;
  void (*code)(const u8* page, u8* out);
  u32 code_bytes;
};
void LargeSpare(const BadBlockMgr& m, const u8* page, u8* spare, u8 kind, const LargeSpareLayout& layout,
                const char* file);

}  // namespace gbbm

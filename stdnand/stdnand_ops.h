// Helpers shared by the engine's set-up, power-up, program, verify, read,
// blank-check, erase, OTP, Quillfast and pre-programmed-block sources.
#pragma once
#include "NANDHardwareAPI.h"
#include "StdNand.h"

// The processor drives every bus cycle: standard path forced, or no accelerated FPGA.
inline bool StdNandStandardPath(const StdNand& e) {
  return (e.m_devparms_p->flags3 & 0x4u) != 0 || !e.m_nand_api_p->SpeedUpInstalled();
}

// First word of the host's current-operation record (0 without one).
inline u32 StdNandCurrentOp(FlashProgAPI* api) {
  const u32* rec = api->CurrentOpGet();
  return rec ? rec[0] : 0;
}

// End of a pass over a window: the smaller of `count` and the window's end block,
// the end taken in 64 bits so a window past the device is cut like any other.
inline u32 StdNandPassEnd(const ImagePageInfo& impi, u32 count) {
  const u64 end = (u64)impi.beg_sector + impi.num_sectors;
  return end < count ? (u32)end : count;
}

// The window's end block, held at the device's or image's block count.
inline u32 StdNandPagingEnd(const StdNand& e, const ImagePageInfo& impi) {
  return StdNandPassEnd(impi, e.m_DevBlocks > e.m_ImgBlocks ? e.m_DevBlocks : e.m_ImgBlocks);
}

// The window byte at offset `at` holds OTP data the OTP step programs.
bool StdNandOtpTakes(StdNand& e, const ImagePageInfo& impi, u64 at);

// Mark table of the image mark check for a page of `words` words.
const u16* StdNandImageMarkTable(StdNand& e, u32 words);

// The capacity check of every program path, before anything is programmed: a
// byte of the window other than 0xFF past the scheme's program blocks, or in a
// span it declares it has no place for, raises 41, unless the host deselected its
// block, the OTP step takes it or the scheme declares it read. Window memory past
// the device raises 40. `enable_offset` is the path's block-selection offset.
void StdNandCheckImageFits(StdNand& e, ImagePageInfo& impi, u32 enable_offset);

// Raises 41 for image data the scheme has no room for: `provided` is the image's
// bytes up to the last page that holds data.
void StdNandImageTooLarge(StdNand& e, u64 provided);

// Active sockets of `mask` (bit s = socket index s) disabled at the host for
// one block and enabled again when it ends.
class StdNandSocketsAside {
 public:
  StdNandSocketsAside(StdNand& e, u32 mask);
  ~StdNandSocketsAside();
  StdNandSocketsAside(const StdNandSocketsAside&) = delete;
  StdNandSocketsAside& operator=(const StdNandSocketsAside&) = delete;
  bool Any() const { return m_aside != 0; }

 private:
  StdNand& m_e;
  u32 m_aside = 0;
};

// Sockets whose translated block is 0xFFFFFFFF: the scheme places nothing there,
// and every operation leaves them alone for that block.
inline u32 StdNandUnplaced(const u32* phys) {
  u32 mask = 0;
  for (u32 s = 0; s < STDNAND_SOCKETS; ++s)
    if (phys[s] == 0xFFFFFFFFu) mask |= 1u << s;
  return mask;
}

// Bytes per bus word.
inline u32 StdNandWordBytes(const StdNand& e) { return e.m_DataWidth / 8u; }

// Expected word w of a page buffer on the engine's bus; an absent buffer reads erased.
inline u16 StdNandPageWord(const StdNand& e, const u8* page, u32 w) {
  if (e.m_DataWidth == 16) return page ? be16_get(page + 2 * w) : (u16)0xFFFF;
  return page ? (u16)page[w] : (u16)0xFF;
}

// Span with the processor's external interrupts masked. This build has no
// interrupt control, so the span is only marked.
class StdNandIrqMask {
 public:
  explicit StdNandIrqMask(bool on) { (void)on; }
  StdNandIrqMask(const StdNandIrqMask&) = delete;
  StdNandIrqMask& operator=(const StdNandIrqMask&) = delete;
};

// Accelerator defaults and parameters (when one is installed), then the bus pins.
void StdNandInterfaceSetUp(StdNand& e);

// The bit-error counts the engine judges are 8 bits wide and stop at 255, so a
// saturated count always fails: a page allowance above 254 acts as 254.
constexpr u32 kStdNandMaxCountedBits = 254;
u32 StdNandPageAllowance(u32 allowed);

// Bit-error allowances for one block: the page allowance, and with `block_too`
// the four block allowances.
void StdNandSetAllowances(StdNand& e, u32 block, bool block_too);

// Free-page examination of a new job: counter, window and bitmap cleared.
void StdNandFreePagesReset(StdNand& e);

// One page of the image as the scheme hands it to program or verify.
struct StdNandImagePage {
  u32 words;                       // words to write per page
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[STDNAND_SOCKETS];
  u8 mask;                         // sockets with data: 0 none, 0xF all
};

// Fetches page `page` of logical block `block` with its word count and socket mask.
StdNandImagePage StdNandImagePageGet(StdNand& e, ImagePageInfo& impi, u32 block, u32 page);

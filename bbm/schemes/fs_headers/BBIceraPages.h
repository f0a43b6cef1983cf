// Header copies at the device start (page 0 header, page 1 bad-block bitmap),
// boot-code copies and up to five file-system partitions laid out by skipping
// bad blocks; the bitmaps are read back during the bad-block scan. The unit
// codes of the header pages are left to the derived scheme.
#pragma once
#include "BadBlockMgr.h"

class BBIceraBase : public BadBlockMgr {
 public:
  static const u32 kParts = 5;
  static const u32 kUnit = 528;

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override { return m_dwMaxBBallowedWithinHeaderArea != 0; }
  BBMARK_STYLE_E BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableGetNumPages() override { return (int)m_dwNumHeaderCpy; }
  bool BB_GetBadBlockInfo(u8* scan) override;
  ~BBIceraBase() override;

  // First partition in use whose data blocks hold the block; -1 for none.
  int FindFSPartition(u32 block);
  bool PartInUse(u32 n) { return m_dwFSPartStart[n] < NumBlocksProgGet() && m_dwFSPartBlocks[n] != 0; }

  // A page read by the engine (one bus word per entry) in engine byte order.
  void WordsToPage(u8* dst, const u16* words) const;

  s32 m_dwTableIndex;
  u8* m_BadBlockInfo_p;
  u32 m_dwNumHeaderCpy;
  u32 m_dwMaxBBallowedWithinHeaderArea;
  u32 m_dwBootCodeBlocks;
  u32 m_dwBootCodeCopies;
  u32 m_dwImageFSStartBlock;
  u32 m_dwFSPartStart[kParts];
  u32 m_dwFSPartBlocks[kParts];
  s32 m_dwFSPartBBMax[kParts];
  u32 m_dwBootSpareBlocks;
  u8* m_pHeaderPage[MAX_SOCKET_NUM];
  u8* m_pBitmapPage[MAX_SOCKET_NUM];
  u8* m_pEccPage[MAX_SOCKET_NUM];
  // Per socket, header copies whose bitmap was read back, and those whose code failed.
  u32 m_dwCopiesRead[MAX_SOCKET_NUM];
  u32 m_dwCopiesBad[MAX_SOCKET_NUM];

 protected:
  // name: the scheme's class name, used in debug lines and raises.
  BBIceraBase(BB_SCHEME_CTOR_ARGS, const char* name);

  // The first block of each of the four boot-code copies, per socket.
  void BootCopyStarts(u32 boot[4][MAX_SOCKET_NUM]);
  // The socket's header page from the image page, unswapped, with the device
  // blocks, the copy number and the boot-code starts; the checksum is left.
  u8* HeaderPageOpen(int s, u32 block_num, const u8* image, const u32 boot[4][MAX_SOCKET_NUM]);
  // The socket's bitmap page, one bit per listed bad block, in engine order.
  u8* BitmapPageBuild(int s);
  // Listed bad blocks inside the header area are not written when allowed.
  void HeaderBadBlocksSkip(u32 block_num, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM]);
  // Merges a checked bitmap page read from the socket into the scan result.
  void BitmapMerge(int s, const u16* words);
  // A bitmap page whose code does not match: that copy is passed over on the socket.
  void CopyUnreadable(int s);
  // The pages of a header copy: page 0 the socket's header with its checksum
  // `sum` (with `with_last`, byte 56 names the last block of the fourth
  // boot-code copy), page 1 its bitmap, each through `codes` (socket, page);
  // every other page the image's.
  template <class Sum, class Codes>
  void HeaderCopyPages(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req,
                       bool with_last, Sum sum, Codes codes) {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
    if (block_num >= m_dwNumHeaderCpy) return;
    if (page == 0) {
      mode = DATA_MODE_PER_SOCKET;
      u32 boot[4][MAX_SOCKET_NUM], last[MAX_SOCKET_NUM];
      BootCopyStarts(boot);
      if (with_last) BlockNumTranslate_Skip(m_dwNumHeaderCpy + 4 * m_dwBootCodeBlocks - 1, last, m_dwNumHeaderCpy);
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* h = HeaderPageOpen(s, block_num, page_p[s], boot);
        if (with_last) le32_put(h + 56, last[s]);
        le32_put(h + 0, (u32)sum(h + 4, 56));
        BBMgr_SwapEndian(h, m_page_sz_bytes, nullptr, 0);
        page_p[s] = codes(s, h);
      }
    } else if (page == 1) {
      mode = DATA_MODE_PER_SOCKET;
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = codes(s, BitmapPageBuild(s));
    }
    HeaderBadBlocksSkip(block_num, mode, page_p);
  }

  const char* m_name;
};

// Pieces of the signed bad-block list page of the Techsonic layouts.
#pragma once
#include "BBMgr_Skip.h"
#include "BadBlockMgr.h"

namespace signedlist {

// Allocates each missing page buffer of `bytes` bytes; 553 without memory or when
// a page cannot hold the list head.
void Allocate(const BadBlockMgr& m, u8* pages[MAX_SOCKET_NUM], u32 bytes, const char* file);

// min(m_img_blocks, m_dev_blocks - offset - m_blk_bad_max), 0 when nothing is left.
u32 ImageBlocks(const BadBlockMgr& m, u32 offset);

// The page filled with FF, the 13-byte signature at 0 and 00 at 13.
void Head(u8* page, u32 bytes, const u8 signature[13]);

// The socket's listed bad blocks, 16-bit little-endian, from byte `at` on; the
// entries that would pass the page end are left out.
void List(const BadBlockMgr& m, int s, u8* page, u32 bytes, u32 at);

}  // namespace signedlist

// Block 0 of each socket holds the signed list page; the image follows from the
// next good block on, past `m_dwDevBlocksOffset` blocks. With no offset the list
// page goes out as the last logical block. `file` names the scheme in its raises.
class SignedListMgr : public BBMgr_Skip {
 public:
  static const char* m_spec_func_offset;

  SignedListMgr(BB_SCHEME_CTOR_ARGS, const char* file);
  ~SignedListMgr() override;

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  // The list block lies past a short image: it is programmed ahead of the window.
  int GetNumBlocksPreProg() override { return m_dwDevBlocksOffset == 0 ? 1 : 0; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override;

  // Whole-page bytes of a list page.
  u32 ListPageBytes() const { return (m_page_size + m_spare_sz_words) * m_dev_word_size; }

  u8* m_pListPage[MAX_SOCKET_NUM];
  u32 m_dwDevBlocksOffset;

 protected:
  // The base judgement; then a socket whose last image block would pass the
  // device, or whose list is longer than `max_listed` entries, is reported failed
  // (its count and 0x4444). Returns the base result.
  int JudgeSockets(u32 max_listed);

 private:
  const char* m_file;
  u32 m_dwShortMask;  // sockets failed by JudgeSockets
};

// Reads a window of chip blocks back into the image, optionally moved to the
// image's start, leaving listed bad blocks out unless told otherwise; the mark
// position and kind may come from settings.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_ReadBack : public BadBlockMgr {
 public:
  BBMgr_ReadBack(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_ReadBack>(params); }

  // Reads the "BBM RB: ..." settings and builds the mark table.
  void Initialize() override;
  // The block, plus the start block when moving.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The page of the read below, for all sockets.
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  // The image page; null outside the read window and, unless bad blocks are
  // read, for a block listed bad on any socket.
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  int BadBlocksReadNotify() override { return 0; }
  bool HasSpecialBBmark() override { return !m_default_mark_style; }
  const u16* GetSpecialBBmark() override { return m_mark_table; }
  ~BBMgr_ReadBack() override;

  // The chip block an image block is read from.
  u32 ChipBlock(u32 block_num) const { return m_move_read_blocks ? block_num + m_read_start_block : block_num; }

  u8 m_read_bad_blocks;
  u8 m_move_read_blocks;
  u32 m_read_start_block;
  u32 m_read_block_count;
  u8 m_default_mark_style;
  u16* m_mark_table;  // host memory
};

// One-to-one placement; a listed bad block is left unprogrammed on the socket
// where it is bad.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_None_IgnoreBB : public BadBlockMgr {
 public:
  BBMgr_None_IgnoreBB(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_None_IgnoreBB>(params); }

  // Takes one host map of m_dev_blocks words per socket.
  void Initialize() override;
  // Map entry of the block per socket (0: dropped); 40 past the device.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return m_img_blocks; }
  // The image page, null on the sockets whose map drops the block.
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  // Builds the maps; fails no socket.
  int BadBlocksReadNotify() override;
  ~BBMgr_None_IgnoreBB() override;

  // Every entry its own block number, listed bad blocks 0.
  void MapBlocks();

  u32* m_dwBlockMap[MAX_SOCKET_NUM];  // host memory
};

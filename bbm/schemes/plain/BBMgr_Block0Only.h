// The skip translation with only block 0 selected for programming; the counts
// keep no bad-block allowance, so a block the walk moves past the device on a
// socket is left out there (the image rarely reaches it: the last block is the
// only other one programmed).
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_Block0OnlyType : public BBMgr_Skip {
 public:
  BBMgr_Block0OnlyType(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Block0OnlyType>(params); }

  // Selects block 0, deselects blocks 1 to m_dev_blocks - 2.
  void Initialize() override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override { return BadBlockMgr::BadBlocksReadNotify(); }
  // The base page data; no page on a socket where the block has no place.
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  // True once a socket lists a bad block: the blank check then asks for page data.
  bool BBMDisturbBlankCheck() override;
  ~BBMgr_Block0OnlyType() override;

  // The skip walk; a socket whose result lies past the device keeps the block's
  // own number and gets no page data for it.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) override;

 private:
  // Socket bits (bit s = socket index s) where the walk of the block ends past the device.
  u32 UnplacedMask(u32 block_num, u32 first_block) const;
};

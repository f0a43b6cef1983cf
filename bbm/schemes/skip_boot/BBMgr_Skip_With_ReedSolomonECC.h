// Plain skip placement over the image's blocks plus one further block, all pages
// from the image.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_Skip_With_ReedSolomonECC : public BBMgr_Skip {
 public:
  BBMgr_Skip_With_ReedSolomonECC(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_With_ReedSolomonECC>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_With_ReedSolomonECC() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) override;
  virtual void SwapBuff(u8* buffer, u32 count);

  u16 m_wExtraBlock;
  bool m_bSetBBTable;
  u32 m_dwMarkPos;
  u8* m_pListPage[MAX_SOCKET_NUM];

 private:
  u32 m_dwShortMask = 0;  // sockets whose last block would pass the device
};

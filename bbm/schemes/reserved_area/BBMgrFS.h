// File-system style map: reserve at the device's top, {bad, replacement} pairs
// from byte 8 of page 0 of block 0.
#pragma once
#include "BadBlockMgr.h"

class BBMgrFS : public BadBlockMgr {
 public:
  BBMgrFS(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrFS>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgrFS() override;

  // Replacements and map pages of the four sockets; true when a report answered false.
  int BMPBufferGenerate();

  u32 m_usRBAStartNo;
  u32 m_usRBABlkAmount;
  u32 m_dwMapPageBytes;
  u8* m_pMapPage[MAX_SOCKET_NUM];
  u8* m_pOutPage[MAX_SOCKET_NUM];
};

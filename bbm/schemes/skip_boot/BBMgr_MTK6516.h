// Plain skip placement plus one extra block, always in the device's last block:
// re-mark signature pages and, in its last page, each socket's bad-block list.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_MTK6516 : public BBMgr_Skip {
 public:
  static const u8 MARK[41];

  BBMgr_MTK6516(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MTK6516>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  bool NeedBBMStyleErase() override { return true; }
  // The extra block may lie past the image: it is programmed ahead of the window.
  int GetNumBlocksPreProg() override { return 1; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  ~BBMgr_MTK6516() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) override;
  // Exchanges the bytes of each pair below count.
  virtual void SwapBuff(u8* buffer, u32 count);

  // Offset of the 00 byte on the mark pages.
  u32 MarkByteOffset() const { return 2 * (m_mainarea_sz_bytes / 2 + m_dwMarkPos); }

  u16 m_wExtraBlock;
  bool m_bSetBBTable;
  u32 m_dwMarkPos;
  u8* m_pListPage[MAX_SOCKET_NUM];
  u8* m_pMarkPage;   // the mark pages' bytes
  u8* m_pBlankPage;  // an all-FF page
};

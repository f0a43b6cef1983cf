// Block 0 of each socket holds a signed list of that socket's bad blocks; the
// image follows from the next good block on.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_MODE4 : public BBMgr_Skip {
 public:
  static const char* m_spec_func_offset;

  BBMgr_MODE4(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MODE4>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_MODE4() override;

  // Whole-page bytes of a list page.
  u32 ListPageBytes() const { return (m_page_size + m_spare_sz_words) * m_dev_word_size; }

  u8* m_pListPage[MAX_SOCKET_NUM];
  u32 m_dwDevBlocksOffset;
};

// The UBI table layout with copied header pages and no blank-content test: every
// blank-region block gets its header in page 0; a short image spills the last
// region's header into block 0, placed on the device's last block.
#pragma once
#include "BBMgr_H4XX_UBIFS.h"

class BBMgr_UBIFSMPF : public BBMgr_H4XX_UBIFS {
 public:
  BBMgr_UBIFSMPF(BB_SCHEME_CTOR_ARGS) : BBMgr_H4XX_UBIFS(BB_SCHEME_CTOR_PASS), m_bSpillBlock0(0) {
    m_name = "BBMgr_UBIFSMPF";
    m_pSpill = &m_bSpillBlock0;
  }
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_UBIFSMPF>(params); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_UBIFSMPF() override {}

  void MapBlocks();
  u8 m_bSpillBlock0;
};

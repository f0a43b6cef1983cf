// Datalight FlashFX Tera: the "dBBM5.00" reserve header in the upper of two
// reserve blocks, carried by the image's last block, with chunk codes in the
// spare area of the header pages.
#pragma once
#include "BBDatalightHeaderMgr.h"

// m_HeaderPhyBlock is the upper block (receives the header), m_HeaderPhyBlockNext
// the lower block (named in the header).
class BBMgr_Datalight_FlashFX_Tera : public BBDatalightHeaderMgr {
 public:
  BBMgr_Datalight_FlashFX_Tera(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Datalight_FlashFX_Tera>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Datalight_FlashFX_Tera() override;

  // Spare area of one header page, in place.
  void PatchHeaderPage(u8* page);

  u32 m_ECCStoreFrom_Byte;
};

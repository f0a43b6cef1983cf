// FlashFX Pro 3.3 on the BCM5892: the "dBBM5.00" header, with signature bytes and
// software codes of every 512-byte chunk in the spare area of the header pages.
#pragma once
#include "BBMgrDatalight_v33.h"
#include "Hamming.h"

class BBMgrDatalight_v33_BCM5892 : public BBMgrDatalight_v33 {
 public:
  BBMgrDatalight_v33_BCM5892(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrDatalight_v33_BCM5892>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgrDatalight_v33_BCM5892() override;

  // Spare area of one header page, in place.
  void PatchHeaderPage(u8* page);

  u16 m_ECCStoreFrom_Byte;
};

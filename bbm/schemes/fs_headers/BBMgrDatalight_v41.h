// Datalight FlashFX Pro 4.1: the FlashFX 3.0 reserve and map pages, with a block
// status byte and two copies of a software code of the map page in its spare area.
#pragma once
#include "BBMgrDatalight_v3.h"

class BBMgrDatalight_v41 : public BBMgrDatalight_v3 {
 public:
  BBMgrDatalight_v41(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrDatalight_v41>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgrDatalight_v41() override;

  // Status byte and header codes of one map page, in place.
  void PatchMapPage(u8* page);

  u16 m_ECC1StoreFrom_Byte;
  u16 m_ECC2StoreFrom_Byte;
  u16 m_BlockStatus_Byte;
  u8 m_bHWECC;
  u8 m_bHeaderECC;
};

// Datalight FlashFX Pro 3.3: the last blocks are a reserve that replaces bad
// blocks; a "dBBM5.00" header with a CRC-32 in the first pages of one reserve
// block per socket describes it and names the block kept for the next header.
#pragma once
#include "BBDatalightHeaderMgr.h"

class BBMgrDatalight_v33 : public BBDatalightHeaderMgr {
 public:
  BBMgrDatalight_v33(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrDatalight_v33>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgrDatalight_v33() override;

  static u32 HeaderCrc(const u8* data, u32 length);
};

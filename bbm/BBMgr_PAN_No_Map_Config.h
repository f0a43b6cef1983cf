// The boot-area replacement of "PAN No Map style" with a configurable limit: a
// socket with more bad blocks inside the boot area than allowed fails.
#pragma once
#include "BadBlockMgr.h"

class BBMgrPAN_No_Map_Config : public BadBlockMgr {
 public:
  BBMgrPAN_No_Map_Config(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrPAN_No_Map_Config>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;
  ~BBMgrPAN_No_Map_Config() override;

  u32 m_dwBootAreaBlocks;                // B
  u32 m_dwBootReserveBlocks;             // R, the top of the boot area
  u32 m_dwBootAllowedBad;                // allowed bad blocks in the boot area
  u32* m_pdwBootMap[MAX_SOCKET_NUM];     // per socket, the physical block of each boot-area block
};

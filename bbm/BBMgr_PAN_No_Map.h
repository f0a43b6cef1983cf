// A boot area at the device start whose data blocks' bad blocks are replaced by good
// blocks from the top of the area, counting down; nothing is recorded on the device.
// A socket with more listed bad blocks than the area's reserve fails.
#pragma once
#include "BadBlockMgr.h"

class BBMgrPAN_No_Map : public BadBlockMgr {
 public:
  BBMgrPAN_No_Map(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrPAN_No_Map>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;
  ~BBMgrPAN_No_Map() override;

  u32 m_dwBootAreaBlocks;                // B
  u32 m_dwBootReserveBlocks;             // R, the top of the boot area
  u32* m_pdwBootMap[MAX_SOCKET_NUM];     // per socket, the physical block of each boot-area block
};

// Shared by the boot-area replacement schemes.
namespace BBPan {
// Fills socket s's map of `boot` entries: every block is itself except a listed
// bad block of the data part, replaced by the (k + 1)-th good block counted down
// from the top (k = listed blocks below it); the list is taken as ascending.
// False when a replacement falls below the reserve.
bool BootMapBuild(const BadBlockMgr& m, int s, u32 boot, u32 reserve, u32* map);
// Allocates the four maps (identity); false, with none kept, when memory is refused.
bool BootMapsAllocate(u32* maps[MAX_SOCKET_NUM], u32 boot);
void BootMapsFree(u32* maps[MAX_SOCKET_NUM]);
}  // namespace BBPan

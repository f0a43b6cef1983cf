// A boot area at the device start whose data blocks' bad blocks are replaced by good
// blocks from the top of the area, counting down; nothing is recorded on the device.
// A socket with more listed bad blocks than the area's reserve fails.
#pragma once
#include "BadBlockMgr.h"

// The part the boot-area replacement schemes share: the area and its reserve from
// the page geometry, one map per socket, and translation through the maps. Raises
// name the scheme's file.
class BBPanBootArea : public BadBlockMgr {
 public:
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBPanBootArea() override;

  u32 m_dwBootAreaBlocks;                // B
  u32 m_dwBootReserveBlocks;             // R, the top of the boot area
  u32* m_pdwBootMap[MAX_SOCKET_NUM];     // per socket, the physical block of each boot-area block

 protected:
  BBPanBootArea(BB_SCHEME_CTOR_ARGS, const char* file);
  // After the base set-up: refuses a device smaller than the boot area, else
  // deselects every block above the data part.
  void BootAreaSelect();

  const char* m_file;
};

class BBMgrPAN_No_Map : public BBPanBootArea {
 public:
  BBMgrPAN_No_Map(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrPAN_No_Map>(params); }

  void Initialize() override;
  int BadBlocksReadNotify() override;
  ~BBMgrPAN_No_Map() override;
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

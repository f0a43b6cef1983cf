// Plain skip placement for i.MX51 NAND boot on 4096 + 224-byte pages; the four
// top logical blocks carry each socket's patched DPS structure with BCH codes,
// and the block the structure names receives each socket's DBBT page.
#pragma once
#include "BBMgr_Skip.h"
#include "DpsSlots.h"
#include "BchCodes.h"

class BBMgr_Skip_MX51 : public BBMgr_Skip {
 public:
  static const u32 kBootBlocks = 4;
  static const u32 kStructBytes = 0x4380;
  static const u32 kStructPages = 4;
  static const u32 kEntries = 16;
  static const u32 kMarkCodes = 200;
  static const u32 kNoDbbt = 0xFFFFFFFFu;

  struct BootEntry {
    u32 index;
    u32 block;
  };

  BBMgr_Skip_MX51(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_MX51>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_Skip_MX51() override;

  // Whether the four bytes of value, low byte first, stand in slot 0 at offset.
  bool CompareWordOutOfWorkspace(u32 value, u32 offset) const;
  static void ECC_Skip_MX51_14BYTE(const u8* data, u8* ecc) { ecc::BBMgr_Skip_MX51::ECC_Skip_MX51_14BYTE(data, ecc); }
  static u32 EntryAt(u32 k) { return dps::EntryAt(k, 26); }
  u8* Slot(u32 n) const { return m_pWorkSpace + n * kStructBytes; }
  u32 ReserveStart() const;

  u32 m_dwMainBytes;
  u32 m_dwSpareBytes;
  u32 m_dwPageBytes;
  u32 m_dwBlockBytes;
  u16* m_pSpecialBBmark;
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32 m_dwSktBlock[MAX_SOCKET_NUM];
  BootEntry m_BootEntry[kEntries];
  u8* m_pWorkSpace;
  u32 m_dwDBBTBlock;
  u8* m_pDBBTPage[MAX_SOCKET_NUM];
};

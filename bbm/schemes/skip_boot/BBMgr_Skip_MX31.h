// Plain skip placement for i.MX31 NAND boot; the four top logical blocks go to
// each socket's highest good blocks and carry that socket's patched copy of the
// image's DPS block structure, with fresh NFC Hamming codes.
#pragma once
#include "BBMgr_Skip.h"
#include "DpsSlots.h"
#include "Hamming.h"

class BBMgr_Skip_MX31 : public BBMgr_Skip {
 public:
  static const u32 kBootBlocks = 4;
  static const u32 kStructBytes = 0x4200;
  static const u32 kStructPages = 8;
  static const u32 kEntries = 16;

  struct BootEntry {
    u32 index;
    u32 block;
  };

  BBMgr_Skip_MX31(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_MX31>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_MX31() override;

  static int make_ecc_512byte(const u8* data) { return ecc::BBMgr_Skip_MX31::make_ecc_512byte(data); }
  static int make_ecc_3byte(const u8* data) { return ecc::BBMgr_Skip_MX31::make_ecc_3byte(data); }
  static void parity_code(u8 byte, u32* bits) { ecc::BBMgr_Skip_MX31::parity_code(byte, bits); }
  // Offset of entry k in the structure.
  static u32 EntryAt(u32 k) { return dps::EntryAt(k, 16); }
  u8* Slot(u32 n) const { return m_pWorkSpace + n * kStructBytes; }
  // Logical block N - m_blk_bad_max - 4, where the reserve before the boot blocks starts.
  u32 ReserveStart() const;

  u32 m_dwMainBytes;
  u32 m_dwSpareBytes;
  u32 m_dwPageBytes;
  u32 m_dwBlockBytes;
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32 m_dwSktBlock[MAX_SOCKET_NUM];
  BootEntry m_BootEntry[kEntries];
  u8* m_pWorkSpace;
};

// QMP partitions with bad blocks skipped inside each; the two highest good blocks
// of each socket carry the SG two-copy bad-block table.
#pragma once
#include "BBMgr_Skip.h"
#include "PreProgBlocks.h"
#include "Hamming.h"

class BBMgr_SG_BBT_MPF : public BBMgr_Skip {
 public:
  static const u32 kSlots = 16;

  BBMgr_SG_BBT_MPF(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_SG_BBT_MPF>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  // The two table blocks may lie past the image: they are programmed ahead of the window.
  int GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    return preprog::Top(*this, 2, index, translated_block_nums);
  }
  ~BBMgr_SG_BBT_MPF() override;

  bool IsPartitionUsed(u32 slot) const { return m_dwPartStart[slot] != 0xFFFFFFFFu; }
  static u8* NAND_m_Ecc1Calculate(const u32* data, u32* out, u32 length) {
    return ecc::BBMgr_SG_BBT_MPF::NAND_m_Ecc1Calculate(data, out, length);
  }

  u32 m_dwMainBytes;
  u32 m_dwSpareBytes;
  u32 m_dwPageBytes;
  u32 m_dwBlockBytes;
  char m_szMsg[100];
  u32 m_dwPartStart[kSlots];
  u32 m_dwPartEnd[kSlots];
  u32 m_dwPartLength[kSlots];
  u32 m_dwPartSize[kSlots];
  u32 m_dwPartAttribute[kSlots];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][kSlots];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32 m_dwSktBlock[MAX_SOCKET_NUM];
  u8* m_pWorkSpace;
  u32 m_dwHardwareECC;
};

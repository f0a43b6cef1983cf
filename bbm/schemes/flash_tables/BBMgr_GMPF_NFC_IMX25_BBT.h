// QMP partitions with the i.MX25 NFC flash bad-block table: four table blocks at
// the top of the last used partition, the primary and mirror table pages built
// on every job and read back at power-up.
#pragma once
#include "BBMgr_MPF_Table.h"
#include "RsCodes.h"
#include "PreProgBlocks.h"

class BBMgr_GMPF_NFC_IMX25_BBT : public BBMgr_MPF_Table {
 public:
  static const u32 kTableBlocks = 4;

  BBMgr_GMPF_NFC_IMX25_BBT(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GMPF_NFC_IMX25_BBT>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  // The two table pages' blocks may lie past the image: they are programmed ahead of the window.
  int GetNumBlocksPreProg() override { return m_dwUsedParts ? 2 : 0; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    if (index == 0) return BBMgr_MPF_Table::GetPreProgBlock(0, translated_block_nums);
    return preprog::Top(*this, 2, index, translated_block_nums);
  }
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  ~BBMgr_GMPF_NFC_IMX25_BBT() override;

  void MapBlocks();
  bool IspartUsed(u32 slot) const { return IsPartitionUsed(slot); }
  static void ComputeNFC_ECC_IMX25(const u8* page, u8* ecc_out, int offset) {
    ecc::BBMgr_GMPF_NFC_IMX25_BBT::ComputeNFC_ECC_IMX25(page, ecc_out, offset);
  }
  static int calc_spare(int half, const u32* symbols, u8* sector) {
    return ecc::BBMgr_GMPF_NFC_IMX25_BBT::calc_spare(half, symbols, sector);
  }

 protected:
  const char* ClassTag() const override { return "GMPF_NFC_BBT_ECC"; }
  void OwnTableEntry(int s, u32 block, int index, u32 skip) override;

 private:
  void FailTable(int s, u32 j);
};

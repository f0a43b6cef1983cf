// MediaTek layout for version 4.5 of the flash disk manager: the file-transfer
// layout, with code partitions optionally packed one after the other (room to
// grow by "Max blocks") behind super-block header, partition record and
// partition list pages, and an optional Version 2 spare layout.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "Hamming.h"

#define MTK_FDM45_PARTITIONS 16

class BBMgr_MTK_FDM45 : public BBMgr_Qualcomm {
 public:
  BBMgr_MTK_FDM45(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MTK_FDM45>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_MTK_FDM45() override;

  // Builds the maps; true when a socket-fail report was answered false.
  int MapBlocks();
  void SetSpareAreaValues(u8* page, bool fs_page, u32 value);
  void SetSpareAreaValues_Ver2(u8* page, bool fs_page, u32 value);
  static void GetECCVal(const u8* data, u8* out) { ecc::BBMgr_MTK_FDM45::GetECCVal(data, out); }
  static void make_ecc_256_ECC2(u8* out, const u8* data) { ecc::BBMgr_MTK_FDM45::make_ecc_256_ECC2(out, data); }
  static void make_ecc_8_ECC2(u8* out, const u8* data) { ecc::BBMgr_MTK_FDM45::make_ecc_8_ECC2(out, data); }

  u32 m_PartStart[MTK_FDM45_PARTITIONS];
  u32 m_PartSize[MTK_FDM45_PARTITIONS];
  u32 m_PartCodeFlag[MTK_FDM45_PARTITIONS];
  u32 m_PartMRFlag[MTK_FDM45_PARTITIONS];     // 1 = mapping table, "ENFB"; 2 = "RESB"
  u32 m_PartMaxBlocks[MTK_FDM45_PARTITIONS];  // code: reserved blocks; file system: logical blocks
  u32 m_Version;
  u32 m_FeatureSet;
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u8* m_pPageBuf[MAX_SOCKET_NUM];
  u32 m_Codepart_num;
  u32 m_FS_Start;
  u32 m_region_num;
  u32 m_logical_blk_num;
  u32* m_BadBlksInRegion[MAX_SOCKET_NUM];
  u8 m_bFSArea;
  u32 m_failed;  // sockets failed by the file-system check

 private:
  void Spare(u8* page, bool fs_page, u32 value);
  u32 Loc(int s, u32 block) const;
  void MapPacked(int s);
  void PartitionRecord(int s, u8* buf);
};

// Partitions from the UBI table in the image's first block; the free blocks of
// each UBI partition get a generated erase-counter header page.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "BchCodes.h"
#include "Crc.h"
#include "UbiTable.h"

class BBMgr_HUMAXUBI : public BBMgr_Qualcomm {
 public:
  BBMgr_HUMAXUBI(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_HUMAXUBI>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_img_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_HUMAXUBI() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  static void CalculateSpareData(u8* page) { ubi::CalculateSpareData(page); }
  static u32 crc32(u32 crc, const u8* data, int n) { return ecc::BBMgr_HUMAXUBI::crc32(crc, data, n); }

  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u8* m_pHeaderPage[ubi::kEntries];
  u8* m_pBlankPage;
  ubi::Layout m_layout;
  u32 blankdatacheck;
  u32 currentblocknum;

 protected:
  // Sets up the header page of each UBI entry.
  virtual void PrepareHeaders();
  // Where a short image's last blank block goes (null: the image must hold them all).
  u8* m_pSpill = nullptr;
  const char* m_name;
  u8* AllocPage();
};

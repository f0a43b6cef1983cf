// QMP partitions with a flash bad-block table in the last used partition: the
// primary and mirror table pages per socket, read back at power-up, the table
// block programmed first.
#pragma once
#include "BBMgr_MPF_Table.h"
#include "Hamming.h"

class BBMgr_MPF_MECC : public BBMgr_MPF_Table {
 public:
  BBMgr_MPF_MECC(BB_SCHEME_CTOR_ARGS) : BBMgr_MPF_Table(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MPF_MECC>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  // With generated tables the mirror (D - 2) is programmed ahead too, so a
  // short image gets both.
  int GetNumBlocksPreProg() override { return m_dwBBTEnabled ? 1 : 2; }
  ~BBMgr_MPF_MECC() override;

  virtual void MapBlocks();
  static void ComputeECC_V1(const u8* sector, u8* ecc_out, int third) {
    ecc::BBMgr_MPF_MECC::ComputeECC_V1(sector, ecc_out, third);
  }

 protected:
  const char* ClassTag() const override { return "BBMgr_MPF_MECC"; }
  virtual TableForm Form() const { return FORM_MECC; }
  // The table partition's block: logical D - 1 onto the highest good block from End.
  // With PlaceTableData, the partition's selected blocks below it on good blocks.
  void PlaceTableBlock(int s, u32 j, const char* mapped_format);
  // The table partition's data come from its last Length blocks.
  virtual bool PlaceTableData() const { return true; }
  // "BBT Enabled": 0 when absent; a value other than 0 and 1 raises 553.
  void ReadBBTEnabled();
  // Everything after the settings of the first two steps, shared with the near copies.
  void InitializeBody();
};

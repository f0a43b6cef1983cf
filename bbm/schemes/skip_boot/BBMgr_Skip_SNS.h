// Plain skip placement; pages inside up to eight SN regions get their BCH code
// slots recomputed from the page data just before they are programmed.
#pragma once
#include "BBMgr_Skip.h"
#include "BchWide.h"

class BBMgr_Skip_SNS : public BBMgr_Skip {
 public:
  static const u32 kRegions = 8;
  static const u32 kUnitData = 1024;
  static const u32 kUnitBytes = 1056;

  struct SnUpdate {
    u32 StartBlock;
    u32 EndBlock;
    u32 StartPage;
    u32 EndPage;
  };

  BBMgr_Skip_SNS(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_SNS>(params); }

  void Initialize() override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  ~BBMgr_Skip_SNS() override;

  void SetSpareAreaValues(u8* page);
  int iGenBch(const u8* data, u8* slot);
  // Whether an enabled region holds page p of block k.
  bool InRegion(const SnUpdate& r, u32 k, u32 p) const;
  // Bytes of a whole page.
  u32 WholePage() const { return (m_page_size + m_spare_sz_words) * m_dev_word_size; }
  u32 Units() const { return m_mainarea_sz_bytes / kUnitData + (m_mainarea_sz_bytes % kUnitData ? 1 : 0); }

  s32* m_pBchMsgBits;
  s32* m_pBchParityBits;
  u8* m_pPageBuf;
  u8* m_pBlankPage;
  u32 m_dwBchN;
  u32 m_dwBchK;
  const char* m_szSnStartName[kRegions];
  const char* m_szSnSizeName[kRegions];
  u32 m_dwSnStart[kRegions];
  u32 m_dwSnSize[kRegions];
  SnUpdate SnUpdateinfo[kRegions];
};

// Up to 16 partitions, each with its own bad-block style: left in place, skipped
// forward, or a map partition whose blocks carry a bad-block map page with a
// Reed-Solomon code over GF(2^10), read back at power-up.
#pragma once
#include "BadBlockMgr.h"
#include "RsCodes.h"

class BBMgr_MixedStyleMPF : public BadBlockMgr {
 public:
  static const u32 kSlots = 16;
  static const u32 kNone = 16;
  static const u32 kCodeword = 528;

  BBMgr_MixedStyleMPF(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MixedStyleMPF>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override;
  BBMARK_STYLE_E BB_QueryStyle() override;
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  int BB_TableGetNumPages() override { return (int)m_BBTablepages; }
  bool BB_GetBadBlockInfo(u8* scan) override;
  ~BBMgr_MixedStyleMPF() override;
  virtual void Skip_Rev(u32 block, u32 translated_block_nums[MAX_SOCKET_NUM], u32 last_block);

  u32 FindPartition(u32 block) const;
  bool IsPartitionUsed(u32 i) const {
    return i < kSlots && m_dwPartStart[i] != 0xFFFFFFFFu && m_dwPartLength[i] != 0 && m_dwPartLength[i] != 0xFFFFFFFFu;
  }
  // The ten parity bytes of 512 data bytes.
  void Parity(const u8* data, u8* out) const;

  u32 m_dwPartDataStart[kSlots];
  u32 m_dwPartStart[kSlots];
  u32 m_dwPartEnd[kSlots];
  u32 m_dwPartLength[kSlots];
  u32 m_dwPartStyle[kSlots];
  u32 m_dwPartMaxBB[kSlots];
  u8* m_pTablePage[MAX_SOCKET_NUM];
  u32 m_BBTablepagesPerBlock;
  u32 m_BBTablepages;
  s32 m_iTablePageRead[MAX_SOCKET_NUM];
  u8* m_BadBlockInfo_p;
  u32 m_gen[9];  // generator coefficients g0 .. g8
  ecc::BinaryGaloisField m_gf;
  u32 m_dwBBMapBlock;
  u8* m_pSwapPage;
  u16 m_bbmarkmask;
  u32 m_dwMarkLocation;
  u8 m_bNoPadding[kSlots];
  s8 m_iDisturb;  // -1 until first asked

 private:
  bool Swapping(u32 block) const;
  // First used partition of style 2 or 3.
  u32 MapPartition() const;
};

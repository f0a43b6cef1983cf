// GBBM2 with an XSR partition table: a "PARTI" page in the LPCB from up to 31
// partition settings, its own locked-map header, two-copy small pages on a 16-bit
// bus and sector codes in the spare pieces of large special-block pages.
#pragma once
#include "BBMgr_GBBM2.h"
#include "ByteOrder.h"

class BBMgr_Samsung_GBBM2_XSR : public BBMgr_GBBM2 {
 public:
  static const u32 kPartitionsMax = 31;

  BBMgr_Samsung_GBBM2_XSR(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Samsung_GBBM2_XSR>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  ~BBMgr_Samsung_GBBM2_XSR() override;

  void InitializePartInfo();
  // b0 b1 b2 b3 -> b3 b2 b1 b0 over whole 4-byte groups.
  static void SwapEndianBuff_4BYTE(u8* buf, u32 length) { ecc::SwapEndianBuff(buf, length, 4); }

  u8* m_pPartiBuf[MAX_SOCKET_NUM];
  u32 m_dwDevicePartitionID[kPartitionsMax];
  u32 m_dwDevicePartitionAttribute[kPartitionsMax];
  u32 m_dwDevicePartitionStart[kPartitionsMax];
  u32 m_dwDevicePartitionLength[kPartitionsMax];
  u8 m_partition_num;
  u32* m_pPartTable;  // 31 entries of ID, attribute, first block, blocks

 protected:
  const char* FileName() const override { return "BBMgr_Samsung_GBBM2_XSR"; }
  void ReadOsSettings() override {}
  void AllocateExtra() override;
  void BeforeGenerate() override;
  void BuildSocketPages(int s) override;
  u8 LockedMapVersion() const override { return 0x00; }
  void SmallSpare(u8* page, u8* spare, u8 kind) override;
  void BuildParti(u8* page) const;
  // Sector codes of a 1024-word page as handed out.
  void SectorCodes(u8* page) const;
  u8* m_pCodeBuf;  // 2048-byte work copy of the sector codes
};

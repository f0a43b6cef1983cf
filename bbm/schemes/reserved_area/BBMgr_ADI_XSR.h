// XSR with an ADI boot area: blocks 0 to 7 hold the boot loader with bad-block
// skipping; from block 8 up the GBBM 2.2 reserved-area layout with one-sector maps,
// a shared map-header page and XSR sector codes in the large-page spare.
#pragma once
#include "BBMgr_GBBM2_PIA_RFS121.h"
#include "ByteOrder.h"

class BBMgr_ADI_XSR : public BBMgr_GBBM2_PIA_RFS121 {
 public:
  static const u32 kBootBlocks = 8;
  static const u8 KIND_MAP_HEADER = 5;

  BBMgr_ADI_XSR(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_ADI_XSR>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_ADI_XSR() override;
  void SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind) override;

  // Unit 2: byte pairs exchanged; unit 4: 4-byte groups reversed; else unchanged.
  static void SwapEndianBuff(u8* buf, u32 length, u32 unit) { ecc::BBMgr_ADI_XSR::SwapEndianBuff(buf, length, unit); }
  // Reversing each 4-byte group and folding the copy as 32-bit words gives
  // the code of the bytes in their own order.
  static void GetECC(const u8* data, u8* out) { ecc::BBMgr_ADI_XSR::GetECC(data, out); }

  u32 m_dwBootLoaderBlks;
  u8* m_pMapHeaderBuf;

 protected:
  const char* FileName() const override { return "BBMgr_ADI_XSR"; }
  u32 PartitionNum(u32 count) const override { return count; }
  u32 ReplacementRule(u32 block) const override {
    return block < kBootBlocks ? 3 : BBMgr_GBBM2_PIA_RFS121::ReplacementRule(block);
  }
  void BuildSocketPages(int s) override;
  void LargeSpecialPages(u32 d, u32 page, u8* page_p[MAX_SOCKET_NUM]) override;
};

// Plain skip placement; the last page of block 0 carries each socket's bad-block
// table in the HCC EFFS layout.
#pragma once
#include "BBMgr_Skip.h"
#include "BitCodes.h"
#include "Crc.h"

class BBMgr_Skip_HCC_EFFS : public BBMgr_Skip {
 public:
  static const u32 kMinPageBytes = 2060;

  BBMgr_Skip_HCC_EFFS(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_HCC_EFFS>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_HCC_EFFS() override;

  static void CalculateECC_SpareArea(u8* out, const u8* data, u32 length) {
    ecc::BBMgr_Skip_HCC_EFFS::CalculateECC_SpareArea(out, data, length);
  }
  static u32 CalculateECC_Page63_CRC32(u8* out, const u8* data, u32 length) {
    return ecc::BBMgr_Skip_HCC_EFFS::CalculateECC_Page63_CRC32(out, data, length);
  }

  u32 m_dwPageBytes;
  u8* m_pTablePage[MAX_SOCKET_NUM];
};

// Second version of the MediaTek WCT layout: a B-Image may follow the U-Image,
// partitions with attribute bit 6 have their locations rotated by one, the
// ex-header record is built while pages are generated, and remap records are
// reset when new devices are inserted.
#pragma once
#include "BBMgr_MTK_WCT.h"

class BBMgr_MTK_WCT_V306 : public BBMgr_MTK_WCT {
 public:
  BBMgr_MTK_WCT_V306(BB_SCHEME_CTOR_ARGS) : BBMgr_MTK_WCT(BB_SCHEME_CTOR_PASS, true) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MTK_WCT_V306>(params); }

  void NewDevicesNotify() override;
  ~BBMgr_MTK_WCT_V306() override;

  static void GetECCVal(const u8* data, u8* out) { ecc::BBMgr_MTK_WCT_V306::GetECCVal(data, out); }
  static void make_ecc_256_ECC2(u8* out, const u8* data) { ecc::BBMgr_MTK_WCT_V306::make_ecc_256_ECC2(out, data); }
  static void make_ecc_8_ECC2(u8* out, const u8* data) { ecc::BBMgr_MTK_WCT_V306::make_ecc_8_ECC2(out, data); }

  u32 UImageIndex() const { return m_u_image_index; }
};

// GBBM2 for images that carry the special blocks' own pages: large PCB pages keep
// the image's sectors 2 and 3, the LPCB's image page comes from a chosen image
// block, and a read of the device returns the special blocks too.
#pragma once
#include "BBMgr_GBBM2.h"

class BBMgr_GBBM2_UPCB : public BBMgr_GBBM2 {
 public:
  BBMgr_GBBM2_UPCB(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GBBM2_UPCB>(params); }

  u32 NumBlocksReadGet() override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  ~BBMgr_GBBM2_UPCB() override;
  // The image page of any image block, copied from the host when outside the window.
  virtual void PageDataGetExtra(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                ImagePageInfo& req);

  u32 m_LPCB_Location;
  u8* m_pExtraBuf;

 protected:
  const char* FileName() const override { return "BBMgr_GBBM2_UPCB"; }
  void ReadLateSettings() override;
  void SmallSpare(u8* page, u8* spare, u8 kind) override;
  void LargeSpecialPages(u32 block_num, u32 special, u32 page, u8* page_p[MAX_SOCKET_NUM],
                         ImagePageInfo& req) override;
  // The image page of the LPCB's logical block, or of image block N-1.
  u8* LpcbImagePage(u32 page, ImagePageInfo& req, bool for_read);
  bool m_extra_for_read;
};

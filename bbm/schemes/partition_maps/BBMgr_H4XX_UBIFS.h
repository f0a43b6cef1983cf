// The UBI table layout with each UBI partition's header page copied from the
// image's table block (page i + 1 for entry i) instead of generated.
#pragma once
#include "BBMgr_HUMAXUBI.h"

class BBMgr_H4XX_UBIFS : public BBMgr_HUMAXUBI {
 public:
  BBMgr_H4XX_UBIFS(BB_SCHEME_CTOR_ARGS) : BBMgr_HUMAXUBI(BB_SCHEME_CTOR_PASS) { m_name = "BBMgr_H4XX_UBIFS"; }
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_H4XX_UBIFS>(params); }
  ~BBMgr_H4XX_UBIFS() override {}

 protected:
  void PrepareHeaders() override;
};

// The skip scheme with logical block 0 always on block 0; a bad block 0 fails no
// socket, and erase goes through the scheme. Where block 0 is listed bad it is
// left as the factory marked it: not blank-checked, programmed or verified.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_Skip_with_Check_image_ECC : public BBMgr_Skip {
 public:
  BBMgr_Skip_with_Check_image_ECC(BB_SCHEME_CTOR_ARGS) : BBMgr_Skip(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) {
    return ConstructIn<BBMgr_Skip_with_Check_image_ECC>(params);
  }

  // Calls the three-argument form with first block 0.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The base judgement without its block-0 rule.
  int BadBlocksReadNotify() override;
  bool NeedBBMStyleErase() override { return true; }
  // The base page data; block 0 has no page on a socket that lists it bad.
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  // True once a socket lists block 0 bad: the blank check then asks for page data.
  bool BBMDisturbBlankCheck() override { return BadBlockZeroMask() != 0; }
  ~BBMgr_Skip_with_Check_image_ECC() override;

  // Logical block 0 stays on 0; others as the skip scheme.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) override;

 private:
  // Socket bits (bit s = socket index s) whose list holds block 0.
  u32 BadBlockZeroMask() const;
};

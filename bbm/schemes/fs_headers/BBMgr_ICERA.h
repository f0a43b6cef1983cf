// ICERA: header copies at the device start (page 0 header, page 1 bad-block
// bitmap), boot-code copies and up to five file-system partitions laid out by
// skipping bad blocks; the bitmaps are read back during the bad-block scan.
#pragma once
#include "BBIceraPages.h"
#include "BitCodes.h"
#include "Crc.h"

class BBMgr_ICERA : public BBIceraBase {
 public:
  BBMgr_ICERA(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_ICERA>(params); }

  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  ~BBMgr_ICERA() override;

  static u32 mphalnand_ECCCalculate(const u8* data, u32 length) {
    return ecc::BBMgr_ICERA::mphalnand_ECCCalculate(data, length);
  }
  static int CalculateChecksumI4(const u8* data, int length) { return ecc::BBMgr_ICERA::CalculateChecksumI4(data, length); }

  // The unit codes of a page in engine order, into the socket's code buffer.
  u8* AddCodes(int s, const u8* page);
};

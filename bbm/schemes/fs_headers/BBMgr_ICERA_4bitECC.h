// ICERA with a 52-bit parity per 528-byte unit: header copies at the device start (page 0 header, page 1 bad-block
// bitmap), boot-code copies and up to five file-system partitions laid out by
// skipping bad blocks; the bitmaps are read back during the bad-block scan.
#pragma once
#include "BBIceraPages.h"
#include "BchCodes.h"

class BBMgr_ICERA_4bitECC : public BBIceraBase {
 public:
  BBMgr_ICERA_4bitECC(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_ICERA_4bitECC>(params); }

  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  ~BBMgr_ICERA_4bitECC() override;

  static int CalculateChecksumI4(const u8* data, int length) { return ecc::BBMgr_ICERA_4bitECC::CalculateChecksumI4(data, length); }
  static void CalculateParity(const u32* words, int bytes, u32* parity) {
    ecc::BBMgr_ICERA_4bitECC::CalculateParity(words, bytes, parity);
  }
  // Codes of a page buffer in engine order, in place.
  int Calculate4bitECC(u8* page);

  // The unit codes of a page in engine order, into the socket's code buffer.
  u8* AddCodes(int s, const u8* page);
};

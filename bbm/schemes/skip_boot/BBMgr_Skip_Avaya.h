// Plain skip placement; page 0 of block 0 carries, per socket, a header of nine
// partitions with their addresses and sizes after skipping, BCH coded.
#pragma once
#include "BBMgr_Skip.h"
#include "BchCodes.h"

class BBMgr_Skip_Avaya : public BBMgr_Skip {
 public:
  static const u32 kSlots = 16;
  static const u32 kEntries = 9;
  static const u32 kHeadBytes = 428;

  BBMgr_Skip_Avaya(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_Avaya>(params); }

  void Initialize() override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_Avaya() override;

  int GenerateHead();
  static int bch_ecc(const u8* data, int len, u8* ecc, int m, int t) {
    return ecc::BBMgr_Skip_Avaya::bch_ecc(data, len, ecc, m, t);
  }

  u32 m_dwPartStart[kSlots];
  u32 m_dwPartEnd[kSlots];
  u32 m_dwPartLength[kSlots];
  u8* m_pPageBuf[MAX_SOCKET_NUM];
  u32 m_blocksize;
  u32 m_dwPad[kSlots];
  u8* m_pHeader;

 private:
  u32 m_dwShortMask = 0;  // sockets whose partitions would pass the device
};

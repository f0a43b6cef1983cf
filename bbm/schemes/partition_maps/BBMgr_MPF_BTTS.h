// QMP partitions with each socket's bad-block list published in block 0: pages 0
// to 2 carry the list, page 3 a STAT page, each with BCH codes in its spare area.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "BchCodes.h"
#include "Crc.h"
#include "QmpPartitions.h"

class BBMgr_MPF_BTTS : public BBMgr_Qualcomm {
 public:
  static const u32 kWorkSpaceMin = 0x4200;
  static const u32 kMainBytes = 2048;
  static const u32 kSpareMin = 64;
  static const u32 kListMax = 1020;  // the CRC must stay inside the main area

  BBMgr_MPF_BTTS(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MPF_BTTS>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_MPF_BTTS() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return index < qmp::kSlots && m_dwPartStart[index] != qmp::kEmpty; }
  // The list page and the STAT page of socket index s in the work space.
  u8* ListPage(int s) const { return m_pWorkSpace + (u32)s * 2 * m_dwPageBytes; }
  u8* StatPage(int s) const { return ListPage(s) + m_dwPageBytes; }

  static void CalcECC(const u8* data, u8* spare) { ecc::BBMgr_MPF_BTTS::CalcECC(data, spare); }
  static int CalcCRC(const u8* data, u32 length) { return ecc::BBMgr_MPF_BTTS::CalcCRC(data, length); }

  u32 m_dwMainBytes;
  u32 m_dwPageBytes;
  u32 m_dwPartStart[qmp::kSlots];
  u32 m_dwPartEnd[qmp::kSlots];
  u32 m_dwPartLength[qmp::kSlots];
  u32 m_dwPartSize[qmp::kSlots];
  u32 m_dwPartAttribute[qmp::kSlots];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][qmp::kSlots];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  const char* m_szPartStartName[qmp::kSlots];
  const char* m_szPartEndName[qmp::kSlots];
  const char* m_szPartLengthName[qmp::kSlots];
  const char* m_szPartAttributeName[qmp::kSlots];
  u32 m_dwWorkSpaceSize;
  u8* m_pWorkSpace;

 private:
  void BuildPages(int s);
};

// Partition skip over up to 16 SMP partitions, unplaced blocks withheld from the
// sockets. `file` names the scheme in its raises.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_SkipMPF_Boot_Base : public BBMgr_Skip {
 public:
  static const u32 kMaxPartitions = 16;

  BBMgr_SkipMPF_Boot_Base(BB_SCHEME_CTOR_ARGS, const char* file);
  ~BBMgr_SkipMPF_Boot_Base() override;

  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;

  void MapBlocks();

  u32 m_dwMainBytes;
  u32 m_dwSpareBytes;
  u32 m_dwPageBytes;
  u32 m_dwPartStart[kMaxPartitions];
  u32 m_dwPartEnd[kMaxPartitions];
  u32 m_dwPartLength[kMaxPartitions];
  u32 m_dwPartSize[kMaxPartitions];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][kMaxPartitions];
  u32 m_dwPartNum;
  u32 m_dwPad[kMaxPartitions];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  const char* m_szPartNumName;
  const char* m_szPartLengthName[kMaxPartitions];
  const char* m_szPartStartName[kMaxPartitions];
  const char* m_szPartEndName[kMaxPartitions];

 protected:
  // The setting names and the partitions they give.
  void ReadPartitionSettings();
  // Spare tails deselected from partition `first` on and the blocks outside every
  // partition, then the block maps.
  void FinishPartitions(u32 first);

 private:
  const char* m_file;
};

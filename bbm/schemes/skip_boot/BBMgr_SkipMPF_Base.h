// Bad blocks skipped inside each of up to 28 SMP partitions; a bad block shifts
// only the rest of its own partition. `file` names the scheme in its raises.
#pragma once
#include "BBMgr_Skip.h"
#include "SmpPartitions.h"

class BBMgr_SkipMPF_Base : public BBMgr_Skip {
 public:
  static const u32 kMaxPartitions = 28;

  BBMgr_SkipMPF_Base(BB_SCHEME_CTOR_ARGS, const char* file);
  ~BBMgr_SkipMPF_Base() override;

  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }

  u32 m_dwPartStart[kMaxPartitions];
  u32 m_dwPartEnd[kMaxPartitions];
  u32 m_dwPartLength[kMaxPartitions];
  u32 m_dwPartSize[kMaxPartitions];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][kMaxPartitions];
  u32 m_dwPartNum;
  u16* m_pSpecialBBmark;
  u32 m_dwPad[kMaxPartitions];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  const char* m_szPartNumName;
  const char* m_szPartLengthName[kMaxPartitions];
  const char* m_szPartStartName[kMaxPartitions];
  const char* m_szPartEndName[kMaxPartitions];

 protected:
  // Reads the partitions, deselects what lies outside them, and builds the maps
  // and the mark table.
  void SetUpPartitions();
  // The block maps, with `pairs` placed in pairs of good blocks.
  void MapPartitions(const smp::PairRange& pairs);

 private:
  const char* m_file;
};

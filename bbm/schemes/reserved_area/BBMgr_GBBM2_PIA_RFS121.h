// GBBM 2.2 for PIA files: the six-block RBA layout with a partition list of its
// own length, one-sector maps, page codes in the large-page spare and buffers from
// the language's allocator; read and verify cover the special blocks.
#pragma once
#include "BBMgr_GBBM22_SMDImageFormat.h"

class BBMgr_GBBM2_PIA_RFS121 : public BBMgr_GBBM22_SMDImageFormat {
 public:
  static const u32 kPiaKinds = 5;
  static const u32 kPiaMapEntriesMax = 127;

  BBMgr_GBBM2_PIA_RFS121(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GBBM2_PIA_RFS121>(params); }

  u32 NumBlocksReadGet() override { return m_usUBABlkAmount + kSpecialBlocks; }
  ~BBMgr_GBBM2_PIA_RFS121() override;
  void SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind) override;
  static void GetECC(const u8* data, u8* out) { ecc::BBMgr_GBBM2_PIA_RFS121::GetECC(data, out); }

  u8 m_partition_num;
  u32 m_entries_read;

 protected:
  const char* FileName() const override { return "BBMgr_GBBM2_PIA_RFS121"; }
  void ReadPartitions() override;
  // Entries the partition page carries, from the entries read.
  virtual u32 PartitionNum(u32 count) const;
  void AllocatePages() override;
  void ReadEpia() override {}
  void BuildPartTable() override;
  u32 PartiCount() const override { return m_partition_num; }
  u32 MapLimit() const override { return kPiaMapEntriesMax; }
  u32 MapSectors() const override { return 1; }
  u32 KindCount() const override { return kPiaKinds; }
  void BuildSocketPages(int s) override;
  void LargeSpecialPages(u32 d, u32 page, u8* page_p[MAX_SOCKET_NUM]) override;
  // The assembly of socket s for page 0 or 1 of UPCB#1 (d 2) or the LPCB (d 4):
  // 0xFF, then sectors 0 and 1 with their spare pieces from the page's PCB or map.
  u8* StartLargePage(int s, u32 d, u32 page);
  // `bytes` bytes of src's main area into sector j, its first spare piece into piece j.
  void PutSlot(u8* dst, u32 j, const u8* src, u32 bytes) const;
};

// Pair skip (blocks 2i and 2i + 1 together) from the table partition on; the first
// eight table-partition blocks carry, on each socket, that socket's map of the
// table region, the data partition and the free tail, with a BCH code per patched
// sector.
#pragma once
#include "BBSocketPages.h"
#include "BadBlockMgr.h"
#include "BchCodes.h"

class BBMgr_Skip_Partition_Table : public BadBlockMgr {
 public:
  static const u32 kUnmapped = 0xFFFFFFFFu;
  static const u32 kTableBlocks = 8;
  static const u32 kTablePages = 236;
  static const u32 kLastTablePage = 235;
  static const u32 kMinMainBytes = 4096;
  static const u32 kFreeBlocksMax = 512;  // the tail list ends where the counts begin

  BBMgr_Skip_Partition_Table(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_Partition_Table>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_Partition_Table() override;

  void MapBlocks();
  // One field: the value's low byte, its second byte, two zero bytes.
  static void UpdateInfo(u8* field, u32 value);
  static void Ecc_13B_BCH(const u8* data, u8* ecc, int len) {
    ecc::BBMgr_Skip_Partition_Table::Ecc_13B_BCH(data, ecc, len);
  }

  // The socket's map entry of a logical block; unmapped past the device.
  u32 MapEntry(int s, u64 logical) const;
  // Table page number of page p of block b (b in the table blocks).
  u32 TablePageNum(u32 block, u32 page) const;
  // Writes one socket's fields into its copy of a table page and recomputes the codes.
  void PatchPage(int s, u8* page, u32 block, u32 page_num) const;

  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  BBSocketPages m_pbTablePage;
  u32 m_dwDevPartitionSt[2];
  u32 m_dwDevPartitionLen[2];
  u32 m_dwDataPartitionStart;
  u32 m_dwFreeBlockNum;
  u32 m_dwGoodBlocksFromTable[MAX_SOCKET_NUM];
  u32 m_dwBadBlocksFromTable[MAX_SOCKET_NUM];
  u32 m_dwExtraPairs[MAX_SOCKET_NUM];

 private:
  // Moves physical cursor j past every bad pair of the socket's list from list position pos.
  void SkipBadPairs(int s, u32& j, u32& pos) const;
  // Maps a logical pair to a physical pair; entries past the device are not written.
  void SetPair(int s, u32 logical, u32 physical);
  void SectorCode(u8* page, u32 sector) const;
};

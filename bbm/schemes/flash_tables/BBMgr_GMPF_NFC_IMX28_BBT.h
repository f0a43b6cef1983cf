// QMP partitions for an i.MX28 boot ROM: the image's FCB verified, the DBBT
// page and bad-block list page regenerated per socket with checksum and BCH
// parity, boot-area bad blocks left in place and unprogrammed, an optional
// chip-identification page, and a DBBT search at power-up.
#pragma once
#include "BBMgr_MPF_Table.h"
#include "BchImx28.h"
#include "Crc.h"

class BBMgr_GMPF_NFC_IMX28_BBT : public BBMgr_MPF_Table {
 public:
  static const u32 kMetaBytes = 10;
  static const u32 kChunkStep = 525;  // 512 data bytes and 13 parity bytes
  static const u32 kQueryPages = 25;

  BBMgr_GMPF_NFC_IMX28_BBT(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GMPF_NFC_IMX28_BBT>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  int GetNumBlocksPreProg() override { return 0; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    return BadBlockMgr::GetPreProgBlock(index, translated_block_nums);
  }
  bool BBMDisturbBlankCheck() override { return true; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  int BB_TableGetNumPages() override { return (int)kQueryPages; }
  bool BB_GetBadBlockInfo(u8* scan) override;
  ~BBMgr_GMPF_NFC_IMX28_BBT() override;

  void MapBlocks();
  void CreateDBBTPage();
  static void ComputeCheckSum_IMX28(const u8* page, u8* out, int start, int count) {
    ecc::BBMgr_GMPF_NFC_IMX28_BBT::ComputeCheckSum_IMX28(page, out, start, count);
  }
  void BCH_8bits_m13(const u8* data, u8* parity, int offset) {
    ecc::BBMgr_GMPF_NFC_IMX28_BBT::BCH_8bits_m13(*m_pBch, data, parity, offset);
  }
  // The parity of every chunk of a page in the i.MX28 layout.
  void AddParity(u8* page);
  // Bad blocks a socket's DBBT counts.
  u32 DbbtCount(int s) const;

  u8* m_pDBBTPage[MAX_SOCKET_NUM];
  u8* m_pBBTablePage[MAX_SOCKET_NUM];
  u8* m_pImageDBBT;
  s32 m_iDBBTFound;
  u32 m_dwDBBTCount[MAX_SOCKET_NUM];
  u32 m_dwFWStartBlock;
  u32 m_dwFCBCopies;
  u32 m_dwDBBTCreate;
  u32 m_dwDBBTCopies;
  u32 m_dwDBBTLastPart;
  u32 m_dwDBBTLastBlock;
  u32 m_dwChipIDProg;
  u32 m_dwChipIDBlock;
  u8 m_ChipIDSignature[32];
  ecc::BBMgr_GMPF_NFC_IMX28_BBT::BchState* m_pBch;
  // Read-back: a DBBT seen on the socket, its count, and whether its list was read.
  u8 m_bDBBTSeen[MAX_SOCKET_NUM];
  u8 m_bListRead[MAX_SOCKET_NUM];
  u32 m_dwListCount[MAX_SOCKET_NUM];

 protected:
  const char* ClassTag() const override { return "BBMgr_GMPF_NFC_IMX28_BBT"; }
  void PartitionFault(u32 slot, int check) override;
  void PrintMappedBlocks(int s) override;

 private:
  u32 Chunks() const { return m_page_sz_bytes / 512; }
  u8* Alloc(u32 bytes);
  void CheckFcb(const u8* p, u32 block, u32 page);
};

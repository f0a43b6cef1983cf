// QMP partitions with the i.MX NFC Hamming table page: the primary table page of
// the image's last block patched per socket, the signature at a quarter of the
// main-area words, read back at power-up.
#pragma once
#include "BBMgr_MPF_MECC.h"
#include "Hamming.h"

class BBMgr_GMPF_NFC_IMX_ECC_BBT : public BBMgr_MPF_MECC {
 public:
  BBMgr_GMPF_NFC_IMX_ECC_BBT(BB_SCHEME_CTOR_ARGS) : BBMgr_MPF_MECC(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GMPF_NFC_IMX_ECC_BBT>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  int GetNumBlocksPreProg() override { return 1; }  // its one table page, from the image
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  void MapBlocks() override;
  ~BBMgr_GMPF_NFC_IMX_ECC_BBT() override;

  static int make_ecc_512byte(const u8* data) { return ::make_ecc_512byte(data); }
  static int make_ecc_3byte(const u8* data) { return ::make_ecc_3byte(data); }

  // Signature offset: a quarter of the main-area words.
  u32 SigOffset() const { return m_page_size / 4; }
  // Writes the map, signature and version into a page buffer, swaps it on 16-bit
  // devices and stores the two codes; bytes behind them stay as they are.
  void PatchTablePage(int s, u8* p, bool primary);

 protected:
  // This class's module-wide slot count and debug value.
  virtual s32& MaxPartitions() const;
  virtual u32& AlgDebug() const;
  virtual const char* BuildName() const { return "BBMgr_GMPF_NFC_IMX_ECC_BBT"; }
  void ReadAlgDebug() const;
  // The table partition is selected from its Start: only the table block moves.
  bool PlaceTableData() const override { return false; }
  void OwnTableEntry(int s, u32 block, int index, u32 skip) override;
  // Partition settings with the three checks of this family; sets the slot count.
  void ReadSlots();
  // Whether a page copied from socket s holds a table this scheme takes.
  virtual bool TakesPage(int s, const u8* p) const;
  // The build line, the base set-up, the buffers and the partition settings.
  void InitializeSlots();
  // The program selection of the slots' data and of the `tops` blocks from D - 1
  // down, one update, the maps and the mark table.
  void InitializeSelection(u32 tops);
  // The base judgement, the mapping and, with a debug value, the partition
  // tables (and with `mapped` the mapped blocks).
  int NotifyAndPrint(bool mapped);
  // Translates the table block programmed ahead and posts it.
  u32 PreProgPosted(u32 block, u32 translated_block_nums[MAX_SOCKET_NUM]);
};

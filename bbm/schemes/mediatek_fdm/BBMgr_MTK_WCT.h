// MediaTek WCT/SE2/CS5 layout: header blocks that are not programmed, code
// partitions skipped, packed or taken from the image's map table, and the
// flash-disk-manager area as FMD4 regions (pattern block first) or FMD5 regions
// (record, table and reserve entries per region). Per socket the boot block,
// the block-address, FOTA list, space, ex-header, pattern and mapping-table
// pages are generated with a regenerated MediaTek spare area.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "Hamming.h"

#define MTK_WCT_PARTITIONS 16
#define MTK_WCT_EXHDR_BYTES 128

class BBMgr_MTK_WCT : public BBMgr_Qualcomm {
 public:
  BBMgr_MTK_WCT(BB_SCHEME_CTOR_ARGS) : BBMgr_MTK_WCT(BB_SCHEME_CTOR_PASS, false) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MTK_WCT>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_MTK_WCT() override;

  static void GetECCVal(const u8* data, u8* out) { ecc::BBMgr_MTK_WCT::GetECCVal(data, out); }
  static void make_ecc_256_ECC2(u8* out, const u8* data) { ecc::BBMgr_MTK_WCT::make_ecc_256_ECC2(out, data); }
  static void make_ecc_8_ECC2(u8* out, const u8* data) { ecc::BBMgr_MTK_WCT::make_ecc_8_ECC2(out, data); }
  static u32 SwapEndian(u32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }
  static u16 SwapEndian(u16 v) { return (u16)((v >> 8) | (v << 8)); }
  static void SwapBuff(u8* p, u32 n);
  static void SwapEndianBuff(u8* p, u32 n);

  void MakeFSData();
  int FMD4MapBlocks();
  int FMD5MapBlocks();
  u32 GetBlkDataInFile(u32 idx);
  u32 GetPhyBlkForFS(u32 offset, u32 idx);
  void GetExtBlkData(u8* buf);
  void MakeListHeaderPage(u8* page, int socket);
  void MakeListPage(u8* page, int socket);
  void MakeSpacePage(u8* page, int socket);
  void MakeMappingTablePage(u8* page, int socket, int page_num, u8 region);
  void MakeExHeaderPage();
  // The location fields of one socket's ex-header record.
  void MakeExHeaderPage(u8* record, int socket);
  void SetSpareAreaValues(const u8* main, u8* spare, bool fs_page, int value);
  void SetSpareAreaValues_Ver2(const u8* main, u8* spare, bool fs_page, int value);

  u32 m_dwPartitionStartBlock[MTK_WCT_PARTITIONS];
  u32 m_dwPartitionSize[MTK_WCT_PARTITIONS];
  u32 m_dwPartitionAttribute[MTK_WCT_PARTITIONS];
  u32 m_dwPartitionMaxblocks[MTK_WCT_PARTITIONS];
  u32 m_ecc_version;
  u32 m_fmd_version;
  u32 m_Feature;
  u32 m_num_code_partitions;
  u32 m_num_fs_partitions;
  u32 m_map_table_offset;
  u32* m_dwBlockMap[MAX_SOCKET_NUM];      // host memory
  u32* m_remap_idx[MAX_SOCKET_NUM];       // host memory, FMD5
  u8* m_page_buf[MAX_SOCKET_NUM];
  u8* m_pattern_data;                     // FMD4
  u8* m_ex_header_data[MAX_SOCKET_NUM];   // ex-header mode
  u32 m_FS_Start_L;
  u32 m_FS_Start_P;
  u32 m_FS_Phys_Blocks;
  u16 m_region_num;
  u32 m_logical_blk_num;
  u32 m_header_blocks;
  u32* m_BadBlksInRegion[MAX_SOCKET_NUM];  // FMD4
  u8 m_has_fs;
  u16 m_ex_header0, m_ex_header1;
  u32 m_ex_addr;
  u8* m_remap_records[MAX_SOCKET_NUM];    // host memory, FMD5: 10 bytes per record
  u32* m_logical_remap_blk;               // host memory, FMD5: log_blk_num, mapping_table_size per region

  bool Fmd5() const { return m_fmd_version == 0x500; }
  u32 Feature() const { return m_Feature & 3; }

 protected:
  // The V306 form: a silent debug port, a B-Image after the U-Image, rotated
  // partitions and the ex-header record built while pages are generated.
  BBMgr_MTK_WCT(BB_SCHEME_CTOR_ARGS, bool v306);
  const bool m_v306;
  const char* const m_file;
  u8* m_ex_header_record;  // V306, ex-header mode: 128 bytes shared by the sockets
  u32 m_u_image_index;     // V306: U-Image ahead of a B-Image; 0xFFFFFFFF = none

 private:
  u32 m_remap_count[MAX_SOCKET_NUM];  // records written per socket
  u32 m_logical_remap_num;            // regions m_logical_remap_blk holds

  u32 Loc(int s, u32 block) const;
  u32 Map(int s, u32 block) const;
  void SetMap(int s, u32 block, u32 phys);
  bool ImageRead(u64 offset, u8* buf, u32 n);
  u32 RawWord(u64 offset);
  u32 Good(int s, u32 first, u32 n) const;
  void Spare(u8* page, bool fs_page, int value);
  void BootPatch(u8* page, int s);
  bool BlockAddressPage(u8* page, int s, u32 part, u32 page_num, bool from_page1);
  void ExHeaderPlacement(u8* page, int s, u32 page_num, bool& generated);
  void ExHeaderPlacementV306(u8* page, int s, u32 page_num, bool& generated);
  void ExHeaderSlot(u8* page, u32 at, u32 part, int s);
  void PatternPage(u8* page, int s, u32 region);
  void DeselectUnheld(const u64* first, const u64* end, u32 spans);
  bool Fail(int s, const char* line);
  u32 LastCodeAttr() const;
  void FreeBuffers();
};

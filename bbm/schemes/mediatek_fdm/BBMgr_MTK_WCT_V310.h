// MediaTek WCT layout described by the image itself (V310 image format): a
// header names the geometry, the boot areas, the code and file-system images
// and the control blocks; per socket the boot areas are skipped from block 0,
// the code images take control blocks, the file-system regions follow the
// image's region tables with reserve entries for bad blocks, and logical
// block 0 goes to the last good block as the re-mark page. Generated pages
// leave in the device's sector layout with a 4-bit BCH code per sector.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "BchV310.h"

class BBMgr_MTK_WCT_V310 : public BBMgr_Qualcomm {
 public:
  struct tImage {
    u32 start, count, flags, reserve;
  };
  struct tCtrlInfo {
    u32 size;
    u32* phyBlkIdx;
  };

  BBMgr_MTK_WCT_V310(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MTK_WCT_V310>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks - m_blk_bad_max; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  BBMARK_STYLE_E BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  int BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) override;
  int BB_MarkAnalyzePageResult(int index, int block, u16* result) override;
  int BB_MarkGetNumPages(int block) override {
    (void)block;
    return 4;
  }
  bool BB_GetBadBlockInfo(u8* scan) override;
  ~BBMgr_MTK_WCT_V310() override;

  static void BCHECC_Init(ecc::BBMgr_MTK_WCT_V310::BchState& st, int t, int k, int spare, int s) {
    ecc::BBMgr_MTK_WCT_V310::BCHECC_Init(st, t, k, spare, s);
  }
  static void BCHECC_Encode(ecc::BBMgr_MTK_WCT_V310::BchState& st, char* bits) {
    ecc::BBMgr_MTK_WCT_V310::BCHECC_Encode(st, bits);
  }
  static void BCHECC_DeInit(ecc::BBMgr_MTK_WCT_V310::BchState& st) { ecc::BBMgr_MTK_WCT_V310::BCHECC_DeInit(st); }
  static u32 SwapEndian(u32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

  // Reads image bytes; main_only skips the spare areas, swap exchanges byte
  // pairs on a 16-bit device.
  void GetImageData(u64 offset, u8* buf, u32 size, bool main_only, bool swap);
  // Little-endian 32-bit words of the image as values.
  void GetImageWords(u64 offset, u32* out, u32 words, bool main_only);
  void ConvertFormat(u8* dst, const u8* src);
  void make_ecc_512_4bit_v31(u8* chunk);

  static u16 GOOD_BI[2];
  static const u32 BI_OFFSET[2];
  static const char REMARK_PATTERN[15];

  u8* m_BIResult[2];
  u8* m_MarkResult;  // per block: sockets whose factory mark reads bad on page 0 or 1
  char* m_pRemarkPattern;
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32* m_dwCtrlIdxMap[MAX_SOCKET_NUM];
  u8* m_pBlkState[MAX_SOCKET_NUM];
  u8* m_pPageBuf[MAX_SOCKET_NUM];
  u8* m_pCommonPage;
  u32 m_header[12];
  tImage* mBootImage;
  tImage* mImage;
  tImage* m_pFSImage;
  u32 m_codeImageCnt;
  u32 m_u_image_index;
  u32 m_fsImageCnt;
  tCtrlInfo m_ctrlInfo;
  u32* m_BootRemap[MAX_SOCKET_NUM];  // first, end, last page per boot area
  u32* m_CodeRemap[MAX_SOCKET_NUM];  // first, end, last page per code image
  u32 m_BootPage1[MAX_SOCKET_NUM], m_BootEndPage[MAX_SOCKET_NUM];
  u32 m_CBRPrevIdx[MAX_SOCKET_NUM], m_CBRStartIdx[MAX_SOCKET_NUM], m_CBREndIdx[MAX_SOCKET_NUM];
  u32 m_normalCBRBlockCount;
  u32** m_FSRegionRec;   // per FS image: 12 words per region
  u32*** m_FSRegionTbl;  // per FS image, per region: R2 entries
  u8*** m_FSMapPage[MAX_SOCKET_NUM];
  u32* m_FSRegionCnt;
  u32* m_FSMapBytes[MAX_SOCKET_NUM];

  u32 BootCount() const { return m_header[11] & 0xFFFF; }
  u32 ImageCount() const { return m_header[11] >> 16; }

 private:
  ecc::BBMgr_MTK_WCT_V310::BchState* m_bch;
  char* m_cells;
  u32 m_fs_alloc;  // FS images the region buffers were made for

  void* Alloc(u32 bytes, int fill);
  void Free(void* p);
  void InitCodeData(u32 n);
  void InitFSData(u32 n);
  bool MakeLastGoodBlockTable(int s);
  bool MakeBootRemapTable(int s);
  bool MakeCodeRemapTable(int s);
  bool MakeFSRemapTable(int s);
  bool BadBlockOverNum(int s, const tImage* e);
  bool NotEnough(int s);
  bool FreeSlot(int s, u32& c, u64 room, bool blocks) const;
  void EnableBlocks(u32 first, u32 end);
  void DisableBlocks(u32 first, u32 end);
  void Put32(u8* p, u32 at, u32 v) const;
  u32 Get32(const u8* p, u32 at) const;
  bool MakeMappingTablePage(int s, u32 j, u32 page);
  void MakeBRLYTPage(int s);
  void MakeSpacePage(int s);
  void MakeListPage(int s);
  void FreeFS();
  u32 MapPagesOf(const u32* rec) const;
  u32 MapBytesOf(const u32* rec) const;
  u32 BlocksOf(const u32* rec) const;
};

// Strategy base of every bad-block management scheme.
#pragma once
#include <cstddef>

#include "AlgTypes.h"
#include "FlashProgAPI.h"
#include "ImagePageInfo.h"

#ifndef MAX_SOCKET_NUM
#define MAX_SOCKET_NUM 4
#endif

// How the initial scan finds bad blocks.
enum BBMARK_STYLE_E : u32 {
  BBMARK_DEFAULT = 0,
  BBMARK_PAGECHECK = 1,
  BBMARK_TABLE = 2,
};

// Registry capacity.
#define BB_MAX_SCHEMES 256

// The 14 constructor arguments of every scheme class, and their forwarding.
#define BB_SCHEME_CTOR_ARGS                                                                            \
  u32 dev_blocks, u32 img_blocks, u32 pages_per_block, u32 max_bad_blocks, u32 page_main_words,        \
      u32 page_spare_words, FlashProgAPI *api_p, u8 bus_width, u32 die_avail_start, u32 die_data_start, \
      u32 die_avail_end, u32 die_data_end, u32 dev_avail_bytes, u32 bb_mark_offset
#define BB_SCHEME_CTOR_PASS                                                                            \
  dev_blocks, img_blocks, pages_per_block, max_bad_blocks, page_main_words, page_spare_words, api_p,   \
      bus_width, die_avail_start, die_data_start, die_avail_end, die_data_end, dev_avail_bytes,         \
      bb_mark_offset

class BadBlockMgr {
 public:
  struct BB_SCHEME_PARAMS {
    u32 dev_blocks;
    u32 img_blocks;
    u32 pages_per_block;
    u32 max_bad_blocks;
    u32 page_main_words;
    u32 page_spare_words;
    FlashProgAPI* api_p;
    u8 bus_width;
    u32 die_avail_start;
    u32 die_data_start;
    u32 die_avail_end;
    u32 die_data_end;
    u32 dev_avail_bytes;
  };

  struct BadBlkTable {
    u32 dwBlock;
    u32 dwExtra;
  };

  enum DATA_MODE_E : u32 {
    DATA_MODE_SINGLE = 0,
    DATA_MODE_PER_SOCKET = 1,
  };

  enum BB_SUPPORT_QUERY_E : u32 {
    BB_QUERY_NAME = 0,
    BB_QUERY_UNIQUE_ID = 1,
    BB_QUERY_FILE_NAME = 2,
    BB_QUERY_CONSTRUCT = 3,
  };

  enum ALIGNED_BUF_E : u32 {
    ALIGNED_BUF_POOL = 1,
  };

  typedef bool (*BB_QUERY_FN)(BB_SUPPORT_QUERY_E kind, void** out);
  typedef BadBlockMgr* (*BB_CONSTRUCT_FN)(BB_SCHEME_PARAMS* params);

  BadBlockMgr(BB_SCHEME_CTOR_ARGS);

  // ---- Virtual interface (slot order is part of the contract) ----
  virtual void Initialize();
  virtual void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) = 0;
  virtual u32 NumBlocksProgGet() = 0;
  virtual u32 NumBlocksReadGet() = 0;
  virtual u32 NumWordsProgPerPageGet(u32 block, u32 page);
  virtual u32 NumWordsReadPerPageGet(u32 block, u32 page);
  virtual void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                           ImagePageInfo& req);
  virtual void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req);
  virtual int ReportBadBlock(u16 socket_mask, u32 block);
  virtual int ReportBackBadBlock(u8* scan) {
    (void)scan;
    return 0;
  }
  virtual void NewDevicesNotify();
  virtual int BadBlocksReadNotify();
  virtual void NewImageDataNotify() {}
  virtual u32 GetBadBlockMarkOffset() { return m_bb_mark_offset; }
  virtual void PostBadBlockInfo();
  virtual int GetBlocksToMarkBad(int* counts, u32** lists, u8* mark_page, int* mark_pages) {
    (void)counts, (void)lists, (void)mark_page, (void)mark_pages;
    return 2;
  }
  virtual void CleanUpGetBlocksToMarkBad(int* counts, u32** lists) { (void)counts, (void)lists; }
  virtual int FillBadBlocksWithZeros() { return 0; }
  virtual int EraseBadBlockBeforeFillWithZeros() { return 0; }
  virtual bool HasSpecialBBmark() { return false; }
  virtual const u16* GetSpecialBBmark() { return nullptr; }
  virtual int GetNumBlocksPreProg() { return 0; }
  virtual u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) {
    (void)index, (void)translated_block_nums;
    return 0xFFFFFFFFu;
  }
  virtual void BlockNumTranslate_Skip(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block);
  virtual void BBMgr_SwapEndian(u8* src, u32 bytes, u8* dst, u8 unit_bits);
  virtual bool BBMDisturbBlankCheck() { return false; }
  virtual void BBTable_Flexmemcpy(u8* dst, u8* src, u32 words, u8 unit_bits);
  virtual BBMARK_STYLE_E BB_QueryStyle() { return BBMARK_DEFAULT; }
  virtual int BB_InitialHandleBBMark() { return 1; }
  virtual int BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) {
    (void)index, (void)block, (void)page, (void)data, (void)mask;
    return 0;
  }
  virtual int BB_MarkAnalyzePageResult(int index, int block, u16* result) {
    (void)index, (void)block, (void)result;
    return 0xFF00;
  }
  virtual int BB_MarkGetNumPages(int block) {
    (void)block;
    return 0;
  }
  virtual int BB_TableQueryPage(int index, int& block, int& page) {
    (void)index, (void)block, (void)page;
    return 0;
  }
  virtual int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
    (void)index, (void)page_bufs;
    return 0;
  }
  virtual int BB_TableGetNumPages() { return 0; }
  virtual bool BB_GetBadBlockInfo(u8* scan) {
    (void)scan;
    return false;
  }
  virtual int GetPIValue(u32* value, u32 index) {
    (void)value, (void)index;
    return 0;
  }
  virtual int QueryExpOnChipECCState(int block) {
    (void)block;
    return 0;
  }
  virtual bool NeedBBMStyleErase() { return false; }
  virtual u32 ErrorBitsAllowedPerSector(int block) {
    (void)block;
    return 0xFFFFFFFFu;
  }
  virtual u32 TotallyErrorBitsAllowedInBlock(int block) {
    (void)block;
    return 0xFFFFFFFFu;
  }
  virtual ~BadBlockMgr();

  // ---- Non-virtual services ----
  // Runs the destructor and returns the object's block to the pool.
  void DeleteObj();
  static void* operator new(size_t size, ALIGNED_BUF_E kind);
  // Gives the block back when a constructor raises after the placement new.
  static void operator delete(void* p, ALIGNED_BUF_E kind);

  // Checks the host's user-data image size; returns it.
  u32 UserDataSizeCheck(u32 max_bytes);
  // Posts a long text in lines of at most 85 characters, cut after commas.
  void MgrLogMsg(const char* text, int length);
  u32 GetBadBlockTable(u32 nDUT, u32** pBBTable);
  // A mandatory numeric setting: raises 553 "Missing parameter: %s" when absent.
  bool SFValueGetPrivate(const char* name, u32* value, u32 line, const char* file);
  static int SocketNumChange(int n) { return 5 - n; }

  // ---- Registry ----
  static int AddBBScheme(BB_QUERY_FN query);
  static int GetAllBBSchemes();
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, const char* sf_name);
  static bool GetBBSchemeCallBack(u32 id, BB_QUERY_FN* query);
  static bool BBSchemeGetName(BB_QUERY_FN query, const char** name);
  static bool BBSchemeContruct(BB_QUERY_FN query, BB_SCHEME_PARAMS* params, BadBlockMgr** scheme);

  // Builds a scheme class in the pool from the construction record, mark offset 0.
  template <class T>
  static BadBlockMgr* ConstructIn(BB_SCHEME_PARAMS* p) {
    return new (ALIGNED_BUF_POOL)
        T(p->dev_blocks, p->img_blocks, p->pages_per_block, p->max_bad_blocks, p->page_main_words,
          p->page_spare_words, p->api_p, p->bus_width, p->die_avail_start, p->die_data_start,
          p->die_avail_end, p->die_data_end, p->dev_avail_bytes, 0);
  }

  static BB_QUERY_FN BBQ_Ptrs[BB_MAX_SCHEMES];
  static int iNumBBQEntries;
  static const char* ErrMsgQueryBBScheme;
  static const char* ErrMsgConBBScheme;

  // Setting names shared by the schemes.
  static const char* m_spec_func_RBA_start;
  static const char* m_spec_func_RBA_size;
  static const char* m_spec_func_UBA_start;
  static const char* m_spec_func_BB_type;
  static const char* m_spec_func_spare_area_type;
  static const char* m_spec_func_needed_good_blk_start;
  static const char* m_spec_func_needed_good_blk_size;

  u32 m_dev_blocks;
  u32 m_img_blocks;
  u32 m_die_avail_start;
  u32 m_die_data_start;
  u32 m_dev_avail_bytes;
  u32 m_die_avail_end;
  u32 m_die_data_end;
  u32 m_pages_per_block;
  u32 m_page_size;
  u32 m_mainarea_sz_words;
  u32 m_spare_sz_words;
  u32 m_page_sz_words;
  u32 m_mainarea_sz_bytes;
  u32 m_spare_sz_bytes;
  u32 m_page_bytes;
  u32 m_page_sz_bytes;
  u32 m_dev_word_size;
  u32 m_bus_width;
  u32 m_prog_spare;
  u32 m_blk_bad_max;
  u32 m_req_good_start;
  u32 m_req_good_blocks;
  u8 m_init_done;
  FlashProgAPI* m_api_p;
  BadBlkTable* m_bb_list[MAX_SOCKET_NUM];
  u32* m_bb_table;
  u32 m_bb_listed[MAX_SOCKET_NUM];
  u32 m_bb_found[MAX_SOCKET_NUM];
  u32 m_bb_mark_offset;
  u32 m_post_count;

  // ---- Image bytes outside the plain placement ----
  // Image bytes the scheme takes from beyond its program blocks (placed), or
  // bytes within them it has no place for (not placed). The engine's capacity
  // check judges the image by them; declared at Initialize, an equal span once.
  struct ImageSpan {
    u64 first;
    u64 bytes;
    bool placed;
  };
  static const u32 kImageSpans = 4;
  void ImageSpanDeclare(u64 first, u64 bytes, bool placed);
  // The last declared span holding image byte `at`: 1 placed, 0 not placed, -1 none.
  int ImageSpanAt(u64 at) const;
  ImageSpan m_image_spans[kImageSpans];
  u32 m_image_span_count;

 protected:
  // Only DeleteObj releases a scheme; a plain delete is not part of the interface.
  static void operator delete(void* p);

  // Raises through the scheme's host (falls back to ExcErrorMsg without one).
  void Raise(u32 code, u32 line, const char* file, const char* message) const;
  // Posts one event-log line through the scheme's host.
  void PostLine(const char* text) const;

 private:
  void FreeLists();
  BadBlockMgr(const BadBlockMgr&) = delete;
  BadBlockMgr& operator=(const BadBlockMgr&) = delete;
};

// A scheme for the engine tests, registered under a test-only identifier: the
// plain skip scheme whose style, tables, mark pages, new bad blocks and page data
// a test sets, and which records what the engine gave it.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BBMgr_Skip.h"

constexpr u32 kTestSchemeId = 0xE7E7;

struct TestSchemeConfig {
  u32 mark_offset = 0;  // GetBadBlockMarkOffset; 0 = the base answer
  BBMARK_STYLE_E style = BBMARK_DEFAULT;
  std::vector<u16> special;  // HasSpecialBBmark when not empty
  // Table style: pages to read; BB_TableAnalyzeResult answers (default 1).
  std::vector<std::pair<int, int>> table_pages;
  std::vector<int> table_answers;
  // Page-check style.
  int mark_pages = 0;
  std::function<void(int index, int block, int& page, u16* data, u16* mask)> mark_query;
  std::function<int(int index, int block, u16* result)> mark_analyze;
  // BB_GetBadBlockInfo: false when empty, else copies this table.
  std::vector<u8> bad_info;
  // GetBlocksToMarkBad.
  int mark_bad_result = 2;
  std::array<std::vector<u32>, 4> new_bad;
  int new_bad_pages = 0;
  u8 new_bad_fill = 0x00;  // written into the engine's page when listing
  // Page data; null: the skip scheme's.
  std::function<void(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* p[4])> page_data;
  std::function<int(int block)> onchip_ecc;
};

struct TestSchemeRecord {
  std::vector<std::string> calls;                 // operation names in call order
  std::vector<std::pair<u16, u32>> reports;       // ReportBadBlock (mask, block)
  std::vector<std::array<std::vector<u16>, 4>> table_reads;  // per table page, per socket
  std::vector<std::vector<u16>> check_results;    // per page-check query
  std::vector<std::pair<int, int>> check_pages;   // (block, page) per page-check query
  u32 translate_calls = 0;
  u32 page_data_calls = 0;
  size_t Count(const std::string& name) const;
};

extern TestSchemeConfig g_test_scheme;
extern TestSchemeRecord g_test_record;

class TestScheme : public BBMgr_Skip {
 public:
  TestScheme(BB_SCHEME_CTOR_ARGS) : BBMgr_Skip(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<TestScheme>(params); }
  using BBMgr_Skip::BlockNumTranslate;

  void BlockNumTranslate(u32 block_num, u32 translated[MAX_SOCKET_NUM]) override;
  int ReportBadBlock(u16 socket_mask, u32 block) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  void PostBadBlockInfo() override;
  int ReportBackBadBlock(u8* scan) override;
  u32 GetBadBlockMarkOffset() override;
  int GetBlocksToMarkBad(int* counts, u32** lists, u8* mark_page, int* mark_pages) override;
  void CleanUpGetBlocksToMarkBad(int* counts, u32** lists) override;
  bool HasSpecialBBmark() override { return !g_test_scheme.special.empty(); }
  const u16* GetSpecialBBmark() override { return g_test_scheme.special.data(); }
  BBMARK_STYLE_E BB_QueryStyle() override { return g_test_scheme.style; }
  int BB_InitialHandleBBMark() override;
  int BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) override;
  int BB_MarkAnalyzePageResult(int index, int block, u16* result) override;
  int BB_MarkGetNumPages(int block) override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  int BB_TableGetNumPages() override;
  bool BB_GetBadBlockInfo(u8* scan) override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req) override;
  int QueryExpOnChipECCState(int block) override;
  ~TestScheme() override;

 private:
  std::array<std::vector<u32>, 4> m_lists;
};

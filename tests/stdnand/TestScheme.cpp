/*
 * Stands between the engine and a test as the bad-block scheme: the test fills g_test_scheme, the
 * engine calls the overrides, and they answer from those settings while g_test_record keeps what
 * they were given. Translation, reports and notifications are recorded and then passed to the
 * plain skip scheme, so recording doesn't change their outcome. Settings are read at the time of
 * each call, so a change made after the scheme is built counts from the next call on. Both globals
 * are shared by all instances.
 */
#include "TestScheme.h"

#include <algorithm>
#include <cstring>

#include "BBSchemeRegistry.h"

TestSchemeConfig g_test_scheme;
TestSchemeRecord g_test_record;

BB_SCHEME_UNIT(TestScheme, "Engine Test Scheme", kTestSchemeId, "..\\TestScheme");

size_t TestSchemeRecord::Count(const std::string& name) const { return std::count(calls.begin(), calls.end(), name); }

void TestScheme::BlockNumTranslate(u32 block_num, u32 translated[MAX_SOCKET_NUM]) {
  ++g_test_record.translate_calls;
  BBMgr_Skip::BlockNumTranslate(block_num, translated);
}

int TestScheme::ReportBadBlock(u16 socket_mask, u32 block) {
  g_test_record.calls.push_back("ReportBadBlock");
  g_test_record.reports.push_back({socket_mask, block});
  return BBMgr_Skip::ReportBadBlock(socket_mask, block);
}

void TestScheme::NewDevicesNotify() {
  g_test_record.calls.push_back("NewDevicesNotify");
  BBMgr_Skip::NewDevicesNotify();
}

int TestScheme::BadBlocksReadNotify() {
  g_test_record.calls.push_back("BadBlocksReadNotify");
  return BBMgr_Skip::BadBlocksReadNotify();
}

void TestScheme::PostBadBlockInfo() {
  g_test_record.calls.push_back("PostBadBlockInfo");
  BBMgr_Skip::PostBadBlockInfo();
}

int TestScheme::ReportBackBadBlock(u8* scan) {
  g_test_record.calls.push_back("ReportBackBadBlock");
  return BBMgr_Skip::ReportBackBadBlock(scan);
}

u32 TestScheme::GetBadBlockMarkOffset() {
  return g_test_scheme.mark_offset ? g_test_scheme.mark_offset : BBMgr_Skip::GetBadBlockMarkOffset();
}

int TestScheme::GetBlocksToMarkBad(int* counts, u32** lists, u8* mark_page, int* mark_pages) {
  g_test_record.calls.push_back("GetBlocksToMarkBad");
  // Answer 2 returns before any output is written, so the caller's counts, lists and page keep
  // what they held.
  if (g_test_scheme.mark_bad_result == 2) return 2;
  for (int s = 0; s < 4; ++s) {
    // The copy in the member keeps the pointers handed out through lists valid after the return;
    // the next call replaces it. Two blocks give count 2, none gives count 0 and a null list.
    m_lists[s] = g_test_scheme.new_bad[s];
    counts[s] = (int)m_lists[s].size();
    lists[s] = m_lists[s].empty() ? nullptr : m_lists[s].data();
  }
  std::memset(mark_page, g_test_scheme.new_bad_fill, m_page_sz_bytes);
  *mark_pages = g_test_scheme.new_bad_pages;
  return g_test_scheme.mark_bad_result;
}

void TestScheme::CleanUpGetBlocksToMarkBad(int* counts, u32** lists) {
  g_test_record.calls.push_back("CleanUpGetBlocksToMarkBad");
  // Only the caller's arrays are cleared. The lists belong to m_lists, so there is nothing to free
  // here.
  for (int s = 0; s < 4; ++s) {
    counts[s] = 0;
    lists[s] = nullptr;
  }
}

int TestScheme::BB_InitialHandleBBMark() {
  g_test_record.calls.push_back("BB_InitialHandleBBMark");
  return 1;
}

int TestScheme::BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) {
  g_test_record.calls.push_back("BB_MarkQueryPage");
  // The hook may change page through its reference, so the pair recorded below holds the page
  // finally asked for.
  if (g_test_scheme.mark_query) g_test_scheme.mark_query(index, block, page, data, mask);
  g_test_record.check_pages.push_back({block, page});
  return 1;
}

int TestScheme::BB_MarkAnalyzePageResult(int index, int block, u16* result) {
  g_test_record.check_results.emplace_back(result, result + m_page_sz_words);
  return g_test_scheme.mark_analyze ? g_test_scheme.mark_analyze(index, block, result) : 0;
}

int TestScheme::BB_MarkGetNumPages(int block) {
  (void)block;
  return g_test_scheme.mark_pages;
}

int TestScheme::BB_TableQueryPage(int index, int& block, int& page) {
  g_test_record.calls.push_back("BB_TableQueryPage");
  block = g_test_scheme.table_pages[index].first;
  page = g_test_scheme.table_pages[index].second;
  return 1;
}

int TestScheme::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  g_test_record.calls.push_back("BB_TableAnalyzeResult");
  std::array<std::vector<u16>, 4> copy;
  for (int s = 0; s < 4; ++s) copy[s].assign(page_bufs[s], page_bufs[s] + m_page_sz_words);
  g_test_record.table_reads.push_back(copy);
  // An index past the given answers yields 1: with table_answers {0}, index 0 returns 0 and index
  // 1 returns 1.
  return (size_t)index < g_test_scheme.table_answers.size() ? g_test_scheme.table_answers[index] : 1;
}

int TestScheme::BB_TableGetNumPages() { return (int)g_test_scheme.table_pages.size(); }

bool TestScheme::BB_GetBadBlockInfo(u8* scan) {
  g_test_record.calls.push_back("BB_GetBadBlockInfo");
  if (g_test_scheme.bad_info.empty()) return false;
  // The shorter length bounds the copy, so a table of 3 entries writes scan[0] to scan[2] and
  // leaves the rest as the caller had it.
  std::memcpy(scan, g_test_scheme.bad_info.data(), std::min<size_t>(m_dev_blocks, g_test_scheme.bad_info.size()));
  return true;
}

void TestScheme::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                             ImagePageInfo& req) {
  // Counted for both sources of data, so an unchanged count proves that a pass fetched no page.
  ++g_test_record.page_data_calls;
  if (g_test_scheme.page_data)
    g_test_scheme.page_data(block_num, page, mode, page_p);
  else
    BBMgr_Skip::PageDataGet(block_num, page, mode, page_p, req);
}

int TestScheme::QueryExpOnChipECCState(int block) {
  return g_test_scheme.onchip_ecc ? g_test_scheme.onchip_ecc(block) : 0;
}

TestScheme::~TestScheme() {}

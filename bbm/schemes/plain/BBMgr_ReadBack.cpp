#include "BBMgr_ReadBack.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define READBACK_FILE "BBMgr_ReadBack"

BB_SCHEME_UNIT(BBMgr_ReadBack, "BBM_ReadBack", 0x8c, "..\\BBMgr_ReadBack");

BBMgr_ReadBack::BBMgr_ReadBack(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_read_bad_blocks(0),
      m_move_read_blocks(0),
      m_read_start_block(0),
      m_read_block_count(0),
      m_default_mark_style(1),
      m_mark_table(nullptr) {}

BBMgr_ReadBack::~BBMgr_ReadBack() {
  dbgprintf("BBMgr_ReadBack: dtor\n");
  bbcommon::MarkTableFree(*this, m_mark_table);
}

void BBMgr_ReadBack::Initialize() {
  FlashProgAPI* api = m_api_p;
  char bangs[64];
  std::memset(bangs, '!', 58);
  bangs[58] = '\0';
  char line[200];
  api->Post2EvtLog("BBMgr_ReadBack::Initialize()\n");
  std::snprintf(line, sizeof line, "\n%s\n", bangs);
  api->Post2EvtLog(line);
  api->Post2EvtLog("This BBM can only be used for 'Load Master' or 'Read Job'\n");
  api->Post2EvtLog("If you machine get dead while read or verify, Please ask Tamsolex Algo Engineer\n");
  api->Post2EvtLog("wether the algo had handled the NULL return of data_p of PageDataGet() and PageDataGetRead() properly\n");
  api->Post2EvtLog("\nAnd, it's prefered to close the 'partial download' feature\n");
  std::snprintf(line, sizeof line, "%s\n\n", bangs);
  api->Post2EvtLog(line);

  BadBlockMgr::Initialize();

  m_read_bad_blocks = 0;
  m_move_read_blocks = 0;
  m_read_start_block = 0;
  m_read_block_count = bbcommon::PlainBlockCount(*this);
  m_default_mark_style = 1;
  bbcommon::MarkTableFree(*this, m_mark_table);

  u32 v = 0;
  if (api->SFValueGet("BBM RB: Read Bad Blocks", &v)) m_read_bad_blocks = v != 0;
  if (api->SFValueGet("BBM RB: Move Read Blocks", &v)) m_move_read_blocks = v != 0;
  if (api->SFValueGet("BBM RB: Read Chip Blocks From", &v)) {
    const u32 limit = m_move_read_blocks ? m_dev_blocks : m_read_block_count;
    m_read_start_block = v < limit ? v : 0;
  }
  const u32 start = m_read_start_block;
  // Sums in 64 bits: a huge count must not wrap into range.
  if (api->SFValueGet("BBM RB: Total Read Blocks", &v)) {
    if (m_move_read_blocks) {
      m_read_block_count = (v != 0 && v <= m_img_blocks && (u64)v + start <= m_dev_blocks) ? v : m_dev_blocks - start;
      if (m_read_block_count > m_img_blocks) m_read_block_count = m_img_blocks;
    } else {
      m_read_block_count = (v != 0 && (u64)v + start <= m_read_block_count) ? v : m_read_block_count - start;
    }
  }
  // Moving never reads past the device end.
  if (m_move_read_blocks && (u64)start + m_read_block_count > m_dev_blocks) m_read_block_count = m_dev_blocks - start;

  u32 style = 0;
  if (api->SFValueGet("BBM RB: BB Mark Style", &style)) {
    m_default_mark_style = style == 0;
    if (style != 0) {
      u32 location = 0;
      if (!api->SFValueGet("BBM RB: BB Mark Location", &location)) {
        bbcommon::Raise(*this, EXC_CONFIG, __LINE__, READBACK_FILE, "'BBM RB: BB Mark Location' missed");
        return;
      }
      if (location >= m_spare_sz_words) {
        bbcommon::Raise(*this, EXC_CONFIG, __LINE__, READBACK_FILE, "'BBM RB: BB Mark Location' has bad value");
        return;
      }
      u16* table = bbcommon::MarkTableNew(*this, m_spare_sz_words + 1, __LINE__, READBACK_FILE,
                                          2 * m_spare_sz_words + 20);
      if (!table) return;
      table[location] = (u16)style;
      for (u32 i = location + 1; i <= m_spare_sz_words; ++i) table[i] = bbcommon::kMarkEnd;
      m_mark_table = table;
      std::snprintf(line, sizeof line, "BB mark located at #%dth of spare area, style is 0x%X\n", (int)location,
                    (unsigned)style);
      api->Post2EvtLog(line);
    }
  }

  api->Post2EvtLog("\nAccording the default settings and/or the special feature settings, \n");
  api->Post2EvtLog("This BBM will work as below information: \n");
  if (m_read_bad_blocks) {
    api->Post2EvtLog("As enabled to read the bad block, Please pay attention to the below settings:\n");
    api->Post2EvtLog("___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware ECC';\n");
    api->Post2EvtLog("___2nd, Verify may have errors because of the error-bits;\n\n");
  }
  const int first = (int)start, last = (int)(start + m_read_block_count - 1);
  std::snprintf(line, sizeof line,
                "Only blocks #%dth ~ #%dth of the chip will be read and other location of the image file is "
                "meaningless\n",
                first, last);
  api->Post2EvtLog(line);
  if (m_move_read_blocks)
    std::snprintf(line, sizeof line, "#%dth ~ #%dth blocks of the chip will located from 0th ~ #%dth blocks of the image file.\n",
                  first, last, (int)(m_read_block_count - 1));
  else
    std::snprintf(line, sizeof line, "#%dth ~ #%dth blocks of the chip will located at the same location of the image file.\n",
                  first, last);
  api->Post2EvtLog(line);
  api->Post2EvtLog(
      "\nPlease Note that this BBM may automatically adjust some parameters if you settings had been over range!\n");
}

u32 BBMgr_ReadBack::NumBlocksProgGet() {
  return m_move_read_blocks ? m_read_block_count : bbcommon::PlainBlockCount(*this);
}

void BBMgr_ReadBack::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  const u32 chip = ChipBlock(block_num);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = chip;
  if (m_read_bad_blocks) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (bbcommon::IsListed(*this, s, chip))
      dbgprintf("BlockNumTranslate Bad block at dut #%d, block #%d\n", s, (int)chip);
}

void BBMgr_ReadBack::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  page_p = nullptr;
  const u64 offset = ((u64)block_num * m_pages_per_block + page) * m_page_sz_bytes;
  const u64 window = req.WindowOffset();
  if (offset < window || !req.beg_data_p || !req.end_data_p || req.end_data_p < req.beg_data_p ||
      offset - window + m_page_sz_bytes - 1 > (u64)(req.end_data_p - req.beg_data_p)) {
    bbcommon::Raise(*this, EXC_BLOCK_RANGE, __LINE__, READBACK_FILE, nullptr);
    return;
  }
  u8* p = req.beg_data_p + (size_t)(offset - window);

  if (!m_move_read_blocks) {
    if (block_num < m_read_start_block || (u64)block_num >= (u64)m_read_start_block + m_read_block_count) {
      if (page == 0) dbgprintf("PageDataGetRead Block #%d over range A\n", (int)block_num);
      return;
    }
  } else if (block_num >= m_read_block_count) {
    if (page == 0) dbgprintf("PageDataGetRead Block #%d over range B\n", (int)block_num);
    return;
  }

  if (!m_read_bad_blocks) {
    const u32 chip = ChipBlock(block_num);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (!bbcommon::IsListed(*this, s, chip)) continue;
      if (page == 0) dbgprintf("PageDataGetRead Bad block at dut #%d, block #%d\n", s, (int)chip);
      return;
    }
  }
  page_p = p;
}

void BBMgr_ReadBack::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                 ImagePageInfo& req) {
  mode = DATA_MODE_SINGLE;
  u8* p = nullptr;
  PageDataGetRead(block_num, page, p, req);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = p;
}

#include "BBMgrRBALGE14.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "BBListCount.h"
#include "BBRbaMap.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "..\\BBMgr_RBA_LGE14"

BB_SCHEME_UNIT(BBMgrRBALGE14, "RBALGE14", 0x115, "..\\BBMgr_RBA_LGE14");

namespace {
const u32 kChunk = 528;
const u32 kChunkData = 512;
}  // namespace

BBMgrRBALGE14::BBMgrRBALGE14(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_usRBAStart(0),
      m_usRBABlkAmount(0),
      m_usUBAStart(0),
      m_usUBABlkAmount(0),
      m_pBBTPage(),
      m_stBadBlkInfo(),
      m_dwBlockMap(),
      m_dwBBTBlock(0),
      m_dwBBTDupBlock(0),
      m_PBankpage(nullptr) {}

BBMgrRBALGE14::~BBMgrRBALGE14() {
  dbgprintf("BBMgrRBALGE14: dtor\n");
  rbamap::Release(*this, m_dwBlockMap, m_pBBTPage, m_PBankpage);
}

void BBMgrRBALGE14::Initialize() {
  const u32 n = m_dev_blocks;
  m_usUBAStart = 1;
  m_usRBAStart = 960;
  m_usRBABlkAmount = n - 960;
  m_usUBABlkAmount = 959;
  m_dwBBTBlock = 0;
  m_dwBBTDupBlock = 0;
  rbamap::Post(*this, "Device Total Blocks=%d, Reserved Area Blocks = %d", (int)n, (int)(n - 960));
  rbamap::Post(*this, "User Block Start=%d", 1);
  rbamap::CheckGeometry(*this, m_usUBAStart, m_usRBAStart, m_usRBABlkAmount, __LINE__, THIS_FILE);
  // The chunks of 512 data and 16 spare bytes must fill the page.
  if (m_page_sz_bytes % kChunk != 0 || m_mainarea_sz_bytes != (m_page_sz_bytes / kChunk) * kChunkData)
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Only pages of 512 + 16 byte sectors supported");
  rbamap::Prepare(*this, m_usRBABlkAmount, m_dwBlockMap, m_pBBTPage, 0x00, THIS_FILE);
  if (!m_PBankpage) {
    m_PBankpage = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
    if (!m_PBankpage) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "No enough space for malloc m_PBankpage.");
  }
  SetSpareAreaValues(m_PBankpage, nullptr, 0);
  m_api_p->BlockEnableSet(1, 0, true);
  dbgprintf("%d devices set enabled for BBT program", 0);
  m_api_p->BlockEnableUpdate();
  for (u32 b = 960; b < n; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_api_p->BlockEnableUpdate();
}

void BBMgrRBALGE14::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  if (block_num == 0) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = 0;
    return;
  }
  rbamap::Translate(*this, m_dwBlockMap, block_num, translated_block_nums, THIS_FILE);
}

void BBMgrRBALGE14::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  if (block_num != 0) return;
  if (page == 0) {
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pBBTPage[s];
  } else {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_PBankpage;
  }
}

int BBMgrRBALGE14::BadBlocksReadNotify() {
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const int d = SocketNumChange(s + 1);
    char msg[96];
    msg[0] = '\0';
    if (m_bb_listed[s] > m_blk_bad_max) {
      std::snprintf(msg, sizeof msg, "To many bad blocks on Skt%d, need:%d blocks", d, (int)(m_bb_listed[s] + 1));
      m_bb_listed[s] = m_blk_bad_max;
    } else {
      for (u32 i = 0; i < m_bb_listed[s]; ++i) {
        const u32 b = m_bb_list[s][i].dwBlock;
        if (b != 0 && b >= m_req_good_start && b - m_req_good_start < m_req_good_blocks) {
          std::snprintf(msg, sizeof msg, "Bad block in Required good block area on Skt%d", d);
          break;
        }
      }
    }
    if (msg[0] == '\0') continue;
    PostLine(msg);
    if (!m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1)) result = 1;
  }
  if (!result) {
    MapBlocks();
    BMPBufferGenerate();
  }
  return result;
}

void BBMgrRBALGE14::MapBlocks() {
  const u32 n = m_dev_blocks;
  rbamap::MapBlocksBegin(*this, m_usRBAStart);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    rbamap::ReportBlockZero(*this, s);
    rbamap::Replacements r;
    r.count = bblist::CountIn(*this, s, 0, m_usRBAStart - 1);
    rbamap::HandOut(*this, s, n - 1, m_usRBAStart - 1, m_usRBAStart - 1, false, r);
    // Stored byte-reversed so that the table reads little-endian.
    m_stBadBlkInfo[s].dwSignature = SwapEndian(0x8192A5A6);
    m_stBadBlkInfo[s].dwBadBlkCnt = SwapEndian(r.count);
    m_stBadBlkInfo[s].dwReDirectBlkIdx = SwapEndian(r.next);
    // Logical user blocks keep their own numbers: the RBA from 960 on only
    // receives replacements.
    u32* map = m_dwBlockMap[s];
    rbamap::FillMap(*this, s, map, 0, r, nullptr);
    map[0] = 0;
  }
}

void BBMgrRBALGE14::BMPBufferGenerate() {
  dbgprintf("BBMgrRBA4LGE::BMPBufferGenerate()\n");
  const u32 room = (m_page_sz_bytes / kChunk) * kChunkData;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::vector<u8> table(room, 0x00);
    const BadBlkInfo& info = m_stBadBlkInfo[s];
    rbamap::PutTable(*this, s, table.data(), room, info.dwSignature, info.dwBadBlkCnt, info.dwReDirectBlkIdx,
                     m_usRBAStart, le32_put);
    SetSpareAreaValues(m_pBBTPage[s], table.data(), room);
  }
}

void BBMgrRBALGE14::SetSpareAreaValues(u8* page, const u8* table, u32 bytes) {
  const u32 chunks = m_page_sz_bytes / kChunk;
  for (u32 c = 0; c < chunks; ++c) {
    u8* chunk = page + kChunk * c;
    std::memset(chunk, 0x00, kChunkData);
    std::memset(chunk + kChunkData, 0xFF, kChunk - kChunkData);
    if (table && kChunkData * c < bytes) {
      const u32 take = bytes - kChunkData * c < kChunkData ? bytes - kChunkData * c : kChunkData;
      std::memcpy(chunk, table + kChunkData * c, take);
    }
    Calculate_ECC(chunk, chunk + kChunkData);
  }
}

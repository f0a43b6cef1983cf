#include "BBMgr_MBBS_MPF_BCH4.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "MbbsPartitions.h"
#include "dbgport.h"

#define BCH4_FILE "BBMgr_MBBS_MPF_BCH4"

BB_SCHEME_UNIT(BBMgr_MBBS_MPF_BCH4, "Multi bad block scheme multi partition style", 0xf9, "..\\BBMgr_MBBS_MPF_BCH4");

const char BBMgr_MBBS_MPF_BCH4::m_sTableMagic[2][5] = {"Bbt0", "1tbB"};
const u8 BBMgr_MBBS_MPF_BCH4::m_saBBMark[4] = {0xFC, 0xF3, 0xCF, 0x3F};

namespace {
const u32 kMagicAt = BBMgr_MBBS_MPF_BCH4::kMain + 56;
const u32 kVersionAt = BBMgr_MBBS_MPF_BCH4::kMain + 60;
}  // namespace

BBMgr_MBBS_MPF_BCH4::BBMgr_MBBS_MPF_BCH4(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwBBSPartition(0),
      m_pBadFlags(),
      m_pGoodRequired(nullptr),
      m_dwTableLocation(m_dev_blocks - 1),
      m_dwTableBlocks(4),
      m_dwBootGroup(3),
      m_dwInitVersion(0),
      m_bResetVersion(0),
      m_pTablePage(),
      m_pPhysPage(),
      m_BBTExist(0),
      m_dwPad(),
      m_dwBlockMap() {}

BBMgr_MBBS_MPF_BCH4::~BBMgr_MBBS_MPF_BCH4() {
  dbgprintf("BBMgr_MBBS_MPF_BCH4: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    void* blocks[] = {m_dwBlockMap[s], m_pBadFlags[s], m_pTablePage[s], m_pPhysPage[s]};
    for (void* b : blocks)
      if (b && m_api_p) m_api_p->MemFree(b);
    m_dwBlockMap[s] = nullptr;
    m_pBadFlags[s] = m_pTablePage[s] = m_pPhysPage[s] = nullptr;
  }
  if (m_pGoodRequired && m_api_p) m_api_p->MemFree(m_pGoodRequired);
  m_pGoodRequired = nullptr;
}

u8* BBMgr_MBBS_MPF_BCH4::HostBytes(u32 n) {
  u8* p = static_cast<u8*>(m_api_p->MemAlloc(n ? n : 1));
  if (!p) Raise(EXC_CONFIG, __LINE__, BCH4_FILE, "Not Enough Available Memory.");
  return p;
}

void BBMgr_MBBS_MPF_BCH4::Initialize() {
  BadBlockMgr::Initialize();
  const u32 dev = m_dev_blocks;
  if (m_mainarea_sz_bytes != kMain) Raise(EXC_CONFIG, __LINE__, BCH4_FILE, "This BBM only support large page device.");
  // The spare bytes up to the version must exist as well.
  if (m_mainarea_sz_bytes * 4 < dev || m_spare_sz_bytes < 61) Raise(EXC_CONFIG, __LINE__, BCH4_FILE, "BBTable format is wrong.");
  const qmp::Layout l = {m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, m_dwPad, qmp::kSlots};
  for (u32 j = 0; j < qmp::kSlots; ++j) {
    mbbs::ReadSlot(*this, l, j, BCH4_FILE);
    dbgprintf("Partition %d Start 0x%X Length 0x%X Size 0x%X\n", (int)j, (unsigned)m_dwPartStart[j],
              (unsigned)m_dwPartLength[j], (unsigned)m_dwPartSize[j]);
  }
  m_dwBBSPartition = 0;
  m_api_p->SFValueGet("ALG_MBBS: BBS 0 partition", &m_dwBBSPartition);
  if (m_dwBBSPartition >= qmp::kSlots) Raise(EXC_CONFIG, __LINE__, BCH4_FILE, "Partition boundary out of range.");
  dbgprintf("BBS %d End block 0x%X\n", 0, (unsigned)m_dwBBSPartition);
  m_dwBootGroup = 3;
  m_api_p->SFValueGet("MBBS BCH4: Blocks Group for U-Boot", &m_dwBootGroup);
  const u32 boot_length = m_dwPartLength[m_dwBBSPartition];
  if (IsPartitionUsed(m_dwBBSPartition) && (m_dwBootGroup == 0 ? boot_length != 0 : boot_length % m_dwBootGroup != 0))
    Raise(EXC_CONFIG, __LINE__, BCH4_FILE, "U-Boot Size must be multiple of Blocks Group.");
  dbgprintf("MBBS BCH4: Blocks Group for U-Boot %d\n", (int)m_dwBootGroup);
  m_dwInitVersion = 0;
  m_api_p->SFValueGet("MBBS BCH4: BB-Table Init Version", &m_dwInitVersion);
  dbgprintf("MBBS BCH4: BB-Table Init Version %d\n", (int)m_dwInitVersion);
  u32 v = 0;
  m_bResetVersion = m_api_p->SFValueGet("MBBS BCH4: BB-Table Init Version", &v) && v != 0;
  dbgprintf("MBBS BCH4: Reset BB-Table Version %d\n", (int)m_bResetVersion);
  qmp::CheckLayout(*this, l, BCH4_FILE);
  qmp::SelectByGaps(*this, l, true, true);
  m_dwTableLocation = dev - 1;
  m_dwTableBlocks = 4;
  m_api_p->SFValueGet("BB-Table location", &m_dwTableLocation);
  m_api_p->SFValueGet("BB-Table reserved block number", &m_dwTableBlocks);
  dbgprintf("BB-Table location %d\n", (int)m_dwTableLocation);
  dbgprintf("BB-Table reserved block number %d\n", (int)m_dwTableBlocks);
  if (m_dwTableLocation >= dev || m_dwTableLocation < m_dwTableBlocks - 1 || m_dwTableBlocks < 2)
    Raise(EXC_CONFIG, __LINE__, BCH4_FILE, "BB-Table location or reserved block number error.");
  char line[96];
  for (u32 b = dev - 1; b + 2 >= dev && b < dev; --b) {
    if (m_api_p->BlockEnableGet(1, b)) {
      std::snprintf(line, sizeof line, "Warning: BBT reserved block %d may be replaced with BBT information!\n", (int)b);
      PostLine(line);
    }
    m_api_p->BlockEnableSet(1, b, true);
    if (b == 0) break;
  }
  m_api_p->BlockEnableUpdate();
  qmp::AllocMaps(*this, m_dwBlockMap, BCH4_FILE);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBadFlags[s]) m_pBadFlags[s] = HostBytes(dev);
    if (!m_pTablePage[s]) m_pTablePage[s] = HostBytes(m_page_sz_bytes);
    if (!m_pPhysPage[s]) m_pPhysPage[s] = HostBytes(m_page_sz_bytes);
    std::memset(m_pBadFlags[s], 0, dev);
    std::memset(m_pTablePage[s], 0xFF, m_page_sz_bytes);
    std::memset(m_pPhysPage[s], 0xFF, m_page_sz_bytes);
  }
  if (!m_pGoodRequired) m_pGoodRequired = HostBytes(dev);
  std::memset(m_pGoodRequired, 0, dev);
  char name[48];
  PostLine("Good block information start");
  for (u32 n = 0; n < dev; ++n) {
    std::snprintf(name, sizeof name, "Good Block %u number", (unsigned)n);
    if (!m_api_p->SFValueGet(name, &v)) break;
    if (v >= dev) continue;
    m_pGoodRequired[v] = 1;
    if (n < 20) {
      std::snprintf(line, sizeof line, "%d. block %d must be good", (int)n, (int)v);
      PostLine(line);
    } else if (n == 20) {
      PostLine("Only 20 items listed");
    }
  }
  PostLine("Good block information end");
}

void BBMgr_MBBS_MPF_BCH4::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = qmp::MapEntry(*this, m_dwBlockMap, s, block_num);
}

int BBMgr_MBBS_MPF_BCH4::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  u32 fail = 0;
  char line[64];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBadFlags[s]) continue;
    std::memset(m_pBadFlags[s], 0, m_dev_blocks);
    for (u32 i = 0; m_bb_list[s] && i < m_bb_listed[s]; ++i) {
      const u32 b = m_bb_list[s][i].dwBlock;
      if (b >= m_dev_blocks) continue;
      m_pBadFlags[s][b] = 1;
      if (m_pGoodRequired && m_pGoodRequired[b]) {
        std::snprintf(line, sizeof line, "Dut %d found bad block at %d", s, (int)b);
        PostLine(line);
        fail |= 1u << s;
        break;
      }
    }
  }
  if (fail && !m_api_p->SocketFailReport(AlgorithmTypes::READ, fail, 0, 255)) return 1;
  MapBlocks();
  CreateBBT();
  return 0;
}

void BBMgr_MBBS_MPF_BCH4::MapBlocks() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s] || !m_pBadFlags[s]) continue;
    for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[s][b] = qmp::kEmpty;
    MapBlocks_Branch1(s, 0, m_dwBBSPartition);
    MapBlocks_Branch2(s, m_dwBBSPartition + 1);
    MapBlocks_BBT(s, m_dwTableBlocks);
  }
}

void BBMgr_MBBS_MPF_BCH4::MapBlocks_Branch1(int s, u32 first, u32 last) {
  u32* map = m_dwBlockMap[s];
  const u8* bad = m_pBadFlags[s];
  const u32 g = m_dwBootGroup;
  for (u32 a = first; a <= last && a < qmp::kSlots; ++a) {
    if (!IsPartitionUsed(a)) continue;
    bool ok = g != 0 && m_dwPartEnd[a] >= m_dwPartStart[a];
    for (u32 c = m_dwPartStart[a]; ok && c <= m_dwPartEnd[a]; c += g) {
      bool good = false;
      // A last group cut short stays inside the slot.
      for (u32 i = c; i < c + g && i <= m_dwPartEnd[a]; ++i) {
        map[i] = qmp::kEmpty;
        if (bad[i]) continue;
        map[i] = i;
        good = true;
      }
      ok = good;
    }
    if (!ok) {
      mbbs::FailSlot(*this, s, a);
      return;
    }
  }
}

void BBMgr_MBBS_MPF_BCH4::MapBlocks_Branch2(int s, u32 first) {
  u32 counts[qmp::kSlots] = {};
  const qmp::Layout l = {m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, m_dwPad, qmp::kSlots};
  const qmp::MapRules rules = {mbbs::kShortage, 0, false, first};
  qmp::MapSlots(*this, l, s, m_dwBlockMap[s], counts, rules, BCH4_FILE);
}

void BBMgr_MBBS_MPF_BCH4::MapBlocks_BBT(int s, u32 count) {
  u32 found = 0;
  for (u32 i = 0; i < count && found < 2 && i <= m_dwTableLocation; ++i) {
    const u32 b = m_dwTableLocation - i;
    if (m_pBadFlags[s][b]) continue;
    m_dwBlockMap[s][m_dev_blocks - 1 - found] = b;
    ++found;
  }
  if (found) return;
  char msg[64];
  std::snprintf(msg, sizeof msg, "Not enough blocks to store BBTable on SKT %d \n", SocketNumChange(s + 1));
  bbcommon::FailSocket(*this, msg, s, 0, 1);
}

void BBMgr_MBBS_MPF_BCH4::CreateBBT() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page = m_pTablePage[s];
    if (!page) continue;
    ++page[kVersionAt];
    dbgprintf("BBMgr_MBBS_MPF_BCH4::CreateBB dut %d BB-Table version %d\n", s, (int)page[kVersionAt]);
    if (!(m_BBTExist & (1u << s))) {
      std::memset(page, 0xFF, m_page_sz_bytes);
      dbgprintf("BBMgr_MBBS_MPF_BCH4::CreateBB dut %d Update BB-Table\n", s);
      for (u32 b = 0; b < m_dev_blocks; ++b)
        if (m_pBadFlags[s][b]) page[b / 4] &= m_saBBMark[b % 4];
    }
    if (m_bResetVersion) page[kVersionAt] = (u8)m_dwInitVersion;
  }
}

void BBMgr_MBBS_MPF_BCH4::SwapPairs(u8* page) const {
  if (m_dev_word_size != 2) return;
  for (u32 i = 0; i + 1 < m_page_sz_bytes; i += 2) std::swap(page[i], page[i + 1]);
}

void BBMgr_MBBS_MPF_BCH4::ConvertLogicPageToPhysicalPage(u8* phys, const u8* logic) const {
  if (!phys || !logic) Raise(EXC_CONFIG, __LINE__, BCH4_FILE, "ConvertLogicPageToPhysicalPage() Parameter error");
  for (u32 k = 0; k < 4; ++k) {
    std::memcpy(phys + 520 * k, logic + 512 * k, 512);
    std::memcpy(phys + 520 * k + 512, logic + kMain + 8 * k, 8);
  }
  std::memcpy(phys + 2080, logic + kMain + 32, m_page_sz_bytes - 2080);
}

void BBMgr_MBBS_MPF_BCH4::ConvertPhysicalPageToLogicPage(u8* logic, const u8* phys) const {
  if (!phys || !logic) Raise(EXC_CONFIG, __LINE__, BCH4_FILE, "ConvertPhysicalPageToLogicPage() Parameter error");
  for (u32 k = 0; k < 4; ++k) {
    std::memcpy(logic + 512 * k, phys + 520 * k, 512);
    std::memcpy(logic + kMain + 8 * k, phys + 520 * k + 512, 8);
  }
  std::memcpy(logic + kMain + 32, phys + 2080, m_page_sz_bytes - 2080);
}

u8* BBMgr_MBBS_MPF_BCH4::TablePage(int s, u32 j) {
  u8* logic = m_pTablePage[s];
  std::memcpy(logic + kMagicAt, m_sTableMagic[j], 4);
  for (u32 k = 0; k < 4; ++k) BCH_4bits_m13(logic + 512 * k, logic + kMain + 8 * k, 512, 8);
  ConvertLogicPageToPhysicalPage(m_pPhysPage[s], logic);
  SwapPairs(m_pPhysPage[s]);
  return m_pPhysPage[s];
}

void BBMgr_MBBS_MPF_BCH4::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                      ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  const u32 dev = m_dev_blocks;
  if (block_num + 2 >= dev && block_num < dev) {
    if (page != 0) {
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = nullptr;
      return;
    }
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      page_p[s] = qmp::MapEntry(*this, m_dwBlockMap, s, block_num) == qmp::kEmpty || !m_pTablePage[s]
                      ? nullptr
                      : TablePage(s, dev - 1 - block_num);
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (qmp::MapEntry(*this, m_dwBlockMap, s, block_num) != qmp::kEmpty) continue;
    mode = DATA_MODE_PER_SOCKET;
    page_p[s] = nullptr;
  }
}

u32 BBMgr_MBBS_MPF_BCH4::GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  if (index >= 2) {
    Raise(EXC_CONFIG, __LINE__, BCH4_FILE, "GetPreProgBlock index out of range.");
    return 0;
  }
  const u32 block = m_dev_blocks - 1 - index;
  BlockNumTranslate(block, translated_block_nums);
  return block;
}

int BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark() {
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark\n");
  m_BBTExist = 0xF0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_api_p->SocketStateGet(4 - s) != 1) m_BBTExist |= (u8)(1u << s);
    if (m_pTablePage[s]) std::memset(m_pTablePage[s], 0xFF, m_page_sz_bytes);
    if (m_pPhysPage[s]) std::memset(m_pPhysPage[s], 0xFF, m_page_sz_bytes);
  }
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark m_BBTExist 0x%X\n", (unsigned)m_BBTExist);
  return 1;
}

int BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage(int index, int& block, int& page) {
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage pageindex %d\n", index);
  block = (int)(m_dwTableLocation - (u32)index);
  page = 0;
  return 1;
}

int BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult pageindex %d\n", index);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if ((m_BBTExist & (1u << s)) || !page_bufs[s] || !m_pPhysPage[s] || !m_pTablePage[s]) continue;
    BBTable_Flexmemcpy(m_pPhysPage[s], reinterpret_cast<u8*>(page_bufs[s]), m_page_sz_words, (u8)m_bus_width);
    ConvertPhysicalPageToLogicPage(m_pTablePage[s], m_pPhysPage[s]);
    SwapPairs(m_pTablePage[s]);
    const u8* magic = m_pTablePage[s] + kMagicAt;
    if (std::memcmp(magic, m_sTableMagic[0], 4) == 0 || std::memcmp(magic, m_sTableMagic[1], 4) == 0) {
      m_BBTExist |= (u8)(1u << s);
      dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult dut %d BB-Table found\n", s);
    }
  }
  return (m_BBTExist & 0xF) != 0xF;
}

bool BBMgr_MBBS_MPF_BCH4::BB_GetBadBlockInfo(u8* scan) {
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_GetBadBlockInfo m_BBTExist 0x%X\n", (unsigned)m_BBTExist);
  if ((m_BBTExist & 0xF) != 0xF || !scan) return false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_api_p->SocketStateGet(4 - s) != 1 || !m_pTablePage[s]) continue;
    for (u32 b = 0; b < m_dev_blocks; ++b)
      if (((m_pTablePage[s][b / 4] >> (2 * (b % 4))) & 3) == 0) scan[b] |= (u8)(1u << s);
  }
  return true;
}

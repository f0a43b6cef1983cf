#include "BBMgr_SkipMPF_MLC.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"
#include <cstring>
#include <new>

#define THIS_FILE "BBMgr_SkipMPF_MLC"

BB_SCHEME_UNIT(BBMgr_SkipMPF_MLC, "Multiple Parition Skip for MLC", 0x99, "..\\BBMgr_SkipMPF_MLC");

const qmp::Rules BBMgr_SkipMPF_MLC::kRules = {"QMP", qmp::kSlots, true, true, "Not enough blocks in partition %d on DUT%d \n"};

BBMgr_SkipMPF_MLC::BBMgr_SkipMPF_MLC(BB_SCHEME_CTOR_ARGS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_MEMBERS_INIT, m_szPartLengthName(), m_szPartStartName(), m_szPartEndName(), m_pBlankPage(nullptr) {
  // Without memory here the pattern is asked for again at the first page.
  m_pBlankPage = new (std::nothrow) u8[m_page_sz_bytes];
  if (m_pBlankPage) std::memset(m_pBlankPage, 0xFF, m_page_sz_bytes);
}

BBMgr_SkipMPF_MLC::~BBMgr_SkipMPF_MLC() {
  dbgprintf("BBMgr_SkipMPF_MLC: dtor\n");
  qmp::Release(*this);
  delete[] m_pBlankPage;
  m_pBlankPage = nullptr;
}

int BBMgr_SkipMPF_MLC::BadBlocksReadNotify() { return qmp::ReadNotify(*this, kRules, THIS_FILE); }

void BBMgr_SkipMPF_MLC::MapBlocks() { qmp::MapAll(*this, kRules, THIS_FILE); }

void BBMgr_SkipMPF_MLC::Initialize() {
  BadBlockMgr::Initialize();
  qmp::FillNames(*this);
  qmp::InitPartitions(*this, kRules, THIS_FILE);
  if (!m_pSpecialBBmark) qmp::MarkTable(*this, m_pSpecialBBmark, 64, THIS_FILE);
}

void BBMgr_SkipMPF_MLC::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                    ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  if (!m_pBlankPage) {
    m_pBlankPage = new (std::nothrow) u8[m_page_sz_bytes];
    if (!m_pBlankPage) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Not Enough Available Memory.");
    std::memset(m_pBlankPage, 0xFF, m_page_sz_bytes);
  }
  const u32* op = m_api_p->CurrentOpGet();
  if (!op || op[0] != 3 || !page_p[0] || std::memcmp(page_p[0], m_pBlankPage, m_page_sz_bytes) != 0) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = nullptr;
  dbgprintf("Page Skip on Blk = %d, Page = %d\n", (int)block_num, (int)page);
}

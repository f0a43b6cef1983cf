#include "BBMgr_Skip_SNS.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_SNS"

BB_SCHEME_UNIT(BBMgr_Skip_SNS, "Skip SNS", 0x10d, "..\\BBMgr_Skip_SNS");

namespace {
const u32 kOff = 0xFFFFFFFFu;
const u32 kMsgBytes = 33056;
const u32 kParityBytes = 672;
const char* const kStartNames[BBMgr_Skip_SNS::kRegions] = {
    "SNS Partition 1 Start", "SNS Partition 2 Start", "SNS Partition 3 Start", "SNS Partition 4 Start",
    "SNS Partition 5 Start", "SNS Partition 6 Start", "SNS Partition 7 Start", "SNS Partition 8 Start"};
const char* const kSizeNames[BBMgr_Skip_SNS::kRegions] = {
    "SNS Partition 1 Size", "SNS Partition 2 Size", "SNS Partition 3 Size", "SNS Partition 4 Size",
    "SNS Partition 5 Size", "SNS Partition 6 Size", "SNS Partition 7 Size", "SNS Partition 8 Size"};
}  // namespace

BBMgr_Skip_SNS::BBMgr_Skip_SNS(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_pBchMsgBits(nullptr),
      m_pBchParityBits(nullptr),
      m_pPageBuf(nullptr),
      m_pBlankPage(nullptr),
      m_dwBchN(8432),
      m_dwBchK(8264),
      m_szSnStartName(),
      m_szSnSizeName(),
      m_dwSnStart(),
      m_dwSnSize(),
      SnUpdateinfo() {}

BBMgr_Skip_SNS::~BBMgr_Skip_SNS() {
  dbgprintf("BBMgr_Skip: dtor\n");
  if (m_api_p) {
    if (m_pPageBuf) m_api_p->MemFree(m_pPageBuf);
    if (m_pBlankPage) m_api_p->MemFree(m_pBlankPage);
    if (m_pBchMsgBits) m_api_p->MemFree(m_pBchMsgBits);
    if (m_pBchParityBits) m_api_p->MemFree(m_pBchParityBits);
  }
  m_pPageBuf = m_pBlankPage = nullptr;
  m_pBchMsgBits = m_pBchParityBits = nullptr;
}

void BBMgr_Skip_SNS::Initialize() {
  BadBlockMgr::Initialize();
  for (u32 i = 0; i < kRegions; ++i) {
    m_szSnStartName[i] = kStartNames[i];
    m_szSnSizeName[i] = kSizeNames[i];
  }
  const u32 p = m_page_size, b = m_pages_per_block;
  const u32 pb = p * b;
  for (u32 i = 0; i < kRegions; ++i) {
    SFValueGetPrivate(m_szSnStartName[i], &m_dwSnStart[i], __LINE__, FILE_NAME);
    SFValueGetPrivate(m_szSnSizeName[i], &m_dwSnSize[i], __LINE__, FILE_NAME);
    SnUpdate& r = SnUpdateinfo[i];
    const u32 start = m_dwSnStart[i], size = m_dwSnSize[i];
    if (start == kOff || size > p || pb == 0) {
      r.StartBlock = r.EndBlock = r.StartPage = r.EndPage = kOff;
    } else {
      r.StartBlock = start / pb;
      r.StartPage = (start - r.StartBlock * pb) / p;
      r.EndBlock = r.StartBlock + size / pb;
      r.EndPage = (size - (size / pb) * pb) / p + r.StartPage;
      while (r.EndPage >= b) {
        r.EndPage -= b;
        ++r.EndBlock;
      }
    }
    dbgprintf("SnUpdateinfo[%d].StartBlock = %X\n", (int)i, (unsigned)r.StartBlock);
    dbgprintf("SnUpdateinfo[%d].EndBlock = %X\n", (int)i, (unsigned)r.EndBlock);
    dbgprintf("SnUpdateinfo[%d].StartPage = %X\n", (int)i, (unsigned)r.StartPage);
    dbgprintf("SnUpdateinfo[%d].EndPage = %X\n", (int)i, (unsigned)r.EndPage);
  }
  for (u32 i = 0; i < kRegions; ++i) {
    const SnUpdate& r = SnUpdateinfo[i];
    if (r.StartBlock == kOff) continue;
    for (u32 k = r.StartBlock; k <= r.EndBlock; ++k) dbgprintf("PROGRAM_SECTOR_OP = %x\n", (unsigned)k);
  }
  m_api_p->BlockEnableUpdate();
  // The code slots of every unit must lie inside the page.
  if ((u64)Units() * kUnitBytes > WholePage()) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Page layout not supported: 1056-byte units do not fit the page");
    return;
  }
  const u32 w = WholePage();
  if (!m_pPageBuf) m_pPageBuf = static_cast<u8*>(m_api_p->MemAlloc(w));
  if (!m_pBchMsgBits) m_pBchMsgBits = static_cast<s32*>(m_api_p->MemAlloc(kMsgBytes));
  if (!m_pBchParityBits) m_pBchParityBits = static_cast<s32*>(m_api_p->MemAlloc(kParityBytes));
  if (!m_pBlankPage) m_pBlankPage = static_cast<u8*>(m_api_p->MemAlloc(w));
  if (!m_pPageBuf || !m_pBchMsgBits || !m_pBchParityBits || !m_pBlankPage) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Not Enough Available Memory.");
    return;
  }
  std::memset(m_pPageBuf, 0xFF, w);
  std::memset(m_pBchMsgBits, 0xFF, kMsgBytes);
  std::memset(m_pBchParityBits, 0xFF, kParityBytes);
  std::memset(m_pBlankPage, 0xFF, w);
}

u32 BBMgr_Skip_SNS::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

int BBMgr_Skip_SNS::iGenBch(const u8* data, u8* slot) {
  ecc::BBMgr_Skip_SNS::BchState st;
  st.host.api = m_api_p;
  st.host.file = FILE_NAME;
  st.msg = m_pBchMsgBits;
  st.reg = m_pBchParityBits;
  st.n = (s32)m_dwBchN;
  st.k = (s32)m_dwBchK;
  return ecc::BBMgr_Skip_SNS::iGenBch(st, data, slot);
}

void BBMgr_Skip_SNS::SetSpareAreaValues(u8* page) {
  std::vector<u8> data(kUnitData);
  for (u32 u = 0; u < Units(); ++u) {
    u8* unit = page + u * kUnitBytes;
    std::memcpy(data.data(), unit, kUnitData);
    std::memset(unit + kUnitData, 0xFF, kUnitBytes - kUnitData);
    iGenBch(data.data(), unit + kUnitData);
  }
}

bool BBMgr_Skip_SNS::InRegion(const SnUpdate& r, u32 k, u32 p) const {
  if (r.StartBlock == kOff || k < r.StartBlock || k > r.EndBlock) return false;
  if (r.StartBlock == r.EndBlock) return r.StartPage <= p && p <= r.EndPage;
  if (k == r.StartBlock) return p >= r.StartPage;
  if (k == r.EndBlock) return p <= r.EndPage;
  return true;
}

void BBMgr_Skip_SNS::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                 ImagePageInfo& req) {
  mode = DATA_MODE_SINGLE;
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  if (!m_pPageBuf) return;
  for (u32 i = 0; i < kRegions; ++i) {
    const SnUpdate& r = SnUpdateinfo[i];
    if (!InRegion(r, block_num, page)) continue;
    const u32 w = WholePage();
    if (std::memcmp(page_p[0], m_pBlankPage, w) == 0) {
      if (r.StartBlock == r.EndBlock)
        dbgprintf("SN Data is blank : block = %d, page = %d\n", (int)block_num, (int)page);
      return;
    }
    dbgprintf("update ECC : block = %d, page = %d\n", (int)block_num, (int)page);
    std::memcpy(m_pPageBuf, page_p[0], w);
    SetSpareAreaValues(m_pPageBuf);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pPageBuf;
    return;
  }
}

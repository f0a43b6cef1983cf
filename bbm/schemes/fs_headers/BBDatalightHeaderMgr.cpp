#include "BBDatalightHeaderMgr.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBDatalightHeader.h"
#include "BBSchemeCommon.h"
#include "dbgport.h"

BBDatalightHeaderMgr::BBDatalightHeaderMgr(BB_SCHEME_CTOR_ARGS, const char* file, u32 header_from_end,
                                           bool header_upper)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_HeaderBytes(0),
      m_pHeaderBuf(),
      m_pPageBuf(),
      m_ReservedAreaBlocks(0),
      m_SerialNumber(0),
      m_file(file),
      m_HeaderFromEnd(header_from_end),
      m_HeaderUpper(header_upper) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_HeaderPhyBlock[s] = header_upper ? dev_blocks - 1 : dev_blocks - 2;
    m_HeaderPhyBlockNext[s] = header_upper ? dev_blocks - 2 : dev_blocks - 1;
  }
}

BBDatalightHeaderMgr::~BBDatalightHeaderMgr() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m_pHeaderBuf[s];
    delete[] m_pPageBuf[s];
    m_pHeaderBuf[s] = m_pPageBuf[s] = nullptr;
  }
}

u32 BBDatalightHeaderMgr::ReserveSetUp(u32 per1024) {
  const u32 R = dlhdr::ReserveSize(*this, per1024);
  m_blk_bad_max = R;
  m_ReservedAreaBlocks = R + 2;
  dbgprintf("m_blk_bad_max = 0x%X m_ReservedAreaBlocks = 0x%X\n", (unsigned)R, (unsigned)m_ReservedAreaBlocks);
  u32 v = 0;
  m_SerialNumber = 0;
  if (m_api_p->SFValueGet("Serial Number", &v)) m_SerialNumber = v;
  dbgprintf("Serial Number = 0x%X\n", (unsigned)m_SerialNumber);
  return R;
}

void BBDatalightHeaderMgr::HeaderBuffersSetUp(u32 R) {
  const u32 N = m_dev_blocks;
  const u32 I = m_img_blocks;
  if (I < m_HeaderFromEnd || I > N || m_ReservedAreaBlocks > N) {
    Raise(EXC_CONFIG, __LINE__, m_file, "Image or reserve does not fit the device.");
    return;
  }
  m_HeaderBytes = dlhdr::kFixedBytes + 4 * m_ReservedAreaBlocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pHeaderBuf[s]) m_pHeaderBuf[s] = new (std::nothrow) u8[m_HeaderBytes + m_page_bytes];
    if (!m_pPageBuf[s]) m_pPageBuf[s] = new (std::nothrow) u8[m_page_bytes];
    if (!m_pHeaderBuf[s] || !m_pPageBuf[s]) {
      Raise(EXC_CONFIG, __LINE__, m_file, "NO enough memory gotten\n");
      return;
    }
    std::memset(m_pHeaderBuf[s], 0xFF, m_HeaderBytes + m_page_bytes);
    std::memset(m_pPageBuf[s], 0xFF, m_page_bytes);
  }
  dlhdr::SelectBlocks(*this, R, HeaderLogicalBlock());
}

u32 BBDatalightHeaderMgr::NumBlocksProgGet() { return m_img_blocks; }

u32 BBDatalightHeaderMgr::NumBlocksReadGet() { return NumBlocksProgGet(); }

int BBDatalightHeaderMgr::HeaderBlocksFind() {
  const u32 N = m_dev_blocks;
  const u32 floor = N - m_blk_bad_max;
  bool refused = false;
  char line[96];
  for (int s = 0; s < MAX_SOCKET_NUM && !refused; ++s) {
    u32 upper = N - 1;
    if (dlhdr::SearchDown(*this, s, upper, floor, false)) {
      std::snprintf(line, sizeof line, "FAILED to found m_HeaderPhyBlockNext at dut%d", s);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) refused = true;
    }
    (m_HeaderUpper ? m_HeaderPhyBlock : m_HeaderPhyBlockNext)[s] = upper;
    u32 lower = upper - 1;
    if (dlhdr::SearchDown(*this, s, lower, floor, true)) {
      std::snprintf(line, sizeof line, "FAILED to found m_HeaderPhyBlock at dut%d", s);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) refused = true;
    }
    (m_HeaderUpper ? m_HeaderPhyBlockNext : m_HeaderPhyBlock)[s] = lower;
    if (!dlhdr::AssignReplacements(*this, s, floor, upper, lower)) refused = true;
  }
  if (refused) return 1;
  return BMPBufferGenerate();
}

int BBDatalightHeaderMgr::BMPBufferGenerate() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pHeaderBuf[s]) {
      Raise(EXC_CONFIG, __LINE__, m_file, "NO enough memory gotten\n");
      return 0;
    }
    dlhdr::BuildHeader(*this, s, m_pHeaderBuf[s], m_HeaderBytes, m_ReservedAreaBlocks, m_SerialNumber,
                       m_HeaderPhyBlockNext[s], m_HeaderPhyBlock[s], m_HeaderPhyBlockNext[s]);
  }
  return 0;
}

void BBDatalightHeaderMgr::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = block_num;
  if (block_num == HeaderLogicalBlock()) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = m_HeaderPhyBlock[s];
    dbgprintf("HEADER was programmed to phical block for [0~3]: #%d, #%d, #%d, #%d\n", (int)m_HeaderPhyBlock[0],
              (int)m_HeaderPhyBlock[1], (int)m_HeaderPhyBlock[2], (int)m_HeaderPhyBlock[3]);
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 i = 0; i < m_bb_listed[s]; ++i)
      if (m_bb_list[s][i].dwBlock == block_num) {
        translated_block_nums[s] = m_bb_list[s][i].dwExtra;
        break;
      }
}

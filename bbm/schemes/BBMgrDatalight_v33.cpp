#include "BBMgrDatalight_v33.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBDatalightHeader.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define DL33_FILE "BBMgr_Datalight_v33"

BB_SCHEME_UNIT(BBMgrDatalight_v33, "Datalight FlashFX Pro 3.3", 0xce, "..\\BBMgr_Datalight_v33");

BBMgrDatalight_v33::BBMgrDatalight_v33(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_HeaderBytes(0),
      m_pHeaderBuf(),
      m_pPageBuf(),
      m_ReservedAreaBlocks(0),
      m_SerialNumber(0) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_HeaderPhyBlock[s] = dev_blocks - 2;
    m_HeaderPhyBlockNext[s] = dev_blocks - 1;
  }
}

BBMgrDatalight_v33::~BBMgrDatalight_v33() {
  dbgprintf("BBMgrDatalight_v33: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m_pHeaderBuf[s];
    delete[] m_pPageBuf[s];
    m_pHeaderBuf[s] = m_pPageBuf[s] = nullptr;
  }
}

u32 BBMgrDatalight_v33::HeaderCrc(const u8* data, u32 length) { return dlhdr::Crc(data, length); }

void BBMgrDatalight_v33::Initialize() {
  const u32 N = m_dev_blocks;
  const u32 I = m_img_blocks;
  const u32 R = dlhdr::ReserveSize(*this, 24);
  m_blk_bad_max = R;
  m_ReservedAreaBlocks = R + 2;
  dbgprintf("m_blk_bad_max = 0x%X m_ReservedAreaBlocks = 0x%X\n", (unsigned)R, (unsigned)m_ReservedAreaBlocks);
  u32 v = 0;
  m_SerialNumber = 0;
  if (m_api_p->SFValueGet("Serial Number", &v)) m_SerialNumber = v;
  dbgprintf("Serial Number = 0x%X\n", (unsigned)m_SerialNumber);

  BadBlockMgr::Initialize();

  // The header block is the image's last block but one.
  if (I < 2 || I > N || m_ReservedAreaBlocks > N) {
    Raise(EXC_CONFIG, __LINE__, DL33_FILE, "Image or reserve does not fit the device.");
    return;
  }
  m_HeaderBytes = dlhdr::kFixedBytes + 4 * m_ReservedAreaBlocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pHeaderBuf[s]) m_pHeaderBuf[s] = new (std::nothrow) u8[m_HeaderBytes + m_page_bytes];
    if (!m_pPageBuf[s]) m_pPageBuf[s] = new (std::nothrow) u8[m_page_bytes];
    if (!m_pHeaderBuf[s] || !m_pPageBuf[s]) {
      Raise(EXC_CONFIG, __LINE__, DL33_FILE, "NO enough memory gotten\n");
      return;
    }
    std::memset(m_pHeaderBuf[s], 0xFF, m_HeaderBytes + m_page_bytes);
    std::memset(m_pPageBuf[s], 0xFF, m_page_bytes);
  }
  dlhdr::SelectBlocks(*this, R, HeaderLogicalBlock());
}

u32 BBMgrDatalight_v33::NumBlocksProgGet() { return m_img_blocks; }

u32 BBMgrDatalight_v33::NumBlocksReadGet() { return NumBlocksProgGet(); }

int BBMgrDatalight_v33::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  const u32 N = m_dev_blocks;
  const u32 floor = N - m_blk_bad_max;
  bool refused = false;
  char line[96];
  for (int s = 0; s < MAX_SOCKET_NUM && !refused; ++s) {
    u32 next = N - 1;
    if (dlhdr::SearchDown(*this, s, next, floor, false)) {
      std::snprintf(line, sizeof line, "FAILED to found m_HeaderPhyBlockNext at dut%d", s);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) refused = true;
    }
    m_HeaderPhyBlockNext[s] = next;
    u32 header = next - 1;
    if (dlhdr::SearchDown(*this, s, header, floor, true)) {
      std::snprintf(line, sizeof line, "FAILED to found m_HeaderPhyBlock at dut%d", s);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) refused = true;
    }
    m_HeaderPhyBlock[s] = header;
    if (!dlhdr::AssignReplacements(*this, s, floor, next, header)) refused = true;
  }
  if (refused) return 1;
  return BMPBufferGenerate();
}

int BBMgrDatalight_v33::BMPBufferGenerate() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pHeaderBuf[s]) {
      Raise(EXC_CONFIG, __LINE__, DL33_FILE, "NO enough memory gotten\n");
      return 0;
    }
    dlhdr::BuildHeader(*this, s, m_pHeaderBuf[s], m_HeaderBytes, m_ReservedAreaBlocks, m_SerialNumber,
                       m_HeaderPhyBlockNext[s], m_HeaderPhyBlock[s], m_HeaderPhyBlockNext[s]);
  }
  return 0;
}

void BBMgrDatalight_v33::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                     ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (!IsHeaderPage(block_num, page)) return;
  u8* image = page_p[0];
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    dlhdr::HeaderPage(*this, m_pPageBuf[s], image, m_pHeaderBuf[s], page);
    page_p[s] = m_pPageBuf[s];
  }
}

void BBMgrDatalight_v33::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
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

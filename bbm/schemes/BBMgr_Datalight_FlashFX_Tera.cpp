#include "BBMgr_Datalight_FlashFX_Tera.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBDatalightHeader.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "Hamming.h"
#include "dbgport.h"

#define TERA_FILE "BBMgr_Datalight_FlashFX_Tera"

BB_SCHEME_UNIT(BBMgr_Datalight_FlashFX_Tera, "Datalight FlashFX Tera", 0x107, "..\\BBMgr_Datalight_FlashFX_Tera");

namespace {
const u8 kSpareSig[4] = {0x42, 0x64, 0xD9, 0x12};
const u32 kChunk = 512;
}  // namespace

BBMgr_Datalight_FlashFX_Tera::BBMgr_Datalight_FlashFX_Tera(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_HeaderBytes(0),
      m_pHeaderBuf(),
      m_pPageBuf(),
      m_ReservedAreaBlocks(0),
      m_SerialNumber(0),
      m_ECCStoreFrom_Byte(0) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_HeaderPhyBlock[s] = dev_blocks - 1;
    m_HeaderPhyBlockNext[s] = dev_blocks - 2;
  }
}

BBMgr_Datalight_FlashFX_Tera::~BBMgr_Datalight_FlashFX_Tera() {
  dbgprintf("BBMgr_Datalight_FlashFX_Tera: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m_pHeaderBuf[s];
    delete[] m_pPageBuf[s];
    m_pHeaderBuf[s] = m_pPageBuf[s] = nullptr;
  }
}

void BBMgr_Datalight_FlashFX_Tera::Initialize() {
  const u32 N = m_dev_blocks;
  const u32 I = m_img_blocks;
  const u32 R = dlhdr::ReserveSize(*this, 20);
  m_blk_bad_max = R;
  m_ReservedAreaBlocks = R + 2;
  dbgprintf("m_blk_bad_max = 0x%X m_ReservedAreaBlocks = 0x%X\n", (unsigned)R, (unsigned)m_ReservedAreaBlocks);
  u32 v = 0;
  m_SerialNumber = 0;
  if (m_api_p->SFValueGet("Serial Number", &v)) m_SerialNumber = v;
  dbgprintf("Serial Number = 0x%X\n", (unsigned)m_SerialNumber);
  if (!m_api_p->SFValueGet("ECC store from", &v)) {
    Raise(EXC_DATABASE, __LINE__, TERA_FILE, "<<ECC store from>> missed, check Database !!!");
    return;
  }
  m_ECCStoreFrom_Byte = v;
  dbgprintf("m_ECCStoreFrom_Byte = %x\n", (unsigned)m_ECCStoreFrom_Byte);
  // Every chunk code lies in the spare area.
  const u64 end = (u64)m_ECCStoreFrom_Byte + 3 * (u64)(m_mainarea_sz_bytes / kChunk);
  if (end > m_spare_sz_bytes) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "WARNNING! The value %d of [ECC store from] is invalid, max #%d allowed\n",
                  (int)v, (int)m_spare_sz_bytes - 3 * (int)(m_mainarea_sz_bytes / kChunk));
    Raise(EXC_DATABASE, __LINE__, TERA_FILE, msg);
    return;
  }

  BadBlockMgr::Initialize();

  // The header block is the image's last block.
  if (I < 1 || I > N || m_ReservedAreaBlocks > N) {
    Raise(EXC_CONFIG, __LINE__, TERA_FILE, "Image or reserve does not fit the device.");
    return;
  }
  m_HeaderBytes = dlhdr::kFixedBytes + 4 * m_ReservedAreaBlocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pHeaderBuf[s]) m_pHeaderBuf[s] = new (std::nothrow) u8[m_HeaderBytes + m_page_bytes];
    if (!m_pPageBuf[s]) m_pPageBuf[s] = new (std::nothrow) u8[m_page_bytes];
    if (!m_pHeaderBuf[s] || !m_pPageBuf[s]) {
      Raise(EXC_CONFIG, __LINE__, TERA_FILE, "NO enough memory gotten\n");
      return;
    }
    std::memset(m_pHeaderBuf[s], 0xFF, m_HeaderBytes + m_page_bytes);
    std::memset(m_pPageBuf[s], 0xFF, m_page_bytes);
  }
  dlhdr::SelectBlocks(*this, R, HeaderLogicalBlock());
}

u32 BBMgr_Datalight_FlashFX_Tera::NumBlocksProgGet() { return m_img_blocks; }

u32 BBMgr_Datalight_FlashFX_Tera::NumBlocksReadGet() { return NumBlocksProgGet(); }

int BBMgr_Datalight_FlashFX_Tera::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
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
    m_HeaderPhyBlock[s] = upper;
    u32 lower = upper - 1;
    if (dlhdr::SearchDown(*this, s, lower, floor, true)) {
      std::snprintf(line, sizeof line, "FAILED to found m_HeaderPhyBlock at dut%d", s);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) refused = true;
    }
    m_HeaderPhyBlockNext[s] = lower;
    if (!dlhdr::AssignReplacements(*this, s, floor, upper, lower)) refused = true;
  }
  if (refused) return 1;
  return BMPBufferGenerate();
}

int BBMgr_Datalight_FlashFX_Tera::BMPBufferGenerate() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pHeaderBuf[s]) {
      Raise(EXC_CONFIG, __LINE__, TERA_FILE, "NO enough memory gotten\n");
      return 0;
    }
    dlhdr::BuildHeader(*this, s, m_pHeaderBuf[s], m_HeaderBytes, m_ReservedAreaBlocks, m_SerialNumber,
                       m_HeaderPhyBlockNext[s], m_HeaderPhyBlock[s], m_HeaderPhyBlockNext[s]);
  }
  return 0;
}

void BBMgr_Datalight_FlashFX_Tera::PatchHeaderPage(u8* page) {
  const u32 main = m_mainarea_sz_bytes;
  if (main != 512 && main != 2048) {
    Raise(EXC_DATABASE, __LINE__, TERA_FILE, nullptr);
    return;
  }
  const u32 marks_end = main == 512 ? 13 : 46;  // the C2 C2 bytes end there
  if (m_spare_sz_bytes < marks_end) {
    Raise(EXC_DATABASE, __LINE__, TERA_FILE, nullptr);
    return;
  }
  BBMgr_SwapEndian(page, m_page_bytes, nullptr, 0);
  u8* spare = page + main;
  if (main == 512) {
    std::memcpy(spare, kSpareSig, 4);
    spare[4] = 0x0F;
    spare[5] = 0xFF;
    spare[11] = spare[12] = 0xC2;
  } else {
    spare[0] = 0xFF;
    spare[1] = 0x0F;
    std::memcpy(spare + 2, kSpareSig, 4);
    spare[44] = spare[45] = 0xC2;
  }
  const u32 E = m_ECCStoreFrom_Byte;
  for (u32 k = 0; k < main / kChunk; ++k) {
    const u32 v = ::NANDCalcSwEcc(page + kChunk * k, kChunk);
    spare[E + 3 * k] = (u8)~v;
    spare[E + 3 * k + 1] = (u8)~(v >> 8);
    spare[E + 3 * k + 2] = (u8)~(v >> 16);
  }
  BBMgr_SwapEndian(page, m_page_bytes, nullptr, 0);
}

void BBMgr_Datalight_FlashFX_Tera::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode,
                                               u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (!IsHeaderPage(block_num, page)) return;
  u8* image = page_p[0];
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    dlhdr::HeaderPage(*this, m_pPageBuf[s], image, m_pHeaderBuf[s], page);
    PatchHeaderPage(m_pPageBuf[s]);
    page_p[s] = m_pPageBuf[s];
  }
}

void BBMgr_Datalight_FlashFX_Tera::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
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

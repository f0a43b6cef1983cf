#include "BBMgr_MTK.h"

#include "BBSchemeRegistry.h"
#include "MtkFdmPartitions.h"
#include "dbgport.h"

#define MTK_FILE "..\\BBMgr_MTK"

BB_SCHEME_UNIT(BBMgr_MTK, "MTK File Trans format", 0x63, "..\\BBMgr_MTK");

namespace {
// The MFlag gives both the mapping-table flag and the file-system blocks.
mtkfdm::Scheme View(BBMgr_MTK& b) {
  return {b, MTK_FILE, MTK_PARTITIONS, b.m_PartStart, b.m_PartSize, b.m_PartCodeFlag, b.m_PartMFlag, b.m_PartMFlag,
          b.m_dwBlockMap, b.m_pPageBuf, b.m_BadBlksInRegion, b.m_Codepart_num, b.m_FS_Start, b.m_region_num,
          b.m_logical_blk_num, b.m_bFSArea, b.m_failed};
}
}  // namespace

BBMgr_MTK::BBMgr_MTK(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_PartStart(),
      m_PartSize(),
      m_PartCodeFlag(),
      m_PartMFlag(),
      m_dwBlockMap(),
      m_pPageBuf(),
      m_Codepart_num(0),
      m_FS_Start(0),
      m_region_num(0),
      m_logical_blk_num(0),
      m_BadBlksInRegion(),
      m_bFSArea(0),
      m_failed(0) {
  dbgprintf("BBMgr_MTK: ctor\n");
}

BBMgr_MTK::~BBMgr_MTK() {
  dbgprintf("BBMgr_MTK: dtor\n");
  mtkfdm::ReleaseBuffers(*this, m_dwBlockMap, m_pPageBuf, m_BadBlksInRegion);
}

u32 BBMgr_MTK::NumBlocksProgGet() { return m_dev_blocks - m_blk_bad_max; }

void BBMgr_MTK::SetSpareAreaValues(u8* page, bool fs_page, u32 value) { mtkfdm::SetSpareMTK(*this, page, fs_page, value); }

void BBMgr_MTK::Initialize() {
  BadBlockMgr::Initialize();
  static const char* const kinds[4] = {"Start", "Size", "CodeFlag", "MFlag"};
  u32* const dest[4] = {m_PartStart, m_PartSize, m_PartCodeFlag, m_PartMFlag};
  const mtkfdm::Scheme v = View(*this);
  mtkfdm::ReadPartitions(v, kinds, dest, 4);
  mtkfdm::FindFileSystem(v, true);
  mtkfdm::PrepareSockets(v);
}

int BBMgr_MTK::BadBlocksReadNotify() {
  return mtkfdm::AfterBadBlocksRead(View(*this), [this] { return MapBlocks(); });
}

int BBMgr_MTK::MapBlocks() {
  return mtkfdm::MapBlocks(View(*this), true,
                           [this](int s, u32* map) { mtkfdm::SkipCodeArea(*this, s, map, m_FS_Start); });
}

void BBMgr_MTK::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  mtkfdm::Translate(View(*this), block_num, translated_block_nums);
}

void BBMgr_MTK::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                            ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  const mtkfdm::Scheme v = View(*this);
  const auto spare = [this](u8* buf, bool fs_page, u32 value) { SetSpareAreaValues(buf, fs_page, value); };
  mtkfdm::GeneratePage(v, block_num, page, mode, page_p, spare, true, [&] {
    if (block_num != m_PartStart[1] || page != m_pages_per_block - 1) return false;
    mtkfdm::PerSocket(v, page_p, mode, [&](int s, u8* buf) {
      mtkfdm::ListEntries(v, s, buf, 1, false);
      mtkfdm::PutMain16(*this, buf, 160, (u16)(m_Codepart_num - 1));
      SetSpareAreaValues(buf, false, 0);
    });
    return true;
  });
}

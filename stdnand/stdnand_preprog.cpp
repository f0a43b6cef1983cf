// Pre-programmed blocks: programmed and verified at the first program after a
// power-up; the sector geometry of a logical block.
#include <cstdlib>
#include <cstring>

#include "dbgport.h"
#include "stdnand_ops.h"

namespace {
// One entry of a sector-group table, as the device file lays it out.
struct SectorGroup {
  u32 start_hi;
  u32 start_lo;
  u32 words_per_sector;
  u32 sectors;
};

bool GroupEnds(const SectorGroup& g) {
  return g.words_per_sector == 0 || g.sectors == 0 || g.words_per_sector == 0x0FFFFFFFu ||
         g.sectors == 0x0FFFFFFFu;
}
}  // namespace

bool StdNand::SectorGeometryGet(u32 block, u64& start, u32& length) {
  start = 0;
  length = 0;
  if (m_devsectors_p) {
    const DEVSECTORS& s = m_devsectors_p[block];
    start = s.first_word;
    length = s.last_word - s.first_word + 1;
    return true;
  }
  const SectorGroup* g = reinterpret_cast<const SectorGroup*>(GetDevSectorGroups());
  if (!g) return false;
  u32 before = 0;
  for (; !GroupEnds(*g); ++g) {
    if (block - before < g->sectors) {
      start = (((u64)g->start_hi << 32) | g->start_lo) + (u64)(block - before) * g->words_per_sector;
      length = g->words_per_sector;
      return true;
    }
    before += g->sectors;
  }
  return false;
}

OP_RESULT_E StdNand::PreProgVeriBlocks() {
  const int n = m_bb_mgr_p->GetNumBlocksPreProg();
  if (n <= 0) return OP_PASS;
  dbgprintf("STDNAND::PreProgVeriBlocks()\n");
  SwitchToDie(0, nullptr);
  const char* size_text = m_flash_api_p->ParamTextGet(18);
  const u32 image_size = size_text ? (u32)std::strtoul(size_text, nullptr, 10) : 0;
  const u32 block_bytes = m_PageBytes * m_PagesPerBlock;
  u8* const fill = OpBufGet(block_bytes);
  if (!fill) {
    Raise(EXC_CONFIG, __LINE__, "No Enough Memory!");
    return OP_PROGRAM_FAIL;
  }
  OP_RESULT_E r = OP_PASS;
  for (int i = 0; i < n && r == OP_PASS; ++i) {
    u32 phys[STDNAND_SOCKETS] = {};
    const u32 b = m_bb_mgr_p->GetPreProgBlock((u32)i, phys);
    if (b >= m_DevBlocks) {
      OpBufFree();
      Raise(EXC_BLOCK_RANGE, __LINE__, "Pre-programmed block beyond the device");
      return OP_PROGRAM_FAIL;
    }
    PostF("PreProgVeriBlocks() LogicBlock %d, ImageSize 0x%X", (int)b, (unsigned)image_size);
    u64 start = 0;
    u32 length = 0;
    SectorGeometryGet(b, start, length);
    u8* data = fill;
    // The image size counts bytes; the sector's end is a word address.
    if ((start + length) * (m_DataWidth / 8u) > image_size) {
      std::memset(fill, 0xFF, block_bytes);
    } else {
      if (!m_flash_api_p->BlockEnableGet(1, b)) continue;
      u64 offset = start * (m_DataWidth / 8u);
      if (m_DataWidth % 8u) {
        dbgprintf("STDNAND::PreProgVeriBlocks() (m_DataWidth %% 0x08) != 0x00, maybe cause problem\n");
        offset = (start >> 3) * m_DataWidth;
      }
      if (m_flash_api_p->ImageBufGet(offset, &data, block_bytes) < block_bytes) {
        OpBufFree();
        Raise(EXC_INTERNAL, __LINE__, "ImageBufGet Failed");
        return OP_PROGRAM_FAIL;
      }
      m_flash_api_p->BlockEnableSet(1, b, false);
      if (m_pPreProgFlags) m_pPreProgFlags[i] = 1;
    }
    if (m_flash_api_p->SysEvtChk()) {
      r = OP_STOPPED;
      break;
    }
    ImagePageInfo req = {};
    req.beg_data_p = data;
    req.end_data_p = data + block_bytes - 1;
    req.beg_data_offs = b * block_bytes;
    req.beg_sector = b;
    req.num_sectors = 1;
    req.image_offs64 = ~(u64)0;
    u32 die_blocks[STDNAND_SOCKETS] = {}, die_idx[STDNAND_SOCKETS] = {};
    BlockNumTranslate(0xFFFFFFFFu, phys, die_blocks, die_idx);
    SetChipECC(QueryExpOnChipECCState((int)b));
    for (u32 d = 0; d < DieCount() && r == OP_PASS; ++d) {
      if (!CheckDieExist(d, die_idx) || !SwitchToDie(d, die_idx)) continue;
      // The block's last page may still be programming: its status before the verify reads.
      if (ProgramBlock_Std(req, b, die_blocks) || ProgStatusCheck() != OP_PASS)
        r = OP_PROGRAM_FAIL;
      else if (VerifyBlock_Std(req, b, die_blocks))
        r = OP_VERIFY_FAIL;
    }
  }
  OpBufFree();
  if (r != OP_PASS) return r;
  r = ProgStatusCheck();
  if (r != OP_PASS) return r;
  SwitchToDie(0, nullptr);
  if (ResetDevice()) return OP_PROGRAM_FAIL;
  CeSet(PIN_LOW);
  return OP_PASS;
}

void StdNand::PreProgVeriBlocksFlagRestore() {
  if (!m_bb_mgr_p || !m_pPreProgFlags || !m_flash_api_p) return;
  const int n = m_bb_mgr_p->GetNumBlocksPreProg();
  for (int i = 0; i < n; ++i) {
    u32 phys[STDNAND_SOCKETS] = {};
    const u32 b = m_bb_mgr_p->GetPreProgBlock((u32)i, phys);
    if (b < m_ImgBlocks && m_pPreProgFlags[i]) {
      m_flash_api_p->BlockEnableSet(1, b, true);
      m_pPreProgFlags[i] = 0;
    }
  }
}

#include "BBMgr_GBBM22_AMAX.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_GBBM22_AMAX, "AMAX GBBM v2.2", 0x70, "..\\BBMgr_GBBM22_AMAX");

BBMgr_GBBM22_AMAX::BBMgr_GBBM22_AMAX(BB_SCHEME_CTOR_ARGS) : BBMgr_GBBM22_SMDImageFormat(BB_SCHEME_CTOR_PASS) {
  m_dtor_line = "BBMgr_GBBM22_AMAX: dtor\n";
  dbgprintf("BBMgr_GBBM22_AMAX::ctor\n");
}

void BBMgr_GBBM22_AMAX::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                    ImagePageInfo& req) {
  if (block_num > NumBlocksProgGet() || page >= m_pages_per_block) {
    Raise(EXC_BLOCK_RANGE, __LINE__, FileName(), nullptr);
    return;
  }
  // Each pass writes the special blocks from buffers built for it.
  if (block_num == 0 && page == 0) (void)PCBBufferGenerate();
  BBMgr_GBBM22_SMDImageFormat::PageDataGet(block_num, page, mode, page_p, req);
}

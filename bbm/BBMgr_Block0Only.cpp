#include "BBMgr_Block0Only.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_Block0OnlyType, "Block 0 Only", 0xd1, "..\\BBMgr_Block0Only");

BBMgr_Block0OnlyType::BBMgr_Block0OnlyType(BB_SCHEME_CTOR_ARGS) : BBMgr_Skip(BB_SCHEME_CTOR_PASS) {
  dbgprintf("BBMgr_Block0OnlyType: construct\n");
}

BBMgr_Block0OnlyType::~BBMgr_Block0OnlyType() { dbgprintf("BBMgr_Block0OnlyType: dtor\n"); }

void BBMgr_Block0OnlyType::Initialize() {
  dbgprintf("*******StdNand was built at %s*******************\n", __TIME__);
  BadBlockMgr::Initialize();
  if (!m_api_p) return;
  m_api_p->BlockEnableSet(1, 0, true);
  // The last block keeps the host's selection; fewer than two blocks leave nothing to deselect.
  const u32 end = m_dev_blocks >= 1 ? m_dev_blocks - 1 : 0;
  bbcommon::DeselectBlocks(*this, 1, end, false, true);
}

u32 BBMgr_Block0OnlyType::NumBlocksProgGet() { return bbcommon::PlainBlockCount(*this); }

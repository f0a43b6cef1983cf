#include "OpsScheme.h"

#include "BBSchemeRegistry.h"

OpsSchemeConfig g_ops_scheme;

BB_SCHEME_UNIT(OpsScheme, "Engine Ops Test Scheme", kOpsSchemeId, "..\\OpsScheme");

void OpsScheme::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                            ImagePageInfo& req) {
  if (g_ops_scheme.page_data)
    g_ops_scheme.page_data(*this, block_num, page, mode, page_p, req);
  else
    BBMgr_Skip::PageDataGet(block_num, page, mode, page_p, req);
}

u32 OpsScheme::GetPreProgBlock(u32 index, u32 translated[MAX_SOCKET_NUM]) {
  const OpsPreProg& p = g_ops_scheme.preprog.at(index);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated[s] = p.phys[s];
  return p.logical;
}

// A scheme for the engine operation tests, registered under a test-only
// identifier: the plain skip scheme with page data, allowances, pre-programmed
// blocks and the blank-check disturb answer a test sets.
#pragma once
#include <array>
#include <functional>
#include <vector>

#include "BBMgr_Skip.h"

constexpr u32 kOpsSchemeId = 0xE8E8;

class OpsScheme;

struct OpsPreProg {
  u32 logical;
  std::array<u32, 4> phys;
};

struct OpsSchemeConfig {
  // Page data; null: the skip scheme's (called with the request for the base).
  std::function<void(OpsScheme& self, u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* p[4],
                     ImagePageInfo& req)>
      page_data;
  u32 sector_bits = 0xFFFFFFFFu;  // ErrorBitsAllowedPerSector
  u32 block_bits = 0xFFFFFFFFu;   // TotallyErrorBitsAllowedInBlock
  bool disturb = false;           // BBMDisturbBlankCheck
  bool bbm_erase = false;         // NeedBBMStyleErase
  u32 prog_blocks = 0;            // NumBlocksProgGet; 0 = the skip scheme's
  std::vector<OpsPreProg> preprog;
  std::function<int(int block)> onchip_ecc;
  std::vector<BadBlockMgr::ImageSpan> spans;  // declared at Initialize
};

extern OpsSchemeConfig g_ops_scheme;

class OpsScheme : public BBMgr_Skip {
 public:
  OpsScheme(BB_SCHEME_CTOR_ARGS) : BBMgr_Skip(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<OpsScheme>(params); }

  void Initialize() override {
    BBMgr_Skip::Initialize();
    for (const ImageSpan& sp : g_ops_scheme.spans) ImageSpanDeclare(sp.first, sp.bytes, sp.placed);
  }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req) override;
  u32 NumBlocksProgGet() override {
    return g_ops_scheme.prog_blocks ? g_ops_scheme.prog_blocks : BBMgr_Skip::NumBlocksProgGet();
  }
  u32 ErrorBitsAllowedPerSector(int) override { return g_ops_scheme.sector_bits; }
  u32 TotallyErrorBitsAllowedInBlock(int) override { return g_ops_scheme.block_bits; }
  bool BBMDisturbBlankCheck() override { return g_ops_scheme.disturb; }
  bool NeedBBMStyleErase() override { return g_ops_scheme.bbm_erase; }
  int GetNumBlocksPreProg() override { return (int)g_ops_scheme.preprog.size(); }
  u32 GetPreProgBlock(u32 index, u32 translated[MAX_SOCKET_NUM]) override;
  int QueryExpOnChipECCState(int block) override {
    return g_ops_scheme.onchip_ecc ? g_ops_scheme.onchip_ecc(block) : 0;
  }
  ~OpsScheme() override {}

  // The skip scheme's own page data.
  void BasePageData(u32 block, u32 page, DATA_MODE_E& mode, u8* p[MAX_SOCKET_NUM], ImagePageInfo& req) {
    BBMgr_Skip::PageDataGet(block, page, mode, p, req);
  }
};

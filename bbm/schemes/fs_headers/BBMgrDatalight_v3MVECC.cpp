#include "BBMgrDatalight_v3MVECC.h"

#include <cstring>
#include <new>
#include <vector>

#include "BBFlashFX3Init.h"
#include "BBFlashFX3Page.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define MV_FILE "BBMgr_Datalight_v3_MVECC"

BB_SCHEME_UNIT(BBMgrDatalight_v3MVECC, "FlashFX Pro 3.0 with MarvelECC", 0x8e, "..\\BBMgr_Datalight_v3_MVECC");

namespace {
const u32 kChunk = 512;

u32 Replaces(const ecc::EccHost&, u32 block, u32) { return block | ffx3::kReplaces; }
}  // namespace

BBMgrDatalight_v3MVECC::BBMgrDatalight_v3MVECC(BB_SCHEME_CTOR_ARGS)
    : BBFlashFX3Mgr(BB_SCHEME_CTOR_PASS, MV_FILE),
      m_pSpecialBBmark(nullptr),
      m_LastBlock(dev_blocks - 1) {}

BBMgrDatalight_v3MVECC::~BBMgrDatalight_v3MVECC() {
  dbgprintf("BBMgrDatalight_v3MVECC: dtor\n");
  bbcommon::MarkTableFree(*this, m_pSpecialBBmark);
}

void BBMgrDatalight_v3MVECC::Initialize() {
  ffx3::InitBegin(*this);

  if (!ReserveSetUp(2)) return;
  // The chunk codes of the map pages must lie in the spare area.
  if ((u64)kCodeAt + 6 * (MainBytes() / kChunk) > SpareBytes()) {
    Raise(EXC_CONFIG, __LINE__, MV_FILE, "Spare area too small for the map page codes.");
    return;
  }

  UserBlocksSet();
  ffx3::InitEnd(*this, m_pSpecialBBmark, [this] { return FlashFXMarkTableNew(__LINE__); });
}

bool BBMgrDatalight_v3MVECC::BMPBufferGenerate() {
  const u32 main = MainBytes();
  const u32 E = ffx3::MapEntries(main);
  std::vector<u32> map(E ? E : 1);
  std::vector<u8> bus(m_BMPBufSize);
  bool result = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    bool overflow = false, exhausted = false;
    m_BMPPhyBlock[s] =
        ffx3::CompactMap(*this, s, map.data(), E, 0, m_LastBlock, &Replaces, m_ecc, 0, &overflow, &exhausted);
    SocketCountsFail(s, exhausted, overflow, result);
    const ffx3::Fields f = {m_RBAStartBlock, BlockSizeCode(), false, m_RBABlocks};
    for (u32 c = 0; c < 2; ++c) {
      u8* page = m_pBMPBuf[s][c];
      ffx3::WritePage(m_ecc, page, m_BMPBufSize, main, f, map.data(), E, c);
      // The codes cover the main area as it goes on the bus.
      std::memcpy(bus.data(), page, m_BMPBufSize);
      BBMgr_SwapEndian(bus.data(), m_BMPBufSize, nullptr, 0);
      for (u32 m = 0; m < main / kChunk; ++m)
        ECC_Monahans_6BYTE(bus.data() + kChunk * m, page + main + kCodeAt + 6 * m, (u8)m_dev_word_size);
      BBMgr_SwapEndian(page, m_BMPBufSize, nullptr, 0);
    }
  }
  return result;
}


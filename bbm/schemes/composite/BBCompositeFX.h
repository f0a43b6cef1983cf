// Pieces shared by the managers that put a front scheme and the FlashFX 4.1
// scheme side by side on one device.
#pragma once
#include <cstdio>

#include "BBSchemeRegistry.h"
#include "BadBlockMgr.h"
#include "LM_Phapi.h"

namespace bbcomposite {

// Registry identifier of the FlashFX scheme behind the front area.
const u32 kFlashFXId = 0xd2;

// Written at the start of the spare area of both block-map pages.
const u8 kSignature[8] = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};

// A construction record from the manager's own geometry.
inline BadBlockMgr::BB_SCHEME_PARAMS OwnParams(const BadBlockMgr& m) {
  BadBlockMgr::BB_SCHEME_PARAMS p;
  p.dev_blocks = m.m_dev_blocks;
  p.img_blocks = m.m_img_blocks;
  p.pages_per_block = m.m_pages_per_block;
  p.max_bad_blocks = m.m_blk_bad_max;
  p.page_main_words = m.m_page_size;
  p.page_spare_words = m.m_spare_sz_words;
  p.api_p = m.m_api_p;
  p.bus_width = (u8)m.m_bus_width;
  p.die_avail_start = m.m_die_avail_start;
  p.die_data_start = m.m_die_data_start;
  p.die_avail_end = m.m_die_avail_end;
  p.die_data_end = m.m_die_data_end;
  p.dev_avail_bytes = m.m_dev_avail_bytes;
  return p;
}

// Signature over the FlashFX scheme's own page buffers; pages pointing into the
// image are left alone, and a spare area shorter than the signature takes what fits.
inline void StampSignature(const BadBlockMgr& m, BadBlockMgr::DATA_MODE_E mode, u8* page_p[MAX_SOCKET_NUM]) {
  if (mode != BadBlockMgr::DATA_MODE_PER_SOCKET) return;
  const u32 n = m.m_spare_sz_bytes < sizeof kSignature ? m.m_spare_sz_bytes : (u32)sizeof kSignature;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!page_p[s]) continue;
    for (u32 i = 0; i < n; ++i) page_p[s][m.m_mainarea_sz_bytes + i] = kSignature[i];
  }
}

}  // namespace bbcomposite

// Owns the front scheme and the FlashFX scheme and forwards to both; `file` names
// the composite in its raises, `front_missing` is raised when the front scheme is not there.
class BBCompositeFX : public BadBlockMgr {
 public:
  BBCompositeFX(BB_SCHEME_CTOR_ARGS, const char* file, const char* front_missing)
      : BadBlockMgr(BB_SCHEME_CTOR_PASS),
        m_front_bbm_p(nullptr),
        m_fx_bbm_p(nullptr),
        m_fx_start(0),
        m_file(file),
        m_front_missing(front_missing) {}

  // The pool gives blocks back last in, first out.
  ~BBCompositeFX() override {
    if (m_fx_bbm_p) {
      BadBlockMgr* p = m_fx_bbm_p;
      m_fx_bbm_p = nullptr;
      p->DeleteObj();
    }
    if (m_front_bbm_p) {
      BadBlockMgr* p = m_front_bbm_p;
      m_front_bbm_p = nullptr;
      p->DeleteObj();
    }
  }

  // One inner scheme through the registry.
  BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, u32 id) {
    char msg[128];
    BB_QUERY_FN query = nullptr;
    if (!GetBBSchemeCallBack(id, &query)) {
      std::snprintf(msg, sizeof msg, "Unsupported  ID=0x%2X", (unsigned)id);
      Raise(EXC_CONFIG, __LINE__, m_file, msg);
      return nullptr;
    }
    const char* name = nullptr;
    if (!BBSchemeGetName(query, &name)) {
      Raise(EXC_CONFIG, __LINE__, m_file, "Error, BBM not contructed");
      return nullptr;
    }
    std::snprintf(msg, sizeof msg, "Bad blocking scheme = %s", name);
    PostLine(msg);
    BadBlockMgr* scheme = nullptr;
    if (!BBSchemeContruct(query, params, &scheme)) {
      Raise(EXC_CONFIG, __LINE__, m_file, "Error, BBM not contructed");
      return nullptr;
    }
    return scheme;
  }

  void NewDevicesNotify() override {
    BadBlockMgr::NewDevicesNotify();
    if (BadBlockMgr* front = Front()) front->NewDevicesNotify();
    if (BadBlockMgr* fx = Fx()) fx->NewDevicesNotify();
  }

  int BadBlocksReadNotify() override {
    int result = BadBlockMgr::BadBlocksReadNotify();
    if (result) return result;
    BadBlockMgr* front = Front();
    if (!front) return 1;
    result = front->BadBlocksReadNotify();
    if (result) return result;
    BadBlockMgr* fx = Fx();
    if (!fx) return 1;
    return fx->BadBlocksReadNotify();
  }

  // The two block-map blocks may lie past a short image: they are programmed
  // ahead of the window.
  int GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    const u32 block = FirstMapBlock(m_fx_start) + (index ? 1 : 0);
    BlockNumTranslate(block, translated_block_nums);
    return block;
  }

  BadBlockMgr* m_front_bbm_p;
  BadBlockMgr* m_fx_bbm_p;

 protected:
  // The inner schemes; raise when not there.
  BadBlockMgr* Front() {
    if (!m_front_bbm_p) Raise(EXC_CONFIG, __LINE__, m_file, m_front_missing);
    return m_front_bbm_p;
  }
  BadBlockMgr* Fx() {
    if (!m_fx_bbm_p) Raise(EXC_CONFIG, __LINE__, m_file, "FX41 not contructed");
    return m_fx_bbm_p;
  }

  // First of the two block-map blocks, the FlashFX area starting at `fx_start`.
  u32 FirstMapBlock(u32 fx_start) {
    BadBlockMgr* fx = Fx();
    return fx ? fx->NumBlocksProgGet() + fx_start - 2 : 0;
  }

  // Builds the two inner schemes (the FlashFX one on `fx_dev_blocks`/`fx_img_blocks`),
  // initialises both, enables the two block-map blocks and makes the composite the
  // current scheme.
  void InitializeInner(u32 front_id, u32 fx_dev_blocks, u32 fx_img_blocks, u32 fx_start) {
    m_fx_start = fx_start;
    BB_SCHEME_PARAMS params = bbcomposite::OwnParams(*this);
    if (!m_front_bbm_p) m_front_bbm_p = Construct(&params, front_id);
    if (!m_fx_bbm_p) {
      params.dev_blocks = fx_dev_blocks;
      params.img_blocks = fx_img_blocks;
      m_fx_bbm_p = Construct(&params, bbcomposite::kFlashFXId);
    }
    BadBlockMgr* front = Front();
    if (!front) return;
    front->Initialize();
    front->NewImageDataNotify();
    BadBlockMgr* fx = Fx();
    if (!fx) return;
    fx->Initialize();
    fx->NewImageDataNotify();

    m_api_p->BlockEnableSet(1, FirstMapBlock(fx_start), true);
    m_api_p->BlockEnableSet(1, FirstMapBlock(fx_start) + 1, true);
    m_api_p->BlockEnableUpdate();
    // The inner schemes registered themselves while initialising; the composite is the current scheme.
    LM_Phapi::RegisterAPI(this);
  }

  // First block of the FlashFX area.
  u32 m_fx_start;

 private:
  const char* m_file;
  const char* m_front_missing;
};

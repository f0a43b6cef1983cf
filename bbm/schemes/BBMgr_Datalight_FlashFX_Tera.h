// Datalight FlashFX Tera: the "dBBM5.00" reserve header in the upper of two
// reserve blocks, carried by the image's last block, with chunk codes in the
// spare area of the header pages.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_Datalight_FlashFX_Tera : public BadBlockMgr {
 public:
  BBMgr_Datalight_FlashFX_Tera(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Datalight_FlashFX_Tera>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_Datalight_FlashFX_Tera() override;

  // Builds the headers of all sockets; returns 0.
  virtual int BMPBufferGenerate();

  u32 HeaderLogicalBlock() const { return m_img_blocks - 1; }
  bool IsHeaderPage(u32 block, u32 page) const {
    return block == HeaderLogicalBlock() && page <= m_HeaderBytes / m_mainarea_sz_bytes;
  }
  // Spare area of one header page, in place.
  void PatchHeaderPage(u8* page);

  u32 m_HeaderBytes;
  u8* m_pHeaderBuf[MAX_SOCKET_NUM];
  u8* m_pPageBuf[MAX_SOCKET_NUM];
  u32 m_ReservedAreaBlocks;
  u32 m_SerialNumber;
  u32 m_HeaderPhyBlock[MAX_SOCKET_NUM];      // upper block: receives the header
  u32 m_HeaderPhyBlockNext[MAX_SOCKET_NUM];  // lower block: named in the header
  u32 m_ECCStoreFrom_Byte;
};

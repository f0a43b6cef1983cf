// Datalight FlashFX Pro 3.3: the last blocks are a reserve that replaces bad
// blocks; a "dBBM5.00" header with a CRC-32 in the first pages of one reserve
// block per socket describes it and names the block kept for the next header.
#pragma once
#include "BadBlockMgr.h"

class BBMgrDatalight_v33 : public BadBlockMgr {
 public:
  BBMgrDatalight_v33(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrDatalight_v33>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgrDatalight_v33() override;

  // Builds the headers of all sockets; returns 0.
  virtual int BMPBufferGenerate();

  // Logical block that carries the header.
  u32 HeaderLogicalBlock() const { return m_img_blocks - 2; }
  // Whether (block, page) is a page of the header.
  bool IsHeaderPage(u32 block, u32 page) const {
    return block == HeaderLogicalBlock() && page <= m_HeaderBytes / m_mainarea_sz_bytes;
  }
  static u32 HeaderCrc(const u8* data, u32 length);

  u32 m_HeaderBytes;
  u8* m_pHeaderBuf[MAX_SOCKET_NUM];
  u8* m_pPageBuf[MAX_SOCKET_NUM];
  u32 m_ReservedAreaBlocks;
  u32 m_SerialNumber;
  u32 m_HeaderPhyBlock[MAX_SOCKET_NUM];
  u32 m_HeaderPhyBlockNext[MAX_SOCKET_NUM];
};

// A scheme whose "dBBM5.00" reserve header is carried by one logical block near
// the image end and programmed into one of two reserve blocks per socket; listed
// bad blocks are replaced from the reserve.
#pragma once
#include "BadBlockMgr.h"

class BBDatalightHeaderMgr : public BadBlockMgr {
 public:
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  void NewImageDataNotify() override {}
  // The header block may lie past a short image: it is programmed ahead of the window.
  int GetNumBlocksPreProg() override { return 1; }
  u32 GetPreProgBlock(u32, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    BlockNumTranslate(HeaderLogicalBlock(), translated_block_nums);
    return HeaderLogicalBlock();
  }
  ~BBDatalightHeaderMgr() override;

  // Builds the headers of all sockets; returns 0.
  virtual int BMPBufferGenerate();

  // Logical block that carries the header.
  u32 HeaderLogicalBlock() const { return m_img_blocks - m_HeaderFromEnd; }
  // Whether (block, page) is a page of the header.
  bool IsHeaderPage(u32 block, u32 page) const {
    return block == HeaderLogicalBlock() && page <= m_HeaderBytes / m_mainarea_sz_bytes;
  }

  u32 m_HeaderBytes;
  u8* m_pHeaderBuf[MAX_SOCKET_NUM];
  u8* m_pPageBuf[MAX_SOCKET_NUM];
  u32 m_ReservedAreaBlocks;
  u32 m_SerialNumber;
  u32 m_HeaderPhyBlock[MAX_SOCKET_NUM];
  u32 m_HeaderPhyBlockNext[MAX_SOCKET_NUM];

 protected:
  // file: the name in raises; header_from_end: the header block counted from
  // the image end (1 for the last block); header_upper: the header goes to the
  // upper of the two reserve blocks, the lower one is named in it.
  BBDatalightHeaderMgr(BB_SCHEME_CTOR_ARGS, const char* file, u32 header_from_end, bool header_upper);

  // The reserve of per1024 of the device and the serial number; returns R.
  u32 ReserveSetUp(u32 per1024);
  // After the base set-up: the header and page buffers and the block selection.
  void HeaderBuffersSetUp(u32 R);
  // Both header blocks and the replacements per socket, then the headers.
  int HeaderBlocksFind();

  const char* m_file;
  u32 m_HeaderFromEnd;
  bool m_HeaderUpper;
};

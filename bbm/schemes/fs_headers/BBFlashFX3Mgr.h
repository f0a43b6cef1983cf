// A FlashFX 3.0 scheme: the last blocks of the device are a reserve that
// replaces bad blocks of the user area; two map pages follow the user blocks of
// the image and go to a pair of good reserve blocks per socket.
#pragma once
#include "BadBlockMgr.h"
#include "EccCommon.h"

class BBFlashFX3Mgr : public BadBlockMgr {
 public:
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  u32 NumWordsProgPerPageGet(u32 block, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 block, u32 page) override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  // The two map blocks may lie past a short image: they are programmed ahead of the window.
  int GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  ~BBFlashFX3Mgr() override;

  // Builds the map pages of all sockets; true when a failure report was refused.
  virtual bool BMPBufferGenerate() = 0;

  u32 MainBytes() const { return m_page_size * m_dev_word_size; }
  u32 SpareBytes() const { return m_spare_sz_words * m_dev_word_size; }
  // Block-size code of the header.
  u32 BlockSizeCode() const;

  u32 m_RBAStartBlock;
  u32 m_RBABlocks;
  u32 m_UBAStartBlock;
  u32 m_UBABlocks;
  u32 m_BMPBufSize;
  u8* m_pBMPBuf[MAX_SOCKET_NUM][2];
  u8* m_pFFPage;
  u32 m_BMPPhyBlock[MAX_SOCKET_NUM];
  ecc::EccHost m_ecc;

 protected:
  // file: the name in raises and in the code host.
  BBFlashFX3Mgr(BB_SCHEME_CTOR_ARGS, const char* file);

  // The map-page buffers and the reserve of the last m_blk_bad_max blocks, which
  // must hold at least `least` blocks; false after a raise.
  bool ReserveSetUp(u32 least);
  // The user blocks the image leaves besides the reserve.
  void UserBlocksSet();
  // The FlashFX special mark table (the low bytes of spare words 0 and 2, each
  // read on its own) in host memory; no memory raises 553. Null after a raise.
  u16* FlashFXMarkTableNew(u32 line);
  // Reports the socket failed when its listed blocks outgrow the reserve or
  // the map table (or the map build says so); sets `refused` when a report was
  // refused. True when the socket was reported.
  bool SocketCountsFail(int s, bool exhausted, bool overflow, bool& refused);

  const char* m_file;
};

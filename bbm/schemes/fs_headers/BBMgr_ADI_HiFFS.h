// ADI platform with HiFFS: a boot area of eight blocks laid out by skipping bad
// blocks, file-system bad blocks replaced from the top of a reserved area, and
// map-table blocks of HiFFS map sectors with spare-area codes.
#pragma once
#include "BadBlockMgr.h"
#include "BitCodes.h"
#include "ByteOrder.h"
#include "Crc.h"
#include "Hamming.h"

class BBMgr_ADI_HiFFS : public BadBlockMgr {
 public:
  static const u32 kFreeEntry = 0x00FFFFFFu;
  static const u32 kMapEntry = 0x00FFFFFCu;
  static const u32 kBadEntry = 0x00FFFFF9u;
  static const u32 kSectorEntries = 120;

  BBMgr_ADI_HiFFS(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_ADI_HiFFS>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  u32 NumWordsProgPerPageGet(u32 block, u32 page) override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  // The map-table copies may lie past a short image: they are programmed ahead of the window.
  int GetNumBlocksPreProg() override { return (int)m_dwHiFFSVersion; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    BlockNumTranslate(m_dwMapLogStart + index, translated_block_nums);
    return m_dwMapLogStart + index;
  }
  ~BBMgr_ADI_HiFFS() override;

  // Reserve maps, map-table blocks and replacements of all sockets; false.
  virtual bool BMPBufferGenerate();

  static void SwapEndianBuff(u8* buf, u32 length, u32 width) { ecc::BBMgr_ADI_HiFFS::SwapEndianBuff(buf, length, width); }
  // As the XSR scheme's GetECC: the code of the bytes in their own order.
  static void MakeECC(const u8* data, u8* out) { ecc::BBMgr_ADI_HiFFS::MakeECC(data, out); }
  static void ECC_SpareGen(const u8* spare, u8* out) { ecc::BBMgr_ADI_HiFFS::ECC_SpareGen(spare, out); }

  // Pages of one map-table copy.
  u32 PagesPerCopy() const { return (m_dwMapEntries + kSectorEntries - 1) / kSectorEntries; }
  // Builds page p of copy c of socket s's map table in its page buffer.
  void BuildMapPage(int s, u32 copy, u32 page);

  u32 m_dwReserveStart;
  u32 m_dwReserveBlocks;
  u32 m_dwMapLogStart;
  u32 m_dwPageBytes;
  u32 m_dwMapEntries;
  u32* m_pdwReserveMap[MAX_SOCKET_NUM];
  u8* m_pBlankPage;
  u8* m_pMapPage[MAX_SOCKET_NUM];
  u32* m_pdwBootMap[MAX_SOCKET_NUM];
  u32* m_pdwMapBlocks[MAX_SOCKET_NUM];
  u32 m_dwBootBlocks;
  u32 m_dwBootCodeSize;
  u32 m_dwHiFFSVersion;
};

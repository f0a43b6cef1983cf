// Samsung PocketMory: banks of seven partitions with a per-socket block map (TOC
// block, paired blocks, VFS replacements, VFL context block) and the VFL context
// and system pages of every bank.
#pragma once
#include <string>

#include "BadBlockMgr.h"
#include "BchCodes.h"

class BBMgr_SAMSUNG_Pocketmory : public BadBlockMgr {
 public:
  static const u32 kParts = 7;
  static const u32 kBanks = 4;
  static const u32 kCxtBytes = 2012;
  static const u32 kListAt = 152, kListEntries = 800;
  static const u32 kBitmapAt = 1752, kBitmapBytes = 256;
  static const u32 kStatusAt = 2008;
  static const u32 kSystemPage = 126;

  BBMgr_SAMSUNG_Pocketmory(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_SAMSUNG_Pocketmory>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_img_blocks; }
  u32 NumBlocksReadGet() override { return m_img_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  // Every bank's system block and VFL context block may lie past a short image:
  // they are programmed ahead of the window.
  int GetNumBlocksPreProg() override { return 2 * (int)m_dwTotBankNum; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    const u32 block = m_dwBankLogStart[(index / 2) % kBanks] + (index % 2 ? S(5) : 0);
    BlockNumTranslate(block, translated_block_nums);
    return block;
  }
  ~BBMgr_SAMSUNG_Pocketmory() override;

  int CheckInitialBad(u32 block, int s);
  void MapBlocks();
  void MakeVFLCxtLs();
  void MakeSpareData(const u8* data, u8* spare, int type);
  static void enc_reg(int len, const u8* data, u8* out) { ecc::BBMgr_SAMSUNG_Pocketmory::enc_reg(len, data, out); }

  u32 S(u32 n) const { return m_dwStart[n - 1]; }
  u32 E(u32 n) const { return m_dwEnd[n - 1]; }
  u32 L(u32 n) const { return m_dwLength[n - 1]; }
  u32 PlaneFactor() const { return (m_dwOption[0] & 0x000F0000u) ? 2 : 1; }
  // Physical blocks of one bank.
  u32 BankBlocks() const { return m_dev_blocks / m_dwTotBankNum; }
  // Refuses (553) partitions past the device and layouts the VFL context cannot hold.
  bool LayoutFits();

  u32 m_dwPad[kParts];
  u32* m_pdwBlockMap[MAX_SOCKET_NUM];
  u8* m_pPageBuf[MAX_SOCKET_NUM];
  u8* m_pBlankPage;
  u32 m_dwStart[kParts];
  u32 m_dwEnd[kParts];
  u32 m_dwLength[kParts];
  u32 m_dwOption[kParts];
  u8* m_pVFLCxt[MAX_SOCKET_NUM][kBanks];  // held in page byte order (little-endian fields)
  u32 m_dwBankPhyStart[kBanks];
  u32 m_dwBankLogStart[kBanks];
  u32 m_dwTotBankNum;
};

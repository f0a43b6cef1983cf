// Boot loader in three copies with generated boot headers, a RAW persistence
// window, RSC partitions and ARM-DSP instances placed per socket by skipping,
// a reserve at the device end, and a per-socket information page telling the
// target where its data went.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_Mixed_MM2012 : public BadBlockMgr {
 public:
  static const u32 kNumbers = 256;
  static const u32 kRscWindow = 25;
  static const u32 kArmDspWindow = 80;
  static const u32 kHeaderWords = 128;

  struct Part {
    u32 start, start_page, size, pages, end;
  };
  // The partition settings, kept outside the pooled object.
  struct Layout {
    u32 boot_count, rsc_count, comp_count, arm_count, dsp_count;
    Part boot[16];
    Part rsc[48];
    u32 rsc_attr[48];
    u32 comp[48][3];
    Part arm[16];
    Part dsp[16];
    u32 checksum[16];
  };

  BBMgr_Mixed_MM2012(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Mixed_MM2012>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override { return true; }
  ~BBMgr_Mixed_MM2012() override;

  void MapBlocks();
  void BuildHeaders();
  void BuildInfoPages();

  Layout* m_pLayout;
  u32 m_dwReservedBlocks;
  u32 m_dwRawStartBlk;
  u32 m_startRaw[MAX_SOCKET_NUM];
  u32 m_endRaw[MAX_SOCKET_NUM];
  u32 m_dwArmDspEnd[MAX_SOCKET_NUM];
  u32 m_dwLastBlock[MAX_SOCKET_NUM];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u8* m_pLeftOut[MAX_SOCKET_NUM];  // per block: 1 = not programmed on that socket
  u8* m_pInfoPage[MAX_SOCKET_NUM];
  u8* m_pHeaderPage[3];
  u32 m_dwHeaderVersion;
  u32 m_dwStartBootAddr;

 private:
  u8* Alloc(u32 bytes);
  bool InWindows(u32 block) const;
  // Leaves out on socket s every block whose physical block is bad or taken by a
  // window block or an earlier block.
  void KeepBlocksApart(int s);
  // A left-out block's page goes to no socket that leaves it out.
  void LeaveOut(u32 block, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM]) const;
};

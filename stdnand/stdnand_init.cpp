// Initialize: the engine's settings, its hardware interface, the scheme and its buffers.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "StdNand.h"
#include "dbgport.h"
#include "stdnand_ops.h"

NandDieInfo* g_StdNandBuiltInDies = nullptr;

namespace {
// Recodes one mark-table code for a compare mask (whole word, low byte, high byte).
u16 RecodeMark(u16 code, u16 mask, bool or_codes) {
  bool match = or_codes ? (code == 2 || code == 4 || code == 6) : (code == 1 || code == 3 || code == 5);
  if (!match) return code;
  u16 base = or_codes ? 2 : 1;
  if (mask == 0) return base;
  if (mask == 0xFF00) return (u16)(base + 2);
  if (mask == 0x00FF) return (u16)(base + 4);
  return code;
}
}  // namespace

void StdNand::InitAPIParams(NAND_API_PARMS* p) {
  std::memset(p, 0, sizeof *p);
  p->page_words = m_PageMainWords + m_PageSpareWords;
  switch (m_AleStyle) {
    case 0:
      p->addr_cycles = 3;
      break;
    case 1:
    case 2:
    case 4:
      p->addr_cycles = 4;
      break;
    case 3:
    case 5:
    case 6:
    case 7:
      p->addr_cycles = 5;
      break;
    default:
      Raise(EXC_INTERNAL, __LINE__, "m_AleStyle invalid");
      return;
  }
  p->bus_width = m_DataWidth;
  p->wait_states = m_WaitStates;
  p->two_byte_read = (m_devparms_p->flags1 & 0x11u) ? 1 : 0;
  p->busy_delay_us = m_uSdelayBusyPoll;
}

void StdNandInterfaceSetUp(StdNand& e) {
  if (e.m_nand_api_p->SpeedUpInstalled()) {
    NAND_API_PARMS parms;
    e.InitAPIParams(&parms);
    e.m_nand_api_p->SetFPGADefaults();
    e.m_nand_api_p->SM_InitNandParameters(&parms);
  }
  e.m_nand_api_p->InitPins(e.m_pinCE, e.m_pinWE, e.m_pinOE, e.m_pinALE, e.m_pinCLE);
}

void StdNand::ReadMarkSettings() {
  FlashProgAPI* api = m_flash_api_p;
  const bool small_page16 = m_DataWidth == 16 && m_PageMainWords < 1024;
  u32 v = 0;
  if (api->SFValueGet("BB: max allowed", &v) && v < m_DevBlocks) m_BlkBadMax = v;
  if (api->SFValueGet("BB: mark position", &v) && v < m_PageSpareWords) {
    m_BadBlkmarkOffset = v;
    if (small_page16 && v < 32) {
      for (int i = 0; i < 32; ++i) default_BBmark_16bitsmallpage[i] = 0;
      default_BBmark_16bitsmallpage[32] = 15;
      default_BBmark_16bitsmallpage[v] = 2;
    }
  }
  m_BBMarkCompMask = m_DataCompMask;
  if (api->SFValueGet("BB: mark mask", &v) && v != 0xFFFF && m_DataWidth > 8 && !m_bUse8BitBadBlockMarking) {
    m_BBMarkCompMask = (u16)v;
    if (small_page16) {
      for (int i = 0; i < 32; ++i)
        default_BBmark_16bitsmallpage[i] = RecodeMark(default_BBmark_16bitsmallpage[i], (u16)v, true);
      for (int i = 0; i < 32; ++i)
        default_BBmark_16bitsmallpage[i] = RecodeMark(default_BBmark_16bitsmallpage[i], (u16)v, false);
    }
  }
  dbgprintf("m_BlkBadMax = #%d, m_BadBlkmarkOffset = #%d, m_BBMarkCompMask = 0x%X\n", (int)m_BlkBadMax,
            (int)m_BadBlkmarkOffset, (unsigned)m_BBMarkCompMask);
}

void StdNand::ReadVerifySettings() {
  FlashProgAPI* api = m_flash_api_p;
  char msg[128];
  u32 v = 0;
  m_bVerifyAfterProg = false;
  if (api->SFValueGet(strSFVerfiyAfterProg, &v)) {
    PostF("%s=%d", strSFVerfiyAfterProg, (int)v);
    if (v == 0 || v == 1) {
      m_bVerifyAfterProg = v == 1;
    } else {
      std::snprintf(msg, sizeof msg, "Unexpected setting for %s", strSFVerfiyAfterProg);
      Raise(EXC_CONFIG, __LINE__, msg);
    }
  }
  m_VerifyPageStep = 1;
  if (api->SFValueGet(strSFVerfiyLevel, &v)) {
    PostF("%s=%d", strSFVerfiyLevel, (int)v);
    switch (v) {
      case 100: m_VerifyPageStep = 1; break;
      case 50: m_VerifyPageStep = 2; break;
      case 25: m_VerifyPageStep = 4; break;
      case 10: m_VerifyPageStep = 10; break;
      default:
        std::snprintf(msg, sizeof msg, "Unexpected setting for %s", strSFVerfiyLevel);
        Raise(EXC_CONFIG, __LINE__, msg);
    }
  }
}

void StdNand::ReadFreePageSettings() {
  FlashProgAPI* api = m_flash_api_p;
  u32 v = 0;
  m_bSkipFreePages = api->SFValueGet("Skip Free Pages", &v) && v != 0;
  m_bSkipLastFreeSpace = api->SFValueGet("Skip Last Free Space", &v) && v != 0;
  if (!m_bSkipFreePages && !m_bSkipLastFreeSpace) {
    StdNandFreePagesReset(*this);
    return;
  }
  if (m_bSkipFreePages) dbgprintf("Within a block, Free Pages which is filled with all 0xFF will skip programming\n");
  if (m_bSkipLastFreeSpace)
    dbgprintf("Within a block, The last Free spaces which all pages are filled with all 0xFF will skip programming\n");
  if (!m_pPageFreeStatus) {
    u32 bytes = (m_ImgBlocks * m_PagesPerBlock + 7u) / 8u;
    m_pPageFreeStatus = (u8*)api->MemAlloc(bytes);
    if (!m_pPageFreeStatus) Raise(EXC_CONFIG, __LINE__, "No enough space for m_pPageFreeStatus");
  }
  if (!m_pBlockLastFreeSpaceBgnPage) {
    m_pBlockLastFreeSpaceBgnPage = (u16*)api->MemAlloc(m_ImgBlocks * 2u);
    if (!m_pBlockLastFreeSpaceBgnPage) Raise(EXC_CONFIG, __LINE__, "No enough space for m_pBlockLastFreeSpaceBgnPage");
  }
  // A new job: nothing examined yet.
  StdNandFreePagesReset(*this);
}

void StdNand::ReadStyleSettings() {
  u32 v = 0;
  m_BBMarkStyle = BBMARK_DEFAULT;
  m_BBDetection = m_flash_api_p->SFValueGet("bad block detection", &v) ? v : 0;
  if (m_BBDetection == 0) return;
  m_BBMarkStyle = m_bb_mgr_p->BB_QueryStyle();
  Post("WARNNING! Use BBM specified BB mark style, this should normally only be for RE-PROGRAMMING!\n");
  Post("Please NOT insert programmed chips and blank chips together!\n");
  switch (m_BBMarkStyle) {
    case BBMARK_TABLE:
      Post("BBM Use BBMARK_TABLE BB mark style\n");
      break;
    case BBMARK_PAGECHECK:
      Post("BBM Use BBMARK_PAGECHECK BB mark style\n");
      break;
    case BBMARK_DEFAULT:
      Post("BBM Use BBMARK_DEFAULT BB mark style\n");
      if (m_devparms_p->flags3 & 0x80u) Post("value 0x00 of BB mark means bad block, otherwise good block\n");
      break;
    default:
      Raise(EXC_CONFIG, __LINE__, "Error: Unknown BB MARK STYLE");
  }
}

void StdNand::QuillfastGate() {
  u32 v = 0;
  // Each Initialize decides for its own job: a reason of an earlier job does not carry over.
  bDisable_QF = false;
  if (m_bSkipFreePages || m_bSkipLastFreeSpace) {
    Post("Disable QF as Skip Free Pages enabled.\n");
    bDisable_QF = true;
  }
  u32 nprog = m_bb_mgr_p->NumBlocksProgGet();
  for (u32 b = 0; b < nprog; ++b) {
    if (m_flash_api_p->BlockEnableGet(1, (u32)(b + m_BlockEnableOffset)) && QueryExpOnChipECCState((int)b) != 0) {
      Post("Disable QF as On-Chip ECC enabled.\n");
      bDisable_QF = true;
      break;
    }
  }
  if (DieCount() > 1) {
    Post("Disable QF as Multi-Dies not supported yet\n");
    bDisable_QF = true;
  }
  if (m_flash_api_p->SFValueGet("Disable Quillfast", &v) && v != 0) {
    Post("Disable QF as special feature disabled it\n");
    bDisable_QF = true;
  }
  if (IsSupported(ALG_SUPPORT_QF, nullptr)) {
    Post("WARNNING: Quillfast can't fully support checking BB mark within data file\n");
    Post("Quillfast can be disabled via speical feature [Disable Quillfast]\n");
  }
}

void StdNand::ReadExtraIDs() {
  u32 v = 0;
  m_ExtraIDCount = 0;
  if (!m_flash_api_p->SFValueGet("extra ID: check extra IDs", &v)) return;
  if (v >= 1 && v <= 10) m_ExtraIDCount = v;
  char line[256];
  int len = std::snprintf(line, sizeof line, "check #%d extra IDs: ", (int)m_ExtraIDCount);
  for (u32 n = 1; n <= m_ExtraIDCount; ++n) {
    char name[48];
    std::snprintf(name, sizeof name, "extra ID: %dth ID value", (int)n);
    m_ExtraIDs[n - 1] = 0xFFFF;
    if (m_flash_api_p->SFValueGet(name, &v)) m_ExtraIDs[n - 1] = (u16)v;
    if (len >= 0 && (size_t)len < sizeof line)
      len += std::snprintf(line + len, sizeof line - (size_t)len, "_0x%X", (unsigned)m_ExtraIDs[n - 1]);
  }
  if (m_ExtraIDCount > 0) Post(line);
}

void StdNand::Initialize() {
  dbgprintf("*******StdNand was built at %s*******************\n", __DATE__ " " __TIME__);
  FlashProgAPI* api = m_flash_api_p;
  if (!api) {
    Raise(EXC_INTERNAL, __LINE__, "Initialize without host interface");
    return;
  }
  const DEVPARMS* dp = m_devparms_p;
  u32 v = 0;

  if (!m_PrimaryBadBlockInfo_p) {
    m_PrimaryBadBlockInfo_p = (u8*)api->MemAlloc(m_DevBlocks);
    if (!m_PrimaryBadBlockInfo_p) Raise(EXC_CONFIG, __LINE__, "No enough memory m_PrimaryBadBlockInfo_p");
  }
  if (!m_SecondaryBadBlockInfo_p) {
    m_SecondaryBadBlockInfo_p = (u8*)api->MemAlloc(m_DevBlocks);
    if (!m_SecondaryBadBlockInfo_p) Raise(EXC_CONFIG, __LINE__, "No enough memory m_SecondaryBadBlockInfo_p");
  }

  KVAlgorithm::Initialize();

  if (!m_nand_api_p) m_nand_api_p = NANDHardwareAPI::CreateObj();
  if (!m_nand_api_p || m_nand_api_p->Initialize(api, m_bKnownAdapter) != 0)
    Raise(EXC_INTERNAL, __LINE__, "NandAPI initialize failed");

  ReadMarkSettings();

  u32 n = (dp->flags2 >> 8) & 0xFu;
  m_uSdelayBusyPoll = 50u * ((1u << n) - 1u);
  dbgprintf("m_uSdelayBusyPoll = #%d(uS)\n", (int)m_uSdelayBusyPoll);

  StdNandInterfaceSetUp(*this);

  BadBlockMgr::GetAllBBSchemes();

  if (!m_bb_mgr_p) {
    BadBlockMgr::BB_SCHEME_PARAMS sp;
    sp.dev_blocks = m_DevBlocks;
    sp.img_blocks = m_ImgBlocks;
    sp.pages_per_block = m_PagesPerBlock;
    sp.max_bad_blocks = m_BlkBadMax;
    sp.page_main_words = m_PageMainWords;
    sp.page_spare_words = m_PageSpareWords;
    sp.api_p = api;
    sp.bus_width = dp->bus_width;
    sp.die_avail_start = (u32)m_DieAvailStart;
    sp.die_data_start = (u32)m_DieDataStart;
    sp.die_avail_end = (u32)m_DieAvailEnd;
    sp.die_data_end = (u32)m_DieDataEnd;
    sp.dev_avail_bytes = (u32)m_DevAvailBytes;
    m_bb_mgr_p = BadBlockMgr::Construct(&sp, m_SchemeSFName);
    if (m_bb_mgr_p) {
      const u32 offset = m_bb_mgr_p->GetBadBlockMarkOffset() & 0xFFu;
      // A mark word past the spare area would read good on every block.
      if (offset >= m_PageSpareWords) {
        char msg[120];
        std::snprintf(msg, sizeof msg, "Bad block mark offset #%d of the BBM is beyond the #%d spare words of a page\n",
                      (int)offset, (int)m_PageSpareWords);
        Post(msg);
        Raise(EXC_CONFIG, __LINE__, msg);
        return;
      }
      if (offset != 0) m_BadBlkmarkOffset = offset;
      m_bb_mgr_p->Initialize();
      m_bb_mgr_p->NewImageDataNotify();
      m_bSchemeReady = true;
    }
  }
  if (!m_bSchemeReady) {
    Raise(EXC_CONFIG, __LINE__, "Initialization failed");
    return;
  }

  m_bCheckBBMarkInDataFile = true;
  if (api->SFValueGet("Check BB Marker In DataFile", &v) && v == 0) m_bCheckBBMarkInDataFile = false;

  m_PageErrorBitsSF = 0;
  if (api->SFValueGet("Error bits allowed in one page", &v)) {
    PostF("Error bits allowed in one page=%d", (int)v);
    u16 fpga = m_nand_api_p->m_fpga_version;
    if (v > 14 && fpga != 0xF116 && fpga != 0xF117)
      Raise(EXC_CONFIG, __LINE__, "Error bits allowed per page exceeds maximum of 14");
    if (v > 254) {
      if (m_nand_api_p->HasBitErrRecords())
        Post("We don't check SF <Error bits allowed in one page>");
      else
        Raise(EXC_CONFIG, __LINE__, "Error bits allowed per page exceeds maximum of 254");
    }
    if (v > kStdNandMaxCountedBits)
      PostF("Error bits allowed in one page: counts above %d cannot be told apart; %d applies",
            (int)kStdNandMaxCountedBits, (int)kStdNandMaxCountedBits);
    m_PageErrorBitsSF = v;
  }
  m_PageErrorBitsAllowed = StdNandPageAllowance(m_PageErrorBitsSF);

  m_bForceOTPBlankCheck = api->SFValueGet("Force OTP Blank Check", &v) && v != 0;
  if (m_bForceOTPBlankCheck) dbgprintf("Force OTP Blank Check Enabled \n");

  m_BBHandlingType = 1;
  if (api->SFValueGet("Bad block handling type", &v)) m_BBHandlingType = v;
  if (m_BBHandlingType == 0)
    dbgprintf("Erase Bad Blocks will be allowed in EraseFullDevice as None BBM selected.\n");

  m_bFill00InitialBB = false;
  if (api->SFValueGet("Fill00 to Initial BB", &v) && v != 0) {
    if (api->JobTypeGet() != 1) {
      Raise(EXC_CONFIG, __LINE__, "\"Fill00 to Initial BB\" can only be used in Program Job");
    } else {
      m_bFill00InitialBB = true;
      dbgprintf("For intial bad blocks, Fill main area of the pages which exist BB mark to 0x00\n");
    }
  }

  for (u32 i = 0; i < STDNAND_SOCKETS; ++i) m_DutDataReg_p[i] = Reg16(api->FPGARegAddrGet(13 + i));

  m_ReadyBit = 0x40;
  if (dp->flags1 & (1u << 23)) {
    m_ReadyBit = (u16)(1u << ((dp->flags1 >> 20) & 0x7u));
    dbgprintf("Ready Bit status is 0x%X\n", (unsigned)m_ReadyBit);
  }

  ReadVerifySettings();

  if (!m_pNewBadBlockPage) {
    m_pNewBadBlockPage = (u8*)api->MemAlloc(m_PageBytes);
    if (!m_pNewBadBlockPage) Raise(EXC_CONFIG, __LINE__, "No enough memory m_pNewBadBlockPage");
  }
  if (m_pNewBadBlockPage) std::memset(m_pNewBadBlockPage, 0xFF, m_PageBytes);

  ReadFreePageSettings();
  ReadStyleSettings();

  u32 dies = DieCount();
  if (!m_die_info_p) {
    if (dies > 1) {
      Raise(EXC_CONFIG, __LINE__, "Error: No die info while die numbers > 1");
    } else {
      g_StdNandBuiltInDies = new NandDieInfo[2]();
      g_StdNandBuiltInDies[0].die_device_id = dp->device_id;
      g_StdNandBuiltInDies[0].die_ce_pin = m_pinCE;
      g_StdNandBuiltInDies[0].die_first_block = 0;
      g_StdNandBuiltInDies[0].die_last_block = m_DevBlocks - 1;
      m_die_info_p = g_StdNandBuiltInDies;
    }
  }
  dbgprintf("bad block detection is #%d\n", (int)m_BBDetection);
  dbgprintf("StdNand::Initialize DieNumber = #%d\n", (int)dies);
  if (dp->flags3 & 0x1000u) dbgprintf("SUBTRACT_STARTBLK for die block translate = true\n");
  if (dp->flags3 & 0x4u) dbgprintf("Force ZNII to use std mode\n");
  if (m_PageBytes % 4 != 0) dbgprintf("Warnning, pagesize = #%dB not 4bytes aligned!\n", (int)m_PageBytes);
  if (m_bb_mgr_p->BBMDisturbBlankCheck())
    dbgprintf("BBMDisturbBlankCheck return true, Please note it might not work properly while multi-die "
              "supportted!\n");

  int preprog = m_bb_mgr_p->GetNumBlocksPreProg();
  if (preprog > 0) {
    // The blocks the record names as deselected are selected again before it goes.
    PreProgVeriBlocksFlagRestore();
    FreeHost(m_pPreProgFlags);
    m_pPreProgFlags = (u8*)api->MemAlloc((u32)preprog + 5u);
    if (!m_pPreProgFlags) Raise(EXC_CONFIG, __LINE__, "No enough memory m_pPreProgFlags");
    if (m_pPreProgFlags) std::memset(m_pPreProgFlags, 0, (u32)preprog + 5u);
    dbgprintf("#%d blocks needs to be pre-programmed!\n", preprog);
  }

  Post("While an addressed error report, The address is formatted as:\n");
  Post("BITS[31~12] == block index, BITS[11 ~ 0] == page index with in the block\n");

  m_bNoSafetyIDCheck = false;
  if (api->SFValueGet("forcely close safety ID check", &v) && v != 0) {
    m_bNoSafetyIDCheck = true;
    Post("safety ID check(what is designed to make sure the chip is properly working while detect BB) had been "
         "forcely closed, NOT recommend!\n");
  }

  m_bHardwareECC = api->SFValueGet("Hardware ECC", &v) && v == 1;

  QuillfastGate();
  ReadExtraIDs();
}

// The engine object: construction, destruction, small operations and bus helpers.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "StdNand.h"
#include "cpu.h"
#include "dbgport.h"

// Builds and tears down the engine object and gives the rest of the engine its basic device
// access. A CreateObj form takes a pool block and runs a constructor in it; that constructor
// copies the parameters with InitFromParams, then CtorInit derives the mark position, data masks
// and page sizes from them. The hardware interface and the bad-block scheme start out null, so the
// pin, command and address helpers may run only once the hardware interface has been set. Errors
// go through Raise and log text through Post, and both have a fallback for when no host interface
// is registered. The destructor returns what the object owns, each kind of memory to the allocator
// it came from.
bool bDisable_QF = false;

// Seven entries are given; the language sets the other 26 to zero. The table is not const, so a
// change to it stays in force for the whole module.
u16 default_BBmark_16bitsmallpage[33] = {2, 0, 0, 0, 0, 0, 15};

const char* const strSFVerfiyAfterProg = "Verify After Programming";
const char* const strSFVerfiyLevel = "Verify Level";

// Index 13 is adapter Q917; the last two leave pin code 179 alone.
const u32 kStdNandKnownAdapters[24] = {
    901, 902, 903, 904, 905, 906, 907, 908, 909, 910, 911, 912,
    913, 914, 915, 916, 918, 919, 920, 921, kAdapterQ917, 922, kAdapterNoPin179a, kAdapterNoPin179b,
};

namespace {
// Exact match against the table, with no ranges. The answer becomes m_bKnownAdapter, which decides
// whether the constructor without pins may be used at all.
bool IsKnownAdapter(u32 adapter) {
  for (u32 a : kStdNandKnownAdapters)
    if (a == adapter) return true;
  return false;
}
}  // namespace

// ---- Construction -----------------------------------------------------------

void StdNand::InitFromParams(StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                             u64 die_avail_start, u64 die_data_start, u64 die_avail_end, u64 die_data_end,
                             u64 dev_avail_bytes, bool use8bit_marking) {
  // Every constructor path passes through here before CtorInit. Scalars are copied, so params may
  // be a temporary, but otp, dies and the scheme name are kept as pointers and must outlive their
  // use by the engine.
  m_bb_mgr_p = nullptr;
  m_nand_api_p = nullptr;
  m_AleStyle = params->ale_style;
  m_DevBlocks = params->dev_blocks;
  m_ImgBlocks = params->img_blocks;
  m_BlkBadMax = params->max_bad_blocks;
  m_DieAvailStart = die_avail_start;
  m_DieDataStart = die_data_start;
  m_DevAvailBytes = dev_avail_bytes;
  m_DieAvailEnd = die_avail_end;
  m_DieDataEnd = die_data_end;
  m_BlockEnableOffset = params->block_enable_offset;
  // All bits set, the largest u64, so the initial value cannot be mistaken for stream position 0.
  m_QFStreamPos = ~(u64)0;
  m_pOTPInfo = otp;
  m_PagesPerBlock = params->pages_per_block;
  m_PageMainWords = params->page_main_words;
  m_PageSpareWords = params->page_spare_words;
  m_PageWords = 0;
  m_PageBytes = 0;
  m_read_timeout = params->read_timeout;
  m_busy_timeout = params->busy_timeout;
  m_WaitStates = params->wait_states;
  m_PageErrorBitsAllowed = 0;
  m_PageErrorBitsSF = 0;
  for (u32& left : m_BlockErrorBitsLeft) left = 0xFFFFFFFFu;
  m_pinCE = params->pinCE;
  m_pinWE = params->pinWE;
  m_pinOE = params->pinOE;
  m_pinALE = params->pinALE;
  m_pinCLE = params->pinCLE;
  m_pinSE = params->pinSE;
  m_SchemeSFName = params->scheme_name;
  m_DataCompMask = 0;
  // Bit 6 of the NAND status byte reads 1 when the device is ready.
  m_ReadyBit = 0x40;
  // Read from the base class's device parameters, so the FlashAlg64 constructor must have stored
  // them already. CtorInit then picks masks and the mark offset by this width.
  m_DataWidth = m_devparms_p->bus_width;
  m_BadBlkmarkOffset = 0;
  m_BBMarkCompMask = 0;
  m_VerifyPageStep = 1;
  m_bUse8BitBadBlockMarking = use8bit_marking;
  m_bKnownAdapter = false;
  m_bCheckBBMarkInDataFile = true;
  m_bSchemeReady = false;
  m_bVerifyAfterProg = false;
  m_bResetBeforeProgram = false;
  m_bResetBeforeRead = false;
  m_bForceOTPBlankCheck = false;
  m_bReadDone = false;
  m_bImageMarksDone = false;
  m_PrimaryBadBlockInfo_p = nullptr;
  m_SecondaryBadBlockInfo_p = nullptr;
  m_MarkBadResult = 2;
  m_NewBadBlockCount = nullptr;
  m_NewBadBlockList = nullptr;
  m_pNewBadBlockPage = nullptr;
  m_NewBadBlockPages = 0;
  m_pInitialBBInfo = nullptr;
  m_DisabledDuts = 0;
  m_die_info_p = dies;
  m_FirstOpFlags = 0;
  m_BBHandlingType = 0;
  m_bFill00InitialBB = false;
  m_pPageFreeStatus = nullptr;
  m_pBlockLastFreeSpaceBgnPage = nullptr;
  m_bSkipFreePages = false;
  m_bSkipLastFreeSpace = false;
  m_uSdelayBusyPoll = 0;
  m_BBMarkStyle = BBMARK_DEFAULT;
  m_BBDetection = 0;
  m_pPreProgFlags = nullptr;
  m_ChipECCState = 0xF0;
  m_bHardwareECC = false;
  m_bNoSafetyIDCheck = false;
  m_ExtraIDCount = 0;
  for (u16& id : m_ExtraIDs) id = 0xFFFF;
  m_InterleavedProgState = kInterleavedProgNone;
  m_pOpBuf = nullptr;
}

// Runs after CtorInit, when the two socket arrays already exist. They are released before the
// raise because C++ does not run the destructor of an object whose constructor throws.
void StdNand::CheckQ917() {
  if (m_devparms_p->adapter_no == kAdapterQ917 && m_pinSE != 0xA9) {
    ReleaseCtorArrays();
    Raise(EXC_INTERNAL, __LINE__, "m_pinSE must be A9 on adapter Q917");
  }
}

// Clearing the pointers makes a second call, or a later destructor run, harmless, since delete[]
// on null does nothing.
void StdNand::ReleaseCtorArrays() {
  delete[] m_NewBadBlockList;
  m_NewBadBlockList = nullptr;
  delete[] m_NewBadBlockCount;
  m_NewBadBlockCount = nullptr;
}

// Widens the nine-field set to the full one. Fields the short set lacks stay zero, and so do the
// die limits and the available byte count. The pins can only be filled in for an adapter in the
// known table; any other adapter raises.
StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParams* params, bool use8bit_marking)
    : FlashAlg64(parms, pins, sectors) {
  m_algo_type = ALGO_TYPE_STDNAND;
  StdNandParamsPins full = {};
  full.dev_blocks = params->dev_blocks;
  full.img_blocks = params->img_blocks;
  full.pages_per_block = params->pages_per_block;
  full.max_bad_blocks = params->max_bad_blocks;
  full.page_main_words = params->page_main_words;
  full.page_spare_words = params->page_spare_words;
  full.ale_style = params->ale_style;
  full.read_timeout = params->read_timeout;
  full.busy_timeout = params->busy_timeout;
  // Set before InitFromParams, which copies it to m_pinCE. The other pins wait until CtorInit has
  // looked up the adapter.
  full.pinCE = 8;
  InitFromParams(&full, nullptr, nullptr, 0, 0, 0, 0, 0, use8bit_marking);
  CtorInit();
  if (m_bKnownAdapter) {
    m_pinALE = 165;
    m_pinCLE = 164;
    // 169 is 0xA9, the value CheckQ917 demands, so this form passes that rule without calling it.
    m_pinSE = 169;
    m_pinWE = 166;
    m_pinOE = 167;
  } else {
    ReleaseCtorArrays();
    Raise(EXC_INTERNAL, __LINE__, "Obsolete ctor used; please use Parameterset with Pins");
  }
}

// Delegates with neither OTP description nor die table. The work is done in the form that takes
// both, so a change there reaches this one too.
StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                 u32 die_avail_start, u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 dev_avail_bytes,
                 bool use8bit_marking)
    : StdNand(parms, pins, sectors, params, nullptr, nullptr, die_avail_start, die_data_start, die_avail_end,
              die_data_end, dev_avail_bytes, use8bit_marking) {}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, NAND_OTP_Info* otp,
                 u32 die_avail_start, u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 dev_avail_bytes,
                 bool use8bit_marking)
    : StdNand(parms, pins, sectors, params, otp, nullptr, die_avail_start, die_data_start, die_avail_end,
              die_data_end, dev_avail_bytes, use8bit_marking) {}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, NAND_OTP_Info* otp,
                 NandDieInfo* dies, u32 die_avail_start, u32 die_data_start, u32 die_avail_end, u32 die_data_end,
                 u32 dev_avail_bytes, bool use8bit_marking)
    : FlashAlg64(parms, pins, sectors) {
  // Must come before CtorInit, which ORs the pool flag into m_algo_type; a plain assignment
  // afterwards would wipe that flag.
  m_algo_type = ALGO_TYPE_STDNAND;
  InitFromParams(params, otp, dies, die_avail_start, die_data_start, die_avail_end, die_data_end, dev_avail_bytes,
                 use8bit_marking);
  CtorInit();
  CheckQ917();
}

// The 64-bit form: die limits arrive as u64 and the caller chooses the algorithm type. The base
// class gets a null sector table and the geometry comes in as sector groups, so code using sectors
// must allow for either source.
StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                 NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type, u64 die_avail_start,
                 u64 die_data_start, u64 die_avail_end, u64 die_data_end, u64 dev_avail_bytes, bool use8bit_marking)
    : FlashAlg64(parms, pins, nullptr) {
  m_algo_type = type;
  m_sector_groups_p = groups;
  m_devparms64_p = parms64;
  InitFromParams(params, otp, dies, die_avail_start, die_data_start, die_avail_end, die_data_end, dev_avail_bytes,
                 use8bit_marking);
  CtorInit();
  CheckQ917();
}

// Depends on the values InitFromParams stored, such as data width, marking style and page words.
// It also resets many members again, so a value given to one of those between the two calls would
// be lost.
void StdNand::CtorInit() {
  dbgprintf("StdNand CtorInit\n");
  m_algo_type |= ALGO_TYPE_IN_POOL;
  m_BBHandlingType = 0;
  m_bFill00InitialBB = false;
  m_pPageFreeStatus = nullptr;
  m_pBlockLastFreeSpaceBgnPage = nullptr;
  m_BBMarkStyle = BBMARK_DEFAULT;
  m_BBDetection = 0;
  m_pPreProgFlags = nullptr;
  m_bNoSafetyIDCheck = false;
  m_bReadDone = false;
  m_pInitialBBInfo = nullptr;
  m_uSdelayBusyPoll = 0;
  m_ExtraIDCount = 0;
  m_InterleavedProgState = kInterleavedProgNone;
  m_pOpBuf = nullptr;
  m_PageErrorBitsAllowed = 0;
  m_PageErrorBitsSF = 0;
  m_PrimaryBadBlockInfo_p = nullptr;
  m_SecondaryBadBlockInfo_p = nullptr;
  m_ChipECCState = 0xF0;

  const DEVPARMS* dp = m_devparms_p;
  // Bit 15 says the device table gives an explicit mark position and the low 15 bits hold it.
  // 0x8005 gives offset 5, and 0x8000 gives offset 0, which the flag keeps apart from "not given".
  if (dp->bb_mark_pos & 0x8000u) {
    m_BadBlkmarkOffset = dp->bb_mark_pos & 0x7FFFu;
    // On an 8-bit bus the upper byte of each 16-bit word carries no device data, so its bits are
    // set in the mask.
    m_DataCompMask = m_DataWidth == 8 ? 0xFF00 : 0;
  } else if (m_DataWidth == 8) {
    m_BadBlkmarkOffset = 5;
    m_DataCompMask = 0xFF00;
  } else if (m_bUse8BitBadBlockMarking) {
    m_BadBlkmarkOffset = 2;
    m_DataCompMask = 0;
  } else {
    m_BadBlkmarkOffset = 0;
    m_DataCompMask = 0;
  }
  m_BBMarkCompMask = m_DataCompMask;

  m_bResetBeforeProgram = (dp->flags2 & 0x1u) != 0;
  m_bResetBeforeRead = (dp->flags2 & 0x4u) != 0;
  m_bKnownAdapter = IsKnownAdapter(dp->adapter_no);

  // The trailing parentheses zero both arrays: four counts of 0 and four null list pointers, one
  // per socket.
  m_NewBadBlockCount = new u32[STDNAND_SOCKETS]();
  m_NewBadBlockList = new u32*[STDNAND_SOCKETS]();

  m_PageWords = m_PageMainWords + m_PageSpareWords;
  // Page sizes are counted in bus-width words. 1024 + 32 words on a 16-bit bus give 1056 words and
  // 2112 bytes; 2048 + 64 on an 8-bit bus give 2112 words and also 2112 bytes.
  m_PageBytes = m_PageWords * (dp->bus_width / 8u);
}

// Returns null when the pool has no block, and then no constructor runs, so callers must test the
// result. The other forms follow the same pattern and differ only in the constructor they pick.
StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParams* params,
                            bool use8bit_marking) {
  void* block = LM_Phapi::AlignedObjGet(sizeof(StdNand), alignof(StdNand));
  if (!block) return nullptr;
  return new (block) StdNand(parms, pins, sectors, params, use8bit_marking);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                            u32 die_avail_start, u32 die_data_start, u32 die_avail_end, u32 die_data_end,
                            u32 dev_avail_bytes, bool use8bit_marking) {
  void* block = LM_Phapi::AlignedObjGet(sizeof(StdNand), alignof(StdNand));
  if (!block) return nullptr;
  return new (block) StdNand(parms, pins, sectors, params, die_avail_start, die_data_start, die_avail_end,
                             die_data_end, dev_avail_bytes, use8bit_marking);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                            NAND_OTP_Info* otp, u32 die_avail_start, u32 die_data_start, u32 die_avail_end,
                            u32 die_data_end, u32 dev_avail_bytes, bool use8bit_marking) {
  void* block = LM_Phapi::AlignedObjGet(sizeof(StdNand), alignof(StdNand));
  if (!block) return nullptr;
  return new (block) StdNand(parms, pins, sectors, params, otp, die_avail_start, die_data_start, die_avail_end,
                             die_data_end, dev_avail_bytes, use8bit_marking);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                            NAND_OTP_Info* otp, NandDieInfo* dies, u32 die_avail_start, u32 die_data_start,
                            u32 die_avail_end, u32 die_data_end, u32 dev_avail_bytes, bool use8bit_marking) {
  void* block = LM_Phapi::AlignedObjGet(sizeof(StdNand), alignof(StdNand));
  if (!block) return nullptr;
  return new (block) StdNand(parms, pins, sectors, params, otp, dies, die_avail_start, die_data_start,
                             die_avail_end, die_data_end, dev_avail_bytes, use8bit_marking);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                            NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type,
                            u64 die_avail_start, u64 die_data_start, u64 die_avail_end, u64 die_data_end,
                            u64 dev_avail_bytes, bool use8bit_marking) {
  void* block = LM_Phapi::AlignedObjGet(sizeof(StdNand), alignof(StdNand));
  if (!block) return nullptr;
  return new (block) StdNand(parms, pins, groups, params, otp, dies, parms64, type, die_avail_start, die_data_start,
                             die_avail_end, die_data_end, dev_avail_bytes, use8bit_marking);
}

// The built-in die entry made by Initialize (freed here; a given table is the caller's).
extern NandDieInfo* g_StdNandBuiltInDies;

// The language calls this form only when a constructor throws inside a placement new. Both
// arguments hold the same address, because the matching operator new returns the block unchanged.
void StdNand::operator delete(void* p, void* block) {
  (void)p;
  LM_Phapi::AlignedBufFree(block);
}

StdNand::~StdNand() {
  dbgprintf("StdNand dtor\n");
  // A job ended without a power-down leaves the host's block selection as it found it.
  StdNand::PreProgVeriBlocksFlagRestore();
  // Pool blocks go back last-in first-out: the scheme was taken after the hardware interface.
  if (m_bb_mgr_p) {
    m_bb_mgr_p->DeleteObj();
    m_bb_mgr_p = nullptr;
  }
  if (m_nand_api_p) {
    m_nand_api_p->DeleteObj();
    m_nand_api_p = nullptr;
  }
  // FreeHost skips null blocks and clears the pointer. These blocks belong to the host allocator
  // and must not be mixed with the new[] arrays below.
  FreeHost(m_PrimaryBadBlockInfo_p);
  FreeHost(m_SecondaryBadBlockInfo_p);
  FreeHost(m_pNewBadBlockPage);
  FreeHost(m_pPageFreeStatus);
  FreeHost(m_pBlockLastFreeSpaceBgnPage);
  FreeHost(m_pPreProgFlags);
  FreeHost(m_pOpBuf);
  delete[] m_NewBadBlockList;
  m_NewBadBlockList = nullptr;
  delete[] m_NewBadBlockCount;
  m_NewBadBlockCount = nullptr;
  // Whoever fills m_pInitialBBInfo must allocate it with new[], not through the host interface.
  delete[] m_pInitialBBInfo;
  m_pInitialBBInfo = nullptr;
  if (m_die_info_p && m_die_info_p == g_StdNandBuiltInDies) {
    delete[] g_StdNandBuiltInDies;
    g_StdNandBuiltInDies = nullptr;
  }
  // Both pointers are only dropped here, because a table or OTP description handed in by the
  // caller is not owned.
  m_die_info_p = nullptr;
  m_pOTPInfo = nullptr;
}

// ---- Small operations ------------------------------------------------------

AlgorithmTypes::ALGO_TYPE_E StdNand::AlgoTypeGet() { return (ALGO_TYPE_E)(m_algo_type & 0xFFFFu); }

bool StdNand::IsSupported(ALG_SUPPORT_QUERY_E query, void** out) {
  // The output is cleared before any query is looked at, so a caller never reads a stale pointer,
  // whatever the answer.
  if (out) *out = nullptr;
  if (query == ALG_SUPPORT_BASIC) return true;
  if (query == ALG_SUPPORT_QF) {
    // The constructors leave this pointer null, so a Quillfast query made before it is set raises.
    // The return matters only if Raise comes back.
    if (!m_nand_api_p) {
      Raise(EXC_INTERNAL, __LINE__, nullptr);
      return false;
    }
    bool qf = m_nand_api_p->IsQFSupported();
    // The module-wide switch can only take support away; it cannot grant what the hardware
    // interface denies.
    return bDisable_QF ? false : qf;
  }
  return false;
}

// Issues no protection command of its own. It puts the selection back to die 0 and reports a pass,
// as do the two section-protection methods below.
OP_RESULT_E StdNand::Protect() {
  dbgprintf("StdNand::Protect()\n");
  SwitchToDie(0, nullptr);
  return OP_PASS;
}

OP_RESULT_E StdNand::VerifySecProt() {
  SwitchToDie(0, nullptr);
  return OP_PASS;
}

OP_RESULT_E StdNand::ReadSecProt() {
  SwitchToDie(0, nullptr);
  return OP_PASS;
}

// ---- Bus helpers -------------------------------------------------------------

void StdNand::CmdCycle(u8 cmd) {
  // CLE must be high during the write for the device to latch the byte as a command, and low again
  // before any address or data cycle. The command is zero-extended, so the upper byte of the gang
  // word is 0.
  m_nand_api_p->SetCLE(true);
  GangWrite(cmd);
  m_nand_api_p->SetCLE(false);
}

void StdNand::AddrCycle(const u8* bytes) {
  // Reads exactly four bytes, so the caller must supply an entry for each socket even when some
  // are unused. Each is widened to the 16-bit form AddrWriteSet takes.
  unsigned short addr[STDNAND_SOCKETS] = {bytes[0], bytes[1], bytes[2], bytes[3]};
  m_nand_api_p->AddrWriteSet(addr);
}

void StdNand::CeSet(u32 level) { m_nand_api_p->PinSet(m_pinCE, (PIN_LEVEL_E)level); }

// Ends with CE low, which on NAND leaves the device selected and ready for the next cycle.
void StdNand::CePulse() {
  CeSet(PIN_HIGH);
  CeSet(PIN_LOW);
}

// One read of the gang address taken from port entry 0; there is no per-socket access here.
u16 StdNand::GangRead() { return Reg16(m_port_addr[0].gang_data).Get(); }

void StdNand::GangWrite(u16 value) { Reg16(m_port_addr[0].gang_data).Set(value); }

// One turn of a short pause: 100 ns, so 10 turns between status polls let every
// poll budget outlast the device's longest busy time even at zero wait states.
void StdNand::ShortPause(u32 turns) { CpuPause((u64)turns * 100u); }

void StdNand::Raise(u32 code, u32 line, const char* message) {
  // With a host registered, control normally leaves here. The second call serves the case without
  // one, and there the line number is cut to 16 bits: 70000 would show as 4464.
  if (m_flash_api_p) m_flash_api_p->ExceptionThrow(code, line, STDNAND_FILE, message);
  ExcErrorMsg(code, (unsigned short)line, STDNAND_FILE, message);
}

// Without a host the text goes to the debug port. It is passed as an argument to "%s", so a
// percent sign in it is printed and not read as a format.
void StdNand::Post(const char* text) {
  if (m_flash_api_p)
    m_flash_api_p->Post2EvtLog(text);
  else
    dbgprintf("%s", text);
}

void StdNand::PostF(const char* format, ...) {
  // Longer messages are cut to 511 characters plus the terminator, which vsnprintf writes in
  // either case.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Post(text);
}

// Bits 8 to 11 of flags3 hold the die count less one, so the result runs from 1 to 16. A value of
// 0x300 gives 3 + 1 = 4 dies, and a zero field means a single die.
u32 StdNand::DieCount() const { return ((m_devparms_p->flags3 >> 8) & 0xFu) + 1u; }

// Platform binding: host registration, errors, logging, control bits and the pool.
#include "LM_Phapi.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cpu.h"
#include "dbgport.h"

#define LM_FILE "LM_Phapi"

bool LM_Phapi::m_initialized = false;
FlashProgAPI* LM_Phapi::m_flashapi_p = nullptr;
BadBlockMgr* LM_Phapi::m_BBMgr_p = nullptr;
KVAlgorithm* LM_Phapi::m_KVAlg_p = nullptr;

namespace {
const int kMaxInitCallbacks = 10;
void (*InitializeCallBacks[kMaxInitCallbacks])() = {};
int nNumInitCB = 0;
char buf[1000];
u32 ms_clock_last = 0;
u32 ms_clock_wrap = 0;

struct MallocRecord {
  uptr block;
  u32 line;
  char file[100];
};
struct DynPtrArray {
  MallocRecord** items;
  u16 count;
};
DynPtrArray MallocInfo = {nullptr, 0};

const u32 kFpgaAddress = 0xFA400000u;
const u32 kCs0Base = 0x100, kCs0Option = 0x104, kCs3Base = 0x118, kCs3Option = 0x11C;
const u32 kSprImmr = 638;

u32 ImmrBase() { return CpuSprRead(kSprImmr) & 0xFFFF0000u; }
bool SameUpper12(u32 a, u32 b) { return (a & 0xFFF00000u) == (b & 0xFFF00000u); }

// The two-branch raise of the binding: through the host when registered,
// otherwise a line on the debug port.
void RaiseOrPrint(unsigned int code, unsigned short line, const char* message) {
  LM_Phapi::ExceptionThrow(code, line, LM_FILE, message);
}
}  // namespace

LM_Phapi theLM_Phapi;

LM_Phapi::LM_Phapi()
    : m_ws_detected(8), m_board_type(0), m_single_skt_base(0), m_gang_skt_base(0), m_cmp_data_reg(0),
      m_cmp_mask_reg(0), m_dbg_to_evtlog(false), m_skt_fail() {}

LM_Phapi::~LM_Phapi() {
  if (MallocInfo.items) {
    for (u16 i = 0; i < MallocInfo.count; ++i) delete MallocInfo.items[i];
    delete[] MallocInfo.items;
  }
  MallocInfo.items = nullptr;
  MallocInfo.count = 0;
}

void LM_Phapi::Initialize() {
  FlashProgAPI* api = m_flashapi_p;
  if (!api) return;  // needs a registered host
  m_dut_ctrl_reg_p = Reg16(api->FPGARegAddrGet(6));
  m_fpga_ctrl_reg_p = Reg16(api->FPGARegAddrGet(5));
  m_nand_mode_reg_p = Reg16(api->FPGARegAddrGet(26));
  m_fpga_ver_reg_p = Reg32(api->FPGARegAddrGet(12));
  m_scope_reg_p = Reg16((m_dut_ctrl_reg_p.Addr() & 0xFFFF0000u) + 0x0C);
  m_single_skt_base = api->SingleSktBaseAddrGet();
  m_gang_skt_base = api->GangSktBaseAddrGet();
  m_cmp_data_reg = api->CompareDataAddrGet();
  m_cmp_mask_reg = api->CompareMaskAddrGet();
  m_osc_ctrl_reg_p = Reg32(api->FPGARegAddrGet(8));
  m_osc_freq_reg_p = Reg32(api->FPGARegAddrGet(21));

  u32 immr = ImmrBase();
  u32 cs3_base = Reg32(immr + kCs3Base).Get();
  u32 cs0_base = Reg32(immr + kCs0Base).Get();
  if (SameUpper12(cs3_base, kFpgaAddress)) {
    m_board_type = 1;
    m_ws_detected = (Reg32(immr + kCs3Option).Get() >> 4) & 0xF;
  } else if (SameUpper12(cs0_base, kFpgaAddress)) {
    m_board_type = 2;
    m_ws_detected = (Reg32(immr + kCs0Option).Get() >> 4) & 0xF;
  } else {
    m_board_type = 0;
    ExceptionThrow(EXC_BOARD_TYPE, __LINE__, LM_FILE, "unable to determine Controller Board type");
  }

  u32 value = 0;
  if (api->SFValueGet("Debug Messages in Eventlog", &value)) m_dbg_to_evtlog = (value != 0);
  SocketFailStatusClear();
  m_initialized = true;
  for (int i = 0; i < nNumInitCB; ++i) {
    dbgprintf("LM_Phapi: InitializeCallBack_%i\n", i);
    if (InitializeCallBacks[i]) InitializeCallBacks[i]();
  }
}

void LM_Phapi::LMRegisterAPI(FlashProgAPI* api) {
  if (!api) return;
  m_flashapi_p = api;
  if (!m_initialized) theLM_Phapi.Initialize();
}

void LM_Phapi::ExceptionThrow(unsigned int code, unsigned short line, const char* file, const char* message) {
  if (m_flashapi_p) m_flashapi_p->ExceptionThrow(code, line, file, message);
  if (message)
    dbgprintf("Error at %s line %d: %s\n", file, line, message);
  else
    dbgprintf("Error at %s line %d\n", file, line);
}

void LM_Phapi::InitCallbackSet(void (*cb)()) {
  if (nNumInitCB < kMaxInitCallbacks) {
    InitializeCallBacks[nNumInitCB++] = cb;
  } else {
    dbgprintf("LM_Phapi::InitCallbackSet: Max exceeded\n");
  }
}

u32 LM_Phapi::ClockMS() {
  u32 t = CpuClock();
  if (ms_clock_last > t) ms_clock_wrap += 4294967u;
  ms_clock_last = t;
  return t / 1000u + ms_clock_wrap;
}

void LM_Phapi::RegisterAPI(BadBlockMgr* mgr) { m_BBMgr_p = mgr; }

// ---- Aligned buffer pool --------------------------------------------------

namespace {
alignas(16) unsigned char PsHeapBuff[kAlignedPoolBytes];
unsigned char* pPsElements[kAlignedPoolMaxBlocks + 1];
int pPSCurPtrNum = 0;

unsigned char* PadTo4(unsigned char* p) {
  uptr v = (uptr)p;
  return (unsigned char*)((v + 3u) & ~(uptr)3u);
}
}  // namespace

void* LM_Phapi::AlignedBufGet(unsigned int size) {
  if (pPSCurPtrNum == 0) pPsElements[0] = PadTo4(PsHeapBuff);
  if (pPSCurPtrNum >= kAlignedPoolMaxBlocks) {
    RaiseOrPrint(EXC_POOL_FULL, __LINE__, "too many elements allocated");
    return nullptr;
  }
  unsigned char* start = pPsElements[pPSCurPtrNum];
  if (size == 0) size = 1;
  unsigned char* pool_end = PsHeapBuff + kAlignedPoolBytes;
  if ((size_t)(pool_end - start) < size || PadTo4(start + size) > pool_end) {
    char msg[48];
    std::snprintf(msg, sizeof msg, "unable to alloc %d bytes", (int)size);
    RaiseOrPrint(EXC_POOL_FULL, __LINE__, msg);
    return nullptr;
  }
  ++pPSCurPtrNum;
  pPsElements[pPSCurPtrNum] = PadTo4(start + size);
  return start;
}

void LM_Phapi::AlignedBufFree(void*) {
  if (pPSCurPtrNum > 0) --pPSCurPtrNum;
}

void* LM_Phapi::AlignedObjGet(unsigned int size, unsigned int align) {
  if (align <= 4) return AlignedBufGet(size);
  unsigned char* p = (unsigned char*)AlignedBufGet(size + align - 4);
  if (!p) return nullptr;
  uptr v = (uptr)p;
  return (void*)((v + align - 1) & ~(uptr)(align - 1));
}

int LM_Phapi::AlignedBufCount() { return pPSCurPtrNum; }

// ---- FPGA and socket control bits -----------------------------------------

u16 LM_Phapi::ActiveDUTMaskGet() { return (u16)((m_dut_ctrl_reg_p.Get() >> 12) & 0xF); }

u16 LM_Phapi::ActiveSocketMaskGet() {
  u16 dut = ActiveDUTMaskGet();
  u16 skt = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i)
    if (dut & (1u << i)) skt |= (u16)(1u << (MAX_SOCKET_NUM - 1 - i));
  return skt;
}

bool LM_Phapi::ActiveReadDUTGet(unsigned short* dut) {
  *dut = (unsigned short)(((m_dut_ctrl_reg_p.Get() >> 8) & 0x3) + 1);
  return (m_fpga_ctrl_reg_p.Get() & 0x200) != 0;
}

bool LM_Phapi::ActiveReadSocketGet(unsigned short* socket) {
  unsigned short dut = 0;
  bool single = ActiveReadDUTGet(&dut);
  *socket = (unsigned short)(5 - dut);
  return single;
}

void LM_Phapi::SetGangSktMode(unsigned short mask) {
  if (mask > 15) RaiseOrPrint(EXC_ARG_RANGE, __LINE__, nullptr);
  m_fpga_ctrl_reg_p &= (u16)~0x200u;
  m_dut_ctrl_reg_p = (u16)((m_dut_ctrl_reg_p.Get() & 0x0FFF) | ((mask & 0xF) << 12));
}

void LM_Phapi::SetSingleSktMode(unsigned short dut) {
  if (dut > 4) RaiseOrPrint(EXC_ARG_RANGE, __LINE__, nullptr);
  m_fpga_ctrl_reg_p |= (u16)0x200u;
  u16 v = (u16)(m_dut_ctrl_reg_p.Get() & ~0xF300u);
  if (dut != 0) {
    unsigned idx = (unsigned)(dut - 1) % 4u;
    v = (u16)(v | (idx << 8) | (1u << (12 + idx)));
  }
  m_dut_ctrl_reg_p = v;
}

namespace {
void SetBit16(const Reg16& r, u16 bit, bool on) {
  if (on)
    r |= bit;
  else
    r &= (u16)~bit;
}
void SetBit32(const Reg32& r, u32 bit, bool on) {
  if (on)
    r |= bit;
  else
    r &= ~bit;
}
}  // namespace

void LM_Phapi::SetNandLegacyMode(bool on) { SetBit16(m_nand_mode_reg_p, 0x10, on); }
void LM_Phapi::EnableHWByteSwap(bool on) { SetBit16(m_dut_ctrl_reg_p, 0x800, on); }

void LM_Phapi::EnableAddressShift(bool on) {
  bool swap = (m_dut_ctrl_reg_p.Get() & 0x800) != 0;
  SetBit16(m_nand_mode_reg_p, 0x2, swap ? on : !on);
}

void LM_Phapi::Set32BitAddressShift(int n) {
  m_nand_mode_reg_p &= (u16)~0x402u;
  if (n == 1) m_nand_mode_reg_p |= (u16)0x400u;
  else if (n == 0) m_nand_mode_reg_p |= (u16)0x2u;
}

void LM_Phapi::SetGNGWSBit(bool on) { SetBit16(m_fpga_ctrl_reg_p, 0x80, on); }
void LM_Phapi::ScopePinSet(bool on) { SetBit16(m_scope_reg_p, 0x80, on); }

void LM_Phapi::OSC_Control_A31(bool on, AlgorithmTypes::OSC_FREQ_E code) {
  if (on) {
    SetBit32(m_osc_ctrl_reg_p, 0x80000000u, false);
    m_osc_freq_reg_p = (m_osc_freq_reg_p.Get() & ~0x00FF0000u) | (((u32)code & 0xFF) << 16);
    SetBit16(m_fpga_ctrl_reg_p, 0x1000, true);
  } else {
    SetBit16(m_fpga_ctrl_reg_p, 0x1000, false);
    SetBit32(m_osc_ctrl_reg_p, 0x80000000u, true);
  }
}

u16 LM_Phapi::FPGAVerGet() { return (u16)(m_fpga_ver_reg_p.Get() & 0xFFFF); }

u32 LM_Phapi::ChipSelectOptionAddr() const { return ImmrBase() + (m_board_type == 1 ? kCs3Option : kCs0Option); }

void LM_Phapi::SetFPGAAccessWS(int ws) {
  if (m_board_type == 0) {
    RaiseOrPrint(EXC_BOARD_TYPE, __LINE__, "unknown Controller Board type");
    return;
  }
  u32 value;
  if (ws == -1) {
    value = m_ws_detected;
  } else if (ws < 0 || ws > 15) {
    RaiseOrPrint(EXC_ARG_RANGE, __LINE__, nullptr);
    return;
  } else {
    value = (u32)ws;
  }
  Reg32 option(ChipSelectOptionAddr());
  option = (option.Get() & ~0xF0u) | ((value & 0xF) << 4);
  if (m_board_type == 1 && (option.Get() & 0x8000u)) {
    dbgprintf("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n");
    option &= ~0x8000u;
  }
}

void LM_Phapi::SocketFailStatusSet(AlgorithmTypes::DEV_OP_E op, unsigned char mask, unsigned long long address) {
  for (int i = 0; i < MAX_SOCKET_NUM; ++i)
    if (mask & (1u << i)) m_skt_fail[i] = {op, address};
}

void LM_Phapi::SocketFailStatusGet(int nDUT, AlgorithmTypes::DEV_OP_E& op, unsigned long long& address) {
  if (nDUT < 0) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_FILE, "assert failed: nDUT>=0");
    return;
  }
  if (nDUT >= MAX_SOCKET_NUM) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_FILE, "assert failed: nDUT<MAX_SOCKET_NUM");
    return;
  }
  op = m_skt_fail[nDUT].op;
  address = m_skt_fail[nDUT].address;
}

void LM_Phapi::SocketFailStatusClear() {
  for (auto& e : m_skt_fail) e = {AlgorithmTypes::NOFAILURE, 0};
}

// ---- Global functions -----------------------------------------------------

void LM_PhapiEnsureInit() {
  if (!LM_Phapi::m_initialized && LM_Phapi::m_flashapi_p) theLM_Phapi.Initialize();
}

void ExcErrorMsg(unsigned int code, unsigned short line, const char* file, const char* message) {
  if (!LM_Phapi::m_flashapi_p) {
    LM_Phapi::ExceptionThrow(code, line, file, message);  // prints only
    return;
  }
  LM_PhapiEnsureInit();
  LM_Phapi::m_flashapi_p->ExceptionThrow(code, line, file, message);
}

int SysEvtChk() {
  if (!LM_Phapi::m_flashapi_p) return 0;
  LM_PhapiEnsureInit();
  return LM_Phapi::m_flashapi_p->SysEvtChk();
}

namespace {
void PostChunk(const char* text) {
  if (!LM_Phapi::m_flashapi_p) return;
  LM_PhapiEnsureInit();
  LM_Phapi::m_flashapi_p->Post2EvtLog(text);
}
}  // namespace

void Post2EvtLog(const char* text) {
  if (!text || !LM_Phapi::m_flashapi_p) return;
  const size_t kChunk = 85;
  size_t len = std::strlen(text);
  char* copy = new char[len + 1];
  std::memcpy(copy, text, len + 1);
  char* piece = copy;
  while (piece) {
    char* brk = std::strchr(piece, '\n');
    if (!brk) brk = std::strchr(piece, '\r');
    char* next = nullptr;
    if (brk) {
      while (*brk == '\n' || *brk == '\r') *brk++ = '\0';
      next = brk;
    }
    size_t rest = std::strlen(piece);
    char* p = piece;
    while (rest > kChunk) {
      char saved = p[kChunk];
      p[kChunk] = '\0';
      PostChunk(p);
      p[kChunk] = saved;
      p += kChunk;
      rest -= kChunk;
    }
    if (rest > 0) PostChunk(p);
    piece = next;
  }
  delete[] copy;
}

int zn_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (LM_Phapi::m_initialized && theLM_Phapi.m_dbg_to_evtlog)
    Post2EvtLog(buf);
  else
    DbgPortWrite(buf);
  return n;
}

u32 SingleSktBaseAddrGet() {
  LM_PhapiEnsureInit();
  return theLM_Phapi.SingleSktBaseAddrGet();
}
u32 GangSktBaseAddrGet() {
  LM_PhapiEnsureInit();
  return theLM_Phapi.GangSktBaseAddrGet();
}
u16 ActiveDUTMaskGet() {
  LM_PhapiEnsureInit();
  return theLM_Phapi.ActiveDUTMaskGet();
}
u16 ActiveSocketMaskGet() {
  LM_PhapiEnsureInit();
  return theLM_Phapi.ActiveSocketMaskGet();
}
void ScopePinSet(bool on) {
  LM_PhapiEnsureInit();
  theLM_Phapi.ScopePinSet(on);
}

// ---- Allocation tracking --------------------------------------------------

void AddMallocInfo(void* block, int line, const char* file) {
  MallocRecord* rec = new MallocRecord();
  rec->block = (uptr)block;
  rec->line = (u32)line;
  std::strncpy(rec->file, file ? file : "", sizeof rec->file - 1);
  rec->file[sizeof rec->file - 1] = '\0';
  MallocRecord** items = new MallocRecord*[MallocInfo.count + 1];
  for (u16 i = 0; i < MallocInfo.count; ++i) items[i] = MallocInfo.items[i];
  items[MallocInfo.count] = rec;
  delete[] MallocInfo.items;
  MallocInfo.items = items;
  ++MallocInfo.count;
}

void RemoveMallocInfo(void* block) {
  for (u16 i = 0; i < MallocInfo.count; ++i) {
    if (MallocInfo.items[i]->block != (uptr)block) continue;
    MallocRecord* rec = MallocInfo.items[i];
    for (u16 k = i; k + 1 < MallocInfo.count; ++k) MallocInfo.items[k] = MallocInfo.items[k + 1];
    MallocInfo.items[MallocInfo.count - 1] = nullptr;
    --MallocInfo.count;
    delete rec;
    return;
  }
}

void DumpMallocInfo() {
  dbgprintf("DumpMallocInfo:\n");
  for (u16 i = 0; i < MallocInfo.count; ++i) {
    const MallocRecord* r = MallocInfo.items[i];
    dbgprintf("MALLOC: p=0x%X, %s line %d\n", (unsigned)r->block, r->file, (int)r->line);
  }
}

int MallocInfoCount() { return MallocInfo.count; }

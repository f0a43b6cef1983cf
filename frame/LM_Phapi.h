// The module's binding to its platform: the host object, FPGA control bits,
// socket masks, the socket-fail table, errors, logging and the aligned buffer pool.
#pragma once
#include "AlgTypes.h"
#include "FlashProgAPI.h"
#include "bus.h"

class BadBlockMgr;
class KVAlgorithm;

#define MAX_SOCKET_NUM 4

// The pool holds the engine, its hardware interface and the scheme. 14336 bytes on
// the 32-bit target; a 64-bit build's objects are larger (pointers, vtables), so the
// pool grows with the pointer size there.
constexpr unsigned kAlignedPoolBytes = sizeof(void*) <= 4 ? 14336u : 14336u * 2u;
constexpr int kAlignedPoolMaxBlocks = 14;

class LM_Phapi {
 public:
  LM_Phapi();
  ~LM_Phapi();

  void Initialize();
  static void LMRegisterAPI(FlashProgAPI* api);
  static void ExceptionThrow(unsigned int code, unsigned short line, const char* file, const char* message);
  static void InitCallbackSet(void (*cb)());
  static u32 ClockMS();
  static void RegisterAPI(BadBlockMgr* mgr);
  u32 SingleSktBaseAddrGet() const { return m_single_skt_base; }
  u32 GangSktBaseAddrGet() const { return m_gang_skt_base; }

  // Aligned buffer pool (last in, first out).
  static void* AlignedBufGet(unsigned int size);
  static void AlignedBufFree(void* block);
  static int AlignedBufCount();
  // A pool block for an object of the given alignment: on the 32-bit target
  // (align <= 4) exactly AlignedBufGet; wider alignments take a little more.
  static void* AlignedObjGet(unsigned int size, unsigned int align);

  // FPGA and socket control bits.
  u16 ActiveDUTMaskGet();
  u16 ActiveSocketMaskGet();
  bool ActiveReadDUTGet(unsigned short* dut);
  bool ActiveReadSocketGet(unsigned short* socket);
  void SetGangSktMode(unsigned short mask);
  void SetSingleSktMode(unsigned short dut);
  void SetNandLegacyMode(bool on);
  void EnableHWByteSwap(bool on);
  void EnableAddressShift(bool on);
  void Set32BitAddressShift(int n);
  void SetGNGWSBit(bool on);
  void ScopePinSet(bool on);
  void OSC_Control_A31(bool on, AlgorithmTypes::OSC_FREQ_E code);
  u16 FPGAVerGet();
  void SetFPGAAccessWS(int ws);

  // Socket-fail table, one entry per DUT index.
  void SocketFailStatusSet(AlgorithmTypes::DEV_OP_E op, unsigned char mask, unsigned long long address);
  void SocketFailStatusGet(int nDUT, AlgorithmTypes::DEV_OP_E& op, unsigned long long& address);
  void SocketFailStatusClear();

  u32 m_ws_detected;
  u32 m_board_type;
  Reg16 m_dut_ctrl_reg_p;
  Reg16 m_fpga_ctrl_reg_p;
  Reg32 m_osc_ctrl_reg_p;
  Reg32 m_osc_freq_reg_p;
  Reg16 m_nand_mode_reg_p;
  Reg32 m_fpga_ver_reg_p;
  Reg16 m_scope_reg_p;
  u32 m_single_skt_base;
  u32 m_gang_skt_base;
  u32 m_cmp_data_reg;
  u32 m_cmp_mask_reg;
  bool m_dbg_to_evtlog;
  struct SktFail {
    AlgorithmTypes::DEV_OP_E op;
    u64 address;
  } m_skt_fail[MAX_SOCKET_NUM];

  static bool m_initialized;
  static FlashProgAPI* m_flashapi_p;
  static BadBlockMgr* m_BBMgr_p;
  static KVAlgorithm* m_KVAlg_p;

 private:
  u32 ChipSelectOptionAddr() const;
};

extern LM_Phapi theLM_Phapi;

// Runs the lazy initialisation when a host is registered and it has not run yet.
void LM_PhapiEnsureInit();

// Raises through the host (does not return); before a host is registered it
// only prints on the debug port and returns.
void ExcErrorMsg(unsigned int code, unsigned short line, const char* file, const char* message);
int SysEvtChk();
void Post2EvtLog(const char* text);
int zn_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
u32 SingleSktBaseAddrGet();
u32 GangSktBaseAddrGet();
u16 ActiveDUTMaskGet();
u16 ActiveSocketMaskGet();
void ScopePinSet(bool on);
void AddMallocInfo(void* block, int line, const char* file);
void RemoveMallocInfo(void* block);
void DumpMallocInfo();
int MallocInfoCount();

// Assertion raise: EXC_ASSERT with "assert failed: " and the expression.
#define LM_ASSERT(expr, file) \
  do { if (!(expr)) ExcErrorMsg(EXC_ASSERT, (unsigned short)__LINE__, file, "assert failed: " #expr); } while (0)

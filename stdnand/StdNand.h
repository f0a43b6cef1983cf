// The standard NAND engine: the module's one algorithm object.
#pragma once
#include "BadBlockMgr.h"
#include "DevTables.h"
#include "FlashAlg64.h"
#include "ImagePageInfo.h"
#include "bus.h"

class NANDHardwareAPI;
struct NAND_API_PARMS;

#define STDNAND_FILE "stdnand"
#define STDNAND_SOCKETS 4

// Parameter set of the obsolete constructor: the first nine fields of StdNandParamsPins.
struct StdNandParams {
  u32 dev_blocks;
  u32 img_blocks;
  u32 pages_per_block;
  u32 max_bad_blocks;
  u32 page_main_words;
  u32 page_spare_words;
  u32 ale_style;
  u32 read_timeout;
  u32 busy_timeout;
};

// One die of a multi-die device.
struct NandDieInfo {
  u32 die_device_id;
  PIN_NAME_E die_ce_pin;
  u32 die_first_block;
  u32 die_last_block;
};

// One OTP area entry.
struct NAND_OTP_Entry {
  u32 otp_sector;
  u32 otp_block;
  u32 otp_page;
  u32 otp_column;
};

// OTP area description a device file may pass to the engine.
struct NAND_OTP_Info {
  u32 otp_entry_count;
  u8 otp_prefix_count;
  u8 otp_prefix_cmds[14];
  u8 otp_flags;  // bit 0: read confirm follows the address; bit 1: program confirm follows the data
  u8 otp_read_confirm_cmd;
  u8 otp_prog_confirm_cmd;
  u32 otp_reserved[2];
  const NAND_OTP_Entry* otp_entries;
};

// NAND command bytes.
enum NAND_CMD_E : u8 {
  NAND_CMD_READ_MAIN_ARRAY = 0x00,
  NAND_CMD_READ_CONFIRM = 0x30,
  NAND_CMD_READ_SPARE = 0x50,
  NAND_CMD_ERASE_SETUP = 0x60,
  NAND_CMD_ERASE_CONFIRM = 0xD0,
  NAND_CMD_PROGRAM_SETUP = 0x80,
  NAND_CMD_PROGRAM_CONFIRM = 0x10,
  NAND_CMD_READ_STATUS = 0x70,
  NAND_CMD_READ_ID = 0x90,
  NAND_CMD_RESET = 0xFF,
};

// Module-wide state.
extern bool bDisable_QF;
extern u16 default_BBmark_16bitsmallpage[33];
extern const char* const strSFVerfiyAfterProg;
extern const char* const strSFVerfiyLevel;

class StdNand : public FlashAlg64 {
 public:
  // ---- Construction ----
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParams* params, bool use8bit_marking);
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, u32 die_avail_start,
          u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 dev_avail_bytes, bool use8bit_marking);
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, NAND_OTP_Info* otp,
          u32 die_avail_start, u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 dev_avail_bytes,
          bool use8bit_marking);
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, NAND_OTP_Info* otp,
          NandDieInfo* dies, u32 die_avail_start, u32 die_data_start, u32 die_avail_end, u32 die_data_end,
          u32 dev_avail_bytes, bool use8bit_marking);
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params, NAND_OTP_Info* otp,
          NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type, u64 die_avail_start, u64 die_data_start,
          u64 die_avail_end, u64 die_data_end, u64 dev_avail_bytes, bool use8bit_marking);

  static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParams* params,
                            bool use8bit_marking);
  static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                            u32 die_avail_start, u32 die_data_start, u32 die_avail_end, u32 die_data_end,
                            u32 dev_avail_bytes, bool use8bit_marking);
  static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                            NAND_OTP_Info* otp, u32 die_avail_start, u32 die_data_start, u32 die_avail_end,
                            u32 die_data_end, u32 dev_avail_bytes, bool use8bit_marking);
  static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params,
                            NAND_OTP_Info* otp, NandDieInfo* dies, u32 die_avail_start, u32 die_data_start,
                            u32 die_avail_end, u32 die_data_end, u32 dev_avail_bytes, bool use8bit_marking);
  static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                            NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type,
                            u64 die_avail_start, u64 die_data_start, u64 die_avail_end, u64 die_data_end,
                            u64 dev_avail_bytes, bool use8bit_marking);

  static void* operator new(size_t size, void* block) { (void)size; return block; }
  // A constructor that raises gives its pool block back.
  static void operator delete(void* p, void* block);
  // The object lives in a pool block; KVAlgorithm::AlgorithmDestruct releases it.
  static void operator delete(void* p) { (void)p; }

  // ---- KVAlgorithm interface replacements ----
  void Initialize() override;
  ALGO_TYPE_E AlgoTypeGet() override;
  void PowerUp() override;
  void PowerDown() override;
  bool IDCheck() override;
  OP_RESULT_E BlankCheck() override;
  OP_RESULT_E Erase() override;
  OP_RESULT_E Protect() override;

  using FlashAlg64::Program;
  using FlashAlg64::Verify;
  using FlashAlg64::Read;

  // ---- AlgImagePaging interface, slots 1..7 ----
  ~StdNand() override;
  OP_RESULT_E Program(ImagePageInfo& impi) override;
  OP_RESULT_E Verify(ImagePageInfo& impi) override;
  OP_RESULT_E VerifySecProt() override;
  OP_RESULT_E Read(ImagePageInfo& impi) override;
  bool IsSupported(ALG_SUPPORT_QUERY_E query, void** out) override;
  OP_RESULT_E ReadSecProt() override;

  // ---- Engine slots 8..28 ----
  virtual void SetUpPrePowerUp();
  virtual void SetUpPostPowerUp();
  virtual OP_RESULT_E ProgStatusCheck();
  virtual OP_RESULT_E GetProgResult(u32 block, u32* die_blocks, u32 page);
  virtual int EraseBlock(u32 block, u32* die_blocks, u32* msg_blocks);
  virtual int ProgramBlock_Std(ImagePageInfo& impi, u32 block, u32* die_blocks);
  virtual int ProgramBlock_SM(ImagePageInfo& impi, u32 block, u32* die_blocks);
  virtual int VerifyBlock_Std(ImagePageInfo& impi, u32 block, u32* die_blocks);
  virtual int VerifyBlock_SM(ImagePageInfo& impi, u32 block, u32* die_blocks);
  virtual OP_RESULT_E PreProgVeriBlocks();
  virtual void PreProgVeriBlocksFlagRestore();
  virtual OP_RESULT_E BlankCheckOTP();
  virtual OP_RESULT_E ProgramOTP(ImagePageInfo& impi);
  virtual OP_RESULT_E VerifyOTP(ImagePageInfo& impi);
  virtual OP_RESULT_E ReadOTP(ImagePageInfo& impi);
  virtual bool BlockNumTranslate(u32 block, u32* phys_blocks, u32* die_blocks, u32* die_indexes);
  virtual bool MisCompare(DEV_OP_E op, u8 mask, u32 address, u16 value);
  virtual bool CheckDieExist(u32 die, u32* die_indexes);
  virtual bool SwitchToDie(u32 die, u32* die_indexes);
  virtual int GetBBMarkPages(int block);
  virtual int GetRealBBMarkPage(int block, int n);

  // ---- Construction tail and small operations ----
  void CtorInit();
  void SetChipECC(u8 state) { m_ChipECCState = state; }
  void InitAPIParams(NAND_API_PARMS* p);

  // ---- Device primitives ----
  static u32 DeviceAddrCompute(u32 block, u32 page) { return (block << 12) | page; }
  int BusyWait(int polls, DEV_OP_E op, int address, bool report);
  int BlkAddSet(u8 cmd, bool wait, u32 block, u32* die_blocks, u32 page, u32 polls, bool row_only);
  int BlkAddSet(u8 cmd, bool wait, u32 block, u32 page, u32 polls, bool row_only);
  int ResetDie();
  int ResetDevice();
  bool SetDutsState(u32 wanted);
  void DisableAllDutsExcept(int keep, bool* disabled);
  void EnableDutsExcept(int skip, bool* disabled);
  static u16 GetSocketEnumFromWord(u16 socket) { return socket <= 4 ? socket : 0; }
  void GetDutsValue(u16* out);
  u8 QueryExpOnChipECCState(int block);
  int CreatePseudoImagePageInfo(ImagePageInfo& q, int block, int page);
  void DestroyPseudoImagePageInfo(ImagePageInfo& q);
  static int GetNum512bPages(int bytes) { return (bytes + 511) / 512; }
  // Read set-up of one page for verify, read, blank check and Quillfast; returns 0
  // or fail_code. blank_check leaves out the second read confirm.
  int PageReadSetup(u32 block, u32* die_blocks, u32 page, int fail_code, bool blank_check);
  u32 DieCount() const;
  // Address bytes of a page per socket for the address style, with `column` in place of
  // the zero columns; returns the cycle count (0 for a style above 7) and the first row cycle.
  u32 AddrBytesBuild(const u32* die_blocks, u32 page, u32 column, u8 out[5][STDNAND_SOCKETS], u32* row_start);

  // ---- ID check ----
  bool IDCheckLoop(int count);

  // ---- Bad-block scan, marks and fills ----
  int BadBlockMemUpdate(u8* table);
  void AddNewBadBlocksToTable(u8* table);
  bool IsBlockBad(u32 socket, u32 block);
  u16 SpecialBBmarkCompare(const u16* table);
  void CheckImageBadBlkmark(u32 words, u8** data, BadBlockMgr::DATA_MODE_E mode, u32 block, u32 page,
                            const u16* table);
  void FillBadBlock();
  void MarkBadBlock();
  void WriteNewBadBlocks();
  void SetBadBlockMarks();

  // ---- Program ----
  OP_RESULT_E Program_Std(ImagePageInfo& impi);
  OP_RESULT_E Program_SM(ImagePageInfo& impi);
  int PageProgramDut(int socket, u32 block, u32* die_blocks, u32 page, u8* data, u32 words);
  void PageProgramGang(u8* data, u32 words);
  void PageProgramSet(u8** data, u32 words);
  u8 CheckDutlife(BadBlockMgr::DATA_MODE_E mode, const u8** pages);
  void GenerateDevAddr(u32* die_blocks, u32 page, u32* out);

  // ---- Free-page skipping ----
  int CheckBlockFreePages(ImagePageInfo& impi, u32 block);
  bool SkipPageAsFree(u32 block, u32 page);
  int CheckPageFree(u8* data, u32 block, u32 page, u16 words);

  // ---- Verify and bit-error allowances ----
  OP_RESULT_E Verify_Std(ImagePageInfo& impi);
  OP_RESULT_E Verify_SM(ImagePageInfo& impi);
  int PageVerifyGang(u32 block, u32 page, u8* data, u32 words);
  int PageVerifySet(u32 block, u32 page, u8** data, u32 words);
  u16 ProcessVerifyBitFail(u32 block, u32 page, u16 mask, int* counts);

  // ---- Blank check and erase ----
  OP_RESULT_E BlankCheck_Std();
  OP_RESULT_E BlankCheck_SM();
  OP_RESULT_E EraseFullDevice();
  OP_RESULT_E EraseUsingBBM();

  // ---- Quillfast ----
  int QF_Seek(u64 position, int& fill, int& required, u32& bram_addr);
  OP_RESULT_E PV_QF(ImagePageInfo& impi, DEV_OP_E op);

  // ---- Sector geometry of a logical block (words); false when unknown ----
  bool SectorGeometryGet(u32 block, u64& start, u32& length);

  // ---- Bus helpers ----
  void CmdCycle(u8 cmd);
  // One address cycle: byte n goes to socket n (FPGA bit order).
  void AddrCycle(const u8* bytes);
  void CeSet(u32 level);
  void CePulse();
  u16 GangRead();
  void GangWrite(u16 value);
  void CmpDataSet(u16 value) { Reg16(m_cmp_data_addr).Set(value); }
  void CmpMaskSet(u16 value) { Reg16(m_cmp_mask_addr).Set(value); }
  u16 CmpDataGet() const { return Reg16(m_cmp_data_addr).Get(); }
  u16 CmpMaskGet() const { return Reg16(m_cmp_mask_addr).Get(); }
  static void ShortPause(u32 turns);
  // Raise through the host (does not return while a host is registered).
  void Raise(u32 code, u32 line, const char* message);
  // One event-log post, formatted first.
  void PostF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Post(const char* text);

  // ---- Members, in order ----
  BadBlockMgr* m_bb_mgr_p;
  NANDHardwareAPI* m_nand_api_p;
  u32 m_AleStyle;
  u32 m_DevBlocks;
  u32 m_ImgBlocks;
  u32 m_BlkBadMax;
  u64 m_DieAvailStart;
  u64 m_DieDataStart;
  u64 m_DevAvailBytes;
  u64 m_DieAvailEnd;
  u64 m_DieDataEnd;
  u64 m_BlockEnableOffset;
  u64 m_QFStreamPos;
  NAND_OTP_Info* m_pOTPInfo;
  u32 m_PagesPerBlock;
  u32 m_PageMainWords;
  u32 m_PageSpareWords;
  u32 m_PageWords;
  u32 m_PageBytes;
  u32 m_read_timeout;
  u32 m_busy_timeout;
  u32 m_WaitStates;
  u32 m_PageErrorBitsAllowed;
  u32 m_PageErrorBitsSF;
  u32 m_BlockErrorBitsLeft[STDNAND_SOCKETS];
  PIN_NAME_E m_pinCE;
  PIN_NAME_E m_pinWE, m_pinOE, m_pinALE, m_pinCLE;
  PIN_NAME_E m_pinSE;
  const char* m_SchemeSFName;
  u16 m_DataCompMask;
  u16 m_ReadyBit;
  u8 m_DataWidth;
  u32 m_BadBlkmarkOffset;
  u16 m_BBMarkCompMask;
  u8 m_VerifyPageStep;
  u8 m_bUse8BitBadBlockMarking;
  u8 m_bKnownAdapter;
  u8 m_bCheckBBMarkInDataFile;
  u8 m_bSchemeReady;
  u8 m_bVerifyAfterProg;
  u8 m_bResetBeforeProgram;
  u8 m_bResetBeforeRead;
  u8 m_bForceOTPBlankCheck;
  u8 m_bReadDone;
  u8 m_bImageMarksDone;
  u8* m_PrimaryBadBlockInfo_p;
  u8* m_SecondaryBadBlockInfo_p;
  Reg16 m_DutDataReg_p[STDNAND_SOCKETS];
  u32 m_MarkBadResult;
  u32* m_NewBadBlockCount;
  u32** m_NewBadBlockList;
  u8* m_pNewBadBlockPage;
  u32 m_NewBadBlockPages;
  u8* m_pInitialBBInfo;
  u32 m_DisabledDuts;
  NandDieInfo* m_die_info_p;
  u8 m_FirstOpFlags;
  u32 m_BBHandlingType;
  u8 m_bFill00InitialBB;
  u8* m_pPageFreeStatus;
  u16* m_pBlockLastFreeSpaceBgnPage;
  u8 m_bSkipFreePages, m_bSkipLastFreeSpace;
  u32 m_uSdelayBusyPoll;
  BBMARK_STYLE_E m_BBMarkStyle;
  u32 m_BBDetection;
  u8* m_pPreProgFlags;
  u8 m_ChipECCState;
  u8 m_bHardwareECC;
  u8 m_bNoSafetyIDCheck;
  u32 m_ExtraIDCount;
  u16 m_ExtraIDs[10];
  // Program passes since power-up: none, all interleaved-verified, or some page not.
  u8 m_InterleavedProgState;
  // Host block of the step in progress (fill page, mark pattern, pre-programmed
  // block, pseudo request): freed when the step ends, at the next step's start or
  // by the destructor, so a raise inside a step leaves nothing behind.
  u8* m_pOpBuf;
  u8* OpBufGet(u32 bytes) {
    FreeHost(m_pOpBuf);
    m_pOpBuf = static_cast<u8*>(m_flash_api_p->MemAlloc(bytes));
    return m_pOpBuf;
  }
  void OpBufFree() { FreeHost(m_pOpBuf); }

 private:
  // Members common to the constructor forms.
  void InitFromParams(StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies, u64 die_avail_start,
                      u64 die_data_start, u64 die_avail_end, u64 die_data_end, u64 dev_avail_bytes,
                      bool use8bit_marking);
  void CheckQ917();
  // A constructor that raises leaves no arrays behind.
  void ReleaseCtorArrays();
  // Initialize helpers.
  void ReadMarkSettings();
  void ReadVerifySettings();
  void ReadFreePageSettings();
  void ReadStyleSettings();
  void QuillfastGate();
  void ReadExtraIDs();
  // Scan helpers.
  bool SafetyIDCheck(int block);
  int OwnMarkScan(u8* table);
  int TableStyleScan();
  int PageCheckStyleScan();
  int SchemePageReadSetup(u32 block, u32* die_blocks, u32 page, bool table_style);
  bool ScanPagesGet(u16** pages, u32 n, const char* const* messages);
  void ScanPagesFree(u16** pages, u32 n);
  void HandOverToScheme(u8* table, bool power_up);
  template <class T>
  void FreeHost(T*& block) {
    if (block && m_flash_api_p) m_flash_api_p->MemFree(block);
    block = nullptr;
  }
};

enum : u8 { kInterleavedProgNone = 0, kInterleavedProgAll = 1, kInterleavedProgPartial = 2 };

// Adapter numbers the engine knows (legacy pin mode).
extern const u32 kStdNandKnownAdapters[24];
constexpr u32 kAdapterQ917 = 917;
// Adapters that leave pin code 179 alone at power-up.
constexpr u32 kAdapterNoPin179a = 1917;
constexpr u32 kAdapterNoPin179b = 1918;

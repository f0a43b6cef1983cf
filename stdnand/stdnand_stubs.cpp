// Placeholder bodies of the engine's program, verify, read, blank-check, erase,
// OTP, Quillfast and pre-programmed-block operations.
#include "StdNand.h"

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"

OP_RESULT_E StdNand::Program(ImagePageInfo&) { return OP_NOT_SUPPORTED; }
OP_RESULT_E StdNand::Verify(ImagePageInfo&) { return OP_NOT_SUPPORTED; }
OP_RESULT_E StdNand::Read(ImagePageInfo&) { return OP_NOT_SUPPORTED; }
OP_RESULT_E StdNand::BlankCheck() { return OP_NOT_SUPPORTED; }
OP_RESULT_E StdNand::Erase() { return OP_NOT_SUPPORTED; }

OP_RESULT_E StdNand::ProgStatusCheck() { return OP_PASS; }
OP_RESULT_E StdNand::GetProgResult(u32, u32*, u32) { return OP_PASS; }
int StdNand::EraseBlock(u32, u32*, u32*) { return 0; }
int StdNand::ProgramBlock_Std(ImagePageInfo&, u32, u32*) { return 0; }
int StdNand::ProgramBlock_SM(ImagePageInfo&, u32, u32*) { return 0; }
int StdNand::VerifyBlock_Std(ImagePageInfo&, u32, u32*) { return 0; }
int StdNand::VerifyBlock_SM(ImagePageInfo&, u32, u32*) { return 0; }
OP_RESULT_E StdNand::PreProgVeriBlocks() { return OP_PASS; }
void StdNand::PreProgVeriBlocksFlagRestore() {}
OP_RESULT_E StdNand::BlankCheckOTP() { return OP_PASS; }
OP_RESULT_E StdNand::ProgramOTP(ImagePageInfo&) { return OP_PASS; }
OP_RESULT_E StdNand::VerifyOTP(ImagePageInfo&) { return OP_PASS; }
OP_RESULT_E StdNand::ReadOTP(ImagePageInfo&) { return OP_PASS; }

OP_RESULT_E StdNand::Program_Std(ImagePageInfo&) { return OP_NOT_SUPPORTED; }
OP_RESULT_E StdNand::Program_SM(ImagePageInfo&) { return OP_NOT_SUPPORTED; }
int StdNand::PageProgramDut(int socket, u32 block, u32* die_blocks, u32 page, u8* data, u32 words) {
  bool saved[STDNAND_SOCKETS];
  CeSet(PIN_HIGH);
  DisableAllDutsExcept(socket, saved);
  CeSet(PIN_HIGH);
  CeSet(PIN_LOW);
  const u32 polls = m_devparms_p->prog_polls;
  int result = 0;
  if (BlkAddSet(NAND_CMD_PROGRAM_SETUP, false, block, die_blocks, page, polls, false)) {
    result = 2;
  } else if (m_flash_api_p->SysEvtChk()) {
    result = 1;
  } else {
    PageProgramGang(data, words);
    CmdCycle(NAND_CMD_PROGRAM_CONFIRM);
    ShortPause(10);
    BusyWait((int)polls, PROGRAM, (int)(page | block << 12), false);
  }
  for (int i = 0; i < STDNAND_SOCKETS; ++i)
    if (i != socket && saved[i]) m_flash_api_p->SocketStateSet(1, (u32)BadBlockMgr::SocketNumChange(i + 1));
  CeSet(PIN_HIGH);
  CeSet(PIN_LOW);
  return result;
}

void StdNand::PageProgramGang(u8* data, u32 words) {
  if (m_DataWidth == 8)
    m_nand_api_p->DataWriteBuff8(data, words);
  else
    m_nand_api_p->DataWriteBuff16(reinterpret_cast<const unsigned short*>(data), words);
}
void StdNand::PageProgramSet(u8**, u32) {}
u8 StdNand::CheckDutlife(BadBlockMgr::DATA_MODE_E, const u8**) { return 0; }
void StdNand::GenerateDevAddr(u32*, u32, u32*) {}

OP_RESULT_E StdNand::Verify_Std(ImagePageInfo&) { return OP_NOT_SUPPORTED; }
OP_RESULT_E StdNand::Verify_SM(ImagePageInfo&) { return OP_NOT_SUPPORTED; }
int StdNand::PageVerifyGang(u32, u32, u8*, u32) { return 0; }
int StdNand::PageVerifySet(u32, u32, u8**, u32) { return 0; }
u16 StdNand::ProcessVerifyBitFail(u32, u32, u16 mask, int*) { return mask; }

OP_RESULT_E StdNand::BlankCheck_Std() { return OP_NOT_SUPPORTED; }
OP_RESULT_E StdNand::BlankCheck_SM() { return OP_NOT_SUPPORTED; }
OP_RESULT_E StdNand::EraseFullDevice() { return OP_NOT_SUPPORTED; }
OP_RESULT_E StdNand::EraseUsingBBM() { return OP_NOT_SUPPORTED; }

int StdNand::QF_Seek(u64, int& fill, int& required, u32& bram_addr) {
  fill = required = 0;
  bram_addr = 0;
  return 1;
}
OP_RESULT_E StdNand::PV_QF(ImagePageInfo&, DEV_OP_E) { return OP_NOT_SUPPORTED; }

bool StdNand::SectorGeometryGet(u32, u64& start, u32& length) {
  start = 0;
  length = 0;
  return false;
}

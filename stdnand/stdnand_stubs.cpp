// Placeholder bodies of the engine's blank-check, erase, OTP, Quillfast and
// pre-programmed-block operations.
#include "StdNand.h"

OP_RESULT_E StdNand::BlankCheck() { return OP_NOT_SUPPORTED; }
OP_RESULT_E StdNand::Erase() { return OP_NOT_SUPPORTED; }

int StdNand::EraseBlock(u32, u32*, u32*) { return 0; }
OP_RESULT_E StdNand::PreProgVeriBlocks() { return OP_PASS; }
void StdNand::PreProgVeriBlocksFlagRestore() {}
OP_RESULT_E StdNand::BlankCheckOTP() { return OP_PASS; }
OP_RESULT_E StdNand::ProgramOTP(ImagePageInfo&) { return OP_PASS; }
OP_RESULT_E StdNand::VerifyOTP(ImagePageInfo&) { return OP_PASS; }
OP_RESULT_E StdNand::ReadOTP(ImagePageInfo&) { return OP_PASS; }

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

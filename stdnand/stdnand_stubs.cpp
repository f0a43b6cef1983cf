// Placeholder bodies of the engine's Quillfast operations.
#include "StdNand.h"

int StdNand::QF_Seek(u64, int& fill, int& required, u32& bram_addr) {
  fill = required = 0;
  bram_addr = 0;
  return 1;
}
OP_RESULT_E StdNand::PV_QF(ImagePageInfo&, DEV_OP_E) { return OP_NOT_SUPPORTED; }

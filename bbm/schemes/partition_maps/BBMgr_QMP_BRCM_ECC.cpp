#include "BBMgr_QMP_BRCM_ECC.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_QMP_BRCM_ECC, "QMP with BRCM ECC", 0xe7, "..\\BBMgr_QMPBRCMECC");

BBMgr_QMP_BRCM_ECC::BBMgr_QMP_BRCM_ECC(BB_SCHEME_CTOR_ARGS) : BBMgr_QualcommMPF(BB_SCHEME_CTOR_PASS) {
  dbgprintf("BBMgr_QMP_BRCM_ECC construct\n");
}

BBMgr_QMP_BRCM_ECC::~BBMgr_QMP_BRCM_ECC() { dbgprintf("BBMgr_QMP_BRCM_ECC Destruct()\n"); }

void BBMgr_QMP_BRCM_ECC::Initialize() {
  dbgprintf("BBMgr_QMP_BRCM_ECC Initialize()\n");
  BBMgr_QualcommMPF::Initialize();
}

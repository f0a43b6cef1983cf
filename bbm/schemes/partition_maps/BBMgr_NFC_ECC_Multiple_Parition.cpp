#include "BBMgr_NFC_ECC_Multiple_Parition.h"

#include <new>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"

#define NFCMPF_FILE "BBMgr_NFC_ECC_Multiple_Partition"

BB_SCHEME_UNIT(BBMgr_NFC_ECC_Multiple_Parition, "NFC MPF", 0x81, "..\\BBMgr_NFC_ECC_Multiple_Partition");

BBMgr_NFC_ECC_Multiple_Parition::BBMgr_NFC_ECC_Multiple_Parition(BB_SCHEME_CTOR_ARGS)
    : BBMgr_GenericMPF(BB_SCHEME_CTOR_PASS), m_pNfcBBmark(nullptr) {
  qmp::CheckWordSize(*this, NFCMPF_FILE, __LINE__);
  m_pNfcBBmark = new (std::nothrow) u16[kMarkCodes]();
  if (!m_pNfcBBmark) {
    Raise(EXC_CONFIG, __LINE__, NFCMPF_FILE, "Not Enough Available Memory.");
    return;
  }
  if (m_dev_word_size == 1) {
    m_pNfcBBmark[0] = bbcommon::OwnMarkCode(3);
    m_pNfcBBmark[53] = bbcommon::OwnMarkCode(3);
    m_pNfcBBmark[54] = 15;
  } else {
    m_pNfcBBmark[0] = bbcommon::OwnMarkCode(1);
    m_pNfcBBmark[5] = bbcommon::OwnMarkCode(1);
    m_pNfcBBmark[6] = 15;
  }
}

BBMgr_NFC_ECC_Multiple_Parition::~BBMgr_NFC_ECC_Multiple_Parition() {
  delete[] m_pNfcBBmark;
  m_pNfcBBmark = nullptr;
}

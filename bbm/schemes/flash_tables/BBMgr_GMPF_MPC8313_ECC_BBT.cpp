/*
 * Builds the primary or mirror bad-block table page for a socket in that socket's table buffer.
 * BuildPage sets the signature, version and bad-block entries first, swaps bytes on 16-bit
 * devices, and computes the unit code last.
 */
#include "BBMgr_GMPF_MPC8313_ECC_BBT.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define MPC_FILE "BBMgr_GMPF_MPC8313_ECC_BBT"

BB_SCHEME_UNIT(BBMgr_GMPF_MPC8313_ECC_BBT, "Generic MPF NFC BBT ECC", 0x123, "..\\BBMgr_GMPF_MPC8313_ECC_BBT");

namespace {
const u8 kSigPrimary[4] = {0x42, 0x62, 0x74, 0x30};
const u8 kSigMirror[4] = {0x31, 0x74, 0x62, 0x42};
const u32 kCodeAt = 518, kSigAt = 523;
}  // namespace

BBMgr_GMPF_MPC8313_ECC_BBT::~BBMgr_GMPF_MPC8313_ECC_BBT() { dbgprintf("BBMgr_GMPF_MPC8313_ECC_BBT: dtor\n"); }

void BBMgr_GMPF_MPC8313_ECC_BBT::BuildPage(int s, bool primary) {
  const u32 n = m_page_sz_bytes;
  u8* p = m_pTablePage[s];
  // Version byte 523 + 4 = 527 is the highest fixed position written, so a page needs 528 bytes.
  if (n < 528) {
    Raise(EXC_CONFIG, __LINE__, MPC_FILE, "Page Size is not supported");
    return;
  }
  std::memcpy(p + kSigAt, primary ? kSigPrimary : kSigMirror, 4);
  p[kSigAt + 4] = 0x01;
  MarkEntries(s, p, 512, primary ? 1 : 2);
  if (m_dev_word_size == 2) SwapEndianBuff(p, n);
  // Only unit 0 has a code place; the signature and version at 523 to 527 stay.
  Compute512_MPC8313(p, p + kCodeAt, 0);
  const u8* c = p + kCodeAt;
  Log(1, "ecc-tbl0Check %X %X %X %X   %X %X %X", p[0], p[1], p[2], p[3], c[0], c[1], c[2]);
}

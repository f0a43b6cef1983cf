/*
 * Puts each socket's bad-block map into page 0 of the device's last block and reads such tables
 * back. Initialize reads the partition slots, selects the blocks to program and builds the maps;
 * GetPreProgBlock then names the last block to be written ahead, and PageDataGet swaps its page 0
 * for patched per-socket copies. On read-back, BB_TableAnalyzeResult checks the signature and
 * passes the map bytes on. Slot count and debug value live outside the objects, so one object's
 * settings carry over to the next.
 */
#include "BBMgr_GMPF_NFC_IMX_ECC_BBT.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "TableCommon.h"
#include "dbgport.h"

#define IMXECC_FILE "BBMgr_GMPF_NFC_IMX_ECC_BBT"

BB_SCHEME_UNIT(BBMgr_GMPF_NFC_IMX_ECC_BBT, "Generic MPF NFC_IMX_ECC & BBT", 0xad, "..\\BBMgr_GMPF_NFC_IMX_ECC_BBT");

namespace {
// Shared by every object of the class and kept from one object to the next.
s32 max_partitions = 0;
u32 alg_debug = 0;

const u8 kSigPrimary[4] = {0x42, 0x62, 0x74, 0x30};
const u8 kSigMirror[4] = {0x31, 0x74, 0x62, 0x42};
// Two bits per block, lowest pair first: entry b % 4 clears that block's pair and keeps the other
// three.
const u8 kClearMask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
}  // namespace

// The methods here reach the shared values through these virtual accessors, so a derived class
// that overrides them works on its own storage.
s32& BBMgr_GMPF_NFC_IMX_ECC_BBT::MaxPartitions() const { return max_partitions; }
u32& BBMgr_GMPF_NFC_IMX_ECC_BBT::AlgDebug() const { return alg_debug; }

BBMgr_GMPF_NFC_IMX_ECC_BBT::~BBMgr_GMPF_NFC_IMX_ECC_BBT() { dbgprintf("BBMgr_GMPF_NFC_IMX_ECC_BBT: dtor\n"); }

// When the setting can't be read, the previous value stays, even one read by an earlier object.
void BBMgr_GMPF_NFC_IMX_ECC_BBT::ReadAlgDebug() const {
  u32 v;
  if (m_api_p && m_api_p->SFValueGet("Debug Messages in Eventlog", &v)) AlgDebug() = v;
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::ReadSlots() {
  const u32 D = m_dev_blocks;
  for (u32 j = 0; j < kSlots; ++j) {
    bbtable::ReadSlot(*this, j, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, IMXECC_FILE);
    const char* fault = nullptr;
    // A slot whose Start and End are both 0xFFFFFFFF passes every check. End is inclusive for the
    // overlap test: a Start equal to the previous End is refused, and so is a set Start behind a
    // slot whose End is 0xFFFFFFFF. The u64 sum keeps a large Start plus length from wrapping
    // below D.
    if (m_dwPartEnd[j] > D && m_dwPartEnd[j] != 0xFFFFFFFFu)
      fault = "Partition End Address exceeds device size.";
    else if (m_dwPartEnd[j] < m_dwPartStart[j])
      fault = "Partition Start address exceeds end address.";
    else if (j >= 1 && m_dwPartStart[j] != 0xFFFFFFFFu && m_dwPartStart[j] <= m_dwPartEnd[j - 1])
      fault = "Partition overlap.";
    else if (m_dwPartStart[j] != 0xFFFFFFFFu && (u64)m_dwPartStart[j] + m_dwPartLength[j] > D)
      fault = "Partition length exceeds device size.";
    if (fault) {
      Raise(EXC_CONFIG, __LINE__, IMXECC_FILE, fault);
      return;
    }
  }
  // The result is the highest used index plus one, so slot 2 as the last used one gives 3.
  for (u32 j = 0; j < kSlots; ++j)
    if (IsPartitionUsed(j)) MaxPartitions() = (s32)(j + 1);
  m_dwUsedParts = (u32)MaxPartitions();
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::InitializeSlots() {
  char line[120];
  std::snprintf(line, sizeof line, "%s was built on %s %s", BuildName(), __DATE__, __TIME__);
  PostLine(line);
  BadBlockMgr::Initialize();
  AllocBuffers();
  ReadSlots();
}

// Must follow InitializeSlots, because SelectFirstBlocks takes the slot count that ReadSlots
// stores.
void BBMgr_GMPF_NFC_IMX_ECC_BBT::InitializeSelection(u32 tops) {
  SelectFirstBlocks(m_dwUsedParts);
  for (u32 i = 1; i <= tops; ++i) SelectBlock(m_dev_blocks - i);
  if (m_api_p) m_api_p->BlockEnableUpdate();
  AllocMaps();
  BuildMarkTable();
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::Initialize() {
  InitializeSlots();
  m_dwBBTEnabled = 0;  // the last used slot holds the table block
  // The table page is written ahead of the image: its block must be selected.
  InitializeSelection(1);
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::MapBlocks() {
  ReadAlgDebug();
  BBMgr_MPF_MECC::MapBlocks();
}

// A nonzero base result ends here with 1 and nothing is mapped. Mapping doesn't depend on the
// debug value; only the printing does.
int BBMgr_GMPF_NFC_IMX_ECC_BBT::NotifyAndPrint(bool mapped) {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  MapBlocks();
  ReadAlgDebug();
  if (!AlgDebug()) return 0;
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = MAX_SOCKET_NUM - 1; s >= 0; --s) {
    if (!(active & (1u << s))) continue;
    for (u32 j = 0; j < m_dwUsedParts; ++j) PrintPartitionTable(s, j);
  }
  // Unlike the partition tables above, this runs for inactive sockets too.
  if (mapped)
    for (int s = MAX_SOCKET_NUM - 1; s >= 0; --s) PrintMappedBlocks(s);
  return 0;
}

int BBMgr_GMPF_NFC_IMX_ECC_BBT::BadBlocksReadNotify() { return NotifyAndPrint(true); }

u32 BBMgr_GMPF_NFC_IMX_ECC_BBT::PreProgPosted(u32 block, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block, translated_block_nums);
  char line[80];
  std::snprintf(line, sizeof line, "GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # %d ", (int)block);
  PostLine(line);
  return block;
}

// The index is ignored because GetNumBlocksPreProg announces a single block. The return value is
// the untranslated number; translation goes through the array.
u32 BBMgr_GMPF_NFC_IMX_ECC_BBT::GetPreProgBlock(u32, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  return PreProgPosted(m_dev_blocks - 1, translated_block_nums);
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::PatchTablePage(int s, u8* p, bool primary) {
  const u32 S = SigOffset();
  const u32 n = m_page_sz_bytes;
  // The last byte written is p[S + 10], hence S + 11. With 1024 main-area words S is 256, so the
  // map has room for 1024 blocks.
  if (n < 512 || n < S + 11) {
    Raise(EXC_CONFIG, __LINE__, IMXECC_FILE, "Page Size is not supported");
    return;
  }
  // Starts from "all good", which drops whatever the image held in the map area.
  std::memset(p, 0xFF, S);
  std::memcpy(p + S, primary ? kSigPrimary : kSigMirror, 4);
  p[S + 4] = 0x01;
  p[S + 5] = 0xFF;
  for (u32 i = 0; i < m_bb_listed[s]; ++i) {
    const u32 b = m_bb_list[s][i].dwBlock;
    if (b >= m_dev_blocks) continue;
    if (b / 4 >= S) {
      // The map would run into the signature.
      Raise(EXC_CONFIG, __LINE__, IMXECC_FILE, "Bad block beyond the BB-table range.");
      return;
    }
    // Block 6 lands in byte 1 with mask 0xCF, clearing bits 4 and 5. A block listed twice changes
    // nothing more.
    p[b / 4] &= kClearMask[b % 4];
  }
  // The swap has to precede the codes: they are computed over the swapped bytes and are stored
  // unswapped themselves.
  if (m_dev_word_size == 2) SwapEndianBuff(p, n);
  const u32 main = (u32)make_ecc_512byte(p);
  p[S + 6] = (u8)main;
  p[S + 7] = (u8)(main >> 8);
  p[S + 8] = (u8)(main >> 16);
  const u32 spare = (u32)make_ecc_3byte(p + S);
  p[S + 9] = (u8)spare;
  p[S + 10] = (u8)(spare >> 8);
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode,
                                             u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  if (block_num != m_dev_blocks - 1 || page != 0) return;
  mode = DATA_MODE_PER_SOCKET;
  // Taken before page_p is redirected below. Each socket gets a full copy, so bytes the patch
  // doesn't touch come from the image.
  const u8* image = page_p[0];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) std::memcpy(m_pTablePage[s], image, m_page_sz_bytes);
  const u8* c = m_pTablePage[0];
  // In the image the signature sits at byte 0; the patch overwrites it there and writes it at
  // SigOffset() instead.
  if (std::memcmp(c, kSigPrimary, 4) != 0 || c[4] != 0x01 || c[5] != 0xFF) {
    char line[64];
    std::snprintf(line, sizeof line, "BB-TABLE not found in image.bin - %d", (int)page);
    PostLine(line);
    Raise(EXC_INTERNAL, __LINE__, IMXECC_FILE, "Bbt0 Signature not found in image.bin");
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    PatchTablePage(s, m_pTablePage[s], true);
    page_p[s] = m_pTablePage[s];
  }
}

// Level 0 does nothing, level 1 posts the line and disables the last block, level 2 and up enables
// it. The selection has no socket argument, so one socket's entry sets it for that block as a
// whole.
void BBMgr_GMPF_NFC_IMX_ECC_BBT::OwnTableEntry(int s, u32 block, int index, u32) {
  const u32 level = AlgDebug();
  if (level == 0 || !m_api_p) return;
  const bool enable = level >= 2;
  char line[120];
  std::snprintf(line, sizeof line, "BBmark found: s:%d b:%d i:%d, %s Erase & Program for BBTABLE block.",
                (int)Shown(s), (int)block, index, enable ? "Enabling" : "Disabling");
  PostLine(line);
  m_api_p->BlockEnableSet(0, m_dev_blocks - 1, enable);
  m_api_p->BlockEnableSet(1, m_dev_blocks - 1, enable);
  m_api_p->BlockEnableUpdate();
}

// Reads up to p[S + 5]; the caller checks the page length first.
bool BBMgr_GMPF_NFC_IMX_ECC_BBT::TakesPage(int, const u8* p) const {
  const u32 S = SigOffset();
  return std::memcmp(p + S, kSigPrimary, 4) == 0 && p[S + 4] == 0x01 && p[S + 5] == 0xFF;
}

int BBMgr_GMPF_NFC_IMX_ECC_BBT::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  const u32 D = m_dev_blocks;
  if (index == 0) {
    char line[80];
    std::snprintf(line, sizeof line, "GMPF_NFC_IMX_ECC- Searching BBTABLE pageindex:#%d %x", 0, (unsigned)m_page_size);
    PostLine(line);
    ReadAlgDebug();
  }
  if (index < 0 || index >= 4) return 0;
  // The four indexes cover the last four blocks in ascending order: with D = 1024, index 0 is
  // block 1020 and index 3 is block 1023.
  const u32 own = D - 4 + (u32)index;
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = ReadBackPage(s, page_bufs, active);
    if (!p) continue;
    if (m_page_sz_bytes < SigOffset() + 6 || !TakesPage(s, p)) continue;
    if (AlgDebug() > 1) {
      char line[96];
      std::snprintf(line, sizeof line, "BB-Signature found in device: %d  block: %d  index: %d", (int)Shown(s),
                    (int)own, index);
      PostLine(line);
    }
    // Entries from byte 0 on, never into the signature.
    for (u32 j = 0; j < m_mainarea_sz_bytes && j < D / 4 && j < SigOffset(); ++j) TakeEntryByte(s, j, p[j], index, 0);
    // A later index overwrites an earlier find, so in an ascending search the table nearest the
    // device end is the one recorded.
    m_dwBBTFoundBlock[s] = own;
    m_iBBTFoundPage = index;
  }
  return 1;
}

/*
 * Generates and checks the boot structures of an i.MX28 NAND image: it verifies the image's FCB,
 * writes a DBBT page and a bad-block list page per socket, and can place a chip ID page.
 * Initialize reads the settings, sets up the encoder and loads the DBBT template from the image.
 * After the bad blocks are read, BadBlocksReadNotify maps them and then builds the DBBT pages,
 * which PageDataGet hands out while programming. On reprogrammed devices the query methods find
 * the DBBT first and its list page second, and BB_GetBadBlockInfo returns the collected marks.
 */
#include "BBMgr_GMPF_NFC_IMX28_BBT.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define IMX28_FILE "BBMgr_GMPF_NFC_IMX28_BBT"

BB_SCHEME_UNIT(BBMgr_GMPF_NFC_IMX28_BBT, "Generic MPF NFC IMX28 BBT", 0x119, "..\\BBMgr_GMPF_NFC_IMX28_BBT");

namespace {
// Shared by every object: the image's FCB checked in this pass, and the parity
// line of the first DBBT page of a mapping pass still to print.
bool programming = false;
bool parity_line = false;

const u8 kDbbt[4] = {'D', 'B', 'B', 'T'};
// Chunk 0 holds bytes 10 to 521 and the entries start at 18, so (522 - 18) / 4 = 126 entries of
// four bytes fit.
const u32 kMaxListEntries = (522 - 18) / 4;  // entries end before chunk 0's parity

void Put32(u8* p, u32 v) { le32_put(p, v); }
}  // namespace

BBMgr_GMPF_NFC_IMX28_BBT::BBMgr_GMPF_NFC_IMX28_BBT(BB_SCHEME_CTOR_ARGS)
    : BBMgr_MPF_Table(BB_SCHEME_CTOR_PASS),
      m_pDBBTPage(),
      m_pBBTablePage(),
      m_pImageDBBT(nullptr),
      m_iDBBTFound(-1),
      m_dwDBBTCount(),
      m_dwFWStartBlock(8),
      m_dwFCBCopies(4),
      m_dwDBBTCreate(0),
      m_dwDBBTCopies(4),
      m_dwDBBTLastPart(0),
      m_dwDBBTLastBlock(0),
      m_dwChipIDProg(0),
      m_dwChipIDBlock(0x1000),
      m_pBch(nullptr),
      m_bDBBTSeen(),
      m_bListRead(),
      m_dwListCount() {
  // All FF means that no signature was given; Initialize and PageDataGet test the first bytes for
  // it.
  std::memset(m_ChipIDSignature, 0xFF, sizeof m_ChipIDSignature);
}

BBMgr_GMPF_NFC_IMX28_BBT::~BBMgr_GMPF_NFC_IMX28_BBT() {
  dbgprintf("IMX28 dtor %x\n", (unsigned)(uptr)this);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8** bufs[2] = {&m_pDBBTPage[s], &m_pBBTablePage[s]};
    for (u8** b : bufs) {
      if (*b && m_api_p) m_api_p->MemFree(*b);
      *b = nullptr;
    }
  }
  if (m_pImageDBBT && m_api_p) m_api_p->MemFree(m_pImageDBBT);
  m_pImageDBBT = nullptr;
  if (m_pBch) {
    // The encoder's own resources are released before the state that refers to them is deleted.
    ecc::BBMgr_GMPF_NFC_IMX28_BBT::ReleaseEncoder(*m_pBch);
    delete m_pBch;
    m_pBch = nullptr;
  }
}

u8* BBMgr_GMPF_NFC_IMX28_BBT::Alloc(u32 bytes) {
  u8* p = m_api_p ? static_cast<u8*>(m_api_p->MemAlloc(bytes)) : nullptr;
  if (!p) Raise(EXC_CONFIG, __LINE__, IMX28_FILE, "Malloc is not successful.");
  return p;
}

void BBMgr_GMPF_NFC_IMX28_BBT::PartitionFault(u32 slot, int check) {
  char line[120];
  if (check == 1)
    std::snprintf(line, sizeof line, "Partition Table Error: Partition End Address exceeds device size %x  %d %d ",
                  (unsigned)slot, (int)m_dev_blocks, (int)m_dwPartEnd[slot]);
  else if (check == 2)
    std::snprintf(line, sizeof line, "Partition Table Error: Partition Start address exceeds end address %x  %d %d %d",
                  (unsigned)slot, (int)m_dev_blocks, (int)m_dwPartStart[slot], (int)m_dwPartEnd[slot]);
  else if (check == 3)
    std::snprintf(line, sizeof line, "Partition Table Error: Partition length exceeds partition size %x  %d %d %d",
                  (unsigned)slot, (int)m_dev_blocks, (int)m_dwPartStart[slot], (int)m_dwPartEnd[slot]);
  else
    return;
  PostLine(line);
}

void BBMgr_GMPF_NFC_IMX28_BBT::Initialize() {
  u32 v = 0;
  if (m_api_p && m_api_p->SFValueGet("BBT Enabled", &v)) m_dwBBTEnabled = v;
  m_dwDebugLevel = 1;
  if (m_api_p && m_api_p->SFValueGet("Debug Messages in Eventlog", &v)) m_dwDebugLevel = v;
  struct Opt {
    const char* name;
    u32* value;
  } opts[] = {{"iMX FW Starting Block #", &m_dwFWStartBlock},
              {"iMX FCB Copies", &m_dwFCBCopies},
              {"iMX DBBT Create?", &m_dwDBBTCreate},
              {"iMX DBBT Copies (if enabled)", &m_dwDBBTCopies},
              {"iMX DBBT last partition included in DBBT", &m_dwDBBTLastPart},
              {"ChipID-Programming", &m_dwChipIDProg},
              {"ChipID-Sector", &m_dwChipIDBlock}};
  // A setting that is not supplied keeps its default from the constructor.
  for (const Opt& o : opts)
    if (m_api_p && m_api_p->SFValueGet(o.name, &v)) *o.value = v;
  char* text = nullptr;
  if (m_api_p && m_api_p->SFStringGet("SIGNATURE", &text) && text) {
    const size_t n = std::strlen(text);
    // At most 32 bytes are copied, without a terminator; a shorter text leaves the rest of the
    // array at FF.
    std::memcpy(m_ChipIDSignature, text, n < 32 ? n : 32);
    m_api_p->MemFree(text);
    if (m_ChipIDSignature[0] != 0xFF) {
      Log(0, "BBMgr_CHIP_ID Signature found blk#: %d  %x %x %x...%x", (int)m_dwChipIDBlock, m_ChipIDSignature[0],
          m_ChipIDSignature[1], m_ChipIDSignature[2], m_ChipIDSignature[30]);
      if (m_dwChipIDProg) m_dwChipIDProg = 2;
    }
  }
  Log(0, "BBMgr_IMX28_BBT built on %s %s - FW Blk:%d FCB:%x DBBT:%x %x %d %d dbg:%d", __DATE__, __TIME__,
      (int)m_dwFWStartBlock, (unsigned)m_dwFCBCopies, (unsigned)m_dwDBBTCopies, (unsigned)m_dwDBBTCreate,
      (int)m_dwChipIDProg, (int)m_dwChipIDBlock, (int)m_dwDebugLevel);
  BadBlockMgr::Initialize();
  if (!m_pBch) {
    m_pBch = new (std::nothrow) ecc::BBMgr_GMPF_NFC_IMX28_BBT::BchState;
    if (!m_pBch) {
      Raise(EXC_CONFIG, __LINE__, IMX28_FILE, "Malloc for TG is not successful.");
      return;
    }
    m_pBch->host.api = m_api_p;
    m_pBch->host.file = IMX28_FILE;
    ecc::BBMgr_GMPF_NFC_IMX28_BBT::SetUpEncoder(*m_pBch);
  }
  // Generated pages carry 10 metadata bytes and 525 bytes per chunk.
  if (Chunks() == 0 || kMetaBytes + kChunkStep * Chunks() > m_page_sz_bytes) {
    Raise(EXC_CONFIG, __LINE__, IMX28_FILE, "Page Size is not supported");
    return;
  }
  AllocBuffers();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pDBBTPage[s]) m_pDBBTPage[s] = Alloc(m_page_sz_bytes);
    if (!m_pBBTablePage[s]) m_pBBTablePage[s] = Alloc(m_page_sz_bytes);
  }
  if (m_dwDBBTCreate) {
    if (!m_pImageDBBT) m_pImageDBBT = Alloc(m_page_bytes);
    // The DBBT template is the first page behind the FCB copies, one block each: 4 copies of 64
    // pages of 2112 bytes give offset 540672. The cast makes the whole product 64 bits wide.
    const u64 offset = (u64)m_dwFCBCopies * m_pages_per_block * m_page_bytes;
    dbgprintf("BBMgr_GMPF_NFC_IMX28_BBT::Initialize: loading %d bytes from offset %08X\n", (int)m_page_bytes,
              (unsigned)offset);
    u8* dst = m_pImageDBBT;
    if (m_api_p->ImageBufGet(offset, &dst, m_page_bytes) < m_page_bytes) {
      Raise(EXC_CONFIG, __LINE__, IMX28_FILE, "ImageBufGet failed");
      return;
    }
    // ImageBufGet takes the address of dst and may point it at other memory, so the page is then
    // copied into the buffer this object owns.
    if (dst != m_pImageDBBT) std::memmove(m_pImageDBBT, dst, m_page_bytes);
    if (std::memcmp(m_pImageDBBT + 14, kDbbt, 4) != 0) {
      Raise(EXC_CONFIG, __LINE__, IMX28_FILE, "Image: DBBT signature incorrect");
      return;
    }
  }
  ReadPartitions("Partition length exceeds partition size.");
  // The setting counts partitions from 1, with 0 for none. A last block of 0 tells DbbtCount to
  // count the whole bad list.
  m_dwDBBTLastBlock = 0;
  if (m_dwDBBTLastPart && m_dwDBBTLastPart <= kSlots && IsPartitionUsed(m_dwDBBTLastPart - 1))
    m_dwDBBTLastBlock = m_dwPartEnd[m_dwDBBTLastPart - 1];
  // A partition's blocks past its data are not programmed: its data move into them
  // past bad blocks (the boot area below the firmware keeps its blocks in place).
  if (m_api_p) {
    // A partition that starts at 100 with length 50 and ends at 199 has blocks 150 to 199 switched
    // off. In the first partition, or the first two when a DBBT is created, blocks below the
    // firmware start are left as they are.
    for (u32 j = 0; j < m_dwUsedParts; ++j) {
      if (!IsPartitionUsed(j)) continue;
      for (u32 b = m_dwPartStart[j] + m_dwPartLength[j]; b <= m_dwPartEnd[j] && b < m_dev_blocks; ++b)
        if (j >= (m_dwDBBTCreate ? 2u : 1u) || b >= m_dwFWStartBlock) m_api_p->BlockEnableSet(1, b, false);
    }
  }
  // This follows the loop above, which may have switched off the chip ID block as part of a
  // partition's unused tail.
  if (m_dwChipIDProg && m_api_p) {
    m_api_p->BlockEnableSet(1, m_dwChipIDBlock, true);
    Log(0, "iMX28 - Enabled CHIP_ID Block: %d", (int)m_dwChipIDBlock);
  }
  if (m_api_p) m_api_p->BlockEnableUpdate();
  AllocMaps();
  BuildMarkTable();
}

void BBMgr_GMPF_NFC_IMX28_BBT::MapBlocks() {
  // A new mapping pass withdraws the FCB result, so chip ID data wait until CheckFcb has matched
  // block 0 again.
  programming = false;
  parity_line = true;
  // Partitions below this index hold the boot area and go through BootSlotMap; the later ones are
  // mapped by skipping bad blocks. Initialize uses the same 2 or 1 when it switches blocks off,
  // and the two must agree.
  const u32 skip_from = m_dwDBBTCreate ? 2 : 1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    StartMaps(s);
    for (u32 j = 0; j < m_dwUsedParts; ++j) {
      if (!IsPartitionUsed(j)) continue;
      if (j < 2)
        CountPartition(s, j, "Not enough good blocks in partition %d on DUT%d \n", false);
      else
        CountPartition(s, j, "Not enough blocks in partition %d on DUT%d \n", true);
      if (j >= skip_from) {
        SkipMap(s, j, "assert failed: endPart<m_dev_blocks");
        continue;
      }
      if (m_dwPartEnd[j] >= m_dev_blocks) {
        Raise(EXC_ASSERT, __LINE__, IMX28_FILE, "assert failed: endPart<m_dev_blocks");
        return;
      }
      // The boot area keeps its bad blocks in place; from the firmware on they are passed over.
      BootSlotMap(s, j, m_dwFWStartBlock, "Not enough good blocks in partition %d on DUT%d \n");
      // Counts for the log the bad blocks below the firmware start; the map is not changed here.
      u32 passed = 0;
      for (u32 i = 0; i < m_bb_listed[s]; ++i) {
        const u32 b = m_bb_list[s][i].dwBlock;
        if (b < m_dwPartStart[j] || b > m_dwPartEnd[j] || b >= m_dwFWStartBlock) continue;
        ++passed;
        Log(1, "BB found & ignored for Skt: %d P: %d i:%d LogB:%5d Map2:%5d EndP:%5d", (int)Shown(s), (int)j,
            (int)passed, (int)b, (int)b, (int)m_dwPartEnd[j]);
      }
    }
  }
}

// Counts the bad blocks up to the last block covered by the DBBT: with a limit of 999 and bad
// blocks 5, 700 and 1010 the result is 2. CreateDBBTPage writes that many entries from the front
// of the list, so the list must be in ascending order.
u32 BBMgr_GMPF_NFC_IMX28_BBT::DbbtCount(int s) const {
  if (!m_dwDBBTLastBlock) return m_bb_listed[s];
  u32 n = 0;
  for (u32 i = 0; i < m_bb_listed[s]; ++i)
    if (m_bb_list[s][i].dwBlock <= m_dwDBBTLastBlock) ++n;
  return n;
}

// Puts each chunk's parity right behind its 512 data bytes. Chunk 1 has its data at 10 + 525 = 535
// and its parity at 1047. Data must be final before this call, since later changes would not match
// the parity.
void BBMgr_GMPF_NFC_IMX28_BBT::AddParity(u8* page) {
  for (u32 c = 0; c < Chunks(); ++c) {
    u8* data = page + kMetaBytes + kChunkStep * c;
    BCH_8bits_m13(data, data + 512, (int)(512 * c));
  }
}

// Fills two buffers per socket: the DBBT page, copied from the image template with this socket's
// counts, and the list page with the block numbers. PageDataGet delivers them as pages 0 and 4.
void BBMgr_GMPF_NFC_IMX28_BBT::CreateDBBTPage() {
  if (!m_dwDBBTCreate || !m_pImageDBBT) return;
  const u32 n = m_page_sz_bytes;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 count = DbbtCount(s);
    if (count > kMaxListEntries) {
      // More entries would meet the parity of chunk 0.
      Raise(EXC_CONFIG, __LINE__, IMX28_FILE, "Too many bad blocks for the DBBT.");
      return;
    }
    u8* d = m_pDBBTPage[s];
    // Starts from the template on each run, because an earlier run left its counts, parity and
    // perhaps swapped bytes in the buffer.
    std::memcpy(d, m_pImageDBBT, n);
    if (std::memcmp(d + 14, kDbbt, 4) != 0) {
      Raise(EXC_INTERNAL, __LINE__, IMX28_FILE, "DBBT->ECC Signature error!");
      return;
    }
    Put32(d + 22, count);
    // The number of 2048-byte units the list takes. With at most 126 entries this is 504 / 2048 +
    // 1 = 1.
    Put32(d + 26, 4 * count / 2048 + 1);
    // Runs after the counts are stored and before the parity, because the checksum covers the
    // counts and the parity of chunk 0 covers the checksum at byte 10.
    ComputeCheckSum_IMX28(d, d + 10, 14, 508);
    AddParity(d);
    const u8* last = d + kMetaBytes + kChunkStep * (Chunks() - 1) + 512;
    // Six parity bytes of the last chunk are compared with fixed values, so the template's last
    // chunk must hold the content that yields them. A different filling there raises the error
    // even when the encoder works.
    if (!(last[0] == 0x92 && last[1] == 0x2A && last[2] == 0xBD && last[10] == 0x22 && last[11] == 0x28 &&
          last[12] == 0x92)) {
      Raise(EXC_INTERNAL, __LINE__, IMX28_FILE, "DBBT->ECC Generation error!");
      return;
    }
    if (parity_line) {
      parity_line = false;
      const u8* p = d + kMetaBytes + 512;
      Log(0, "DBBT Page:%d Added CRC: %2X %2X %2X %2X,  ECC: %2X%2X%2X%2X  %2X%2X%2X%2X  %2X%2X%2X%2X %2X ", 0, d[10],
          d[11], d[12], d[13], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12]);
    }
    u8* l = m_pBBTablePage[s];
    // Byte 0 stays 00 and bytes 1 to 9 become FF; BB_TableAnalyzeResult recognises the list page
    // by this head and by the count at 14.
    std::memset(l, 0, n);
    std::memset(l + 1, 0xFF, 9);
    Put32(l + 14, count);
    for (u32 k = 0; k < count; ++k) Put32(l + 18 + 4 * k, m_bb_list[s][k].dwBlock);
    // The first byte past the main area is set before the parity, because it can lie inside a
    // chunk: with 2048-byte pages, chunk 3 covers bytes 1585 to 2096.
    if (m_page_size < n) l[m_page_size] = 0xFF;
    AddParity(l);
    // Swapping comes last so that checksum and parity are computed over the bytes in their
    // unswapped order.
    if (m_dev_word_size == 2) {
      SwapEndianBuff(d, n);
      SwapEndianBuff(l, n);
    }
  }
  dbgprintf("BBMgr_GMPF_NFC_IMX28_BBT::CreateDBBTPage() took %04d ms\n", 0);
}

int BBMgr_GMPF_NFC_IMX28_BBT::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  // The list must have been read before mapping, and the DBBT pages have to be ready before
  // PageDataGet asks for them.
  MapBlocks();
  CreateDBBTPage();
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = MAX_SOCKET_NUM - 1; s >= 0; --s) {
    if (!(active & (1u << s))) continue;
    for (u32 j = 0; j < m_dwUsedParts; ++j) PrintPartitionTable(s, j);
  }
  for (int s = MAX_SOCKET_NUM - 1; s >= 0; --s) PrintMappedBlocks(s);
  return 0;
}

void BBMgr_GMPF_NFC_IMX28_BBT::PrintMappedBlocks(int s) {
  for (u32 i = 0; i < m_bb_listed[s]; ++i) {
    const u32 b = m_bb_list[s][i].dwBlock;
    // Entries past the device have no place in the map.
    if (b >= m_dev_blocks) continue;
    if (m_dwBlockMap[s][b] != b)
      Log(0, "SKT:%d, Blocks mapped %d --> %d", (int)Shown(s), (int)b, (int)m_dwBlockMap[s][b]);
    else
      Log(2, "SKT:%d, Blocks mapped %d --> Not used", (int)Shown(s), (int)b);
  }
}

// Compares the checksum stored at byte 12 with a computed one. A mismatch returns without an error
// and leaves programming false, so no chip ID page is generated in this pass.
void BBMgr_GMPF_NFC_IMX28_BBT::CheckFcb(const u8* p, u32 block, u32 page) {
  u8 sum[4];
  ComputeCheckSum_IMX28(p, sum, 16, 508);
  if (std::memcmp(sum, p + 12, 4) != 0) return;
  programming = true;
  Log(0, "FCB  Blk:%d P:%d S:%x ChkSum32: %X%X%X%X recalculated & matched image.", (int)block, (int)page,
      (unsigned)m_page_sz_bytes, sum[3], sum[2], sum[1], sum[0]);
  // Each of the 512 bytes from 12 on has a 5-bit code stored 512 bytes further, at 524 to 1035.
  // For data 01 the last three terms are set, which gives 4 + 8 + 16 = 1C hex; data 00 gives 00.
  for (u32 i = 12; i < 524; ++i) {
    const u32 d = p[i];
    auto bit = [d](int k) { return (d >> k) & 1u; };
    const u32 code = (bit(6) ^ bit(5) ^ bit(3) ^ bit(2)) | (bit(7) ^ bit(5) ^ bit(4) ^ bit(2) ^ bit(1)) << 1 |
                     (bit(7) ^ bit(6) ^ bit(5) ^ bit(1) ^ bit(0)) << 2 | (bit(7) ^ bit(4) ^ bit(3) ^ bit(0)) << 3 |
                     (bit(6) ^ bit(4) ^ bit(3) ^ bit(2) ^ bit(1) ^ bit(0)) << 4;
    if (code != p[i + 512]) {
      Log(0, "FCB  Blk:%d P:%d S:%x ECC: %X <-> %X does not match image!", (int)block, (int)page,
          (unsigned)m_page_sz_bytes, (unsigned)code, (unsigned)p[i + 512]);
      Raise(EXC_INTERNAL, __LINE__, IMX28_FILE, "FCB ECC error in Image!");
      return;
    }
  }
  Log(0, "FCB  Blk:%d P:%d S:%x ECC-SED: recalculated & Verified with image.", (int)block, (int)page,
      (unsigned)m_page_sz_bytes);
}

void BBMgr_GMPF_NFC_IMX28_BBT::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                           ImagePageInfo& req) {
  mode = DATA_MODE_SINGLE;
  const u32 n = m_page_sz_bytes;
  u32 window = 0;
  if (block_num == m_dwChipIDBlock) {
    // The end pointer is inclusive, hence the + 1. A missing or reversed range gives 0, and then
    // nothing is copied from the image below.
    window = req.beg_data_p && req.end_data_p >= req.beg_data_p ? (u32)(req.end_data_p - req.beg_data_p + 1) : 0;
    if (window > n) {
      Raise(EXC_ASSERT, __LINE__, IMX28_FILE, "assert failed: img_page_sz <= m_page_sz_bytes");
      return;
    }
    if (req.num_sectors != 1) {
      Raise(EXC_ASSERT, __LINE__, IMX28_FILE, "assert failed: img_page_info.num_sectors == 1");
      return;
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = req.beg_data_p;
  } else {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
    mode = DATA_MODE_SINGLE;
  }
  if (block_num < m_dwFWStartBlock) {
    // With the defaults of 4 FCB copies and firmware at 8, blocks 0 to 3 pass the image through
    // and blocks 4 to 7 get the generated pages 0 and 4.
    if (block_num < m_dwFCBCopies) {
      if (block_num == 0 && page == 0) CheckFcb(page_p[0], block_num, page);
    } else if (m_dwDBBTCreate && (page == 0 || page == 4)) {
      mode = DATA_MODE_PER_SOCKET;
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = page == 0 ? m_pDBBTPage[s] : m_pBBTablePage[s];
    }
    // This runs after the pages are chosen, so a socket whose boot block is bad gets a null page
    // even where a DBBT page was set. The others keep their data, which calls for per-socket mode.
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      for (u32 i = 0; i < m_bb_listed[s]; ++i) {
        if (m_bb_list[s][i].dwBlock != block_num) continue;
        mode = DATA_MODE_PER_SOCKET;
        page_p[s] = nullptr;
        if (page == 0) Log(1, "PageDataGet-Device bad block igored DUT %x block: %x", (unsigned)Shown(s), (unsigned)block_num);
      }
    }
  }
  // The chip ID depends on CheckFcb having matched, so block 0 page 0 must be requested earlier in
  // the same pass.
  if (block_num != m_dwChipIDBlock || page != 0 || !programming || !m_dwChipIDProg) return;
  Log(0, "CHIP-ID - blk: %d %d %x %x %x", (int)block_num, (int)page, m_ChipIDSignature[0], m_ChipIDSignature[1],
      m_ChipIDSignature[2]);
  const u16 active = ::ActiveDUTMaskGet();
  const u8* src = page_p[0];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !m_pTablePage[s]) continue;
    u8* c = m_pTablePage[s];
    std::memset(c, 0xFF, n);
    if (src) std::memcpy(c, src, window);
    // A signature from the settings replaces the first 32 image bytes; if its first two bytes are
    // FF, the image's own bytes stay.
    if (!(m_ChipIDSignature[0] == 0xFF && m_ChipIDSignature[1] == 0xFF)) std::memcpy(c, m_ChipIDSignature, 32);
    bool any = false;
    for (u32 i = 0; i < 32; ++i) any = any || c[i] != 0xFF;
    if (any) {
      // The 32 bytes move behind the 10 metadata bytes. Source 0 to 31 and target 10 to 41
      // overlap, hence memmove. When all 32 are FF, the page is neither shifted nor given parity.
      std::memmove(c + 10, c, 32);
      std::memset(c, 0xFF, 10);
      Log(0, "CHIP-ID - Blk:%d P:%d - Relocated to offset %d  %2X %2X %2X %2X", (int)block_num, (int)page, 10, c[10],
          c[11], c[12], c[13]);
      AddParity(c);
    }
    if (m_dev_word_size == 2) SwapEndianBuff(c, n);
    mode = DATA_MODE_PER_SOCKET;
    page_p[s] = c;
  }
}

// Resets what the search collects, so that marks from earlier devices do not mix with the new
// ones. The found counter starts at -1, and the first DBBT brings it to 0.
int BBMgr_GMPF_NFC_IMX28_BBT::BB_InitialHandleBBMark() {
  m_iDBBTFound = -1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_dwDBBTCount[s] = 0;
    m_bDBBTSeen[s] = m_bListRead[s] = 0;
    m_dwListCount[s] = 0;
  }
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

int BBMgr_GMPF_NFC_IMX28_BBT::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || (u32)index >= kQueryPages) return 0;
  // Page and block advance at different rates: index 0 reads block 4 page 0, index 4 block 5 page
  // 4, and index 5 block 5 page 0.
  page = index % 5;
  block = 4 + index / 4;
  Log(3, "TableQuery  pI, bchkI, pchkI  %d %d %d", index, block, page);
  return 1;
}

// Works in two stages per socket. Until a DBBT signature is seen, other pages are passed over;
// after that, a page with the list head and the same count is taken as the list. The order of
// pages from BB_TableQueryPage therefore matters.
int BBMgr_GMPF_NFC_IMX28_BBT::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  if (index == 0) Log(1, "Searching DBBT pageindex:#%d MaxBlk#:%d Psize:%X", index, (int)m_dev_blocks, (unsigned)m_page_size);
  if (index < 0 || (u32)index >= kQueryPages) return 0;
  const u16 active = ::ActiveDUTMaskGet();
  const u32 D = m_dev_blocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !page_bufs[s] || !m_pTablePage[s]) continue;
    u8* p = m_pTablePage[s];
    Flexmemcpy(p, page_bufs[s], 0, 0);
    BBMgr_SwapEndian(p, 0, nullptr, 0);
    Log(2, "Dut:%d Indx:%d, p_size:%x Active_dut:%x dut:%x, Adr:%x data: %x %x %x %x", s, index,
        (unsigned)m_page_size, (unsigned)active, (unsigned)s, 0u, p[14], p[15], p[16], p[17]);
    if (!m_bDBBTSeen[s]) {
      if (std::memcmp(p + 14, kDbbt, 4) != 0) continue;
      m_bDBBTSeen[s] = 1;
      m_dwDBBTCount[s] = p[18];
      // Byte 22 is where CreateDBBTPage stored the count; the list page must repeat it.
      m_dwListCount[s] = le32_get(p + 22);
      ++m_iDBBTFound;
      if (index < 5)
        Log(1, "DBBT-Signature found-      Dut:%d  indx:%d  Adr: %x BB Countt: %x", s, index, 0u,
            (unsigned)m_dwDBBTCount[s]);
      continue;
    }
    // The list page written with the DBBT: 00, nine FF, count, entries from byte 18.
    if (m_bListRead[s] || p[0] != 0x00 || le32_get(p + 14) != m_dwListCount[s]) continue;
    bool head = true;
    for (u32 i = 1; i < 10; ++i) head = head && p[i] == 0xFF;
    // A count above the limit would make the loop below read parity bytes as block numbers, so
    // such a list is not taken.
    if (!head || m_dwListCount[s] > kMaxListEntries) continue;
    m_bListRead[s] = 1;
    for (u32 k = 0; k < m_dwListCount[s]; ++k) {
      const u32 b = le32_get(p + 18 + 4 * k);
      // Each block has one byte with a bit per socket: bad on sockets 0 and 2 gives 05. The bound
      // keeps a stray number out of the buffer.
      if (b < D) m_BadBlockInfo_p[b] |= (u8)(1u << s);
    }
  }
  return 1;
}

bool BBMgr_GMPF_NFC_IMX28_BBT::BB_GetBadBlockInfo(u8* scan) {
  // With no DBBT on any socket the method returns false and leaves scan unchanged.
  if (!scan || m_iDBBTFound == -1 || !m_BadBlockInfo_p) return false;
  const u16 active = ::ActiveDUTMaskGet();
  // Once one socket has a DBBT, an active socket without a usable one is failed, because its empty
  // marks would otherwise read as a device with no bad blocks.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s))) continue;
    // A DBBT whose list was not read back gives no bad blocks: as good as none.
    if (m_bDBBTSeen[s] && (m_bListRead[s] || m_dwListCount[s] == 0)) continue;
    char line[96];
    std::snprintf(line, sizeof line, "Fresh and Reprogram devices are mixed  skt:%x badDUT:%x %x", (unsigned)s,
                  (unsigned)Shown(s), (unsigned)m_iDBBTFound);
    PostLine(line);
    if (m_api_p) m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0x4242, 1);
  }
  // The caller's buffer needs one byte for each block of the device.
  std::memcpy(scan, m_BadBlockInfo_p, m_dev_blocks);
  return true;
}

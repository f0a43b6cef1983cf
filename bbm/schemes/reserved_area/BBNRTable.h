// The NR relocation table of block 0 shared by the Monahans and boot-ROM schemes:
// a pool of reserved blocks replaces every listed bad block, and the last page of
// block 0 carries the {bad block, replacement} list.
#pragma once
#include <functional>

#include "BadBlockMgr.h"

namespace nrtable {

// A replacement that the pool cannot supply.
constexpr u32 kNoReplacement = 0xFFFFFFFFu;

// Bytes taken by a table of R entries at the start of the page.
inline u32 TableBytes(u32 reserved) { return 4 * reserved + 4; }

// R words and one whole page per socket from the host; a null answer raises
// 553 "No Enough memory allocated\n". The pages start all 0xFF.
void Allocate(const BadBlockMgr& m, u32 reserved, u32* repl[MAX_SOCKET_NUM], u8* page[MAX_SOCKET_NUM], u32 line,
              const char* file);
void Release(const BadBlockMgr& m, u32* repl[MAX_SOCKET_NUM], u8* page[MAX_SOCKET_NUM]);

// Replacement of block b on socket index s: the c-th good block counted down
// from next - 1 (c = b's rank among the listed blocks), or up from `start`.
// kNoReplacement when the count runs off the device's numbering.
u32 SearchDown(const BadBlockMgr& m, int s, u32 b, u32 next);
u32 SearchUp(const BadBlockMgr& m, int s, u32 b, u32 start);

// After the base check: per socket, more than R listed blocks posts "Found too
// many bad blocks ..." and fails the socket (its page becomes all 0xFF);
// otherwise every entry gets its replacement (kept in repl and dwExtra) and the
// table is written into the socket's page. True when a report answered false.
int BuildAll(BadBlockMgr& m, u32 reserved, u32 next, u32 start, bool down, u32* repl[MAX_SOCKET_NUM],
             u8* page[MAX_SOCKET_NUM], bool debug_found);

// Each socket's block: the replacement of the first matching list entry, else
// the block itself; a result not below m_dev_blocks raises 40.
void Translate(const BadBlockMgr& m, u32 block, u32 out[MAX_SOCKET_NUM], u32* const repl[MAX_SOCKET_NUM], u32 line,
               const char* file);

// Copies the image page from offset 4 R + 4 to its end into the table page.
void CopyImageTail(const BadBlockMgr& m, u32 reserved, const u8* image, u8* page);

// Six-byte plane code of each 512-byte main chunk at spare offset 40 + 6 c, the
// three 16-bit values high byte first on a 16-bit bus unless `natural`. Only
// chunks whose group fits the spare area are coded.
void SpareSixByteGroups(const BadBlockMgr& m, u8* page, void (*code)(const u8*, u8*, u8), bool natural);
// Spare bytes 16 c + 8 .. 16 c + 15 of every 512-byte chunk set to 0xFF.
void SpareInternalEccHoles(const BadBlockMgr& m, u8* page);
// Boot-ROM BCH parity of the first 2080 page bytes at spare offsets 32 .. 61,
// reversed; on a 16-bit bus the pairs are exchanged (the code then runs over an
// exchanged copy when `code_exchanged`).
void SpareBootRomBch(const BadBlockMgr& m, u8* page, bool code_exchanged);

// Settings and set-up of the MON settings group, after the base Initialize:
// 64-byte spare area, R from "MON: Number of Reserved blocks" (at most the
// device, table inside the main area), "Spare area", the forced blank pages,
// T, the top R blocks deselected from programming, the buffers.
void MonInitialize(BadBlockMgr& m, u32& reserved, u32& next, u8& ecc_update, u8& force_ff, u32* repl[MAX_SOCKET_NUM],
                   u8* page[MAX_SOCKET_NUM], const char* file);

// Page data of the table schemes: the image's page, except block 0: its last page
// per socket from the table page (`spare` codes it when set), and with
// `force_ff` the 23 pages before it left unprogrammed.
void TablePageData(BadBlockMgr& m, u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req, u32 reserved, bool force_ff, u8* const table[MAX_SOCKET_NUM],
                   const std::function<void(u8*)>& spare, const char* file);

// The Monahans schemes: R reserved blocks at the top, replacements counted down
// from the device's end, the table page coded by `spare` when "Spare area" is set.
class MonahansMgr : public BadBlockMgr {
 public:
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;

  // Each socket's list entry equal to the block gives its replacement.
  virtual void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 unused);

  u32 m_dwReservedNum;
  u32 m_dwReservedNext;
  u8 m_bEccUpdate;
  u8 m_bForceFillFF;
  u32* m_pdwReplBlk[MAX_SOCKET_NUM];
  u8* m_pBBTablePage[MAX_SOCKET_NUM];

 protected:
  // `file` names the scheme in its raises.
  MonahansMgr(BB_SCHEME_CTOR_ARGS, const char* file, std::function<void(u8*)> spare);
  // The MON settings and buffers, after the base Initialize.
  void InitializeTable();
  // The tables of every socket; 1 when a report answered false.
  int BuildTables();
  void ReleaseTables();

 private:
  const char* m_table_file;
  std::function<void(u8*)> m_spare;
};

}  // namespace nrtable

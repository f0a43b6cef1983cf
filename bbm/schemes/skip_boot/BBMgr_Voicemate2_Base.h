// What the two Voicemate2 layouts share: the per-socket management blocks, the
// zones of 398 blocks, the work space of image block copies, and the moving of
// block addresses in them.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_Voicemate2_Base : public BBMgr_Skip {
 public:
  static const u32 kZoneBlocks = 398;

  BBMgr_Voicemate2_Base(BB_SCHEME_CTOR_ARGS);
  ~BBMgr_Voicemate2_Base() override;

  u32 BlockAddress(u32 block) const { return block * m_dwMainBytes * m_pages_per_block; }
  u32 Search_Valid_Block(int s, u32 b) const;
  u32 Assign_Dynamic_Region(int s, u32 b, u32 n) const;
  void Store_Address_Into_Managment_Block(int s, u32 field, u32 block);
  void Store_ECC_Into_Managment_Block(int s, u32 offset);
  // Physical block of logical block c on socket s.
  virtual u32 Translate(int s, u32 c) const = 0;
  u8* WorkBlock(u32 n) const { return m_pWorkSpace + n * m_dwPageBytes * m_pages_per_block; }
  // Moves the block addresses of a table block copy into the sockets' copies,
  // with their code words in the companion copies; `fixed` moves every word to
  // that block on socket s (all ones: each word's own block as translated).
  void Relocate(const u8* image, u8* const copies[MAX_SOCKET_NUM], u8* const companions[MAX_SOCKET_NUM],
                const u32 fixed[MAX_SOCKET_NUM]);

  u8* m_pManagmentBlock[MAX_SOCKET_NUM];
  u8* m_pWorkSpace;
  u32 m_dwMainBytes;
  u32 m_dwSpareBytes;
  u32 m_dwPageBytes;

 protected:
  // Byte offset of the bad-block list in a management block.
  static const u32 kListOffset = 256;

  // Zones of kZoneBlocks blocks from block `first`; zone z keeps its six image
  // blocks (positions 0, 1, 2, 3, 68, 69) in a group of work blocks from
  // `work` + 30z.
  struct ZoneSet {
    u32 first;
    u32 count;
    u32 work;
  };

  static u32 Held(u32 v, u32 last) { return v < last ? v : last; }
  // Every socket's translation of a block of the device, all ones past it.
  void TranslateSockets(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) const;
  // Physical block of logical block c of a zone on socket s; `pairs` holds the
  // socket's pair starts, two a zone.
  u32 ZoneTranslate(int s, u32 c, const ZoneSet& zones, const u32* pairs) const;

  // Work block k of a group of n image blocks from work block `first`: the
  // image's copy for socket -1, else socket s's copy (after the image's n).
  u8* GroupWork(u32 first, u32 n, u32 k, int s) const { return WorkBlock(first + n * (u32)(s + 1) + k); }
  // The image's blocks block + offsets[k] into the group's image copies.
  void GroupFetch(u32 first, u32 n, u32 block, const u32* offsets);
  // The image copies of the group into socket s's copies.
  void GroupCopy(u32 first, u32 n, int s);
  // Relocate of the group's block `table` with its code words in block `companion`.
  void GroupRelocate(u32 first, u32 n, u32 table, u32 companion, const u32 fixed[MAX_SOCKET_NUM]);
  // Page `page` of group block k, socket by socket.
  void GroupPage(u32 first, u32 n, u32 k, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM]) const;

  u8* ZoneWork(const ZoneSet& zones, u32 z, u32 k, int s) const { return GroupWork(zones.work + 30 * z, 6, k, s); }
  void ZonesFetch(const ZoneSet& zones);
  void ZonesCopy(const ZoneSet& zones, int s);
  // The tables of zone blocks 0, 1 and 68 with their code words in blocks 2, 3 and 69.
  void ZonesRelocate(const ZoneSet& zones);
  // A zone block's page socket by socket; false for other blocks.
  bool ZonePageGet(const ZoneSet& zones, u32 block_num, u32 page, DATA_MODE_E& mode,
                   u8* page_p[MAX_SOCKET_NUM]) const;

  // Socket s's management block all FF with the text and the address of block 65.
  void ManagmentReset(int s);
  // Page 0 of logical blocks 0 and 65 from the management blocks; false for others.
  bool ManagmentPageGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM]) const;
  // The zone fields and the pair starts of socket s (into `pairs`), the second
  // code and the list; the socket fails when a region ran past (`past`) or a
  // zone's pairs reach its position 68.
  void FinishManagmentBlock(int s, const ZoneSet& zones, u32* pairs, bool past);
  // Logical block 65 selected for programming, then the base initialization.
  void InitializeEnd();

  // Blank management blocks for every socket; false, after a raise naming `file`,
  // when memory runs out.
  bool AllocManagmentBlocks(const char* file);
  // The work space, which must hold `work_blocks` blocks; false, after a raise
  // naming `file`, when it does not.
  bool WorkSpaceTake(u32 work_blocks, const char* file);
  // Reports socket s failed (its count and 0x4444) when one of its region runs
  // ended past its region (`past`) or its list does not fit the management page
  // from byte `list_at`; true when it did.
  bool FailUnfit(int s, bool past, u32 list_at) const;
};

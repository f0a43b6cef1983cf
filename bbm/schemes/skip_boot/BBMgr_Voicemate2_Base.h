// What the two Voicemate2 layouts share: the per-socket management blocks, the
// work space of image block copies, and the moving of block addresses in them.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_Voicemate2_Base : public BBMgr_Skip {
 public:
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

// Shared body of the multi-partition schemes that keep a flash bad-block table:
// QMP partitions with skip mapping, a table partition holding the table block,
// the "Bbt0"/"1tbB" table page writer and its read-back at power-up. Not a
// registered scheme; each registered class picks its form and differences.
#pragma once
#include "BBMgr_Qualcomm.h"

class BBMgr_MPF_Table : public BBMgr_Qualcomm {
 public:
  static const u32 kSlots = 16;
  static const u32 kMarkCodes = 64;
  static const u32 kSector = 528;
  static const u32 kSectorData = 512;

  // Table page forms: where entries and codes go.
  enum TableForm {
    FORM_CANONICAL,  // sector 1 code only when D / 4 > 512
    FORM_MECC,       // sector 0 and 1 codes always
    FORM_IMX35,      // sector skip for every 2048 blocks, codes of all sectors, swap last
  };

  BBMgr_MPF_Table(BB_SCHEME_CTOR_ARGS);
  ~BBMgr_MPF_Table() override;

  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  int GetNumBlocksPreProg() override { return 1; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  BBMARK_STYLE_E BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableGetNumPages() override { return 4; }
  bool BB_GetBadBlockInfo(u8* scan) override;

  bool IsPartitionUsed(u32 slot) const { return slot < kSlots && m_dwPartStart[slot] != 0xFFFFFFFFu; }
  static void SwapEndianBuff(u8* buf, u32 bytes);
  // Page words to bytes: width 16 high-order byte first, width 8 the low-order byte.
  void Flexmemcpy(u8* dst, const u16* src, u32 words, u32 width);

  // Entry byte of block b in a table page of the given form.
  static u32 EntryByte(TableForm form, u32 block);
  // Builds socket s's table page (primary or mirror) in m_pTablePage[s].
  void BuildTablePage(int s, bool primary, TableForm form);
  // Reads back the page words of every active socket for read-back index i.
  void ReadTablePage(int index, u16* page_bufs[MAX_SOCKET_NUM], TableForm form);

  u32 m_dwPartStart[kSlots];
  u32 m_dwPartEnd[kSlots];
  u32 m_dwPartLength[kSlots];
  u32 m_dwPartSize[kSlots];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][kSlots];
  u16* m_pSpecialBBmark;
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u8* m_pTablePage[MAX_SOCKET_NUM];
  s32 m_iBBTFoundPage;
  u8* m_BadBlockInfo_p;
  u32 m_dwBBTFoundBlock[MAX_SOCKET_NUM];
  u32 m_dwUsedParts;
  u32 m_dwBBTEnabled;  // 1: every used partition mapped and programmed from the image
  u32 m_dwDebugLevel;

 protected:
  // Class name in the build, search and dtor lines.
  virtual const char* ClassTag() const = 0;
  // The table's entry for its own block (D - 4 + index) on socket s, at byte skip `skip`.
  virtual void OwnTableEntry(int s, u32 block, int index, u32 skip);

  // Posts a line when the debug level is at least `level`; IMX25 style to the debug port.
  void Log(u32 level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  bool m_bDebugPortOnly;

  // The base page, and for a block beyond the image (a pre-programmed table block)
  // the page of the request window the engine filled.
  void ImageOrWindowPage(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                         ImagePageInfo& req);
  // The page of a table block (D - 1 or D - 2, programmed ahead, also beyond the
  // image) through ImageOrWindowPage, any other block's from the base; the mode
  // single. True for a table block.
  bool TableOrImagePage(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                        ImagePageInfo& req);
  // Table byte j (blocks 4j to 4j + 3) read from socket s's page of read-back
  // index `index`: a 2-bit field 0 lists its block as bad on the socket, the
  // table's own block (D - 4 + index) goes to OwnTableEntry with `skip`.
  void TakeEntryByte(int s, u32 j, u8 v, int index, u32 skip);
  // Socket s's read-back words as page bytes in m_pTablePage[s] (byte exchange
  // undone); null for a socket outside `active` or without buffers.
  u8* ReadBackPage(int s, u16* const page_bufs[MAX_SOCKET_NUM], u16 active);

  // Page buffers and the read-back bytes; 553 "Malloc is not successful." without memory.
  void AllocBuffers();
  void AllocMaps();
  // Called before a partition check of ReadPartitions raises (check 1 to 4).
  virtual void PartitionFault(u32 slot, int check) { (void)slot, (void)check; }
  // Reads and checks the 16 slots, sets m_dwUsedParts.
  void ReadPartitions(const char* length_text);
  // Every block off, then the first Length blocks of slots below `slots` on (no update).
  void SelectFirstBlocks(u32 slots);
  void SelectBlock(u32 block) const;
  // The mark table: 8-bit codes 3, 16-bit codes by the mark settings.
  void BuildMarkTable();
  // Identity maps and cleared counts.
  void StartMaps(int s);
  // Counts slot j's listed blocks on socket s; reports a partition short of good blocks.
  void CountPartition(int s, u32 j, const char* short_text, bool reserve_rule);
  // Skip mapping of slot j on socket s.
  void SkipMap(int s, u32 j, const char* end_assert);
  // A boot slot: blocks below `keep_below` in place (a bad one's pages left out),
  // from there on past the bad blocks up to End; a data block of the slot that
  // finds no good block there fails the socket with `short_text`.
  void BootSlotMap(int s, u32 j, u32 keep_below, const char* short_text);
  void PrintPartitionTable(int s, u32 slot);
  virtual void PrintMappedBlocks(int s);
  // The mapped-block lines with "--> Not used" for a block left in place.
  void PrintMappedOrNotUsed(int s);
  u32 Shown(int s) const { return (u32)SocketNumChange(s + 1); }

 private:
  // The mapped-block lines; `not_used`: "--> Not used" for a block left in place.
  void PrintMappedLines(int s, bool not_used);
  void TableCode(TableForm form, const u8* page, u8* out, u32 offset) const;
};

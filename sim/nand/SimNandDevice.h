// A simulated NAND flash device, driven one bus cycle at a time by the
// simulated FPGA. Busy time is simulated time on the board's clock, never wall time.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "SimClock.h"
#include "nand/SimPageStore.h"
#include "types.h"

// A bus that moves a device's settled data words itself (see
// SimNandDevice::DataWindow) and holds back the column they advance: told to
// bring it up to date before the device looks at it.
class SimDataBus {
 public:
  bool DataHeld() const { return data_held_; }
  virtual void SyncData() = 0;

 protected:
  ~SimDataBus() = default;
  bool data_held_ = false;
};

// One-time-programmable page array, reached after a fixed sequence of command
// cycles and left again by a reset. Reads and programs after the prefix go to
// OTP page (row % pages_per_block) instead of the main array.
struct SimNandOtp {
  std::vector<u8> prefix;  // command bytes that enter OTP mode; empty = no OTP
  u32 pages = 0;           // OTP pages of page_words() each
  int read_confirm = 0x30; // command that loads an OTP page; -1 = load after the last address cycle
  int prog_confirm = 0x10; // command that programs an OTP page; -1 = program when the data phase ends
};

struct SimNandGeometry {
  u32 bus_width = 16;  // 8 or 16
  u32 blocks = 1024;
  u32 pages_per_block = 64;
  u32 main_words = 1024;  // bus words (bytes on an 8-bit bus)
  u32 spare_words = 32;
  u32 col_cycles = 2;
  u32 row_cycles = 2;
  bool large_page = true;  // false: no 0x30, the page loads after the last address cycle
  u8 maker_id = 0x2C;
  u8 device_id = 0xB1;
  std::vector<u8> extra_id;   // ID bytes returned after the device code, in order
  u32 mark_spare_word = 0;    // factory bad-block mark: this spare word of the mark pages
  SimNandOtp otp;

  u32 page_words() const { return main_words + spare_words; }
  u32 pages() const { return blocks * pages_per_block; }
  u16 word_mask() const { return bus_width == 8 ? (u16)0x00FF : (u16)0xFFFF; }
  u32 mark_column() const { return main_words + mark_spare_word; }
};

// Busy times of the array operations. A nonzero poll count instead ends that
// busy time after so many reads (status or data), a fixed count for tests.
struct SimNandTiming {
  u64 t_read_ns = 25000;      // tR
  u64 t_prog_ns = 200000;     // tPROG
  u64 t_erase_ns = 2000000;   // tBERS
  u64 t_reset_ns = 5000;      // tRST
  u32 read_polls = 0;
  u32 program_polls = 0;
  u32 erase_polls = 0;
  u32 reset_polls = 0;
  // The longest times this device class is specified to.
  static SimNandTiming Maximum();
};

struct SimNandStats {
  u64 commands = 0, addresses = 0, data_writes = 0, data_reads = 0;
  u64 page_loads = 0, page_programs = 0, block_erases = 0, resets = 0;
  u64 unknown_commands = 0;        // command bytes the device does not know
  u64 ignored_while_busy = 0;      // cycles a busy device ignored (all but 0x70, 0xFF and reads)
  u64 stray_cycles = 0;            // address or data cycles that fit no sequence
  u64 out_of_range_addresses = 0;  // rows beyond the device (wrapped)
  u64 reads_while_busy = 0;        // data reads before the page was ready
};

// What would damage a real device. The device keeps a record; it never fails for it.
struct SimDamage {
  enum Kind_E {
    BAD_BLOCK_PROGRAM_E,  // a page program of a factory-bad block
    BAD_BLOCK_ERASE_E,    // an erase of a factory-bad block
    LOST_BITS_E,          // a program over a programmed page that needs bits set again
    MARK_READS_BAD_E,     // power-up scan: a good block's mark word reads bad
  };
  Kind_E kind = BAD_BLOCK_PROGRAM_E;
  u32 block = 0, page = 0;
  u32 column = 0;                  // LOST_BITS_E: first such column; MARK_READS_BAD_E: the mark column
  u16 old_word = 0, new_word = 0;  // LOST_BITS_E: at that column; MARK_READS_BAD_E: new_word is the word read
  u32 words = 0;                   // LOST_BITS_E: columns that lose bits
  std::string Describe() const;
};

// Behaviour worth knowing when driving it:
// - Time is the clock given with SetClock (the board's), else the device's own,
//   which moves only when told to (Clock().Advance()). An array operation keeps
//   the device busy from the cycle that starts it for its time in Timing().
// - A busy device takes only 0x70 and 0xFF; other commands, address and data
//   cycles are dropped (counted in Stats().ignored_while_busy); a data read
//   while a page loads is counted in Stats().reads_while_busy.
// - Array operations take effect when they start.
// - 0x00 (or 0x50) followed by a read, with no address in between, returns to
//   data output at the column last set.
// - Status: 0xE0 ready, 0x80 busy, bit 0 the result of the last program or
//   erase (cleared by reset); bit 7 clear while write-protected. A 16-bit bus
//   reads status and ID bytes in the low 8 bits, high bits 0.
// - ID after 0x90 0x00: maker, device, extra bytes, then 0x00.
// - Damage record (Damage()): a program or erase of a block marked with
//   SetBadBlock; a program whose sent columns need a bit the page already
//   cleared (old & new != new) since the last erase; a read at the mark
//   column, from power-on to the first program or erase, that finds a good
//   block's mark word not all ones (once per block and power-on).
// - Rows beyond the device wrap (Stats().out_of_range_addresses); columns
//   beyond the page read ones and drop writes.
class SimNandDevice {
 public:
  // Status bits.
  static constexpr u8 kStatusFail = 0x01;
  static constexpr u8 kStatusArrayReady = 0x20;
  static constexpr u8 kStatusReady = 0x40;
  static constexpr u8 kStatusNotProtected = 0x80;
  // What the bus reads when no device drives it (absent, unpowered): pulled
  // low, so it never shows ready and never matches an ID.
  static constexpr u16 kFloatDefault = 0x0000;

  // The devices of a board share one page store; without one the device has its own.
  explicit SimNandDevice(const SimNandGeometry& geometry = SimNandGeometry(),
                         const SimNandTiming& timing = SimNandTiming(), SimPageStore* store = nullptr);
  ~SimNandDevice();
  SimNandDevice(const SimNandDevice&) = delete;
  SimNandDevice& operator=(const SimNandDevice&) = delete;

  const SimNandGeometry& Geometry() const { return geo_; }
  SimNandTiming& Timing() { return timing_; }
  const SimNandTiming& Timing() const { return timing_; }

  // ---- Bus cycles (each ignored while unpowered or absent) ----
  void Command(u8 cmd);
  void Address(u8 addr);
  // The low 8 bits on an 8-bit bus.
  void WriteData(u16 word) {
    SyncBus();
    if ((fast_ & kFastWrite) && out_col_ < reg_.size()) {
      reg_[out_col_++] = (u16)(word & geo_.word_mask());
      return;
    }
    WriteDataCycle(word);
  }
  // A byte in the low 8 bits on an 8-bit bus.
  u16 ReadData() {
    SyncBus();
    if ((fast_ & kFastRead) && out_col_ < reg_.size()) return reg_[out_col_++];
    return ReadDataCycle();
  }
  // Bursts of n data cycles, as n calls of ReadData or WriteData.
  void ReadBurst(u16* out, u32 n);
  void WriteBurst(const u16* in, u32 n);
  // Data cycles need nothing but the next column (a burst's time does not matter).
  bool Settled() const { return fast_ != 0; }
  // The bus may move settled data words straight through the page register:
  // DataWindow gives the register from the next column, that column and the
  // words left before the register ends (null unless settled in that
  // direction). The bus must outlive the device or be unset first.
  void SetDataBus(SimDataBus* bus) { bus_ = bus; }
  // Status reads that change nothing but the count of data reads: the status
  // reads *value until the clock reaches *until; the bus adds its reads to
  // *reads. False unless in status mode with nothing else to decide.
  bool StatusWindow(u16* value, u64* until, u64** reads) {
    SyncBus();
    if (fast_ || mode_ != Mode::Status || !Live() || stuck_busy_ || busy_left_ || otp_prog_pending_ || otp_match_)
      return false;
    *value = Status();
    *until = clock_->Now() < ready_at_ ? ready_at_ : ~(u64)0;
    *reads = &stats_.data_reads;
    return true;
  }
  u16* DataWindow(bool write, u32** col, u32* left) {
    SyncBus();
    if (!(fast_ & (write ? kFastWrite : kFastRead)) || out_col_ >= reg_.size()) return nullptr;
    *col = &out_col_;
    *left = (u32)reg_.size() - out_col_;
    return reg_.data() + out_col_;
  }
  // R/B# line; no side effect.
  bool IsReady() const;
  // A controller watching R/B#: time passes until the device is ready, for at
  // most limit_ns. Answers whether it is ready.
  bool WaitReady(u64 limit_ns);

  // ---- Time ----
  void SetClock(SimClock* clock) { clock_ = clock ? clock : &own_clock_; }
  SimClock& Clock() { return *clock_; }

  // ---- Power and pins ----
  void SetPowered(bool on);  // power-on leaves the device idle and ready
  bool Powered() const { return powered_; }
  void SetWriteProtect(bool wp) {
    SyncBus();
    write_protect_ = wp;
  }
  void SetPresent(bool present) {  // false: empty socket
    present_ = present;
    SetFast(0);
  }
  bool Present() const { return present_; }
  void SetFloatValue(u16 v) { float_value_ = v; }

  // ---- Direct access to the array (no bus cycles, no faults, no time) ----
  u16 ReadWord(u32 block, u32 page, u32 col) const;
  std::vector<u16> PageData(u32 block, u32 page) const;
  // Overwrites words from col on (bits may be set as well as cleared).
  void ProgramRaw(u32 block, u32 page, u32 col, const u16* words, u32 count);
  // Plants a factory bad-block mark at the mark column of one mark page.
  void SetBadBlock(u32 block, u32 page = 0, u16 value = 0x0000);
  bool IsBlockErased(u32 block) const;
  void EraseAll();
  u16 OtpWord(u32 otp_page, u32 col) const;
  bool IsFactoryBad(u32 block) const { return block < factory_bad_.size() && factory_bad_[block]; }
  const std::vector<SimDamage>& Damage() const { return damage_; }
  void ClearDamage() { damage_.clear(); }
  // Pages holding storage: erased pages (all ones) cost nothing.
  size_t StoredPages() const { return stored_; }

  // ---- Injected faults ----
  // Every program of this page reports fail; the first word it should change keeps its old value.
  void InjectProgramFail(u32 block, u32 page);
  // Every erase of this block reports fail and leaves the block as it was.
  void InjectEraseFail(u32 block);
  // While set, the device reads busy whatever it does (a reset does not help).
  void SetStuckBusy(bool stuck) {
    stuck_busy_ = stuck;
    SetFast(0);
  }
  // Word `word` of the page reads back XOR mask each time the page is loaded.
  void InjectReadBitFlip(u32 block, u32 page, u32 word, u16 mask);
  void SetMakerIdFault(u8 id) { maker_override_ = true; maker_fault_ = id; }
  void SetDeviceIdFault(u8 id) { device_override_ = true; device_fault_ = id; }
  void ClearFaults();

  // ---- Simulated device time ----
  // Time on the device's clock since ResetCounters.
  u64 DeviceTimeNs() const { return clock_->Now() - time_base_; }
  const SimNandStats& Stats() const {
    SyncBus();
    SettleCounts();
    return stats_;
  }
  void ResetCounters() {
    SyncBus();
    time_base_ = clock_->Now();
    SettleCounts();
    stats_ = SimNandStats();
  }

  // What the status register reads now.
  u8 Status() const;
  bool InOtpMode() const { return otp_mode_; }

 private:
  enum class Mode { Idle, ReadSetup, ReadOut, Status, IdAddr, IdOut, ProgSetup, ProgData, EraseSetup };
  // A data word in or out with nothing to decide but the next column: set by a
  // full cycle in the settled state, cleared by every other cycle and pin change.
  // Its cycles are counted from the columns passed when it ends or stats are read.
  static constexpr u8 kFastRead = 1, kFastWrite = 2;
  void SettleCounts() const {
    if (fast_ & kFastRead) stats_.data_reads += out_col_ - fast_from_;
    if (fast_ & kFastWrite) stats_.data_writes += out_col_ - fast_from_;
    fast_from_ = out_col_;
  }
  void SetFast(u8 fast) {
    SyncBus();
    SettleCounts();
    fast_ = fast;
  }
  void SyncBus() const {
    if (bus_ && bus_->DataHeld()) bus_->SyncData();
  }

  void WriteDataCycle(u16 word);
  u16 ReadDataCycle();
  u32 RowOf(u32 block, u32 page) const { return block * geo_.pages_per_block + page; }
  bool Live() const { return powered_ && present_; }
  bool Busy() const { return stuck_busy_ || busy_left_ > 0 || clock_->Now() < ready_at_; }
  void StartBusy(u64 ns, u32 polls);
  void ConsumeBusy(u32 reads);
  void BeginAddress(Mode m, u32 col_offset);
  void DecodeAddress();
  void LoadPage();
  void CommitProgram();
  void EraseBlock();
  void DoReset();
  bool MatchOtpPrefix(u8 cmd);
  void EndDataPhase();
  std::vector<u16>* OtpPage(u32 row);
  void CheckPage(u32 block, u32 page, u32 col) const;
  void NoteMarkRead(u16 word);
  void NoteDamage(SimDamage::Kind_E kind, u32 row);
  bool Stored(u32 row) const { return refs_[row] != SimPageStore::kErased; }
  // The page's words (page_words()), erased beyond what is stored.
  void Fetch(u32 row, u16* out) const;
  void Store(u32 row, const u16* words);

  SimNandGeometry geo_;
  SimNandTiming timing_;
  mutable SimNandStats stats_;

  // Array: a store reference per page; erased pages hold none.
  std::unique_ptr<SimPageStore> own_store_;
  SimPageStore* store_;
  std::vector<SimPageStore::Ref> refs_;
  size_t stored_ = 0;
  std::vector<u16> block_pages_;  // stored pages per block
  std::vector<u16> scratch_;
  std::vector<std::vector<u16>> otp_;

  // Bus state.
  bool powered_ = true, present_ = true, write_protect_ = false;
  u16 float_value_ = kFloatDefault;
  Mode mode_ = Mode::Idle;
  std::vector<u8> addr_;  // address bytes of the current sequence
  u32 col_offset_ = 0;    // area offset of the current read/program command (0x01, 0x50)
  u32 area_ = 0;          // small-page area pointer, also used by 0x80
  u32 row_ = 0;           // decoded row
  u32 set_col_ = 0;       // decoded column plus area offset
  u32 out_col_ = 0;       // next word of data out / data in
  std::vector<u16> reg_;  // page register
  u32 id_index_ = 0;
  bool id_std_ = true;
  bool fail_ = false;
  u8 fast_ = 0;
  mutable u32 fast_from_ = 0;  // the column the fast cycles started at
  SimDataBus* bus_ = nullptr;
  u32 busy_left_ = 0;   // reads left of a counted busy time
  u64 ready_at_ = 0;    // end of a timed busy time
  bool loading_ = false;  // the busy time is a page load
  bool otp_mode_ = false;
  bool otp_target_ = false;       // the current sequence addresses OTP
  bool otp_prog_pending_ = false; // OTP program waiting for the end of its data
  u32 otp_match_ = 0;
  SimClock own_clock_;
  SimClock* clock_ = &own_clock_;
  u64 time_base_ = 0;

  // Damage record.
  std::vector<u8> factory_bad_;    // per block
  std::vector<SimDamage> damage_;
  bool scan_window_ = true;        // from power-on to the first program or erase
  std::vector<u32> marks_noted_;   // blocks noted in this window

  // Faults.
  std::vector<u32> prog_fail_rows_;
  std::vector<u32> erase_fail_blocks_;
  struct Flip { u32 row, word; u16 mask; };
  std::vector<Flip> flips_;
  bool stuck_busy_ = false;
  bool maker_override_ = false, device_override_ = false;
  u8 maker_fault_ = 0, device_fault_ = 0;
};

/*
 * Simulates a NAND flash chip one bus cycle at a time. Command, Address and the data cycles move
 * mode_ through setup, transfer and busy, with reg_ as the page register between the bus and the
 * array: LoadPage fills it from storage, CommitProgram ANDs it into the stored page. Pages live in
 * a SimPageStore through one reference per row, and erased pages hold no data there. Array effects
 * happen at once, while StartBusy only makes the chip look busy, either for a number of read
 * cycles or until a clock time. Direct calls such as ProgramRaw bypass the bus, its timing and its
 * checks.
 */
#include "nand/SimNandDevice.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {
constexpr u8 kCmdRead = 0x00;
constexpr u8 kCmdReadB = 0x01;  // small-page second half
constexpr u8 kCmdReadSpare = 0x50;
constexpr u8 kCmdReadConfirm = 0x30;
constexpr u8 kCmdProgram = 0x80;
constexpr u8 kCmdProgramConfirm = 0x10;
constexpr u8 kCmdErase = 0x60;
constexpr u8 kCmdEraseConfirm = 0xD0;
constexpr u8 kCmdStatus = 0x70;
constexpr u8 kCmdReadId = 0x90;
constexpr u8 kCmdReset = 0xFF;
}  // namespace

// Poll counts keep their defaults. StartBusy ignores the time set here for an operation whose poll
// count is nonzero.
SimNandTiming SimNandTiming::Maximum() {
  SimNandTiming t;
  t.t_read_ns = 25000;
  t.t_prog_ns = 700000;
  t.t_erase_ns = 3000000;
  t.t_reset_ns = 500000;
  return t;
}

// Without a store passed in, the device creates and owns one. A store that is passed in must
// outlive the device, because the destructor still releases its pages there.
SimNandDevice::SimNandDevice(const SimNandGeometry& geometry, const SimNandTiming& timing, SimPageStore* store)
    : geo_(geometry), timing_(timing), own_store_(store ? nullptr : new SimPageStore()),
      store_(store ? store : own_store_.get()) {
  // Block and page counts serve as divisors later, so zero is refused. Four cycles is the limit
  // because DecodeAddress packs the bytes of a row or a column into 32 bits.
  if ((geo_.bus_width != 8 && geo_.bus_width != 16) || geo_.blocks == 0 ||
      geo_.pages_per_block == 0 || geo_.page_words() == 0 || geo_.row_cycles == 0 ||
      geo_.row_cycles > 4 || geo_.col_cycles > 4)
    throw std::invalid_argument("SimNandDevice: bad geometry");
  block_pages_.assign(geo_.blocks, 0);
  refs_.assign(geo_.pages(), SimPageStore::kErased);
  // The destructor subtracts the same amount, so refs_ must keep its size for the device's whole
  // life.
  store_->AddTableBytes(refs_.size() * sizeof(SimPageStore::Ref));
  // CommitProgram reuses this page buffer instead of allocating one for each program.
  scratch_.assign(geo_.page_words(), geo_.word_mask());
  factory_bad_.assign(geo_.blocks, 0);
  otp_.assign(geo_.otp.pages, std::vector<u16>(geo_.page_words(), geo_.word_mask()));
  reg_.assign(geo_.page_words(), geo_.word_mask());
}

SimNandDevice::~SimNandDevice() {
  for (SimPageStore::Ref r : refs_) store_->Release(r);
  store_->SubTableBytes(refs_.size() * sizeof(SimPageStore::Ref));
}

// ---- Bus cycles ----

void SimNandDevice::Command(u8 cmd) {
  // Each full cycle drops the fast path first. Only the data cycles grant it again, at their end,
  // when the state allows it.
  SetFast(0);
  if (!Live()) return;
  stats_.commands++;
  // Must come before the busy test: an OTP program waiting for the end of its data starts here, so
  // this very command can already meet a busy chip.
  EndDataPhase();
  if (Busy() && cmd != kCmdStatus && cmd != kCmdReset) {
    stats_.ignored_while_busy++;
    return;
  }
  // Prefix bytes still run through the switch below; the result only keeps them from being counted
  // as unknown commands.
  const bool in_prefix = MatchOtpPrefix(cmd);

  // OTP confirm bytes may differ from the main array's.
  if (otp_target_) {
    if (mode_ == Mode::ReadSetup && geo_.otp.read_confirm == cmd) {
      LoadPage();
      return;
    }
    if ((mode_ == Mode::ProgSetup || mode_ == Mode::ProgData) && geo_.otp.prog_confirm == cmd) {
      CommitProgram();
      return;
    }
  }

  // 0x01 selects the second half of a small page only.
  switch (cmd == kCmdReadB && geo_.large_page ? u8(0x02) : cmd) {
    case kCmdReset:
      DoReset();
      break;
    case kCmdStatus:
      // The address, column and register stay as they are, so a following 0x00 can go back to
      // reading the same page.
      mode_ = Mode::Status;
      break;
    case kCmdRead:
    case kCmdReadSpare:
    case kCmdReadB: {
      // On a small page the command picks the start area: after 0x01, column byte 5 means word 256
      // + 5 = 261. area_ remembers the choice for the next 0x80.
      const u32 offset = cmd == kCmdReadSpare ? geo_.main_words : cmd == kCmdReadB ? 256u : 0u;
      if (!geo_.large_page) area_ = offset;
      BeginAddress(Mode::ReadSetup, offset);
      break;
    }
    case kCmdReadConfirm:
      if (mode_ == Mode::ReadSetup && geo_.large_page) {
        LoadPage();  // without new address cycles: the last row again
      } else {
        stats_.stray_cycles++;
        mode_ = Mode::Idle;
      }
      break;
    case kCmdProgram:
      BeginAddress(Mode::ProgSetup, geo_.large_page ? 0u : area_);
      // Programming ANDs the register into the page, so all ones in the columns that are not sent
      // leave those cells unchanged.
      std::fill(reg_.begin(), reg_.end(), geo_.word_mask());
      break;
    case kCmdProgramConfirm:
      if (mode_ == Mode::ProgSetup || mode_ == Mode::ProgData) {
        CommitProgram();
      } else {
        stats_.stray_cycles++;
        mode_ = Mode::Idle;
      }
      break;
    case kCmdErase:
      BeginAddress(Mode::EraseSetup, 0);
      break;
    case kCmdEraseConfirm:
      if (mode_ == Mode::EraseSetup && !addr_.empty()) {
        EraseBlock();
      } else {
        stats_.stray_cycles++;
        mode_ = Mode::Idle;
      }
      break;
    case kCmdReadId:
      mode_ = Mode::IdAddr;
      break;
    // 0x01 on a large-page device also lands here, as 0x02.
    default:
      if (!in_prefix) stats_.unknown_commands++;
      mode_ = Mode::Idle;
      break;
  }
}

void SimNandDevice::Address(u8 a) {
  SetFast(0);
  if (!Live()) return;
  stats_.addresses++;
  EndDataPhase();
  // An address or data cycle breaks a prefix in progress; its bytes must arrive as consecutive
  // commands.
  otp_match_ = 0;
  if (Busy()) {
    stats_.ignored_while_busy++;
    return;
  }
  switch (mode_) {
    case Mode::IdAddr:
      // Any address other than 0x00 makes the ID read answer zero bytes.
      id_std_ = a == 0x00;
      id_index_ = 0;
      mode_ = Mode::IdOut;
      return;
    case Mode::ReadSetup:
    case Mode::ProgSetup:
    case Mode::EraseSetup: {
      // Erase takes row bytes only: with 2 column and 3 row cycles, read and program want 5 bytes
      // and erase wants 3.
      const u32 want = (mode_ == Mode::EraseSetup ? 0u : geo_.col_cycles) + geo_.row_cycles;
      if (addr_.size() >= want) {
        stats_.stray_cycles++;  // extra cycles of a longer address style
        return;
      }
      addr_.push_back(a);
      DecodeAddress();
      if (addr_.size() == want && mode_ == Mode::ReadSetup) {
        // Large pages wait for 0x30 and small pages load on the last address byte. In the OTP area
        // a negative read_confirm, meaning no confirm command, decides instead.
        const bool load_now = otp_target_ ? geo_.otp.read_confirm < 0 : !geo_.large_page;
        if (load_now) LoadPage();
      }
      return;
    }
    default:
      stats_.stray_cycles++;
      return;
  }
}

void SimNandDevice::WriteDataCycle(u16 word) {
  SetFast(0);
  if (!Live()) return;
  stats_.data_writes++;
  otp_match_ = 0;
  if (Busy()) {
    stats_.ignored_while_busy++;
    return;
  }
  if (mode_ != Mode::ProgSetup && mode_ != Mode::ProgData) {
    stats_.stray_cycles++;
    return;
  }
  mode_ = Mode::ProgData;
  // Words past the page end are dropped but still advance out_col_, so CommitProgram has to clamp
  // it.
  if (out_col_ < reg_.size()) reg_[out_col_] = (u16)(word & geo_.word_mask());
  out_col_++;
  // With no confirm command the data itself arms the program, and EndDataPhase starts it on the
  // next command, address or read cycle.
  if (otp_target_ && geo_.otp.prog_confirm < 0)
    otp_prog_pending_ = true;
  else if (!stuck_busy_)
    SetFast(kFastWrite);
}

u16 SimNandDevice::ReadDataCycle() {
  SetFast(0);
  if (!Live()) return float_value_;
  stats_.data_reads++;
  EndDataPhase();
  otp_match_ = 0;
  u16 v = float_value_;
  switch (mode_) {
    case Mode::Status:
      v = Status();
      break;
    case Mode::IdOut: {
      u8 b = 0x00;
      if (id_std_) {
        // Index 0 is the maker, 1 the device, and from 2 on the extra bytes; past their end the
        // answer is 0x00. Injected faults replace only the first two.
        if (id_index_ == 0) b = maker_override_ ? maker_fault_ : geo_.maker_id;
        else if (id_index_ == 1) b = device_override_ ? device_fault_ : geo_.device_id;
        else if (id_index_ - 2 < geo_.extra_id.size()) b = geo_.extra_id[id_index_ - 2];
      }
      id_index_++;
      v = b;
      break;
    }
    case Mode::ReadSetup:
      // A read command after a status read: back to data output at the set column.
      if (addr_.empty()) out_col_ = set_col_;
      mode_ = Mode::ReadOut;
      [[fallthrough]];
    case Mode::ReadOut:
      // LoadPage has already filled the register, so an early read gets the new page's data and is
      // merely counted.
      if (loading_ && Busy()) stats_.reads_while_busy++;
      v = out_col_ < reg_.size() ? reg_[out_col_] : geo_.word_mask();
      // Only a read addressed straight to the mark column counts as a mark check. A whole-page
      // read that passes over it does not.
      if (scan_window_ && out_col_ == set_col_ && set_col_ == geo_.mark_column()) NoteMarkRead(v);
      out_col_++;
      break;
    default:
      break;
  }
  // Taken after the value is formed: with a poll count of 2, two status reads show busy and the
  // third shows ready.
  ConsumeBusy(1);
  if (mode_ == Mode::ReadOut && !Busy() && !otp_prog_pending_) SetFast(kFastRead);
  return v;
}

void SimNandDevice::ReadBurst(u16* out, u32 n) {
  SyncBus();
  if (fast_ & kFastRead) {
    // The copy stops at the page end. With 2112 words, out_col_ at 2000 and n = 200, 112 words are
    // copied and 88 go through ReadData.
    const u32 k = std::min<u32>(n, out_col_ < reg_.size() ? (u32)reg_.size() - out_col_ : 0u);
    std::copy(reg_.begin() + out_col_, reg_.begin() + out_col_ + k, out);
    out_col_ += k;
    out += k;
    n -= k;
  }
  for (u32 i = 0; i < n; ++i) out[i] = ReadData();
}

void SimNandDevice::WriteBurst(const u16* in, u32 n) {
  SyncBus();
  if (fast_ & kFastWrite) {
    const u32 k = std::min<u32>(n, out_col_ < reg_.size() ? (u32)reg_.size() - out_col_ : 0u);
    // On an 8-bit bus the upper half of each word must be cut off, as WriteDataCycle does; a
    // 16-bit bus can copy directly.
    const u16 mask = geo_.word_mask();
    u16* to = reg_.data() + out_col_;
    if (mask == 0xFFFF)
      std::copy(in, in + k, to);
    else
      for (u32 i = 0; i < k; ++i) to[i] = (u16)(in[i] & mask);
    out_col_ += k;
    in += k;
    n -= k;
  }
  for (u32 i = 0; i < n; ++i) WriteData(in[i]);
}

bool SimNandDevice::IsReady() const { return Live() && !Busy(); }

bool SimNandDevice::WaitReady(u64 limit_ns) {
  // A chip that can never become ready uses up the whole limit, so the caller's timeout passes in
  // simulated time.
  if (!Live() || stuck_busy_) {
    clock_->Advance(limit_ns);
    return false;
  }
  busy_left_ = 0;  // a counted busy time ends at the first look at R/B#
  const u64 now = clock_->Now();
  // A wait that is too short keeps the remainder: with 700000 ns to go and a limit of 500000, the
  // first call fails and a second succeeds after 200000 more.
  if (ready_at_ > now + limit_ns) {
    clock_->Advance(limit_ns);
    return false;
  }
  clock_->AdvanceTo(ready_at_);
  return true;
}

u8 SimNandDevice::Status() const {
  u8 s = write_protect_ ? 0 : kStatusNotProtected;
  // The outcome is known as soon as the operation starts, so the fail bit has to stay hidden until
  // the busy time is over.
  if (!Busy()) s |= kStatusReady | kStatusArrayReady | (fail_ ? kStatusFail : 0);
  return s;
}

// ---- Power ----

void SimNandDevice::SetPowered(bool on) {
  SetFast(0);
  // Only the change from off to on resets the bus state. Stored pages, OTP contents and injected
  // faults survive a power cycle.
  if (on && !powered_) {
    mode_ = Mode::Idle;
    addr_.clear();
    busy_left_ = 0;
    ready_at_ = 0;
    fail_ = false;
    otp_mode_ = otp_target_ = otp_prog_pending_ = false;
    otp_match_ = 0;
    area_ = 0;
    std::fill(reg_.begin(), reg_.end(), geo_.word_mask());
    // Stays open until the first main-array program or erase that is not write protected.
    scan_window_ = true;
    marks_noted_.clear();
  }
  powered_ = on;
}

// ---- Sequences ----

void SimNandDevice::StartBusy(u64 ns, u32 polls) {
  busy_left_ = polls;
  // Polls and time exclude each other: a nonzero poll count clears the deadline.
  ready_at_ = polls ? 0 : clock_->Now() + ns;
  loading_ = false;
}

void SimNandDevice::ConsumeBusy(u32 reads) { busy_left_ = busy_left_ > reads ? busy_left_ - reads : 0; }

void SimNandDevice::BeginAddress(Mode m, u32 col_offset) {
  mode_ = m;
  addr_.clear();
  col_offset_ = col_offset;
  // The target is fixed at the setup command. otp_mode_ itself lasts until a reset or power-up, so
  // later setups go to the OTP area too.
  otp_target_ = otp_mode_;
}

void SimNandDevice::DecodeAddress() {
  // Bytes arrive low first, column before row. With 2 column and 3 row cycles, 00 08 41 00 00
  // gives column 0x0800 = 2048 and row 0x41 = 65, which is block 1, page 1 at 64 pages per block.
  const u32 ncol = mode_ == Mode::EraseSetup ? 0u : geo_.col_cycles;
  u32 col = 0, row = 0;
  for (size_t i = 0; i < addr_.size(); i++) {
    if (i < ncol) col |= (u32)addr_[i] << (8 * i);
    else row |= (u32)addr_[i] << (8 * (i - ncol));
  }
  // A complete row beyond the device is counted and wraps: with 65536 pages, row 65600 becomes 64.
  if (addr_.size() == ncol + geo_.row_cycles && row >= geo_.pages()) {
    stats_.out_of_range_addresses++;
    row %= geo_.pages();
  }
  if (addr_.size() > ncol) row_ = row;
  // The size 1 case serves devices without column cycles, where the first row byte must still set
  // the column to col_offset_.
  if (mode_ != Mode::EraseSetup && (addr_.size() <= ncol || addr_.size() == 1)) {
    set_col_ = col_offset_ + col;
    out_col_ = set_col_;
  }
}

void SimNandDevice::LoadPage() {
  const u16 ones = geo_.word_mask();
  if (otp_target_) {
    const std::vector<u16>* p = OtpPage(row_);
    if (p) reg_ = *p;
    else std::fill(reg_.begin(), reg_.end(), ones);
  } else {
    Fetch(row_, reg_.data());
    // Flips change the register only, never the stored page, and do not apply to OTP reads. Two
    // equal flips on one word cancel out.
    for (const Flip& f : flips_)
      if (f.row == row_ && f.word < reg_.size()) reg_[f.word] = (u16)((reg_[f.word] ^ f.mask) & ones);
  }
  stats_.page_loads++;
  StartBusy(timing_.t_read_ns, timing_.read_polls);
  // Must follow StartBusy, which clears this flag.
  loading_ = true;
  mode_ = Mode::ReadOut;
  out_col_ = set_col_;
}

void SimNandDevice::CommitProgram() {
  mode_ = Mode::Idle;
  otp_prog_pending_ = false;
  stats_.page_programs++;
  StartBusy(timing_.t_prog_ns, timing_.program_polls);
  fail_ = false;
  // A protected chip still goes busy but changes nothing and reports no failure; the status byte
  // shows the protection.
  if (write_protect_) return;
  if (otp_target_) {
    std::vector<u16>* p = OtpPage(row_);
    if (!p) {
      fail_ = true;
      return;
    }
    for (size_t i = 0; i < p->size(); i++) (*p)[i] &= reg_[i];
    return;
  }
  scan_window_ = false;
  if (IsFactoryBad(row_ / geo_.pages_per_block)) NoteDamage(SimDamage::BAD_BLOCK_PROGRAM_E, row_);
  // Any injected program failure, even for another row, forces the long way, which checks whether
  // this row is the failing one.
  if (!Stored(row_) && prog_fail_rows_.empty()) {  // an erased page takes the register as it is
    Store(row_, reg_.data());
    return;
  }
  std::vector<u16>& data = scratch_;
  Fetch(row_, data.data());
  if (Stored(row_)) {
    // Only the columns this program sent count.
    const u32 end = std::min<u32>(out_col_, (u32)reg_.size());
    SimDamage lost;
    for (u32 i = set_col_; i < end; i++) {
      // Bits are lost where the register asks for 1 and the cell already holds 0: 0x3C over 0xF0
      // leaves 0x30, so this word counts.
      if ((data[i] & reg_[i]) == reg_[i]) continue;
      if (lost.words++ == 0) {
        lost.column = i;
        lost.old_word = data[i];
        lost.new_word = reg_[i];
      }
    }
    if (lost.words) {
      NoteDamage(SimDamage::LOST_BITS_E, row_);
      damage_.back().column = lost.column;
      damage_.back().old_word = lost.old_word;
      damage_.back().new_word = lost.new_word;
      damage_.back().words = lost.words;
    }
  }
  const bool failing =
      std::find(prog_fail_rows_.begin(), prog_fail_rows_.end(), row_) != prog_fail_rows_.end();
  bool kept = false;
  for (size_t i = 0; i < data.size(); i++) {
    const u16 nv = data[i] & reg_[i];
    // Only the first word that would change keeps its old value, so reading back shows a mismatch.
    // If no word would change, the failure still appears in the status.
    if (failing && !kept && nv != data[i]) {
      kept = true;  // a failing page leaves this word's bits set
      continue;
    }
    data[i] = nv;
  }
  fail_ = failing;
  Store(row_, data.data());
}

void SimNandDevice::EraseBlock() {
  mode_ = Mode::Idle;
  stats_.block_erases++;
  StartBusy(timing_.t_erase_ns, timing_.erase_polls);
  fail_ = false;
  if (write_protect_) return;
  scan_window_ = false;
  // The page part of the row is ignored, so any row of the block erases all of it.
  const u32 block = row_ / geo_.pages_per_block;
  // The erase still goes ahead and takes the mark with it, but factory_bad_ stays set, so later
  // operations on the block are reported too.
  if (IsFactoryBad(block)) NoteDamage(SimDamage::BAD_BLOCK_ERASE_E, RowOf(block, 0));
  if (std::find(erase_fail_blocks_.begin(), erase_fail_blocks_.end(), block) != erase_fail_blocks_.end()) {
    // A failing erase leaves every page of the block as it was.
    fail_ = true;
    return;
  }
  if (block_pages_[block] == 0) return;
  for (u32 p = 0; p < geo_.pages_per_block; p++) {
    SimPageStore::Ref& r = refs_[RowOf(block, p)];
    if (r == SimPageStore::kErased) continue;
    store_->Release(r);
    r = SimPageStore::kErased;
    --stored_;
  }
  block_pages_[block] = 0;
}

void SimNandDevice::DoReset() {
  mode_ = Mode::Idle;
  addr_.clear();
  fail_ = false;
  otp_mode_ = otp_target_ = otp_prog_pending_ = false;
  area_ = 0;
  stats_.resets++;
  // Replaces any busy time still running. A program or erase already confirmed is not undone, as
  // its effect was applied at once.
  StartBusy(timing_.t_reset_ns, timing_.reset_polls);
}

bool SimNandDevice::MatchOtpPrefix(u8 cmd) {
  const std::vector<u8>& p = geo_.otp.prefix;
  if (p.empty()) return false;
  if (cmd == p[otp_match_]) {
    otp_match_++;
  } else {
    // A wrong byte may itself begin a new prefix: for prefix 1 2 3, the commands 1 1 2 3 still
    // match.
    otp_match_ = cmd == p[0] ? 1 : 0;
    if (otp_match_ == 0) return false;
  }
  if (otp_match_ == p.size()) {
    otp_mode_ = true;
    otp_match_ = 0;
  }
  return true;
}

// An OTP program without a confirm command runs when its data phase ends.
void SimNandDevice::EndDataPhase() {
  if (otp_prog_pending_ && !Busy()) CommitProgram();
}

std::vector<u16>* SimNandDevice::OtpPage(u32 row) {
  // The block part of the row is ignored: at 64 pages per block, row 130 means OTP page 2. Callers
  // must handle null for pages beyond the OTP area.
  const u32 i = row % geo_.pages_per_block;
  return i < otp_.size() ? &otp_[i] : nullptr;
}

// ---- Storage ----

void SimNandDevice::Fetch(u32 row, u16* out) const {
  const SimPageStore::Ref r = refs_[row];
  const u32 n = store_->Length(r);
  if (n) std::copy(store_->Data(r), store_->Data(r) + n, out);
  // Store cuts trailing all-ones words, so the rest of the page is filled in here.
  std::fill(out + n, out + geo_.page_words(), geo_.word_mask());
}

void SimNandDevice::Store(u32 row, const u16* words) {
  const u16 ones = geo_.word_mask();
  // A page with only its first 10 words programmed is kept as 10 words. If nothing remains, the
  // row becomes kErased, the same as after an erase.
  u32 n = geo_.page_words();
  while (n > 0 && words[n - 1] == ones) --n;
  SimPageStore::Ref& r = refs_[row];
  const u32 block = row / geo_.pages_per_block;
  if (r != SimPageStore::kErased) {
    // The old page is released before the new one is interned, so words must not point into the
    // store's own data.
    store_->Release(r);
    --stored_;
    block_pages_[block]--;
  }
  r = n ? store_->Intern(words, n) : SimPageStore::kErased;
  if (n) {
    ++stored_;
    block_pages_[block]++;
  }
}

void SimNandDevice::CheckPage(u32 block, u32 page, u32 col) const {
  // Direct calls with a bad address throw, whereas a complete row from the bus wraps in
  // DecodeAddress.
  if (block >= geo_.blocks || page >= geo_.pages_per_block || col >= geo_.page_words())
    throw std::out_of_range("SimNandDevice: address beyond the device");
}

u16 SimNandDevice::ReadWord(u32 block, u32 page, u32 col) const {
  CheckPage(block, page, col);
  const SimPageStore::Ref r = refs_[RowOf(block, page)];
  return col < store_->Length(r) ? store_->Data(r)[col] : geo_.word_mask();
}

std::vector<u16> SimNandDevice::PageData(u32 block, u32 page) const {
  CheckPage(block, page, 0);
  std::vector<u16> out(geo_.page_words());
  Fetch(RowOf(block, page), out.data());
  return out;
}

void SimNandDevice::ProgramRaw(u32 block, u32 page, u32 col, const u16* words, u32 count) {
  // Besides saving work, this keeps col + count - 1 below from wrapping.
  if (count == 0) return;
  CheckPage(block, page, col);
  CheckPage(block, page, col + count - 1);
  const u32 row = RowOf(block, page);
  std::vector<u16> data = PageData(block, page);
  // Overwrites instead of ANDing, so it can turn 0 bits back to 1, with no busy time, statistics
  // or damage record.
  for (u32 i = 0; i < count; i++) data[col + i] = (u16)(words[i] & geo_.word_mask());
  Store(row, data.data());
}

void SimNandDevice::SetBadBlock(u32 block, u32 page, u16 value) {
  ProgramRaw(block, page, geo_.mark_column(), &value, 1);
  // An all-ones value writes a good mark but does not clear a flag set earlier.
  if ((value & geo_.word_mask()) != geo_.word_mask()) factory_bad_[block] = 1;
}

// ---- Damage record ----

void SimNandDevice::NoteDamage(SimDamage::Kind_E kind, u32 row) {
  SimDamage d;
  d.kind = kind;
  d.block = row / geo_.pages_per_block;
  d.page = row % geo_.pages_per_block;
  // Callers add the column and word details through damage_.back() right after this call.
  damage_.push_back(d);
}

void SimNandDevice::NoteMarkRead(u16 word) {
  if (otp_target_ || word == geo_.word_mask()) return;
  const u32 block = row_ / geo_.pages_per_block;
  if (IsFactoryBad(block)) return;
  // One record per block and power-up, however often its mark is read.
  if (std::find(marks_noted_.begin(), marks_noted_.end(), block) != marks_noted_.end()) return;
  marks_noted_.push_back(block);
  NoteDamage(SimDamage::MARK_READS_BAD_E, row_);
  damage_.back().column = set_col_;
  damage_.back().new_word = word;
}

std::string SimDamage::Describe() const {
  // Every kind needs a case below, because the buffer starts without content.
  char text[160];
  switch (kind) {
    case BAD_BLOCK_PROGRAM_E:
      std::snprintf(text, sizeof text, "program of factory-bad block %u, page %u", (unsigned)block, (unsigned)page);
      break;
    case BAD_BLOCK_ERASE_E:
      std::snprintf(text, sizeof text, "erase of factory-bad block %u", (unsigned)block);
      break;
    case LOST_BITS_E:
      std::snprintf(text, sizeof text,
                    "program of block %u, page %u over programmed data loses bits in %u words "
                    "(first at column %u: 0x%04X over 0x%04X)",
                    (unsigned)block, (unsigned)page, (unsigned)words, (unsigned)column, (unsigned)new_word,
                    (unsigned)old_word);
      break;
    case MARK_READS_BAD_E:
      std::snprintf(text, sizeof text, "power-up scan: good block %u reads its mark word as 0x%04X (page %u, column %u)",
                    (unsigned)block, (unsigned)new_word, (unsigned)page, (unsigned)column);
      break;
  }
  return text;
}

bool SimNandDevice::IsBlockErased(u32 block) const {
  CheckPage(block, 0, 0);
  return block_pages_[block] == 0;
}

void SimNandDevice::EraseAll() {
  for (SimPageStore::Ref& r : refs_) {
    store_->Release(r);
    r = SimPageStore::kErased;
  }
  stored_ = 0;
  // Factory-bad flags and OTP contents go as well, unlike in EraseBlock; damage records and
  // injected faults stay.
  std::fill(factory_bad_.begin(), factory_bad_.end(), 0);
  std::fill(block_pages_.begin(), block_pages_.end(), 0);
  for (std::vector<u16>& p : otp_) std::fill(p.begin(), p.end(), geo_.word_mask());
}

u16 SimNandDevice::OtpWord(u32 otp_page, u32 col) const {
  if (otp_page >= otp_.size() || col >= geo_.page_words())
    throw std::out_of_range("SimNandDevice: OTP address beyond the array");
  return otp_[otp_page][col];
}

// ---- Faults ----

void SimNandDevice::InjectProgramFail(u32 block, u32 page) {
  CheckPage(block, page, 0);
  // Holds for each later program of this page until ClearFaults.
  prog_fail_rows_.push_back(RowOf(block, page));
}

void SimNandDevice::InjectEraseFail(u32 block) {
  CheckPage(block, 0, 0);
  erase_fail_blocks_.push_back(block);
}

void SimNandDevice::InjectReadBitFlip(u32 block, u32 page, u32 word, u16 mask) {
  CheckPage(block, page, word);
  // Takes effect at the next LoadPage; ReadWord and PageData keep showing the stored value.
  flips_.push_back(Flip{RowOf(block, page), word, mask});
}

void SimNandDevice::ClearFaults() {
  // Data left behind by a failed program or erase stays as it is.
  prog_fail_rows_.clear();
  erase_fail_blocks_.clear();
  flips_.clear();
  stuck_busy_ = false;
  maker_override_ = device_override_ = false;
}

/*
 * Carries out FPGA bus accesses on a register file and up to four NAND devices. ReadAt, WriteAt
 * and the port calls end a running stream, count the access and move the clock on, then pick a
 * data port, the state machine, the loader or plain storage. A port access may leave a stream:
 * windows into the devices plus a position, which SyncData must write back before device state is
 * current. Machine jobs and loads finish inside the write that starts them; the host sees their
 * duration later, through busy reads and, for the machine, a finish time.
 */
#include "fpga/SimFpga.h"

#include <algorithm>
#include <cstring>

#include "nand/SimNandDevice.h"

namespace {
using simmap::kFpgaBase;
using simmap::Reg;

constexpr u32 kSmCtrl = kFpgaBase + 0x80, kSmCount = kFpgaBase + 0x84, kSmStartAddr = kFpgaBase + 0x88;
constexpr u32 kSmCompQ = kFpgaBase + 0x8C, kSmDataMask = kFpgaBase + 0x90, kSmErrBits = kFpgaBase + 0xA4;
constexpr u32 kQfOffset = kFpgaBase + 0xB0;
constexpr u32 kSmFirst = 0x80, kSmEnd = 0xB4;  // state-machine register offsets
constexpr u32 kBramFirst = 0x10000;
constexpr u32 kMsCtrlBusy = 0x400, kMsCtrlErrors = 0x3800, kMsCtrlBuffer = 0x4000, kMsCtrlStart = 0x20000;
constexpr u32 kMsCtrlWrap = 0x800000;
constexpr u32 kWindowSpan = 0x10000;
// Offsets from B of the registers the bus cycles look at.
constexpr u32 RegOff(u32 index) { return 0x400u + 4u * index; }
constexpr u32 kGangPortOff = 0x100, kCmpDataOff = 0x10C, kCmpMaskOff = 0x110;
constexpr size_t kMaxNotes = 64;

u32 PopCount16(u16 v) {
  u32 n = 0;
  // v & (v - 1) clears the lowest set bit, so the loop runs once per set bit: 0x0A goes to 0x08,
  // then to 0, and n is 2.
  for (; v; v = (u16)(v & (v - 1))) ++n;
  return n;
}

// Set bits of a four-DUT mask.
constexpr u8 kDutCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
}  // namespace

// One start of the state machine, decoded by SmStart. reach, timeout and fail hold one bit per
// DUT: SmStart fills reach and the first time-outs, and the run adds later time-outs and failures.
struct SimFpga::SmJob {
  u32 addr_bytes = 0;
  bool two_byte = false, verify = false;
  u32 bus_bytes = 1;
  u16 data_bits = 0xFF;
  u32 length = 0;
  u32 slot = 0;       // address of the address slot
  u32 data = 0;       // bus address of element 0 (non-Quillfast)
  u32 qf_offset = 0;  // page-RAM byte offset of element 0 (Quillfast)
  // Data bits that count in a compare: those of the bus width that are not set in the compare-mask
  // register.
  u16 compare_bits = 0xFF;
  u16 reach = 0;      // DUTs the machine drives
  u16 timeout = 0, fail = 0;
};

SimFpga::SimFpga(u16 version, u8 revision, int board_type)
    : SimRegisterFile(board_type, version, revision), m_version(version), m_revision(revision) {
  m_accelerated = Accelerated();
  Store(Reg(4), 0x0000000Fu, 4);  // chip enables deasserted
  Store(Reg(6), 0xF000u, 2);      // all four DUTs active
}

void SimFpga::AttachDevice(unsigned index, SimNandDevice* dev) {
  // A stream points into the devices' data and columns, so it is written back before the set of
  // devices changes.
  EndStream();
  // Only a different device leaving the slot loses its data bus; attaching the same one again
  // keeps it connected.
  if (m_dev[index] && m_dev[index] != dev) m_dev[index]->SetDataBus(nullptr);
  m_dev[index] = dev;
  if (dev) dev->SetDataBus(this);
  m_attached = dev ? m_attached | (1u << index) : m_attached & ~(1u << index);
  if (dev) dev->SetClock(&m_clock);
}

// Versions not listed count as unaccelerated: WriteAt then treats the state-machine registers as
// plain storage, and a control write starts nothing.
bool SimFpga::Accelerated() const {
  switch (m_version) {
    case 0xF110:
    case 0xF111:
      return m_revision >= 3;
    case 0xF116:
    case 0xF117:
      return true;
    case 0xF112:
      return m_revision >= 2;
    default:
      return false;
  }
}

// Bits 12 to 15 of register 6 moved down: 0x5000 gives 0x5, DUTs 0 and 2.
u16 SimFpga::ActiveDutMask() const { return (u16)((Load(Reg(6), 2) >> 12) & 0xF); }

void SimFpga::SetActiveDut(unsigned index, bool on) {
  u16 v = (u16)Load(Reg(6), 2);
  const u16 bit = (u16)(0x1000u << index);
  Store(Reg(6), on ? (v | bit) : (v & ~bit), 2);
}

void SimFpga::SetChipEnables(bool high) {
  const u32 v = Load(Reg(4), 4);
  Store(Reg(4), high ? (v | 0xFu) : (v & ~0xFu), 4);
}

// Bits set in mask stay writable, the others keep their stored value. Two masks on the same
// address leave writable just the bits set in both.
void SimFpga::SetRegisterWriteMask(u32 addr, u32 mask) {
  m_write_masks.push_back({addr, mask});
  m_plain_writes = false;
}

void SimFpga::SetStuckAddressLine(u32 area, u32 bytes, u32 bit, bool high) {
  m_stuck.push_back({area, bytes, bit, high});
  m_plain_writes = false;
  NoteRamWrite();  // what the block RAM reads changes
}

void SimFpga::ClearFaults() {
  m_write_masks.clear();
  m_stuck.clear();
  m_plain_writes = true;
  // Removing the stuck lines changes what block RAM addresses read, so elements fetched for an
  // earlier job must not be reused.
  NoteRamWrite();
  m_ld_errors = 0;
  FreezeFreeRunCounter(false);
}

void SimFpga::Note(const char* line) {
  if (misuse.size() < kMaxNotes) misuse.push_back(line);
}

// Block RAM and the page window, with stuck address lines applied.
u32 SimFpga::MapRam(u32 addr) const {
  // The unsigned subtraction makes this a full range test: an address below the window wraps to a
  // huge value and fails. The window repeats the page RAM every kPageRamBytes.
  if (Quillfast() && addr - simmap::kQfPageWindow < kWindowSpan)
    addr = simmap::kBramQf + (addr - simmap::kQfPageWindow) % kPageRamBytes;
  // Lines apply in the order they were added, each to the address the one before left. Bit 3 stuck
  // high turns offset 0x10 into 0x18; stuck low, it turns 0x18 into 0x10.
  for (const StuckLine& s : m_stuck) {
    if (addr - s.area >= s.bytes) continue;
    const u32 off = addr - s.area;
    addr = s.area + (s.high ? (off | (1u << s.bit)) : (off & ~(1u << s.bit)));
  }
  return addr;
}

u8 SimFpga::PageRamByte(u32 offset) const { return (u8)Load(simmap::kBramQf + offset % kPageRamBytes, 1); }

// ---- Dispatch -------------------------------------------------------------

u32 SimFpga::ReadAt(u32 addr, unsigned width) {
  EndStream();
  ++m_accesses;
  // Time passes before the cycle acts, so a busy time that ends within this cycle is over when the
  // device is asked.
  m_clock.Advance(CycleNs());
  const u32 off = addr - kFpgaBase;
  if (off == 0x100) return GangRead();
  if (off < kFpgaSpan) {
    if (off >= kBramFirst) {
      // The direct path skips MapRam and the width handling of Load, so it needs no stuck line and
      // all four bytes inside the span.
      if (width == 4 && m_stuck.empty() && off <= kFpgaSpan - 4) return be32_get(FpgaBytes() + off);
      return Load(m_stuck.empty() ? addr : MapRam(addr), width);
    }
    if (off == 0x104) return SingleRead();
    // The control word's status is brought up to date before it is read; the range test also
    // covers narrow reads of its four bytes.
    if (m_accelerated && off - kSmFirst < 4) SmRefreshStatus(true);
    if (width == 4 && off <= kFpgaSpan - 4) return Fpga32(off);
    return Load(addr, width);
  }
  if (Quillfast()) {
    // Each host read of the loader control word uses up one of its busy reads.
    if (addr - simmap::kMsCtrl < 4) MsRefresh(true);
    if (addr - simmap::kQfPageWindow < kWindowSpan) return Load(MapRam(addr), width);
  }
  return PlainRead(addr, width);
}

void SimFpga::WriteAt(u32 addr, u32 value, unsigned width) {
  EndStream();
  ++m_accesses;
  m_clock.Advance(CycleNs());
  if (!m_write_masks.empty()) {
    // Bits outside the mask come from the stored value: stored 0xF0, mask 0x0F and written 0x55
    // give 0xF5.
    for (const auto& m : m_write_masks)
      if (m.first == addr) value = (Load(addr, width) & ~m.second) | (value & m.second);
  }
  const u32 off = addr - kFpgaBase;
  if (off < kFpgaSpan) {
    if (off >= kBramFirst) {
      if (width == 4 && m_stuck.empty() && off <= kFpgaSpan - 4)
      {
        be32_put(FpgaBytes() + off, value);
        // The direct put goes around Store, so the change is recorded here; otherwise
        // SmFetchElements could reuse elements from before this write.
        NoteRamWrite();
      }
      else
        Store(m_stuck.empty() ? addr : MapRam(addr), value, width);
      return;
    }
    if (off == 0x100) {
      GangWrite((u16)value);
      return;
    }
    if (off == 0x104) {
      SingleWrite((u16)value);
      return;
    }
    if (m_accelerated && off - kSmFirst < kSmEnd - kSmFirst) {
      SmWrite(addr, value, width);
      return;
    }
    Store(addr, value, width);
    return;
  }
  if (Quillfast()) {
    if (addr - simmap::kMsCtrl < 4) {
      MsWrite(addr, value, width);
      return;
    }
    if (addr - simmap::kQfPageWindow < kWindowSpan) {
      Store(MapRam(addr), value, width);
      return;
    }
  }
  PlainWrite(addr, value, width);
}

// ---- Processor cycles -----------------------------------------------------


// The kind of cycle register 4's latch bits make: 0 data, 1 command, 2 address, -1 none.
int SimFpga::CycleKind(u32 reg4) {
  // Legacy mode looks at one bit per latch, otherwise any of several raises it: 0x20000 alone is a
  // command outside legacy mode and data within it.
  const bool legacy = (Fpga16(RegOff(26)) & 0x10) != 0;
  const u32 cle_bits = legacy ? 0x10u : 0x20020010u;
  const u32 ale_bits = legacy ? 0x20u : 0x50040020u;
  const bool cle = (reg4 & cle_bits) != 0, ale = (reg4 & ale_bits) != 0;
  if (cle && ale) return -1;
  return cle ? 1 : ale ? 2 : 0;
}

// Device time of one processor bus cycle: 30 ns plus 15 ns per wait state of the
// FPGA's chip select.
u32 SimFpga::ProcessorCycleNs() const {
  // The result is kept until the chip-select write count moves. The stored number is one ahead, so
  // a stored 0 cannot match a count of zero.
  if (m_cycle_gen == ChipSelectWrites() + 1) return m_cycle_ns;
  m_cycle_gen = ChipSelectWrites() + 1;
  // Chip select 3 is used if its base register holds the FPGA's top 12 address bits, else chip
  // select 0. An option value of 0x30 means 3 wait states, so 75 ns.
  const bool cs3 = (Load(simmap::kCs3Base, 4) & 0xFFF00000u) == (simmap::kFpgaBase & 0xFFF00000u);
  const u32 ws = (Load(cs3 ? simmap::kCs3Option : simmap::kCs0Option, 4) >> 4) & 0xF;
  return m_cycle_ns = 30u + 15u * ws;
}

// One state-machine bus cycle: two clocks of 48 MHz plus one per wait state.
u32 SimFpga::SmCycleNs() const { return (2u + ((Load(kSmCount, 4) >> 12) & 7u)) * 1000u / 48u; }

// Kind -1 matches no branch: the device sees no cycle and none is counted.
void SimFpga::Cycle(unsigned i, int kind, u16 value) {
  if (kind == 1) {
    ++stats.commands;
    m_dev[i]->Command((u8)value);
  } else if (kind == 2) {
    ++stats.addresses;
    m_dev[i]->Address((u8)value);
  } else if (kind == 0) {
    ++stats.data_writes;
    m_dev[i]->WriteData(value);
  }
}

// Decodes the port's set-up registers into one snapshot. It carries the register write count it
// was read at, which tells whether a later write has made it stale.
const SimFpga::GangSetup& SimFpga::ReadGang() {
  GangSetup& g = m_gang;
  g.generation = RegisterWrites();
  g.driven_only = (Fpga32(RegOff(8)) & 0x40) != 0;
  g.active = (Fpga16(RegOff(6)) >> 12) & 0xF;
  g.data_mask = m_accelerated && Fpga32(0x90) != 0;
  g.reg4 = Fpga32(RegOff(4));
  g.kind = CycleKind(g.reg4);
  g.per_dut_data = Fpga16(RegOff(7)) == 0xFFFF;
  g.per_dut_expected = (Fpga16(RegOff(26)) & 0x8) != 0;
  // Bits set in the compare mask are ignored: a mask of 0x00FF leaves care at 0xFF00.
  g.care = (u16)~Fpga16(kCmpMaskOff);
  g.single_mode = (Fpga16(RegOff(5)) & 0x200) != 0;
  g.single = (Fpga16(RegOff(6)) >> 8) & 3;
  return g;
}

void SimFpga::GangWrite(u16 value) {
  ++stats.gang_writes;
  // The port register takes the value even when no device gets the cycle.
  SetFpga16(kGangPortOff, value);
  const GangSetup& g = Gang();
  if (g.driven_only) {
    ++stats.driven_only;
    return;
  }
  // With gating on, a nonzero data mask cuts the processor off from the devices, so the cycle is
  // just counted.
  if (switch_gating && g.data_mask) {
    if (g.active) ++stats.cycles_switched;
    return;
  }
  if (g.kind < 0) Note("gang write with CLE and ALE both set");
  // Chip enables are active low in the low bits of register 4, hence ~reg4. Active 0xF, attached
  // 0x3 and reg4 ending in 0x1 leave reach 0x2, DUT 1 alone.
  const u32 reach = m_io ? g.active & m_attached & ~g.reg4 : 0u;
  if (!m_io) stats.cycles_io_off += kDutCount[g.active];
  if (g.kind == 0 && !g.per_dut_data) {
    // A data word: the common case of a page transfer.
    stats.data_writes += kDutCount[reach];
    for (unsigned i = 0; i < kDuts; ++i)
      if (reach & (1u << i)) m_dev[i]->WriteData(value);
    return;
  }
  for (unsigned i = 0; i < kDuts; ++i)
    if (reach & (1u << i)) Cycle(i, g.kind, g.per_dut_data ? Fpga16(RegOff(i)) : value);
}

inline u16 SimFpga::GangRead() {
  ++stats.gang_reads;
  const GangSetup& g = Gang();
  if (g.driven_only) {
    ++stats.driven_only;
    return 0;
  }
  const u32 active = g.active;
  const bool per_dut_expected = g.per_dut_expected;
  const u16 care = g.care;
  const bool switched = switch_gating && g.data_mask;
  if (switched && active) ++stats.cycles_switched;
  // The DUTs that take the read cycle; the others read kFloat.
  const u32 reach = switched || !m_io ? 0u : active & m_attached & ~g.reg4;
  if (!m_io) stats.cycles_io_off += kDutCount[active];
  stats.data_reads += kDutCount[reach];
  // An active DUT that gets no read cycle is still latched and compared, as kFloat, so it shows as
  // a mismatch wherever kFloat differs from the expected word in a cared-for bit.
  u16 words[kDuts] = {kFloat, kFloat, kFloat, kFloat};
  for (unsigned i = 0; i < kDuts; ++i)
    if (reach & (1u << i)) words[i] = m_dev[i]->ReadData();
  u8* regs = FpgaBytes();
  const u16 expected = be16_get(regs + kCmpDataOff);
  u16 result = 0;
  for (unsigned i = 0; i < kDuts; ++i) {
    if (!(active & (1u << i))) continue;
    be16_put(regs + RegOff(13 + i), words[i]);
    const u16 exp = per_dut_expected ? be16_get(regs + RegOff(i)) : expected;
    // A result bit of 1 means a mismatch. With expected 0xC0 and care 0xFF, DUT 1 reading 0xE0
    // while the others read 0xC0 gives 0x2.
    if ((words[i] ^ exp) & care) result |= (u16)(1u << i);
  }
  return result;
}

inline u16 SimFpga::SingleRead() {
  ++stats.single_reads;
  const GangSetup& g = Gang();
  if (!g.single_mode) {
    Note("single-socket port read outside single-socket mode");
    return kFloat;
  }
  const unsigned i = g.single;
  // A DUT out of reach reads as kFloat, and that value is latched below like a real word.
  u16 word = kFloat;
  if (!(switch_gating && g.data_mask) && ProcessorReaches(i, g.reg4)) {
    ++stats.data_reads;
    word = m_dev[i]->ReadData();
  }
  SetFpga16(RegOff(13 + i), word);
  return word;
}

// The ports that page transfers read first, with the gang port's work inline.
u16 SimFpga::PortRead16(u32 addr) {
  // The same accounting as in ReadAt, then a stream. StartStream has to come after the read,
  // because the stream begins at the column this read leaves.
  if (addr == simmap::kGangPort) {
    EndStream();
    ++m_accesses;
    m_clock.Advance(CycleNs());
    const u16 r = GangRead();
    StartStream(kGangReadStream);
    return r;
  }
  if (addr == simmap::kSingleSktPort) {
    EndStream();
    ++m_accesses;
    m_clock.Advance(CycleNs());
    const u16 w = SingleRead();
    StartStream(kSingleReadStream);
    return w;
  }
  return (u16)ReadAt(addr, 2);
}

void SimFpga::PortWrite16(u32 addr, u16 value) {
  // While write masks exist the write goes through WriteAt, which merges in the stored bits.
  if (addr == simmap::kGangPort && m_write_masks.empty()) {
    EndStream();
    ++m_accesses;
    m_clock.Advance(CycleNs());
    GangWrite(value);
    StartStream(kGangWriteStream);
    return;
  }
  WriteAt(addr, value, 2);
}

// After a port access: a stream of the next words when every device the port
// reaches is settled in that direction.
void SimFpga::StartStream(u8 kind) {
  const GangSetup& g = Gang();
  // kind, len and data_held_ are set last, once every reached device has given a window, so a
  // return before that leaves no stream from this call.
  if (!m_io || g.driven_only || (switch_gating && g.data_mask)) return;
  Stream& s = m_st;
  u32 reach = g.active & m_attached & ~g.reg4;
  s.float_bits = 0;
  if (kind == kSingleReadStream) {
    if (!g.single_mode || !ProcessorReaches(g.single, g.reg4)) return;
    reach = 1u << g.single;
  } else if (kind == kGangWriteStream) {
    if (g.kind != 0 || g.per_dut_data) return;
  } else {
    s.float_bits = (u16)(g.active & ~reach);
    s.per_dut = g.per_dut_expected;
    // Floating DUTs are judged together against the one shared expected word. With an expected
    // word per DUT that is not possible, so no stream starts while an active DUT floats.
    if (s.per_dut && s.float_bits) return;
    s.care = g.care;
  }
  if (!reach) return;
  u32 len = ~0u;
  s.n = 0;
  for (unsigned i = 0; i < kDuts; ++i) {
    if (!(reach & (1u << i))) continue;
    const unsigned k = s.n++;
    u32 words = 0;
    // One device without a window ends the attempt for all of them; a gang read may still become a
    // status stream.
    s.data[k] = m_dev[i]->DataWindow(kind == kGangWriteStream, &s.col[k], &words);
    if (!s.data[k]) {
      if (kind == kGangReadStream) StartStatusStream(reach);
      return;
    }
    // The shortest window bounds the stream: devices with 2000 and 100 words left give 100.
    len = std::min(len, words);
    s.start[k] = *s.col[k];
    s.latch[k] = RegOff(13 + i);
    s.bit[k] = (u16)(1u << i);
    s.mask[k] = m_dev[i]->Geometry().word_mask();
    s.exp[k] = Fpga16(RegOff(i));
  }
  if (kind == kGangReadStream) {
    s.all_bits = 0;
    for (unsigned k = 0; k < s.n; ++k) s.all_bits |= s.bit[k];
    // uniform[k] stays 1 where every reached device holds the same word k: {5, 7} and {5, 6} give
    // {1, 0}. With an expected word per DUT it is 0 throughout.
    s.uniform.assign(len, s.per_dut ? 0 : 1);
    u8* same = s.uniform.data();
    for (unsigned d = 1; d < s.n && !s.per_dut; ++d) {
      const u16* a = s.data[0];
      const u16* b = s.data[d];
      for (u32 k = 0; k < len; ++k) same[k] &= (u8)(a[k] == b[k]);
    }
  }
  s.kind = kind;
  s.gen = SetupWrites();
  s.ns = CycleNs();
  s.pos = 0;
  s.len = len;
  data_held_ = true;
}

// Gang port reads of devices that all read their status: the same answer
// until a device's status changes (the port's setup is read as StartStream left it).
bool SimFpga::StartStatusStream(u32 reach) {
  Stream& s = m_st;
  s.n = 0;
  // Starts at the largest time so that the minimum over the devices is the first status change,
  // after which the shared answer no longer holds.
  s.until = ~(u64)0;
  for (unsigned i = 0; i < kDuts; ++i) {
    if (!(reach & (1u << i))) continue;
    const unsigned k = s.n++;
    u64 until = 0;
    if (!m_dev[i]->StatusWindow(&s.status[k], &until, &s.reads[k])) return false;
    s.until = std::min(s.until, until);
    s.bit[k] = (u16)(1u << i);
    s.exp[k] = Fpga16(RegOff(i));
  }
  s.kind = kGangStatusStream;
  s.gen = SetupWrites();
  s.ns = CycleNs();
  s.pos = 0;
  // No word limit: this stream is bounded by the time in until.
  s.len = ~0u;
  StatusResult(Fpga16(kCmpDataOff));
  data_held_ = true;
  return true;
}

// Mismatch bits as GangRead would give them, with one comparison of kFloat for all floating DUTs.
// Statuses 0xC0 and 0x80 on DUTs 0 and 1, expected 0xC0 and care 0x40, give 0x2. result_exp notes
// which expected word the kept result belongs to.
u16 SimFpga::StatusResult(u16 expected) {
  Stream& s = m_st;
  u16 result = s.float_bits && (kFloat ^ expected) & s.care ? s.float_bits : 0;
  for (unsigned d = 0; d < s.n; ++d)
    result |= (s.status[d] ^ (s.per_dut ? s.exp[d] : expected)) & s.care ? s.bit[d] : 0;
  s.result_exp = expected;
  return s.result = result;
}

// A device's status changes at this read (the clock has moved on for it): the read as the port makes it.
u16 SimFpga::StatusChanges() {
  // The reads counted so far go back to the devices first; then an ordinary port read takes the
  // new status and a new stream may start from it.
  EndStream();
  const u16 r = GangRead();
  StartStream(kGangReadStream);
  return r;
}

// Writes the stream's progress back to devices and registers. Starting at column 100, three words
// leave the column at 103 and the latch register holding data[2], the last word read. Floating
// DUTs need nothing here, as the read before the stream has latched kFloat for them.
void SimFpga::SyncData() {
  Stream& s = m_st;
  data_held_ = false;
  if (s.kind == kGangStatusStream) {
    // Status reads move no column; the devices just have the number of reads added.
    for (unsigned k = 0; k < s.n; ++k) *s.reads[k] += s.pos;
    s.pos = s.len = 0;
    return;
  }
  for (unsigned k = 0; k < s.n; ++k) {
    *s.col[k] = s.start[k] + s.pos;
    if (s.pos && s.kind != kGangWriteStream) SetFpga16(s.latch[k], s.data[k][s.pos - 1]);
  }
  // With pos 0 nothing was streamed, and the register keeps what the starting write stored.
  if (s.pos && s.kind == kGangWriteStream) SetFpga16(kGangPortOff, s.last_write);
  s.pos = s.len = 0;
}

void SimFpga::SingleWrite(u16 value) {
  ++stats.single_writes;
  if (!(Load(Reg(5), 2) & 0x200)) {
    Note("single-socket port write outside single-socket mode");
    return;
  }
  const unsigned i = (Load(Reg(6), 2) >> 8) & 3;
  if (Switched()) return;
  const u32 reg4 = Load(Reg(4), 4);
  if (!ProcessorReaches(i, reg4)) return;
  const int kind = CycleKind(reg4);
  if (kind < 0) Note("gang write with CLE and ALE both set");
  Cycle(i, kind, value);
}

// ---- State machine --------------------------------------------------------


u32 SimFpga::SmPoll() {
  const u8 status = SmRefreshStatus(true);
  const u32 word = (Fpga32(simmap::kSmBase - simmap::kFpgaBase) & ~0xFFu) | status;
  // Busy by time alone: the next polls read the same until the machine's time has passed.
  const bool timed = status == 0x01 && m_sm_busy_left == 0;
  // The set-up write count marks the kept word as reusable while that count stands; all ones marks
  // it as not reusable, since the next poll may read differently.
  m_poll_gen = timed ? SetupWrites() : ~(u64)0;
  m_poll_ns = CycleNs();
  m_poll_word = word;
  return word;
}

void SimFpga::SmResetResults() {
  m_sm_busy_left = 0;
  m_sm_done_at = 0;
  m_sm_status = 0;
  Store(kSmCompQ, 0, 4);
  Store(kSmErrBits, 0, 4);
  // Clears just the records the last job wrote, so it has to run before m_records goes to 0.
  if (HasErrRecords())
    for (u32 k = 0; k < m_records; ++k) Store(simmap::kErrRecords + 4 * k, 0, 4);
  m_records = 0;
  SmRefreshStatus(false);
}

void SimFpga::SmWrite(u32 addr, u32 value, unsigned width) {
  const u32 word = addr & ~3u;
  const u32 old = Load(word, 4);
  Store(addr, value, width);
  // Loaded again after the store, so that a narrow write is judged together with the rest of the
  // word.
  u32 now = Load(word, 4);
  if (word == kSmCtrl) {
    const u32 start = now & 0x700u;
    // Start bits act once and are not stored, and the status byte keeps its old value: writing
    // 0x1FF over a status of 0x10 yields start 0x100 and stores 0x10.
    now = (now & ~0x7FFu) | (old & 0xFFu);
    Store(word, now, 4);
    // Reset wins over start. The bit stays stored, so while it is held a write to this word clears
    // the results and starts nothing.
    if (now & 0x10000u) {
      SmResetResults();
    } else if (start) {
      SmStart(start);
    }
  } else if (word == kSmCompQ || word == kSmErrBits) {
    Store(word, old, 4);  // read-only
  }
}

// Runs the whole job before returning: decodes the registers, sorts the active DUTs into reached
// and timed out, runs each reached one on its own clock, then publishes the status and the finish
// time.
void SimFpga::SmStart(u32 start_bits) {
  if (m_sm_busy_left > 0) {
    ++stats.sm_starts_ignored;
    Note("state machine started while busy");
    return;
  }
  SmResetResults();
  SmJob job;
  // A count of 0x435 means 5 address bytes, a second read command, verify and two-byte elements.
  const u32 count = Load(kSmCount, 4);
  job.addr_bytes = count & 7;
  job.two_byte = (count & 0x10) != 0;
  job.verify = (count & 0x20) != 0;
  const u32 width = (count >> 8) & 7;
  if (width == 4) {
    job.bus_bytes = 2;
    job.data_bits = 0xFFFF;
  } else if (width != 3) {
    Note("state machine started without a bus width");
  }
  const u32 sa = Load(kSmStartAddr, 4);
  job.length = sa & 0xFFFF;
  const bool second = (sa & 0x20000000u) != 0;
  job.slot = simmap::kAddrArea + (second ? 0x20u : 0u);
  if (Quillfast()) {
    job.qf_offset = (Load(kQfOffset, 4) * job.bus_bytes) % kPageRamBytes;
  } else if (!second) {
    job.data = simmap::kBramStd;
  } else if (m_revision >= 4) {
    job.data = simmap::kBram3Std;
  } else {
    // Below revision 4 the second page lies in the standard buffer at an element index: index
    // 0x400 with two-byte elements starts 0x800 bytes in.
    job.data = simmap::kBramStd + ((sa >> 16) & 0x1FFF) * job.bus_bytes;
  }
  job.compare_bits = (u16)(job.data_bits & ~Load(simmap::kCmpMask, 2));

  const u16 active = ActiveDutMask();
  const u32 reg4 = Load(Reg(4), 4);
  // The reverse of the processor ports: with gating on, the machine reaches the devices while the
  // data mask is nonzero.
  const bool driven = !switch_gating || Load(kSmDataMask, 4) != 0;
  if (!driven && active) Note("state machine started with the switch masks reset");
  for (unsigned i = 0; i < kDuts; ++i) {
    if (!(active & (1u << i))) continue;
    if (driven && ProcessorReaches(i, reg4))
      job.reach |= (u16)(1u << i);
    else
      job.timeout |= (u16)(1u << i);
  }
  // Each reached DUT runs on its own timeline from now.
  const u64 start = m_clock.Now();
  m_sm_cycle_ns = SmCycleNs();
  for (unsigned i = 0; i < kDuts; ++i) {
    if (!(job.reach & (1u << i))) continue;
    // Each lane begins as a copy of the board's clock, so a DUT's cycles and waits move its own
    // time alone. The DUTs are simulated in turn yet overlap in time: lanes ending 300 and 500 ns
    // after the start finish the job at 500.
    m_lane[i] = m_clock;
    m_dev[i]->SetClock(&m_lane[i]);
  }
  SmFetchElements(job);
  if (start_bits & 0x100u) {
    ++stats.sm_programs;
    SmProgram(job);
  } else {
    ++stats.sm_compares;
    SmCompare(job);
  }
  // An active DUT the machine cannot reach keeps it waiting for R/B# until its time-out.
  m_sm_done_at = job.timeout & ~job.reach ? start + ready_wait_ns : start;
  for (unsigned i = 0; i < kDuts; ++i) {
    if (!(job.reach & (1u << i))) continue;
    // Back to the shared clock; otherwise the device would go on measuring its busy times on a
    // lane that has stopped moving.
    m_dev[i]->SetClock(&m_clock);
    m_sm_done_at = std::max(m_sm_done_at, m_lane[i].Now());
  }
  // Time-outs and failures share the high nibble: DUT 2 alone gives 0x40.
  m_sm_status = (u8)(((job.timeout | job.fail) & 0xF) << 4);
  m_sm_busy_left = sm_busy_reads;
  SmRefreshStatus(false);
}

u16 SimFpga::SmElement(const SmJob& job, u32 k) const {
  // Quillfast elements wrap one by one at the end of the page RAM; the others run on from
  // job.data.
  u32 addr = Quillfast() ? simmap::kBramQf + (job.qf_offset + k * job.bus_bytes) % kPageRamBytes
                         : job.data + k * job.bus_bytes;
  if (!m_stuck.empty()) addr = MapRam(addr);
  return (u16)Load(addr, job.bus_bytes);
}

// The page RAM elements of the job, read once at the start (unless they are
// those of the last job and the block RAM has not been written since).
void SimFpga::SmFetchElements(const SmJob& job) {
  const u32 from = Quillfast() ? job.qf_offset : job.data;
  if (m_elements_ram == RamWrites() && m_elements_from == from && m_elements_bytes == job.bus_bytes &&
      m_sm_elements.size() == job.length)
    return;
  m_elements_ram = RamWrites();
  m_elements_from = from;
  m_elements_bytes = job.bus_bytes;
  m_sm_elements.resize(job.length);
  u16* out = m_sm_elements.data();
  const u32 base = Quillfast() ? simmap::kBramQf - kFpgaBase : job.data - kFpgaBase;
  // The direct copy needs two-byte elements in one unbroken run inside the storage. A wrap, a
  // stuck line or a byte-wide bus goes through SmElement.
  const bool plain = m_stuck.empty() && job.bus_bytes == 2 &&
                     (Quillfast() ? job.qf_offset + 2u * job.length <= kPageRamBytes
                                  : job.data - kFpgaBase + 2u * job.length <= kFpgaSpan);
  if (!plain) {
    for (u32 k = 0; k < job.length; ++k) out[k] = SmElement(job, k);
    return;
  }
  const u8* p = FpgaBytes() + base + (Quillfast() ? job.qf_offset : 0u);
  for (u32 k = 0; k < job.length; ++k) out[k] = be16_get(p + 2 * k);
}

void SimFpga::SmAddress(SmJob& job, unsigned i) {
  for (u32 a = 0; a < job.addr_bytes; ++a) {
    ++stats.addresses;
    SmCycles(i, 1);
    // Each address word packs one byte per DUT: 0x44332211 gives 0x11 to DUT 0 and 0x33 to DUT 2.
    m_dev[i]->Address((u8)(Load(job.slot + 4 * a, 4) >> (8 * i)));
  }
}

bool SimFpga::WaitReady(unsigned i) { return m_dev[i]->WaitReady(ready_wait_ns); }

void SimFpga::SmCommand(unsigned i, u8 cmd) {
  ++stats.commands;
  SmCycles(i, 1);
  m_dev[i]->Command(cmd);
}

// Read set-up of the job's page on DUT i, then the wait for R/B#.
bool SimFpga::SmOpenPage(SmJob& job, unsigned i) {
  SmCommand(i, 0x00);
  SmAddress(job, i);
  if (job.two_byte) SmCommand(i, 0x30);
  return WaitReady(i);
}

namespace {
// n data cycles of a machine timeline, one machine cycle each: one at a time
// until the device has settled, then the rest as one burst (their time no longer matters).
template <class Lane, class One, class Burst>
void MachineWords(SimNandDevice& d, u32 n, Lane lane, One one, Burst burst) {
  // For 5 words and a device settled after 2, two go singly and burst(2, 3) takes the rest; the
  // lane still moves 5 cycles in all.
  for (u32 k = 0; k < n; ++k) {
    if (d.Settled()) {
      lane(n - k);
      burst(k, n - k);
      return;
    }
    lane(1);
    one(k);
  }
}
}  // namespace

void SimFpga::SmReadWords(unsigned i, u16* out, u32 n) {
  SimNandDevice& d = *m_dev[i];
  stats.data_reads += n;
  MachineWords(
      d, n, [&](u32 c) { SmCycles(i, c); }, [&](u32 k) { out[k] = d.ReadData(); },
      [&](u32 k, u32 m) { d.ReadBurst(out + k, m); });
}

void SimFpga::SmWriteWords(unsigned i, const u16* in, u32 n) {
  SimNandDevice& d = *m_dev[i];
  stats.data_writes += n;
  MachineWords(
      d, n, [&](u32 c) { SmCycles(i, c); }, [&](u32 k) { d.WriteData(in[k]); },
      [&](u32 k, u32 m) { d.WriteBurst(in + k, m); });
}

void SimFpga::SmProgram(SmJob& job) {
  for (unsigned i = 0; i < kDuts; ++i) {
    if (!(job.reach & (1u << i))) continue;
    SimNandDevice& d = *m_dev[i];
    SmCommand(i, 0x80);
    SmAddress(job, i);
    SmWriteWords(i, m_sm_elements.data(), job.length);
    SmCommand(i, 0x10);
    // A DUT that does not become ready in time is marked and skipped: its status is not read, and
    // the verify below leaves it out.
    if (!WaitReady(i)) {
      job.timeout |= (u16)(1u << i);
      continue;
    }
    SmCommand(i, 0x70);
    SmCycles(i, 1);
    if (d.ReadData() & SimNandDevice::kStatusFail) job.fail |= (u16)(1u << i);
  }
  if (!job.verify) return;
  // Interleaved verify: the programmed DUTs read back and counted as a compare
  // counts (error-bit register and records); a DUT that reads wrong fails.
  u16 live = 0;
  for (unsigned i = 0; i < kDuts; ++i) {
    const u16 bit = (u16)(1u << i);
    if (!(job.reach & bit) || ((job.timeout | job.fail) & bit)) continue;
    if (!SmOpenPage(job, i)) {
      job.timeout |= bit;
      continue;
    }
    m_sm_words[i].resize(job.length);
    SmReadWords(i, m_sm_words[i].data(), job.length);
    live |= bit;
  }
  // Verify mismatches go into fail and so into the status nibble, whereas SmCompare reports its
  // mismatches in kSmCompQ.
  job.fail |= SmCountErrors(job, live);
}

u16 SimFpga::SmCountErrors(SmJob& job, u16 live) {
  u32 errors[kDuts] = {0, 0, 0, 0};
  u16 failed = 0;
  const bool records = HasErrRecords();
  // Most pages compare clean: look for any difference first.
  u16 differs = 0;
  for (unsigned i = 0; i < kDuts; ++i) {
    if (!(live & (1u << i))) continue;
    const u16* w = m_sm_words[i].data();
    const u16* e = m_sm_elements.data();
    // With all 16 bits compared, whole pages can be matched as memory. Otherwise the differences
    // are ORed and masked at the end, so an ignored bit cannot mark a page.
    if (job.compare_bits == 0xFFFF) {
      if (std::memcmp(w, e, job.length * sizeof(u16)) != 0) differs |= (u16)(1u << i);
      continue;
    }
    u16 acc = 0;
    for (u32 k = 0; k < job.length; ++k) acc |= (u16)(w[k] ^ e[k]);
    if (acc & job.compare_bits) differs |= (u16)(1u << i);
  }
  // DUTs without a difference drop out. If none is left, the loop below is skipped and the error
  // register is written as 0.
  live &= differs;
  for (u32 k = 0; live && k < job.length; ++k) {
    const u16 expected = m_sm_elements[k];
    u32 nibbles = 0;
    for (unsigned i = 0; i < kDuts; ++i) {
      if (!(live & (1u << i))) continue;
      const u16 diff = (u16)((m_sm_words[i][k] ^ expected) & job.compare_bits);
      if (!diff) continue;
      const u32 n = PopCount16(diff);
      errors[i] += n;
      failed |= (u16)(1u << i);
      // Capped at 15 to fit the nibble: 16 wrong bits show as 15, while errors[i] keeps the full
      // count.
      nibbles |= std::min<u32>(n, 15) << (4 * i);
    }
    if (nibbles && records && m_records < kMaxRecords) {
      // Element index in the high half, one nibble per DUT in the low half: 3 wrong bits on DUT 1
      // at element 5 give 0x00050030. After kMaxRecords the counting goes on without records.
      Store(simmap::kErrRecords + 4 * m_records, (k & 0xFFFF) << 16 | nibbles, 4);
      ++m_records;
    }
  }
  u32 errbits = 0;
  // Counts are capped to their fields: 300 errors on DUT 1 give 0xFF00 with byte fields, or 0xF0
  // with nibble fields.
  for (unsigned i = 0; i < kDuts; ++i)
    errbits |= records ? std::min<u32>(errors[i], 255) << (8 * i) : std::min<u32>(errors[i], 15) << (4 * i);
  Store(kSmErrBits, errbits, 4);
  return failed;
}

void SimFpga::SmCompare(SmJob& job) {
  u16 live = job.reach;
  for (unsigned i = 0; i < kDuts; ++i) {
    if (!(live & (1u << i))) continue;
    if (!SmOpenPage(job, i)) {
      job.timeout |= (u16)(1u << i);
      // Leaves the live set, so that words an earlier job left in m_sm_words are not counted for
      // this DUT.
      live &= (u16)~(1u << i);
      continue;
    }
    m_sm_words[i].resize(job.length);
    SmReadWords(i, m_sm_words[i].data(), job.length);
  }
  Store(kSmCompQ, SmCountErrors(job, live), 4);
}

// ---- Loader ---------------------------------------------------------------

void SimFpga::MsRefresh(bool consume) {
  u32 v = Load(simmap::kMsCtrl, 4) & ~(kMsCtrlBusy | kMsCtrlErrors);
  if (m_ld_busy_left > 0) {
    v |= kMsCtrlBusy;
    // With 3 busy reads set, three consuming reads see busy and the fourth sees it clear. Without
    // consume the state is shown but not used up.
    if (consume) --m_ld_busy_left;
  }
  Store(simmap::kMsCtrl, v | m_ld_errors, 4);
}

void SimFpga::MsWrite(u32 addr, u32 value, unsigned width) {
  MsRefresh(false);
  const u32 old = Load(simmap::kMsCtrl, 4);
  Store(addr, value, width);
  const u32 now = Load(simmap::kMsCtrl, 4);
  const u32 ro = kMsCtrlBusy | kMsCtrlErrors;
  // Busy and error bits keep their old values whatever is written, and the start bit is not
  // stored, so a later narrow write cannot start a load again.
  Store(simmap::kMsCtrl, (now & ~(ro | kMsCtrlStart)) | (old & ro), 4);
  if (now & kMsCtrlStart) {
    if (m_ld_busy_left > 0) {
      Note("load started while a load is in progress");
      return;
    }
    MsLoad();
  }
}

void SimFpga::PageRamWrite(u32 offset, const u8* src, u32 n, bool wrap) {
  while (n > 0) {
    if (offset >= kPageRamBytes) {
      // Without wrap, the bytes up to the end of the page RAM are already written and the rest are
      // dropped.
      if (!wrap) {
        Note("load beyond the page RAM without wrap mode");
        return;
      }
      offset %= kPageRamBytes;
    }
    // One run goes at most to the end of the page RAM. With 0x4800 bytes of it and wrap on, 0x200
    // bytes at offset 0x4700 go as 0x100 there and 0x100 at offset 0.
    const u32 run = std::min<u32>(n, kPageRamBytes - offset);
    if (m_stuck.empty()) {
      std::copy(src, src + run, FpgaBytes() + (simmap::kBramQf - kFpgaBase) + offset);
      NoteRamWrite();
    } else {
      for (u32 k = 0; k < run; ++k) Store(MapRam(simmap::kBramQf + offset + k), src[k], 1);
    }
    src += run;
    offset += run;
    n -= run;
  }
}

void SimFpga::MsLoad() {
  const u32 ctrl = Load(simmap::kMsCtrl, 4);
  // The field counts 512-byte blocks less one: 3 means 2048 bytes, and the smallest load is 512.
  const u32 bytes = (((ctrl >> 24) & 0x3F) + 1) * 512;
  const bool wrap = (ctrl & kMsCtrlWrap) != 0;
  std::vector<u8>& data = m_stream_bytes;
  // Bytes the reader leaves alone load as 0xFF, as does the whole block when there is no reader.
  data.assign(bytes, 0xFF);
  if (m_reader) m_reader(m_stream_next, data.data(), bytes);
  m_stream_next += bytes;
  // The register holds twice the byte offset: 0x1000 loads at 0x800, and after 2048 bytes it reads
  // 0x2000, where the next load goes on.
  u32 offset = Load(simmap::kMsBramAddr, 4) / 2;
  if (wrap) offset %= kPageRamBytes;
  PageRamWrite(offset, data.data(), bytes, wrap);
  u32 next = offset + bytes;
  if (wrap) next %= kPageRamBytes;
  Store(simmap::kMsBramAddr, next * 2, 4);
  ++stats.loads;
  stats.bytes_loaded += bytes;
  // The data is already in place; the busy reads just make the load appear to take time.
  m_ld_busy_left = loader_busy_reads;
  MsRefresh(false);
}

// Puts kPrimeBytes from stream position pos into the buffer the control word selects and sets
// m_stream_next just past them, so the next load carries on from there. The address register, load
// counts and busy reads stay as they were.
void SimFpga::StreamPrime(u64 pos) {
  std::vector<u8>& data = m_stream_bytes;
  data.assign(kPrimeBytes, 0xFF);
  if (m_reader) m_reader(pos, data.data(), kPrimeBytes);
  const u32 base = (Load(simmap::kMsCtrl, 4) & kMsCtrlBuffer) ? kPrimeBytes : 0u;
  PageRamWrite(base, data.data(), kPrimeBytes, true);
  m_stream_next = pos + kPrimeBytes;
}

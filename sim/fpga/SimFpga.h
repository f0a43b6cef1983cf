// The simulated programmer FPGA: the NAND bus to four DUTs behind the register
// file, the page state machine of the accelerated variants and the Quillfast
// page RAM with its mass-storage loader.
//
// Standard path (every variant):
// - register 4: chip enables of DUT 1..4 in bits 0..3 (active low; 1 after
//   reset); CLE 0x10 and ALE 0x20 in legacy NAND mode (register 26 bit 4); out
//   of it CLE is any of 0x10, 0x20000, 0x20000000 and ALE any of 0x20, 0x40000,
//   0x10000000, 0x40000000 (the bits InitPins may choose);
// - register 6 bits 12..15: the active DUT mask (the host's socket state writes
//   the same bits; the last write wins);
// - gang data port write: one cycle on every active DUT whose chip enable is
//   asserted: a command with CLE, an address with ALE, data otherwise (both set:
//   no cycle). While register 7 is 0xFFFF, DUT i takes its value from
//   register i (0..3) instead;
// - gang data port read: one read cycle on every active DUT, the word latched in
//   registers 13..16; answers bit i when (word ^ expected) & ~compare-mask is
//   nonzero, expected being the compare-data register or, while register 26
//   bit 3 is set, register i. The compare-data register only stores;
// - single-socket port: a cycle on the DUT of register 6 bits 8..9 while
//   register 5 bit 9 (single-socket mode) is set;
// - register 8 bit 6 set: gang port accesses drive the bus without a cycle;
// - a DUT that takes no cycle (chip enable high, no device, device access off,
//   bus switched to the state machine) reads kFloat.
//
// Accelerated variants (0xF110/0xF111 revision 3 on, 0xF116, 0xF112, 0xF117):
// - the processor's cycles reach the devices only while SM_DATA_MASK_REG is 0;
//   the state machine's only while it is not (the switch masks hand the bus
//   over; `switch_gating` turns both rules off);
// - SM_CTRL_REG: status bits 0..7 read-only (bit 0 busy until the operation's
//   time has passed on the board clock, and for at least `sm_busy_reads` reads;
//   then bits 4..7 = DUTs that timed out or failed), start bits 8..10 clear
//   themselves, bit 16 resets the results while set;
// - a start runs the whole operation at once on the active DUTs with chip
//   enable asserted (any other active DUT times out) and clears the previous
//   compare result, error-bit count and records first. Each DUT has its own
//   timeline from the start: one machine cycle per command, address and data
//   word, and the wait for R/B# (at most `ready_wait_ns`, else a time-out); the
//   operation ends with the slowest DUT;
// - program (bit 8): 0x80, SM_COUNT_REG bits 0..2 address cycles from the
//   address slot, the buffer's elements, 0x10, wait for ready, status 0x70: a
//   failing status sets the DUT's status bit 4..7; with interleaved verify
//   (SM_COUNT_REG bit 5) the DUTs whose status passed read the page back under
//   the compare-mask register, counted into SM_ERRBITS_REG and the records as a
//   compare counts them, and a DUT that reads wrong sets its status bit too;
// - compare (bit 9 or 10, both alike): 0x00, the address, 0x30 when SM_COUNT_REG
//   bit 4 is set, wait, read and compare under the compare-mask register; sets
//   SM_COMP_Q_REG, SM_ERRBITS_REG (with records: byte i = total bit errors of DUT
//   i + 1, saturating at 255; without: nibble i, saturating at 15) and, on 0xF116
//   and 0xF117, up to 255 bit-error records (position in bus units << 16, a
//   4-bit count per DUT saturating at 15);
// - SM_START_ADDR_REG bit 29 selects address slot 1 (B + 0x12020) over slot 0.
//   Page data: on Quillfast variants at page-RAM offset QF_OFFSET_REG (bus units,
//   modulo the page RAM) whatever bit 29 says; otherwise the page buffer, or with
//   bit 29 the second buffer: the block RAM at B + 0x14000 from revision 4, else
//   SM_START_ADDR_REG bits 16..28 bus units into the first buffer.
//
// Time: every processor access (register, port, block RAM, board register)
// moves the board clock on by one bus cycle of the FPGA's chip select; the
// devices are busy on that clock.
//
// Quillfast variants (0xF112, 0xF117): the 0x4800-byte page RAM at B + 0x18000,
// aliased modulo its size at 0xFA824000; MS_CTRL_REG (load busy bit 10 for
// `loader_busy_reads` reads, error bits 11..13 injected, start bit 17 clears
// itself); a load moves (bits 24..29 + 1) x 512 stream bytes to page-RAM byte
// MS_BRAM_ADDR_REG / 2 (modulo the page RAM in wrap mode, bytes beyond it
// dropped otherwise) and advances that address. StreamPrime puts kPrimeBytes
// stream bytes at page-RAM offset 0, or 0x2000 while MS_CTRL_REG bit 14 is set;
// a seek leaves bit 14 as it was.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "SimClock.h"
#include "fpga/SimRegisterFile.h"

#include "nand/SimNandDevice.h"

struct SimFpgaStats {
  u64 gang_writes = 0, gang_reads = 0, single_reads = 0, single_writes = 0;
  u64 commands = 0, addresses = 0, data_writes = 0, data_reads = 0;  // cycles summed over DUTs
  u64 cycles_io_off = 0;     // DUT cycles dropped while device access is off
  u64 cycles_switched = 0;   // processor cycles dropped while the bus belongs to the machine
  u64 driven_only = 0;       // gang accesses while register 8 bit 6 is set
  u64 sm_programs = 0, sm_compares = 0, sm_starts_ignored = 0;
  u64 loads = 0, bytes_loaded = 0;
};

class SimFpga : public SimRegisterFile, public SimDataBus {
 public:
  static constexpr unsigned kDuts = 4;
  static constexpr u16 kFloat = 0x0000;
  static constexpr u32 kPageRamBytes = 0x4800;
  static constexpr u32 kPrimeBytes = 0x2000;
  static constexpr u32 kMaxRecords = 255;
  static constexpr u32 kRamFirst = 0x10000;  // block RAM from B + this

  explicit SimFpga(u16 version = 0x0008, u8 revision = 0, int board_type = 1);

  u16 Version() const { return m_version; }
  u8 Revision() const { return m_revision; }
  bool Accelerated() const;
  bool Quillfast() const { return m_version == 0xF112 || m_version == 0xF117; }
  bool HasErrRecords() const { return m_version == 0xF116 || m_version == 0xF117; }

  void AttachDevice(unsigned index, SimNandDevice* dev);
  // The board clock.
  SimClock& Clock() { return m_clock; }
  SimNandDevice* Device(unsigned index) const { return m_dev[index]; }
  void SetDeviceIO(bool on) {
    m_io = on;
    EndStream();
  }
  bool DeviceIO() const { return m_io; }

  // Register views for the board and tests.
  u16 ActiveDutMask() const;
  void SetActiveDut(unsigned index, bool on);
  void SetChipEnables(bool high);  // a host-driven chip-enable pin: all four lines

  // Quillfast stream: the reader fills n bytes from a stream position.
  typedef std::function<void(u64 pos, u8* dst, u32 n)> StreamReader;
  void SetStreamReader(StreamReader reader) { m_reader = std::move(reader); }
  void StreamPrime(u64 pos);
  u64 StreamNext() const { return m_stream_next; }
  // Page RAM and record access without side effects.
  u8 PageRamByte(u32 offset) const;
  u32 RecordCount() const { return m_records; }

  // Tunables.
  u32 sm_busy_reads = 0;
  u32 loader_busy_reads = 2;
  u64 ready_wait_ns = 1000000;  // how long the machine waits for each DUT's R/B#
  bool switch_gating = true;

  // Faults.
  // Writes at addr keep the bits outside mask (mask in the access width).
  void SetRegisterWriteMask(u32 addr, u32 mask);
  // Accesses inside [area, area + bytes) see byte-offset bit `bit` forced.
  void SetStuckAddressLine(u32 area, u32 bytes, u32 bit, bool high);
  void InjectLoaderError(u32 bits) { m_ld_errors = bits & 0x3800u; }
  void ClearFaults();

  SimFpgaStats stats;
  // One line per suspicious use (capped), for diagnosis.
  std::vector<std::string> misuse;

  u8 Read8(u32 addr) override { return (u8)ReadAt(addr, 1); }
  u16 Read16(u32 addr) override {
    if (addr == simmap::kGangPort && InStream(kGangReadStream)) return StreamGangRead();
    if (addr == simmap::kGangPort && InStream(kGangStatusStream)) return StreamStatusRead();
    if (addr == simmap::kSingleSktPort && InStream(kSingleReadStream)) return StreamSingleRead();
    return PortRead16(addr);
  }
  u32 Read32(u32 addr) override {
    if (addr == simmap::kSmBase && m_accelerated) {  // the machine's status, polled while it runs
      if (m_poll_gen == SetupWrites()) {  // busy by time at the last poll: the register as it left it
        ++m_accesses;
        m_clock.Advance(m_poll_ns);
        if (m_clock.Now() < m_sm_done_at) return m_poll_word;
      } else {
        ++m_accesses;
        m_clock.Advance(CycleNs());
      }
      return SmPoll();
    }
    return ReadAt(addr, 4);
  }
  void Write8(u32 addr, u8 value) override { WriteAt(addr, value, 1); }
  void Write16(u32 addr, u16 value) override {
    if (addr == simmap::kGangPort && InStream(kGangWriteStream)) {
      StreamWrite(value);
      return;
    }
    if (addr == simmap::kCmpData && m_write_masks.empty()) {  // a compare writes it before every word
      ++m_accesses;
      m_clock.Advance(CycleNs());
      SetFpga16(simmap::kCmpData - simmap::kFpgaBase, value);
      return;
    }
    PortWrite16(addr, value);
  }
  void Write32(u32 addr, u32 value) override {
    const u32 off = addr - simmap::kFpgaBase;
    if (off - kRamFirst <= kFpgaSpan - kRamFirst - 4 && m_plain_writes) {
      ++m_accesses;  // a page copied into the block RAM
      m_clock.Advance(CycleNs());
      be32_put(FpgaBytes() + off, value);
      NoteRamWrite();
      return;
    }
    WriteAt(addr, value, 4);
  }

 private:
  // Data words of a gang or single-socket port moved straight through the page
  // registers of settled devices (SimNandDevice::DataWindow), as the port's
  // cycles would move them, while nothing they depend on changes: any other
  // access, register or chip-select store, device-access switch or a device
  // looking at its state ends it. The devices' columns and the latch and port
  // registers are brought up to date when it ends.
  enum StreamKind : u8 { kNoStream, kGangReadStream, kGangWriteStream, kSingleReadStream, kGangStatusStream };
  struct Stream {
    u8 kind = kNoStream;
    u32 pos = 0, len = 0;  // words moved, words before a device's register ends
    u64 gen = 0;           // register and chip-select stores when it started
    u32 ns = 0;            // bus cycle
    unsigned n = 0;        // devices moved
    u16* data[kDuts];      // each one's register from its column at the start
    u32* col[kDuts];
    u32 start[kDuts];
    u32 latch[kDuts];      // offset of each one's latch register
    u16 bit[kDuts], mask[kDuts], exp[kDuts];
    bool per_dut = false;
    u16 care = 0, float_bits = 0;  // compare; active DUTs the read does not reach
    u16 last_write = 0;
    // Status reads: each device's status, until the first of them changes, and its read count.
    u16 status[kDuts];
    u64* reads[kDuts];
    u64 until = 0;
    u16 result = 0, result_exp = 0;  // the port's answer for compare data result_exp
    // Gang reads: words where every device reads the same (the compare data alone decides), and their DUTs.
    std::vector<u8> uniform;
    u16 all_bits = 0;
  };
  Stream m_st;
  bool InStream(u8 kind) const { return m_st.kind == kind && m_st.pos < m_st.len && m_st.gen == SetupWrites(); }
  void EndStream() {
    if (data_held_) SyncData();
  }
  void SyncData() override;
  void Settle() override { EndStream(); }
  void StartStream(u8 kind);
  // The accesses outside a stream, kept out of line so that the streams' paths stay short.
  [[gnu::noinline]] u16 PortRead16(u32 addr);
  [[gnu::noinline]] void PortWrite16(u32 addr, u16 value);
  u16 StreamGangRead() {
    Stream& s = m_st;
    const u32 k = s.pos++;
    ++m_accesses;
    m_clock.Advance(s.ns);
    ++stats.gang_reads;
    stats.data_reads += s.n;
    const u16 expected = Fpga16(simmap::kCmpData - simmap::kFpgaBase);
    const u16 care = s.care;
    u16 result = s.float_bits && (kFloat ^ expected) & care ? s.float_bits : 0;
    if (s.uniform[k]) return (s.data[0][k] ^ expected) & care ? (u16)(result | s.all_bits) : result;
    for (unsigned d = 0; d < s.n; ++d) {
      const u16 e = s.per_dut ? s.exp[d] : expected;
      result |= (s.data[d][k] ^ e) & care ? s.bit[d] : 0;
    }
    return result;
  }
  u16 StreamStatusRead() {
    Stream& s = m_st;
    ++m_accesses;
    m_clock.Advance(s.ns);
    if (m_clock.Now() >= s.until) return StatusChanges();
    ++s.pos;
    ++stats.gang_reads;
    stats.data_reads += s.n;
    const u16 expected = Fpga16(simmap::kCmpData - simmap::kFpgaBase);
    return expected == s.result_exp ? s.result : StatusResult(expected);
  }
  [[gnu::noinline]] u16 StatusResult(u16 expected);
  [[gnu::noinline]] u16 StatusChanges();
  bool StartStatusStream(u32 reach);
  u16 StreamSingleRead() {
    Stream& s = m_st;
    ++m_accesses;
    m_clock.Advance(s.ns);
    ++stats.single_reads;
    ++stats.data_reads;
    return s.data[0][s.pos++];
  }
  void StreamWrite(u16 value) {
    Stream& s = m_st;
    const u32 k = s.pos++;
    ++m_accesses;
    m_clock.Advance(s.ns);
    ++stats.gang_writes;
    stats.data_writes += s.n;
    s.last_write = value;
    for (unsigned d = 0; d < s.n; ++d) s.data[d][k] = (u16)(value & s.mask[d]);
  }

  struct StuckLine {
    u32 area, bytes, bit;
    bool high;
  };
  struct SmJob;

  u32 ProcessorCycleNs() const;
  u32 CycleNs() const { return m_cycle_gen == ChipSelectWrites() + 1 ? m_cycle_ns : ProcessorCycleNs(); }
  mutable u64 m_cycle_gen = 0;
  mutable u32 m_cycle_ns = 0;
  u32 SmCycleNs() const;
  [[gnu::noinline]] u32 ReadAt(u32 addr, unsigned width);
  [[gnu::noinline]] void WriteAt(u32 addr, u32 value, unsigned width);
  u32 MapRam(u32 addr) const;
  void Note(const char* line);

  // Processor cycles.
  bool ProcessorReaches(unsigned i, u32 reg4) const { return m_dev[i] && m_io && !(reg4 & (1u << i)); }
  // The bus belongs to the state machine.
  bool Switched() const { return switch_gating && m_accelerated && Fpga32(0x90) != 0; }
  // What the gang port's cycles depend on in the registers, read again after a register store.
  struct GangSetup {
    u64 generation = ~(u64)0;
    bool driven_only, data_mask, per_dut_expected, per_dut_data;
    u32 active, reg4;
    bool single_mode;
    unsigned single;
    int kind;
    u16 care;
  };
  const GangSetup& Gang() { return m_gang.generation == RegisterWrites() ? m_gang : ReadGang(); }
  const GangSetup& ReadGang();
  GangSetup m_gang;
  u16 GangRead();
  void GangWrite(u16 value);
  u16 SingleRead();
  void SingleWrite(u16 value);
  int CycleKind(u32 reg4);
  void Cycle(unsigned i, int kind, u16 value);

  // State machine.
  void SmWrite(u32 addr, u32 value, unsigned width);
  // Puts the status byte in SM_CTRL_REG and answers it.
  u8 SmRefreshStatus(bool consume) {
    u8 status = m_sm_status;
    if (m_sm_busy_left > 0 || m_clock.Now() < m_sm_done_at) {
      status = 0x01;
      if (consume && m_sm_busy_left > 0) --m_sm_busy_left;
    }
    u8& cell = FpgaBytes()[simmap::kSmBase - simmap::kFpgaBase + 3];
    if (cell != status) cell = status;  // a poll stores nothing while the byte stays
    return status;
  }
  [[gnu::noinline]] u32 SmPoll();
  u64 m_poll_gen = ~(u64)0;
  u32 m_poll_word = 0, m_poll_ns = 0;
  u64 m_elements_ram = ~(u64)0;  // the block RAM the elements were fetched from
  u32 m_elements_from = 0, m_elements_bytes = 0;
  void SmResetResults();
  void SmStart(u32 start_bits);
  void SmProgram(SmJob& job);
  void SmCompare(SmJob& job);
  // Compares the pages read back (m_sm_words) of the `live` DUTs with the
  // elements: fills the error-bit register and records; returns the DUTs that differ.
  u16 SmCountErrors(SmJob& job, u16 live);
  void SmAddress(SmJob& job, unsigned i);
  void SmCommand(unsigned i, u8 cmd);
  bool SmOpenPage(SmJob& job, unsigned i);
  void SmReadWords(unsigned i, u16* out, u32 n);
  void SmWriteWords(unsigned i, const u16* in, u32 n);
  bool WaitReady(unsigned i);
  void SmCycles(unsigned i, u32 n) { m_lane[i].Advance((u64)n * m_sm_cycle_ns); }
  u16 SmElement(const SmJob& job, u32 k) const;
  void SmFetchElements(const SmJob& job);

  // Loader.
  void MsWrite(u32 addr, u32 value, unsigned width);
  void MsRefresh(bool consume);
  void MsLoad();
  void PageRamWrite(u32 offset, const u8* src, u32 n, bool wrap);

  u16 m_version;
  u8 m_revision;
  bool m_accelerated = false;
  u32 m_attached = 0;  // DUT bits with a device
  SimNandDevice* m_dev[kDuts] = {nullptr, nullptr, nullptr, nullptr};
  bool m_io = false;

  SimClock m_clock;
  SimClock m_lane[kDuts];  // each DUT's timeline during a machine operation
  u32 m_sm_cycle_ns = 0;
  u64 m_sm_done_at = 0;
  std::vector<u16> m_sm_words[kDuts];  // words the machine read, per DUT
  std::vector<u16> m_sm_elements;      // the job's page elements
  std::vector<u8> m_stream_bytes;      // the loader's bytes in flight
  u32 m_sm_busy_left = 0;
  u8 m_sm_status = 0;  // bits 4..7 of the last operation
  u32 m_records = 0;

  u32 m_ld_busy_left = 0;
  u32 m_ld_errors = 0;
  StreamReader m_reader;
  u64 m_stream_next = 0;

  std::vector<std::pair<u32, u32>> m_write_masks;
  bool m_plain_writes = true;  // no write masks, no stuck address lines
  std::vector<StuckLine> m_stuck;
};

// The simulated programmer board: host, FPGA of a chosen variant and four NAND
// devices on the fixed address map, bound to the module's bus and processor
// hooks. The fixture tests and the engine use.
//
// Wiring:
// - the host's socket states (SocketStateSet, and the fail reports that disable
//   sockets) write the active-DUT bits of register 6 (socket n is DUT index 4 - n);
// - the devices are powered while supply 1 is on (all off at construction);
//   they share one page store, so identical pages are held once;
// - device access follows DeviceIOEnable (off at construction);
// - a host-driven pin 8 (outside legacy NAND mode) drives all four chip enables;
// - one board clock (the FPGA's): bus accesses, the processor's pauses
//   (CpuPause) and the host's delays move it on; the devices are busy on it;
// - the Quillfast stream (MassStorageStreamCtl over `image`): a query or a
//   granted seek puts the first 0x2000 stream bytes at page-RAM offset 0 (0x2000
//   while MS_CTRL_REG bit 14 is set) and the loader continues after them; a
//   report (mode 2) moves the stream to the reported position.
//
// Objects of the module that hold the host or the bus (NANDHardwareAPI, the
// engine) must be destroyed before the board.
#pragma once
#include <memory>

#include "DebugCapture.h"
#include "SimCpu.h"
#include "fpga/SimFpga.h"
#include "host/SimHost.h"
#include "nand/SimNandDevice.h"

// SimHost with the board's stream and fail-report mask conventions.
class SimBoardHost : public SimHost {
 public:
  explicit SimBoardHost(SimFpga& fpga) : m_fpga(fpga) {}
  // Takes failure masks with time-out bits 4..7 beside 0..3 (bit 4 + i = DUT
  // i + 1) and maps them to their DUTs; the record keeps the mask as passed.
  bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, u32 mask, u32 address, u32 value) override;
  bool MassStorageStreamCtl(u32 mode, u64* state, u64* position, u64* extra) override;
  // The host's delays pass on the board clock.
  void DelayUs(u32 count) override;
  void DelayMs(u32 count) override;
  // Stream bytes from the image; 0xFF beyond its end.
  void ReadStream(u64 pos, u8* dst, u32 n) const;

 private:
  SimFpga& m_fpga;
};

struct SimBoardConfig {
  u16 fpga_version = 0x0008;
  u8 fpga_revision = 0;
  int board_type = 1;                 // 1: FPGA on chip select 3; 2: chip select 0; 0: unknown
  u32 chip_select_wait_states = 3;    // found by the module at initialisation
  SimNandGeometry geometry;           // this module's device by default
  SimNandTiming timing;
  u16 present_duts = 0xF;             // DUT mask of sockets holding a device
  bool register_host = true;          // register the host with the module's platform binding
  bool capture_debug = true;          // capture the module's debug port
};

class SimBoard {
 public:
  struct Variant {
    u16 version;
    u8 revision;
  };
  static constexpr Variant kStandard = {0x0008, 0};
  static constexpr Variant kAccelF111 = {0xF111, 6};
  static constexpr Variant kAccelF116 = {0xF116, 1};
  static constexpr Variant kQuillF117 = {0xF117, 1};
  static constexpr Variant kQuillF112 = {0xF112, 2};
  static SimBoardConfig ConfigFor(Variant v);

  explicit SimBoard(const SimBoardConfig& config = SimBoardConfig());
  explicit SimBoard(Variant v);
  ~SimBoard();
  SimBoard(const SimBoard&) = delete;
  SimBoard& operator=(const SimBoard&) = delete;

  SimBoardHost& Host() { return m_host; }
  SimFpga& Fpga() { return m_fpga; }
  SimNandDevice& Dut(unsigned index) { return *m_dev[index]; }        // DUT index 0..3
  SimNandDevice& Socket(unsigned n) { return *m_dev[4 - n]; }         // host socket 1..4
  SimCpu& Cpu() { return m_cpu; }
  SimClock& Clock() { return m_fpga.Clock(); }
  const SimPageStore& PageStore() const { return m_store; }
  // What would have damaged the device of DUT index 0..3 (see SimDamage).
  const std::vector<SimDamage>& Damage(unsigned dut) const { return m_dev[dut]->Damage(); }
  DebugCapture* Debug() { return m_debug.get(); }
  const SimBoardConfig& Config() const { return m_config; }

  // What the engine's power-up does to the board: supplies on, device access on.
  void PowerOn();
  // Device access off, supplies off.
  void PowerOff();
  // Re-reads the board for the module's platform binding (after changing the
  // board type or the wait states).
  void RefreshPlatform();

 private:
  void ApplySupplies();

  SimBoardConfig m_config;
  SimCpu m_cpu;
  std::unique_ptr<DebugCapture> m_debug;
  SimFpga m_fpga;
  SimPageStore m_store;  // the four devices' pages
  std::unique_ptr<SimNandDevice> m_dev[SimFpga::kDuts];
  SimBoardHost m_host;
};

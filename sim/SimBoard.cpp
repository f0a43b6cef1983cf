/*
 * Builds the simulated board and ties its parts together through callbacks. Host calls for socket
 * states, supplies, device access and pins change the FPGA or the devices, while the FPGA fetches
 * stream data back from the host's image. Host delays advance the FPGA's clock, which the
 * processor's pauses use as well. The destructor undoes the global bindings made by the
 * constructor.
 */
#include "SimBoard.h"

#include <algorithm>
#include <cstring>

#include "HostException.h"
#include "LM_Phapi.h"

// ---- Host -----------------------------------------------------------------

bool SimBoardHost::SocketFailReport(AlgorithmTypes::DEV_OP_E op, u32 mask, u32 address, u32 value) {
  // Folds time-out bits 4..7 onto bits 0..3 and keeps the higher bits: 0x21 becomes 0x1 | 0x2 =
  // 0x3, DUTs 0 and 1.
  const u32 duts = (mask & 0xFu) | ((mask >> 4) & 0xFu) | (mask & ~0xFFu);
  const bool answer = SimHost::SocketFailReport(op, duts, address, value);
  // Relies on the base call having just added a record, which then gets the mask as passed.
  fail_reports.back().mask = mask;
  return answer;
}

void SimBoardHost::ReadStream(u64 pos, u8* dst, u32 n) const {
  // Filled first, so a read past the image's end, in part or whole, leaves 0xFF there.
  std::memset(dst, 0xFF, n);
  const std::vector<u8>& img = Image();
  if (pos >= img.size()) return;
  const u64 avail = std::min<u64>(n, img.size() - pos);
  std::memcpy(dst, img.data() + pos, (size_t)avail);
}

void SimBoardHost::DelayUs(u32 count) {
  SimHost::DelayUs(count);
  m_fpga.Clock().Advance((u64)count * 1000u);
}

void SimBoardHost::DelayMs(u32 count) {
  SimHost::DelayMs(count);
  // The clock counts nanoseconds. Widening comes before the product, as 5000 ms are 5000000000 ns,
  // more than 32 bits hold.
  m_fpga.Clock().Advance((u64)count * 1000000u);
}

bool SimBoardHost::MassStorageStreamCtl(u32 mode, u64* state, u64* position, u64* extra) {
  // Taken before the base call, which gets the same pointer and could change the value.
  const u64 reported = position ? *position : 0;
  const bool answer = SimHost::MassStorageStreamCtl(mode, state, position, extra);
  if (mode == 1 || (mode == 3 && answer)) m_fpga.StreamPrime(stream_position);
  if (mode == 2) stream_position = reported;
  return answer;
}

// ---- Board ----------------------------------------------------------------

SimBoardConfig SimBoard::ConfigFor(Variant v) {
  SimBoardConfig c;
  c.fpga_version = v.version;
  c.fpga_revision = v.revision;
  return c;
}

SimBoard::SimBoard(Variant v) : SimBoard(ConfigFor(v)) {}

SimBoard::SimBoard(const SimBoardConfig& config)
    : m_config(config),
      m_debug(config.capture_debug ? new DebugCapture() : nullptr),
      m_fpga(config.fpga_version, config.fpga_revision, config.board_type),
      m_host(m_fpga) {
  m_fpga.SetChipSelectWaitStates(config.chip_select_wait_states);
  for (unsigned i = 0; i < SimFpga::kDuts; ++i) {
    m_dev[i].reset(new SimNandDevice(config.geometry, config.timing, &m_store));
    m_dev[i]->SetPresent((config.present_duts >> i) & 1);
    m_fpga.AttachDevice(i, m_dev[i].get());
  }
  ApplySupplies();
  m_fpga.SetStreamReader([this](u64 pos, u8* dst, u32 n) { m_host.ReadStream(pos, dst, n); });

  m_host.on_socket_state = [this](u32 socket, u32 state) {
    // Socket 1 is DUT 3 and socket 4 is DUT 0; any state other than 1 makes the DUT inactive.
    if (socket >= 1 && socket <= 4) m_fpga.SetActiveDut(4 - socket, state == 1);
  };
  m_host.on_supply = [this](u32, u32, u32) { ApplySupplies(); };
  m_host.on_device_io = [this](u32 flag) { m_fpga.SetDeviceIO(flag != 0); };
  m_host.on_pin_set = [this](PIN_NAME_E pin, u32 level) {
    if (pin == 8) m_fpga.SetChipEnables(level != 0);
  };
  m_cpu.SetPauseClock(&m_fpga.Clock());
  m_fpga.Bind();
  if (config.register_host) RefreshPlatform();
  m_host.ClearRecords();
}

SimBoard::~SimBoard() {
  // Cleared only if it still points to this board's host, so another host registered since stays
  // in place.
  if (LM_Phapi::m_flashapi_p == &m_host) LM_Phapi::m_flashapi_p = nullptr;
  m_cpu.SetPauseClock(nullptr);
  m_fpga.Unbind();
}

void SimBoard::RefreshPlatform() {
  const bool was = LM_Phapi::m_initialized;
  try {
    LM_Phapi::LMRegisterAPI(&m_host);
    if (was) theLM_Phapi.Initialize();
  } catch (const HostException&) {
    // An unrecognised board raises; the binding keeps board type 0.
  }
}

void SimBoard::ApplySupplies() {
  const bool on = m_host.SupplyLevel(1) != 0;
  for (auto& d : m_dev) d->SetPowered(on);
}

void SimBoard::PowerOn() {
  m_host.Supply1Set(180, 0);
  m_host.Supply3Set(170, 0);
  m_host.Supply2Set(800, 1);
  m_host.DeviceIOEnable(1);
}

void SimBoard::PowerOff() {
  m_host.DeviceIOEnable(0);
  m_host.Supply1Set(0, 0);
  m_host.Supply2Set(0, 0);
  m_host.Supply3Set(0, 1);
}

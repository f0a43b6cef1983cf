/*
 * Stands in for the host: it records the calls made to it, answers from settable values and passes
 * state changes on to optional hooks. Many calls log their arguments first, then update the
 * simulated state, then run the hook, so a hook already sees the new state. Several kinds of wrong
 * use add a line to the misuse list instead of stopping the run. Allocations are kept in a table
 * that backs the leak count, the check on frees and the final cleanup.
 */
#include "host/SimHost.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "HostException.h"
#include "fpga/SimAddressMap.h"

SimHost::SimHost() {
  // State 1 is the one EnabledDutMask counts, so every socket starts enabled.
  for (u32& s : m_socket) s = 1;
}

SimHost::~SimHost() {
  // Blocks still in the table were never freed and are released here. They came from the aligned
  // operator new, so the delete has to name the same alignment.
  for (auto& b : m_blocks) ::operator delete[](b.first, std::align_val_t(kMemAlign));
  if (m_ws) ::operator delete[](m_ws, std::align_val_t(kMemAlign));
}

void SimHost::ClearRecords() {
  // Only the logs and call counts are cleared; socket states, supply and pin levels, live blocks
  // and configured answers stay. Emptying fail_reports and zeroing sys_evt_calls also restarts the
  // counts that report_false_at and stop_from_call are compared with.
  supply_calls.clear();
  pin_sets.clear();
  pin_functions.clear();
  all_pins_init.clear();
  delays_us.clear();
  delays_ms.clear();
  evt_log.clear();
  fail_reports.clear();
  block_enable_sets.clear();
  block_enable_gets = 0;
  block_enable_updates = 0;
  hw_modes.clear();
  read_modes.clear();
  scan_modes.clear();
  device_io_calls.clear();
  socket_state_sets.clear();
  mem_requests.clear();
  sf_queries.clear();
  image_calls.clear();
  stream_calls.clear();
  raises.clear();
  sys_evt_calls = 0;
  misuse.clear();
}

// ---- supplies and pins ----

void SimHost::SupplySet(u32 supply, u32 level, u32 flag) {
  supply_calls.push_back({supply, level, flag});
  // Supplies are numbered from 1 and the index is not checked, so supply has to be 1..3.
  m_supply[supply - 1] = level;
  if (on_supply) on_supply(supply, level, flag);
}

void SimHost::Supply1Set(u32 level, u32 flag) { SupplySet(1, level, flag); }
void SimHost::Supply2Set(u32 level, u32 flag) { SupplySet(2, level, flag); }
void SimHost::Supply3Set(u32 level, u32 flag) { SupplySet(3, level, flag); }

u32 SimHost::SupplyLevel(u32 supply) const { return supply >= 1 && supply <= 3 ? m_supply[supply - 1] : 0; }

void SimHost::PinSet(PIN_NAME_E pin, u32 level, u32 a, u32 b) {
  pin_sets.push_back({pin, level, a, b});
  m_pin_levels[pin] = level;
  if (on_pin_set) on_pin_set(pin, level);
}

bool SimHost::PinLevel(PIN_NAME_E pin, u32* level) const {
  auto it = m_pin_levels.find(pin);
  // A pin that was never set answers false and leaves *level untouched, which tells it apart from
  // a pin set to 0.
  if (it == m_pin_levels.end()) return false;
  if (level) *level = it->second;
  return true;
}

void SimHost::PinFunctionSet(PIN_NAME_E pin, u32 kind, u32 flag) {
  pin_functions.push_back({pin, kind, flag});
  if (on_pin_function) on_pin_function(pin, kind, flag);
}

void SimHost::AllPinsInit(u32 count) { all_pins_init.push_back(count); }

bool SimHost::IsPinSupported(PIN_NAME_E pin) { return unsupported_pins.count(pin) == 0; }

// ---- stop requests and waits ----

int SimHost::SysEvtChk() {
  // Three sources are asked in turn: the hook, the queued answers, then stop_from_call. The call
  // is counted before any of them, so the count runs on whichever one answers.
  ++sys_evt_calls;
  if (on_sys_evt) {
    const int a = on_sys_evt();
    if (a) return a;
  }
  // A queued answer is used once and returned even when it is 0, so stop_from_call has no effect
  // until the queue is empty.
  if (!sys_evt_answers.empty()) {
    int a = sys_evt_answers.front();
    sys_evt_answers.pop_front();
    return a;
  }
  // With stop_from_call at 3, calls 1 and 2 answer 0 and every call from the third on reaching
  // this line answers 1; 0 turns the stop off.
  return stop_from_call != 0 && sys_evt_calls >= stop_from_call ? 1 : 0;
}

void SimHost::DelayUs(u32 count) { delays_us.push_back(count); }
void SimHost::DelayMs(u32 count) { delays_ms.push_back(count); }

// ---- addresses ----

u32 SimHost::SktDataAddrGet() { return simmap::kSktDataPort; }
u32 SimHost::GangSktBaseAddrGet() { return simmap::kGangPort; }
u32 SimHost::CompareDataAddrGet() { return simmap::kCmpData; }
u32 SimHost::CompareMaskAddrGet() { return simmap::kCmpMask; }
u32 SimHost::SingleSktBaseAddrGet() { return simmap::kSingleSktPort; }
u32 SimHost::FPGARegAddrGet(u32 index) { return simmap::Reg(index); }

// ---- job ----

const char* SimHost::ParamTextGet(u32 index) {
  // The text returned belongs to the params entry and is valid only while that entry stays
  // unchanged.
  auto it = params.find(index);
  return it == params.end() ? nullptr : it->second.c_str();
}

bool SimHost::IsOptionSet(u32 index) { return options.count(index) != 0; }

const u32* SimHost::CurrentOpGet() { return current_op; }

u32 SimHost::JobTypeGet() { return job_type; }

void SimHost::HWModeSet(u32 value) { hw_modes.push_back(value); }
void SimHost::ReadModeSet(u32 mode) { read_modes.push_back(mode); }
void SimHost::ScanModeSet(u32 flag) { scan_modes.push_back(flag); }

void SimHost::DeviceIOEnable(u32 flag) {
  device_io_calls.push_back(flag);
  device_io = flag != 0;
  if (on_device_io) on_device_io(flag);
}

// ---- sockets ----

void SimHost::SetSocket(u32 socket, u32 state) {
  // Sockets count from 1 and the callers keep the number in range. The hook runs after the store,
  // so it can read the new state back.
  m_socket[socket - 1] = state;
  if (on_socket_state) on_socket_state(socket, state);
}

void SimHost::SocketStateSet(u32 state, u32 socket) {
  // Logged before the range check, so a refused call still shows in the record.
  socket_state_sets.push_back({state, socket});
  if (socket < 1 || socket > kSockets) {
    misuse.push_back("SocketStateSet: socket " + std::to_string(socket));
    return;
  }
  SetSocket(socket, state);
}

u32 SimHost::SocketStateGet(u32 socket) {
  if (socket < 1 || socket > kSockets) misuse.push_back("SocketStateGet: socket " + std::to_string(socket));
  return SocketState(socket);
}

u32 SimHost::SocketState(u32 socket) const { return socket >= 1 && socket <= kSockets ? m_socket[socket - 1] : 0; }

u16 SimHost::EnabledDutMask() const {
  u16 m = 0;
  for (u32 s = 1; s <= kSockets; ++s)
    if (m_socket[s - 1] == 1) m |= DutBitOfSocket(s);
  return m;
}

bool SimHost::SocketFailReport(AlgorithmTypes::DEV_OP_E op, u32 mask, u32 address, u32 value) {
  // Reports count from 1: report_false_at of 2 makes the second one answer false, and 0 never
  // matches. The answer does not affect the sockets, which are failed either way.
  const u32 n = (u32)fail_reports.size() + 1;
  const bool answer = !report_false_always && n != report_false_at;
  fail_reports.push_back({op, mask, address, value, answer});
  // Mask bits above the four DUTs are noted here and have no effect in the loop below.
  if (mask & ~0xFu) misuse.push_back("SocketFailReport: mask " + std::to_string(mask));
  // The failed sockets leave the job: mask bit i is DUT i + 1, host socket 4 - i.
  for (u32 i = 0; i < kSockets; ++i)
    if (mask & (1u << i)) SetSocket(kSockets - i, 4);
  return answer;
}

// ---- block selection ----

bool SimHost::BlockSelected(u32 kind, u32 block) const {
  // An entry for this very block wins, then the default of its kind; with neither, the block
  // counts as selected.
  auto k = m_blocks_sel.find(kind);
  if (k != m_blocks_sel.end()) {
    auto b = k->second.find(block);
    if (b != k->second.end()) return b->second;
  }
  auto d = m_block_default.find(kind);
  return d == m_block_default.end() ? true : d->second;
}

bool SimHost::BlockEnableGet(u32 kind, u32 block) {
  ++block_enable_gets;
  return BlockSelected(kind, block);
}

void SimHost::BlockEnableSet(u32 kind, u32 block, bool on) {
  block_enable_sets.push_back({kind, block, on});
  m_blocks_sel[kind][block] = on;
}

void SimHost::BlockEnableUpdate() { ++block_enable_updates; }

// ---- memory ----

void* SimHost::HostAlloc(u32 size) {
  // A request for 0 bytes still gets one byte, so it has an address of its own, but it is entered
  // with size 0 and adds nothing to LiveBytes.
  u8* p = static_cast<u8*>(::operator new[](size ? size : 1, std::align_val_t(kMemAlign)));
  std::memset(p, mem_fill, size ? size : 1);
  m_blocks[p] = size;
  return p;
}

void SimHost::HostFree(void* block) {
  m_blocks.erase(block);
  ::operator delete[](block, std::align_val_t(kMemAlign));
}

void* SimHost::MemAlloc(u32 size) {
  // Refused requests are logged too.
  mem_requests.push_back(size);
  // With 2 left, two requests succeed and later ones get null. A request refused for its size does
  // not use up the count, because the decrement comes after both checks.
  if (m_mem_ok_left == 0) return nullptr;
  if (mem_max_block != 0 && size > mem_max_block) return nullptr;
  if (m_mem_ok_left > 0) --m_mem_ok_left;
  return HostAlloc(size);
}

void SimHost::MemFree(void* block) {
  if (!block) {
    misuse.push_back("MemFree: null");
    return;
  }
  // HostFree drops the entry, so a second free of the same block lands here and never reaches the
  // delete.
  if (!m_blocks.count(block)) {
    misuse.push_back("MemFree: unknown block");
    return;
  }
  HostFree(block);
}

u64 SimHost::LiveBytes() const {
  u64 n = 0;
  for (auto& b : m_blocks) n += b.second;
  return n;
}

// ---- special features and event log ----

bool SimHost::SFValueGet(const char* name, u32* value) {
  if (!name) {
    misuse.push_back("SFValueGet: null name");
    return false;
  }
  sf_queries.push_back(name);
  auto it = sf_values.find(name);
  // The query is already logged, and *value keeps what it held when the name is not found.
  if (it == sf_values.end()) return false;
  if (value) *value = it->second;
  return true;
}

bool SimHost::SFStringGet(const char* name, char** text) {
  if (!name) {
    misuse.push_back("SFStringGet: null name");
    return false;
  }
  sf_queries.push_back(name);
  auto it = sf_strings.find(name);
  if (it == sf_strings.end()) return false;
  if (text) {
    // Host memory, outside the injected exhaustion; the caller frees it with MemFree.
    char* copy = static_cast<char*>(HostAlloc((u32)it->second.size() + 1));
    // The extra byte carries the terminating zero. The copy counts in LiveBytes until it is freed.
    std::memcpy(copy, it->second.c_str(), it->second.size() + 1);
    *text = copy;
  }
  return true;
}

void SimHost::Post2EvtLog(const char* line) {
  if (!line) {
    misuse.push_back("Post2EvtLog: null");
    return;
  }
  evt_log.push_back(line);
}

// ---- errors ----

void SimHost::ExceptionThrow(u32 code, u32 line, const char* file, const char* message) {
  // Recorded before the throw, since control does not come back. The last field tells a null
  // message from an empty one, which are both stored as empty text.
  raises.push_back({code, line, file ? file : "", message ? message : "", message != nullptr});
  throw HostException(code, line, file, message);
}

// ---- work space and image ----

void SimHost::SetWorkSpaceSize(u32 bytes) {
  // Pointers handed out earlier become invalid here. The new space is allocated and filled on the
  // next WorkSpace call; with size 0 that call answers null.
  if (m_ws) ::operator delete[](m_ws, std::align_val_t(kMemAlign));
  m_ws = nullptr;
  m_ws_size = bytes;
}

u8* SimHost::WorkSpace() {
  if (!m_ws && m_ws_size) {
    m_ws = static_cast<u8*>(::operator new[](m_ws_size, std::align_val_t(kMemAlign)));
    std::memset(m_ws, mem_fill, m_ws_size);
  }
  return m_ws;
}

u32 SimHost::WorkSpaceGet(u8** base) {
  if (base) *base = WorkSpace();
  return m_ws_size;
}

u32 SimHost::ImageBufGet(u64 offset, u8** pointer, u32 length) {
  u32 n = 0;
  // The caller supplies the buffer through *pointer, which is read but not changed.
  if (!pointer || !*pointer) {
    misuse.push_back("ImageBufGet: no destination");
  } else if (offset < Image().size()) {
    // The copy is cut at the end of the image: with 100 bytes, offset 90 and length 32, it copies
    // 10 and answers 10. An offset at or past the end copies nothing and answers 0.
    n = (u32)std::min<u64>(length, Image().size() - offset);
    std::memcpy(*pointer, Image().data() + offset, n);
  }
  image_calls.push_back({offset, length, n});
  return n;
}

// ---- Quillfast stream ----

bool SimHost::MassStorageStreamCtl(u32 mode, u64* state, u64* position, u64* extra) {
  // The arguments are captured before the switch because mode 1 overwrites them, so the record
  // shows what the caller passed in. A null pointer is recorded as 0.
  StreamCall c{mode, state ? *state : 0, position ? *position : 0, extra ? *extra : 0, true};
  switch (mode) {
    case 1:
      if (state) *state = stream_state;
      if (position) *position = stream_position;
      if (extra) *extra = stream_extra;
      break;
    case 2:
      stream_end_reported = c.position;
      break;
    case 3:
      // A refused seek answers false and leaves stream_position where it was.
      if (stream_seek_refused)
        c.answer = false;
      else
        stream_position = c.position;
      break;
    default:
      misuse.push_back("MassStorageStreamCtl: mode " + std::to_string(mode));
      c.answer = false;
      break;
  }
  stream_calls.push_back(c);
  return c.answer;
}

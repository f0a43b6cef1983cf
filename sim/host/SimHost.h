// The simulated programmer host: a complete FlashProgAPI that records what the
// module asked and told, answers from settings a test fills in, and injects faults.
//
// Not locked: the module's process touches it only during the signal-3 exchange,
// and the signal hand-over orders those accesses against the test's.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "FlashProgAPI.h"

class SimHost : public FlashProgAPI {
 public:
  static constexpr u32 kSockets = 4;
  static constexpr u32 kDefaultWorkSpaceBytes = 1024u * 1024u;  // 496 pages of 2112 bytes
  static constexpr u32 kMemAlign = 16;

  struct SupplyCall {
    u32 supply;  // 1..3
    u32 level;
    u32 flag;
  };
  struct PinSetCall {
    PIN_NAME_E pin;
    u32 level, a, b;
  };
  struct PinFunctionCall {
    PIN_NAME_E pin;
    u32 kind, flag;
  };
  struct FailReport {
    AlgorithmTypes::DEV_OP_E op;
    u32 mask, address, value;
    bool answer;
  };
  struct BlockEnableCall {
    u32 kind, block;
    bool on;
  };
  struct SocketStateCall {
    u32 state, socket;
  };
  struct ImageCall {
    u64 offset;
    u32 length, copied;
  };
  struct StreamCall {
    u32 mode;
    u64 state, position, extra;  // as passed in
    bool answer;
  };
  struct Raise {
    u32 code, line;
    std::string file, message;
    bool has_message;
  };

  SimHost();
  virtual ~SimHost();
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  // ---- FlashProgAPI, in table order ----
  void Supply1Set(u32 level, u32 flag) override;
  void Supply2Set(u32 level, u32 flag) override;
  void Supply3Set(u32 level, u32 flag) override;
  void PinSet(PIN_NAME_E pin, u32 level, u32 a, u32 b) override;
  int SysEvtChk() override;
  void PinFunctionSet(PIN_NAME_E pin, u32 kind, u32 flag) override;
  void DelayUs(u32 count) override;
  void DelayMs(u32 count) override;
  u32 SktDataAddrGet() override;
  u32 GangSktBaseAddrGet() override;
  u32 CompareDataAddrGet() override;
  u32 CompareMaskAddrGet() override;
  const char* ParamTextGet(u32 index) override;
  bool IsOptionSet(u32 index) override;
  u32 SingleSktBaseAddrGet() override;
  void AllPinsInit(u32 count) override;
  bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, u32 mask, u32 address, u32 value) override;
  bool BlockEnableGet(u32 kind, u32 block) override;
  void BlockEnableSet(u32 kind, u32 block, bool on) override;
  void HWModeSet(u32 value) override;
  void* MemAlloc(u32 size) override;
  void MemFree(void* block) override;
  bool SFValueGet(const char* name, u32* value) override;
  bool SFStringGet(const char* name, char** text) override;
  void Post2EvtLog(const char* line) override;
  bool IsPinSupported(PIN_NAME_E pin) override;
  [[noreturn]] void ExceptionThrow(u32 code, u32 line, const char* file, const char* message) override;
  void SocketStateSet(u32 state, u32 socket) override;
  const u32* CurrentOpGet() override;
  u32 SocketStateGet(u32 socket) override;
  u32 WorkSpaceGet(u8** base) override;
  u32 ImageBufGet(u64 offset, u8** pointer, u32 length) override;
  void ReadModeSet(u32 mode) override;
  u32 FPGARegAddrGet(u32 index) override;
  void ScanModeSet(u32 flag) override;
  void DeviceIOEnable(u32 flag) override;
  void BlockEnableUpdate() override;
  u32 JobTypeGet() override;
  bool MassStorageStreamCtl(u32 mode, u64* state, u64* position, u64* extra) override;

  // ---- What the module did (cleared by ClearRecords) ----
  std::vector<SupplyCall> supply_calls;
  std::vector<PinSetCall> pin_sets;
  std::vector<PinFunctionCall> pin_functions;
  std::vector<u32> all_pins_init;
  std::vector<u32> delays_us, delays_ms;
  std::vector<std::string> evt_log;
  std::vector<FailReport> fail_reports;
  std::vector<BlockEnableCall> block_enable_sets;
  u32 block_enable_gets = 0;
  u32 block_enable_updates = 0;
  std::vector<u32> hw_modes, read_modes, scan_modes;
  std::vector<u32> device_io_calls;
  std::vector<SocketStateCall> socket_state_sets;
  std::vector<u32> mem_requests;  // every MemAlloc size, granted or not
  std::vector<std::string> sf_queries;  // every special-feature name asked, both kinds
  std::vector<ImageCall> image_calls;
  std::vector<StreamCall> stream_calls;
  std::vector<Raise> raises;
  u32 sys_evt_calls = 0;
  // Calls a real host would not survive (unknown block freed, null text, socket
  // number out of range...): one line each, the operation's name first.
  std::vector<std::string> misuse;
  void ClearRecords();

  // ---- Current state ----
  u32 SupplyLevel(u32 supply) const;  // last level set, 0 at start
  bool PinLevel(PIN_NAME_E pin, u32* level) const;  // false when never set
  bool device_io = false;
  u32 SocketState(u32 socket) const;  // 0 outside 1..4
  // DUT mask of the sockets in state 1 (socket n is DUT 5 - n, bit n' - 1 for DUT n').
  u16 EnabledDutMask() const;
  static u16 DutBitOfSocket(u32 socket) { return socket >= 1 && socket <= 4 ? (u16)(1u << (4 - socket)) : 0; }
  u32 LiveAllocations() const { return (u32)m_blocks.size(); }
  u64 LiveBytes() const;
  bool IsLiveBlock(const void* block) const { return m_blocks.count(const_cast<void*>(block)) != 0; }

  // ---- What the host answers ----
  std::map<std::string, u32> sf_values;
  std::map<std::string, std::string> sf_strings;
  std::vector<u8> image;
  // The image the host pages: `image`, or memory of the caller's while set (not copied).
  const std::vector<u8>* image_view = nullptr;
  const std::vector<u8>& Image() const { return image_view ? *image_view : image; }
  std::map<u32, std::string> params;
  std::set<u32> options;
  std::set<PIN_NAME_E> unsupported_pins;  // IsPinSupported answers false for these
  u32 current_op[8] = {};                 // CurrentOpGet's record; word 0 = operation code
  u32 job_type = 1;
  u8 mem_fill = 0xA5;  // fresh host memory and work space hold this byte
  // Block selection per kind (0 erase, 1 program): explicit entries, else the default.
  void SetBlockSelected(u32 kind, u32 block, bool on) { m_blocks_sel[kind][block] = on; }
  void SetBlockDefault(u32 kind, bool on) { m_block_default[kind] = on; }
  bool BlockSelected(u32 kind, u32 block) const;
  // Host work space: allocated on first use; resizing drops the old contents.
  void SetWorkSpaceSize(u32 bytes);
  u32 WorkSpaceSize() const { return m_ws_size; }
  u8* WorkSpace();
  // Quillfast stream: a query answers these; a granted seek moves stream_position.
  u64 stream_state = 1, stream_position = 0, stream_extra = 0;
  u64 stream_end_reported = 0;  // last mode-2 position

  // ---- Faults ----
  // MemAlloc grants n more requests, then answers null; Always = n 0; Restore = no limit.
  void MemExhaustAfter(u32 n) { m_mem_ok_left = (s64)n; }
  void MemExhaustAlways() { m_mem_ok_left = 0; }
  void MemRestore() { m_mem_ok_left = -1; }
  u32 mem_max_block = 0;  // requests above this answer null; 0 = no limit
  // SysEvtChk: queued answers first, one per call; then nonzero from call
  // stop_from_call on (counted from 1 over all calls; 0 = never).
  std::deque<int> sys_evt_answers;
  u32 stop_from_call = 0;
  void StopAtCall(u32 n) { stop_from_call = n; }
  // Asked at every SysEvtChk before the answers above; nonzero is the answer.
  std::function<int()> on_sys_evt;
  // SocketFailReport answers false always, or only at report n (counted from 1).
  bool report_false_always = false;
  u32 report_false_at = 0;
  bool stream_seek_refused = false;

  // ---- Hooks the simulated board wires ----
  std::function<void(u32 socket, u32 state)> on_socket_state;  // also after a fail report
  std::function<void(u32 supply, u32 level, u32 flag)> on_supply;
  std::function<void(u32 flag)> on_device_io;
  std::function<void(PIN_NAME_E pin, u32 level)> on_pin_set;
  std::function<void(PIN_NAME_E pin, u32 kind, u32 flag)> on_pin_function;

 private:
  void SupplySet(u32 supply, u32 level, u32 flag);
  void SetSocket(u32 socket, u32 state);
  void* HostAlloc(u32 size);
  void HostFree(void* block);

  u32 m_supply[3] = {};
  std::map<PIN_NAME_E, u32> m_pin_levels;
  u32 m_socket[kSockets];
  std::unordered_map<void*, u32> m_blocks;
  s64 m_mem_ok_left = -1;
  std::map<u32, std::map<u32, bool>> m_blocks_sel;
  std::map<u32, bool> m_block_default;
  u8* m_ws = nullptr;
  u32 m_ws_size = kDefaultWorkSpaceBytes;
};

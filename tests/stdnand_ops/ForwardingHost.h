// A host that forwards every call to another host, for tests that change one
// answer of the board's host.
#pragma once
#include <cstdlib>

#include "FlashProgAPI.h"

class ForwardingHost : public FlashProgAPI {
 public:
  explicit ForwardingHost(FlashProgAPI& to) : m_to(to) {}
  virtual ~ForwardingHost() = default;

  void Supply1Set(u32 level, u32 flag) override { m_to.Supply1Set(level, flag); }
  void Supply2Set(u32 level, u32 flag) override { m_to.Supply2Set(level, flag); }
  void Supply3Set(u32 level, u32 flag) override { m_to.Supply3Set(level, flag); }
  void PinSet(PIN_NAME_E pin, u32 level, u32 a, u32 b) override { m_to.PinSet(pin, level, a, b); }
  int SysEvtChk() override { return m_to.SysEvtChk(); }
  void PinFunctionSet(PIN_NAME_E pin, u32 kind, u32 flag) override { m_to.PinFunctionSet(pin, kind, flag); }
  void DelayUs(u32 count) override { m_to.DelayUs(count); }
  void DelayMs(u32 count) override { m_to.DelayMs(count); }
  u32 SktDataAddrGet() override { return m_to.SktDataAddrGet(); }
  u32 GangSktBaseAddrGet() override { return m_to.GangSktBaseAddrGet(); }
  u32 CompareDataAddrGet() override { return m_to.CompareDataAddrGet(); }
  u32 CompareMaskAddrGet() override { return m_to.CompareMaskAddrGet(); }
  const char* ParamTextGet(u32 index) override { return m_to.ParamTextGet(index); }
  bool IsOptionSet(u32 index) override { return m_to.IsOptionSet(index); }
  u32 SingleSktBaseAddrGet() override { return m_to.SingleSktBaseAddrGet(); }
  void AllPinsInit(u32 count) override { m_to.AllPinsInit(count); }
  bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, u32 mask, u32 address, u32 value) override {
    return m_to.SocketFailReport(op, mask, address, value);
  }
  bool BlockEnableGet(u32 kind, u32 block) override { return m_to.BlockEnableGet(kind, block); }
  void BlockEnableSet(u32 kind, u32 block, bool on) override { m_to.BlockEnableSet(kind, block, on); }
  void HWModeSet(u32 value) override { m_to.HWModeSet(value); }
  void* MemAlloc(u32 size) override { return m_to.MemAlloc(size); }
  void MemFree(void* block) override { m_to.MemFree(block); }
  bool SFValueGet(const char* name, u32* value) override { return m_to.SFValueGet(name, value); }
  bool SFStringGet(const char* name, char** text) override { return m_to.SFStringGet(name, text); }
  void Post2EvtLog(const char* line) override { m_to.Post2EvtLog(line); }
  bool IsPinSupported(PIN_NAME_E pin) override { return m_to.IsPinSupported(pin); }
  [[noreturn]] void ExceptionThrow(u32 code, u32 line, const char* file, const char* message) override {
    m_to.ExceptionThrow(code, line, file, message);
    std::abort();
  }
  void SocketStateSet(u32 state, u32 socket) override { m_to.SocketStateSet(state, socket); }
  const u32* CurrentOpGet() override { return m_to.CurrentOpGet(); }
  u32 SocketStateGet(u32 socket) override { return m_to.SocketStateGet(socket); }
  u32 WorkSpaceGet(u8** base) override { return m_to.WorkSpaceGet(base); }
  u32 ImageBufGet(u64 offset, u8** pointer, u32 length) override { return m_to.ImageBufGet(offset, pointer, length); }
  void ReadModeSet(u32 mode) override { m_to.ReadModeSet(mode); }
  u32 FPGARegAddrGet(u32 index) override { return m_to.FPGARegAddrGet(index); }
  void ScanModeSet(u32 flag) override { m_to.ScanModeSet(flag); }
  void DeviceIOEnable(u32 flag) override { m_to.DeviceIOEnable(flag); }
  void BlockEnableUpdate() override { m_to.BlockEnableUpdate(); }
  u32 JobTypeGet() override { return m_to.JobTypeGet(); }
  bool MassStorageStreamCtl(u32 mode, u64* state, u64* position, u64* extra) override {
    return m_to.MassStorageStreamCtl(mode, state, position, extra);
  }

 private:
  FlashProgAPI& m_to;
};

// A host interface that only raises: ExceptionThrow throws HostException.
#pragma once
#include "FlashProgAPI.h"
#include "HostException.h"

class RaiseOnlyHost : public FlashProgAPI {
 public:
  void Supply1Set(u32, u32) override {}
  void Supply2Set(u32, u32) override {}
  void Supply3Set(u32, u32) override {}
  void PinSet(PIN_NAME_E, u32, u32, u32) override {}
  int SysEvtChk() override { return 0; }
  void PinFunctionSet(PIN_NAME_E, u32, u32) override {}
  void DelayUs(u32) override {}
  void DelayMs(u32) override {}
  u32 SktDataAddrGet() override { return 0; }
  u32 GangSktBaseAddrGet() override { return 0; }
  u32 CompareDataAddrGet() override { return 0; }
  u32 CompareMaskAddrGet() override { return 0; }
  const char* ParamTextGet(u32) override { return nullptr; }
  bool IsOptionSet(u32) override { return false; }
  u32 SingleSktBaseAddrGet() override { return 0; }
  void AllPinsInit(u32) override {}
  bool SocketFailReport(AlgorithmTypes::DEV_OP_E, u32, u32, u32) override { return true; }
  bool BlockEnableGet(u32, u32) override { return false; }
  void BlockEnableSet(u32, u32, bool) override {}
  void HWModeSet(u32) override {}
  void* MemAlloc(u32) override { return nullptr; }
  void MemFree(void*) override {}
  bool SFValueGet(const char*, u32*) override { return false; }
  bool SFStringGet(const char*, char**) override { return false; }
  void Post2EvtLog(const char*) override {}
  bool IsPinSupported(PIN_NAME_E) override { return false; }
  [[noreturn]] void ExceptionThrow(u32 code, u32 line, const char* file, const char* message) override {
    throw HostException(code, line, file, message);
  }
  void SocketStateSet(u32, u32) override {}
  const u32* CurrentOpGet() override { return &op_; }
  u32 SocketStateGet(u32) override { return 0; }
  u32 WorkSpaceGet(u8**) override { return 0; }
  u32 ImageBufGet(u64, u8**, u32) override { return 0; }
  void ReadModeSet(u32) override {}
  u32 FPGARegAddrGet(u32) override { return 0; }
  void ScanModeSet(u32) override {}
  void DeviceIOEnable(u32) override {}
  void BlockEnableUpdate() override {}
  u32 JobTypeGet() override { return 0; }
  bool MassStorageStreamCtl(u32, u64*, u64*, u64*) override { return false; }

 private:
  u32 op_ = 0;
};

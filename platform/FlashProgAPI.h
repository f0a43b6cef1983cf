// The host's interface object, called by the module through its virtual table.
// Entries are declared in the order of the host's table; the inner working is the host's.
#pragma once
#include "AlgTypes.h"

class ProgAPI {
 public:
  virtual void Supply1Set(u32 level, u32 flag) = 0;
  virtual void Supply2Set(u32 level, u32 flag) = 0;
  virtual void Supply3Set(u32 level, u32 flag) = 0;
  virtual void PinSet(PIN_NAME_E pin, u32 level, u32 a, u32 b) = 0;
  virtual int SysEvtChk() = 0;

 protected:
  ~ProgAPI() = default;
};

class FlashProgAPI : public ProgAPI {
 public:
  virtual void PinFunctionSet(PIN_NAME_E pin, u32 kind, u32 flag) = 0;
  virtual void DelayUs(u32 count) = 0;
  virtual void DelayMs(u32 count) = 0;
  virtual u32 SktDataAddrGet() = 0;
  virtual u32 GangSktBaseAddrGet() = 0;
  virtual u32 CompareDataAddrGet() = 0;
  virtual u32 CompareMaskAddrGet() = 0;
  // A job parameter as text (18 = user data image size in decimal); null when absent.
  virtual const char* ParamTextGet(u32 index) = 0;
  // A job option (8 = byte order of 16-bit image words).
  virtual bool IsOptionSet(u32 index) = 0;
  virtual u32 SingleSktBaseAddrGet() = 0;
  virtual void AllPinsInit(u32 count) = 0;
  // Reports failing sockets (mask bit i = socket index i); false tells the caller to stop.
  virtual bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, u32 mask, u32 address, u32 value) = 0;
  virtual bool BlockEnableGet(u32 kind, u32 block) = 0;
  virtual void BlockEnableSet(u32 kind, u32 block, bool on) = 0;
  virtual void HWModeSet(u32 value) = 0;
  virtual void* MemAlloc(u32 size) = 0;
  virtual void MemFree(void* block) = 0;
  virtual bool SFValueGet(const char* name, u32* value) = 0;
  // The text is host memory; the caller releases it with MemFree.
  virtual bool SFStringGet(const char* name, char** text) = 0;
  virtual void Post2EvtLog(const char* line) = 0;
  virtual bool IsPinSupported(PIN_NAME_E pin) = 0;
  // Raises an error; never returns.
  [[noreturn]] virtual void ExceptionThrow(u32 code, u32 line, const char* file, const char* message) = 0;
  virtual void SocketStateSet(u32 state, u32 socket) = 0;
  // The host's record of the current operation; its first word is the operation code.
  virtual const u32* CurrentOpGet() = 0;
  virtual u32 SocketStateGet(u32 socket) = 0;
  virtual u32 WorkSpaceGet(u8** base) = 0;
  // Copies image bytes from an offset into the buffer *pointer designates; returns the count.
  virtual u32 ImageBufGet(u64 offset, u8** pointer, u32 length) = 0;
  virtual void ReadModeSet(u32 mode) = 0;
  virtual u32 FPGARegAddrGet(u32 index) = 0;
  virtual void ScanModeSet(u32 flag) = 0;
  virtual void DeviceIOEnable(u32 flag) = 0;
  virtual void BlockEnableUpdate() = 0;
  virtual u32 JobTypeGet() = 0;
  // Quillfast image stream: 1 query, 2 report end position, 3 seek (false = refused).
  virtual bool MassStorageStreamCtl(u32 mode, u64* state, u64* position, u64* extra) = 0;

 protected:
  ~FlashProgAPI() = default;
};

// Shared pieces of the blank-check, erase, OTP and pre-programmed-block tests:
// the operation rig of the engine tests and a guard for the device tables a
// test changes.
#pragma once
#include "../stdnand_ops/ForwardingHost.h"
#include "../stdnand_ops/OpsRig.h"

// Restores the module's device record and parameter set when the test ends.
class DeviceTablesGuard {
 public:
  DeviceTablesGuard() : m_parms(_parms), m_params(alg_params) {}
  ~DeviceTablesGuard() {
    _parms = m_parms;
    alg_params = m_params;
  }
  DeviceTablesGuard(const DeviceTablesGuard&) = delete;
  DeviceTablesGuard& operator=(const DeviceTablesGuard&) = delete;

 private:
  DEVPARMS m_parms;
  StdNandParamsPins m_params;
};

// Selects `blocks` and no others not selected explicitly, for one kind of
// operation (0 erase, 1 program).
inline void SelectOnly(OpsRig& rig, u32 kind, std::initializer_list<u32> blocks) {
  rig.host().SetBlockDefault(kind, false);
  for (u32 b : blocks) rig.host().SetBlockSelected(kind, b, true);
}

// One programmed word in every page of a block on every socket.
inline void DirtyBlock(OpsRig& rig, u32 block, u32 word = 7) {
  const u16 w = 0x1234;
  for (unsigned d = 0; d < 4; ++d)
    for (u32 p = 0; p < OpsRig::kPages; ++p) rig.dut(d).ProgramRaw(block, p, word, &w, 1);
}

// ID check and the repeated ID loop of power-up.
#include <cstring>
#include <string>

#include "NANDHardwareAPI.h"
#include "StdNand.h"
#include "dbgport.h"
#include "stdnand_internal.h"

namespace {
const u8 kZeroAddr[STDNAND_SOCKETS] = {0, 0, 0, 0};
}

// The read-ID command; a device that needs it gets one unread ID command first.
static void IdCommand(StdNand* e) {
  if (e->m_devparms_p->flags3 & 0x2u) {
    e->CmdCycle(NAND_CMD_READ_ID);
    e->AddrCycle(kZeroAddr);
    e->CmpDataSet(e->m_devparms_p->maker_id);
  }
  e->CmdCycle(NAND_CMD_READ_ID);
  e->AddrCycle(kZeroAddr);
}


std::string StdNandSocketList(u32 mask) {
  std::string s;
  if (mask & 0x8u) s += "1, ";
  if (mask & 0x4u) s += "2, ";
  if (mask & 0x2u) s += "3, ";
  if (mask & 0x1u) s += "4, ";
  return s;
}

bool StdNand::IDCheck() {
  dbgprintf("StdNand::IDCheck()\n");
  SwitchToDie(0, nullptr);
  bool ok = true;
  const u32 dies = DieCount();
  for (u32 d = 0; d < dies && ok; ++d) {
    SwitchToDie(d, nullptr);
    CeSet(PIN_LOW);
    IdCommand(this);
    const u16 maker = m_devparms_p->maker_id;
    CmpDataSet(maker);
    CmpMaskSet(m_DataCompMask);
    u16 m = GangRead();
    if (m) ok = MisCompare(IDCHECK, (u8)(m & 0xFF), 0, maker);
    if (ok) {
      const u16 device = m_devparms_p->device_id;
      CmpDataSet(device);
      m = GangRead();
      if (m && !MisCompare(IDCHECK, (u8)(m & 0xFF), 0, device)) return false;
    }
    for (u32 n = 0; n < m_ExtraIDCount && ok; ++n) {
      CmpDataSet(m_ExtraIDs[n]);
      m = GangRead();
      if (m && !MisCompare(IDCHECK, (u8)(m & 0xFF), 0xED00u + n, m_ExtraIDs[n])) return false;
    }
  }
  if (ResetDevice()) ok = false;
  return ok;
}

bool StdNand::IDCheckLoop(int count) {
  PostF("StdNand::IDCheckLoop: count = %d", count);
  SwitchToDie(0, nullptr);
  CmpMaskSet(m_DataCompMask);
  bool ok = true;
  const u32 dies = DieCount();
  for (u32 d = 0; d < dies && ok; ++d) {
    SwitchToDie(d, nullptr);
    for (int j = 0; j < count; ++j) {
      CeSet(PIN_LOW);
      IdCommand(this);
      m_nand_api_p->SetDataPins((j % 2 == 0) ? 0xFFFF : 0x0000, true);
      CmpDataSet(m_devparms_p->maker_id);
      u16 m = GangRead();
      if (m == 0) {
        CmpDataSet(m_devparms_p->device_id);
        m = GangRead();
      }
      if (m) {
        bool r = MisCompare(IDCHECK, (u8)(m & 0xFF), 0, CmpDataGet());
        std::string line = "StdNand::IDCheckLoop(): failed on socket(s): " + StdNandSocketList(m);
        Post(line.c_str());
        if (!r) ok = false;
      }
      if (m_devparms_p->flags2 & 0x2u) {
        if (ResetDie()) ok = false;
      }
      if (!ok) break;
      CeSet(PIN_HIGH);
    }
  }
  CeSet(PIN_HIGH);
  if (ResetDevice()) ok = false;
  return ok;
}

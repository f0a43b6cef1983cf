// The subset of the OSE real-time operating system the module uses.
#pragma once
#include "types.h"

typedef u32 SIGSELECT;
typedef u32 OSBUFSIZE;
typedef u32 OSTIME;
typedef uptr PROCESS;

// A signal buffer; its first word is the signal number. The module defines
// the layouts of its own signals over it.
union SIGNAL {
  SIGSELECT sig_no;
};

class OseBackend {
 public:
  virtual union SIGNAL* Alloc(OSBUFSIZE size, SIGSELECT signo) = 0;
  virtual void Send(union SIGNAL** sig, PROCESS to) = 0;
  // sel[0] = count of numbers that follow; 0 = any signal.
  virtual union SIGNAL* Receive(const SIGSELECT* sel) = 0;
  virtual PROCESS Sender(union SIGNAL** sig) = 0;
  virtual void FreeBuf(union SIGNAL** sig) = 0;
  virtual void Delay(OSTIME ms) = 0;

 protected:
  ~OseBackend() = default;
};

void OseBind(OseBackend* backend);

union SIGNAL* alloc(OSBUFSIZE size, SIGSELECT signo);
void send(union SIGNAL** sig, PROCESS to);
union SIGNAL* receive(const SIGSELECT* sel);
PROCESS sender(union SIGNAL** sig);
void free_buf(union SIGNAL** sig);
void delay(OSTIME ms);

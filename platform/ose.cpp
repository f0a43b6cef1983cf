/*
 * Forwards the OSE calls to one bound backend; with none bound, alloc and receive answer null,
 * sender answers 0, and send, free_buf and delay do nothing.
 */
#include "ose.h"

namespace {
OseBackend* g_ose = nullptr;
}

void OseBind(OseBackend* backend) { g_ose = backend; }

union SIGNAL* alloc(OSBUFSIZE size, SIGSELECT signo) { return g_ose ? g_ose->Alloc(size, signo) : nullptr; }
void send(union SIGNAL** sig, PROCESS to) { if (g_ose) g_ose->Send(sig, to); }
union SIGNAL* receive(const SIGSELECT* sel) { return g_ose ? g_ose->Receive(sel) : nullptr; }
PROCESS sender(union SIGNAL** sig) { return g_ose ? g_ose->Sender(sig) : 0; }
void free_buf(union SIGNAL** sig) { if (g_ose) g_ose->FreeBuf(sig); }
void delay(OSTIME ms) { if (g_ose) g_ose->Delay(ms); }

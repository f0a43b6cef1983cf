/*
 * Keeps the one backend pointer that the accessors in bus.h test.
 */
#include "bus.h"

namespace bus {
BusBackend* g_backend = nullptr;
}

void BusBind(BusBackend* backend) { bus::g_backend = backend; }
BusBackend* BusBound() { return bus::g_backend; }

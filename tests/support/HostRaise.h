// The raise a piece of test code made on a simulated host.
#pragma once
#include <cstddef>
#include <functional>

#include "HostException.h"
#include "host/SimHost.h"

// Runs f and returns the raise it made (code 0 when none).
inline SimHost::Raise RaiseOf(SimHost& host, const std::function<void()>& f) {
  const size_t before = host.raises.size();
  try {
    f();
  } catch (const HostException&) {
  }
  return host.raises.size() > before ? host.raises.back() : SimHost::Raise{0, 0, "", "", false};
}

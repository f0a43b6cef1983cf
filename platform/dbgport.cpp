/*
 * Formats text and hands it to one bound sink; without a sink the text is dropped, but its length
 * is still returned.
 */
#include "dbgport.h"
#include <cstdio>
#include <vector>

namespace {
DbgPortSink g_sink = nullptr;
}

void DbgPortBind(DbgPortSink sink) { g_sink = sink; }

void DbgPortWrite(const char* text) {
  if (g_sink) g_sink(text);
}

int vdbgprintf(const char* format, va_list args) {
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_list copy;
  va_copy(copy, args);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, format, args);
  if (n < 0) {
    va_end(copy);
    return n;
  }
  // n leaves out the terminator: 255 characters still fit, 256 take the heap buffer.
  if ((size_t)n < sizeof small) {
    DbgPortWrite(small);
  } else {
    std::vector<char> big((size_t)n + 1);
    std::vsnprintf(big.data(), big.size(), format, copy);
    DbgPortWrite(big.data());
  }
  va_end(copy);
  return n;
}

int dbgprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vdbgprintf(format, args);
  va_end(args);
  return n;
}

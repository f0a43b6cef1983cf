// What the host's raise throws on this build. The module catches it only where an
// error would otherwise leave its own process (the start-up exchange).
#pragma once
#include <exception>
#include <string>
#include "types.h"

struct HostException : std::exception {
  u32 code;
  u32 line;
  std::string file;
  std::string message;
  HostException(u32 c, u32 l, const char* f, const char* m)
      : code(c), line(l), file(f ? f : ""), message(m ? m : ""), what_(std::to_string(c) + " " + file + ":" + std::to_string(l) + " " + message) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

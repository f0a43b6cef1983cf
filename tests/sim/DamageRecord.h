// The board's damage record for tests: one line per record, with its socket.
#pragma once
#include <string>
#include <vector>

#include "SimBoard.h"

// "socket N: <record>" for every record of every socket, socket 1 first.
inline std::vector<std::string> DamageLines(const SimBoard& board) {
  std::vector<std::string> lines;
  for (unsigned socket = 1; socket <= 4; ++socket)
    for (const SimDamage& d : board.Damage(4 - socket))
      lines.push_back("socket " + std::to_string(socket) + ": " + d.Describe());
  return lines;
}

// The records of one socket that are not of the kinds a test allows.
inline std::vector<SimDamage> DamageExcept(const SimBoard& board, unsigned socket,
                                           std::initializer_list<SimDamage::Kind_E> allowed) {
  std::vector<SimDamage> out;
  for (const SimDamage& d : board.Damage(4 - socket)) {
    bool ok = false;
    for (SimDamage::Kind_E k : allowed) ok = ok || d.kind == k;
    if (!ok) out.push_back(d);
  }
  return out;
}

// Captures the module's debug port. One capture is bound at a time: the newest
// takes the port and gives it back (unbound) when destroyed. Thread-safe.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class DebugCapture {
 public:
  // echo: also write the text to stderr. The environment variable SIM_DEBUG_ECHO
  // (set and not "0") turns echo on for every capture.
  explicit DebugCapture(bool echo = false);
  ~DebugCapture();
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  void SetEcho(bool on);
  std::string Text() const;
  // The text split at line feeds; a last line without one is included.
  std::vector<std::string> Lines() const;
  void Clear();
  bool Contains(const std::string& s) const;
  size_t Count(const std::string& s) const;  // non-overlapping occurrences
  // Waits until the text contains s (for output of another thread).
  bool WaitFor(const std::string& s, std::chrono::milliseconds timeout) const;

 private:
  static void Sink(const char* text);
  void Append(const char* text);

  mutable std::mutex m_mu;
  mutable std::condition_variable m_cv;
  std::string m_text;
  bool m_echo;
};

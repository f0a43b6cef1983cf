/*
 * Routes debug port text through a static sink into the one bound capture, which stores it and
 * wakes waiting threads. g_bind_mu guards which capture is bound, and each capture's m_mu guards
 * its text and echo flag. Sink takes them in that order, so code holding m_mu must not go on to
 * take g_bind_mu.
 */
#include "DebugCapture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbgport.h"

namespace {
// Guards the bound capture against a write racing its destruction.
std::mutex g_bind_mu;
DebugCapture* g_bound = nullptr;

bool EchoFromEnv() {
  const char* e = std::getenv("SIM_DEBUG_ECHO");
  return e && *e && std::strcmp(e, "0") != 0;
}
}  // namespace

DebugCapture::DebugCapture(bool echo) : m_echo(echo || EchoFromEnv()) {
  std::lock_guard<std::mutex> lock(g_bind_mu);
  g_bound = this;
  DbgPortBind(&DebugCapture::Sink);
}

DebugCapture::~DebugCapture() {
  std::lock_guard<std::mutex> lock(g_bind_mu);
  // An older capture destroyed after a newer one was bound must leave the newer binding alone.
  if (g_bound == this) {
    g_bound = nullptr;
    DbgPortBind(nullptr);
  }
}

void DebugCapture::Sink(const char* text) {
  // Held during Append too, so the destructor waits until a running write is done.
  std::lock_guard<std::mutex> lock(g_bind_mu);
  if (g_bound && text) g_bound->Append(text);
}

void DebugCapture::Append(const char* text) {
  {
    std::lock_guard<std::mutex> lock(m_mu);
    m_text += text;
    if (m_echo) std::fputs(text, stderr);
  }
  m_cv.notify_all();
}

void DebugCapture::SetEcho(bool on) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_echo = on;
}

std::string DebugCapture::Text() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_text;
}

std::vector<std::string> DebugCapture::Lines() const {
  std::lock_guard<std::mutex> lock(m_mu);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = m_text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(m_text.substr(start, nl - start));
  if (start < m_text.size()) lines.push_back(m_text.substr(start));
  return lines;
}

void DebugCapture::Clear() {
  std::lock_guard<std::mutex> lock(m_mu);
  m_text.clear();
}

bool DebugCapture::Contains(const std::string& s) const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_text.find(s) != std::string::npos;
}

size_t DebugCapture::Count(const std::string& s) const {
  std::lock_guard<std::mutex> lock(m_mu);
  // An empty string matches everywhere and advances by 0, so the loop below would never end.
  if (s.empty()) return 0;
  size_t n = 0;
  for (size_t at = m_text.find(s); at != std::string::npos; at = m_text.find(s, at + s.size())) ++n;
  return n;
}

bool DebugCapture::WaitFor(const std::string& s, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(m_mu);
  // The condition is tested before waiting, so text already captured returns true at once; false
  // means the time ran out.
  return m_cv.wait_for(lock, timeout, [&] { return m_text.find(s) != std::string::npos; });
}

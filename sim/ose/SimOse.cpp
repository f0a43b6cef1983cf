/*
 * Simulates OSE processes and their signal queues inside one program. A process is either a thread
 * begun by Start, a bare queue made by Create and driven through ReceiveAs and SendFrom, or a
 * foreign thread adopted on its first call. One mutex guards the shared state and one condition
 * variable announces each change to it that a waiter may depend on. A buffer is registered in
 * m_bufs from Alloc until it is freed or dropped, and whoever holds the pointer owns it; a send
 * passes it on and nulls the sender's pointer.
 */
#include "ose/SimOse.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {
// Unwinds a process thread when its OSE shuts down. Deliberately not a
// std::exception, so the module's own handlers let it pass.
struct SimOseShutdown {};

// Tells which SimOse started the running thread and as which process. The ose pointer is compared
// before pid is used, since a thread of one SimOse is a foreign thread to another.
struct Self {
  const SimOse* ose;
  PROCESS pid;
};
thread_local Self t_self = {nullptr, 0};

// New buffers are filled with this, so a field nobody wrote does not pass for zero.
constexpr u8 kFreshByte = 0xA5;
}  // namespace

void* SimSignal::Ptr() const {
  void* p = nullptr;
  if (bytes.size() >= sizeof(SimOsePtrSignal))
    std::memcpy(&p, bytes.data() + offsetof(SimOsePtrSignal, ptr), sizeof p);
  return p;
}

SimOse::SimOse() { OseBind(this); }

SimOse::~SimOse() {
  {
    std::lock_guard<std::mutex> lock(m_mu);
    // Set under the lock, so a receiver between its check of the flag and its wait cannot miss the
    // wakeup.
    m_shutdown = true;
  }
  m_cv.notify_all();
  // Joined without the lock, because ThreadMain needs it to record the end. A process leaves at
  // its next Receive or Delay; one that calls neither holds up the destructor until its entry
  // returns.
  for (auto& p : m_procs)
    if (p.second->thread.joinable()) p.second->thread.join();
  OseBind(nullptr);
  // Only now can no process thread touch a buffer, so those still queued or never freed are
  // released here.
  for (auto& b : m_bufs) ::operator delete(const_cast<union SIGNAL*>(b.first));
}

// The caller holds m_mu.
PROCESS SimOse::NewProc(const std::string& name) {
  PROCESS pid = m_next++;
  m_procs[pid].reset(new Proc);
  m_procs[pid]->name = name;
  return pid;
}

PROCESS SimOse::Start(Entry entry, const std::string& name) {
  std::lock_guard<std::mutex> lock(m_mu);
  PROCESS pid = NewProc(name);
  Proc& p = *m_procs[pid];
  p.has_thread = true;
  // The lock is still held, so the new thread blocks at its first call into this object, or at the
  // latest when recording its end, until p.thread is assigned.
  p.thread = std::thread(&SimOse::ThreadMain, this, pid, entry);
  return pid;
}

PROCESS SimOse::Create(const std::string& name) {
  std::lock_guard<std::mutex> lock(m_mu);
  return NewProc(name);
}

// Runs the entry and records how it ended. A shutdown counts as a normal end and leaves the
// failure text empty; other exceptions stop here, since one leaving a thread function would
// terminate the program.
void SimOse::ThreadMain(PROCESS pid, Entry entry) {
  t_self = {this, pid};
  std::string failure;
  try {
    entry();
  } catch (const SimOseShutdown&) {
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  std::lock_guard<std::mutex> lock(m_mu);
  Proc& p = *m_procs[pid];
  if (!failure.empty()) std::fprintf(stderr, "SimOse: process %s ended by an exception: %s\n", p.name.c_str(), failure.c_str());
  p.failure = failure;
  p.ended = true;
  p.waiting = false;
  m_cv.notify_all();
}

// Needs m_mu held. A thread not started by this SimOse gets a process named "thread" on its first
// call and finds it again by thread id; that process has no thread to join.
PROCESS SimOse::CurrentLocked() {
  if (t_self.ose == this) return t_self.pid;
  auto id = std::this_thread::get_id();
  auto it = m_adopted.find(id);
  if (it != m_adopted.end()) return it->second;
  PROCESS pid = NewProc("thread");
  m_adopted[id] = pid;
  return pid;
}

PROCESS SimOse::Current() {
  std::lock_guard<std::mutex> lock(m_mu);
  return CurrentLocked();
}

SimOse::Proc* SimOse::Find(PROCESS pid) {
  auto it = m_procs.find(pid);
  return it == m_procs.end() ? nullptr : it->second.get();
}

const SimOse::Proc* SimOse::Find(PROCESS pid) const {
  auto it = m_procs.find(pid);
  return it == m_procs.end() ? nullptr : it->second.get();
}

// Converts the OSE selection, a count followed by the numbers: {2, 10, 11} becomes [10, 11]. Null
// or a count of 0 gives an empty list, which Selects takes as any signal.
std::vector<SIGSELECT> SimOse::SelOf(const SIGSELECT* sel) {
  if (!sel || sel[0] == 0) return {};
  return std::vector<SIGSELECT>(sel + 1, sel + 1 + sel[0]);
}

bool SimOse::Selects(const std::vector<SIGSELECT>& sel, SIGSELECT no) {
  return sel.empty() || std::find(sel.begin(), sel.end(), no) != sel.end();
}

// Removes the oldest selected signal and leaves the others in order: from 5, 7, 5 with 7 wanted,
// it takes 7 and leaves 5, 5. Null when none matches. The caller holds m_mu.
union SIGNAL* SimOse::Take(Proc& p, const std::vector<SIGSELECT>& sel) {
  for (auto it = p.queue.begin(); it != p.queue.end(); ++it) {
    if (Selects(sel, (*it)->sig_no)) {
      union SIGNAL* s = *it;
      p.queue.erase(it);
      return s;
    }
  }
  return nullptr;
}

// ---- OseBackend ----

union SIGNAL* SimOse::Alloc(OSBUFSIZE size, SIGSELECT signo) {
  // Even a request for 0 bytes must hold the signal number written below.
  OSBUFSIZE n = std::max<OSBUFSIZE>(size, (OSBUFSIZE)sizeof(SIGSELECT));
  union SIGNAL* s = static_cast<union SIGNAL*>(::operator new(n));
  std::memset(static_cast<void*>(s), kFreshByte, n);
  s->sig_no = signo;
  std::lock_guard<std::mutex> lock(m_mu);
  // The sender stays 0 until the first send.
  m_bufs[s] = {n, 0};
  return s;
}

// Needs m_mu held. A null or unregistered buffer is only counted and the caller's pointer left
// alone; otherwise the pointer is nulled, whether the signal was queued or dropped.
void SimOse::SendLocked(union SIGNAL** sig, PROCESS to, PROCESS from) {
  if (!sig || !*sig || !m_bufs.count(*sig)) {
    ++m_bad_bufs;
    return;
  }
  Proc* p = Find(to);
  if (!p || p->ended) {
    // Like a send to a process that is gone: the signal is dropped.
    ++m_lost;
    m_bufs.erase(*sig);
    ::operator delete(*sig);
  } else {
    m_bufs[*sig].sender = from;
    p->queue.push_back(*sig);
  }
  *sig = nullptr;
  // All waiters share this condition variable, so waking just one could pick a process the signal
  // is not for.
  m_cv.notify_all();
}

void SimOse::Send(union SIGNAL** sig, PROCESS to) {
  std::lock_guard<std::mutex> lock(m_mu);
  SendLocked(sig, to, CurrentLocked());
}

void SimOse::SendFrom(union SIGNAL** sig, PROCESS to, PROCESS from) {
  std::lock_guard<std::mutex> lock(m_mu);
  SendLocked(sig, to, from);
}

union SIGNAL* SimOse::Receive(const SIGSELECT* sel) {
  std::unique_lock<std::mutex> lock(m_mu);
  // The reference survives the wait: processes are held by pointer, so adding others to the map
  // does not move them.
  Proc& p = *Find(CurrentLocked());
  const std::vector<SIGSELECT> want = SelOf(sel);
  for (;;) {
    // Checked before the queue, so signals still queued at shutdown are not delivered.
    if (m_shutdown) {
      p.waiting = false;
      throw SimOseShutdown();
    }
    if (union SIGNAL* s = Take(p, want)) {
      p.waiting = false;
      return s;
    }
    // Published before the notify, so that WaitIdle can judge the queue against what this process
    // waits for.
    p.sel = want;
    p.waiting = true;
    m_cv.notify_all();
    m_cv.wait(lock);
  }
}

// Receives for any process, from any thread. Null on timeout, shutdown or an unknown pid, never an
// exception. The queue is tried first, so a timeout of 0 polls once and, unlike in Receive, a
// queued signal is still handed out after shutdown.
union SIGNAL* SimOse::ReceiveAs(PROCESS pid, const SIGSELECT* sel, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock<std::mutex> lock(m_mu);
  Proc* p = Find(pid);
  if (!p) return nullptr;
  const std::vector<SIGSELECT> want = SelOf(sel);
  for (;;) {
    if (union SIGNAL* s = Take(*p, want)) {
      p->waiting = false;
      return s;
    }
    if (m_shutdown || std::chrono::steady_clock::now() >= deadline) {
      p->waiting = false;
      return nullptr;
    }
    p->sel = want;
    p->waiting = true;
    m_cv.notify_all();
    m_cv.wait_until(lock, deadline);
  }
}

PROCESS SimOse::Sender(union SIGNAL** sig) {
  std::lock_guard<std::mutex> lock(m_mu);
  if (!sig || !*sig) return 0;
  auto it = m_bufs.find(*sig);
  return it == m_bufs.end() ? 0 : it->second.sender;
}

void SimOse::FreeBuf(union SIGNAL** sig) {
  std::lock_guard<std::mutex> lock(m_mu);
  if (!sig || !*sig || !m_bufs.count(*sig)) {
    ++m_bad_bufs;
    return;
  }
  m_bufs.erase(*sig);
  ::operator delete(*sig);
  *sig = nullptr;
}

// Never sleeps: the time is only added up, and the thread yields once. The shutdown exception is
// thrown only on threads of this SimOse, where ThreadMain catches it.
void SimOse::Delay(OSTIME ms) {
  {
    std::lock_guard<std::mutex> lock(m_mu);
    ++m_delays;
    m_delay_ms += ms;
    if (m_shutdown && t_self.ose == this) throw SimOseShutdown();
  }
  std::this_thread::yield();
}

// ---- Observation ----

std::string SimOse::Name(PROCESS pid) const {
  std::lock_guard<std::mutex> lock(m_mu);
  const Proc* p = Find(pid);
  return p ? p->name : std::string();
}

// Idle means blocked in a receive with nothing queued that it selects; unselected signals may
// remain. The queue must be checked because waiting stays true between a send and the receiver
// waking. An ended or unknown process is never idle, so the call runs into its timeout.
bool SimOse::WaitIdle(PROCESS pid, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mu);
  return m_cv.wait_for(lock, timeout, [&] {
    const Proc* p = Find(pid);
    if (!p || !p->waiting) return false;
    for (const union SIGNAL* s : p->queue)
      if (Selects(p->sel, s->sig_no)) return false;
    return true;
  });
}

// A process without a thread never ends, so waiting for one times out with false.
bool SimOse::WaitEnded(PROCESS pid, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mu);
  return m_cv.wait_for(lock, timeout, [&] {
    const Proc* p = Find(pid);
    return p && p->ended;
  });
}

bool SimOse::Ended(PROCESS pid) const {
  std::lock_guard<std::mutex> lock(m_mu);
  const Proc* p = Find(pid);
  return p && p->ended;
}

std::string SimOse::Failure(PROCESS pid) const {
  std::lock_guard<std::mutex> lock(m_mu);
  const Proc* p = Find(pid);
  return p ? p->failure : std::string();
}

size_t SimOse::QueueLength(PROCESS pid) const {
  std::lock_guard<std::mutex> lock(m_mu);
  const Proc* p = Find(pid);
  return p ? p->queue.size() : 0;
}

std::vector<SIGSELECT> SimOse::Queued(PROCESS pid) const {
  std::lock_guard<std::mutex> lock(m_mu);
  std::vector<SIGSELECT> v;
  if (const Proc* p = Find(pid))
    for (const union SIGNAL* s : p->queue) v.push_back(s->sig_no);
  return v;
}

// Counts signals still queued as well as those held by a process.
size_t SimOse::LiveBuffers() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_bufs.size();
}

// The size after Alloc raised it to the minimum; 0 for an unregistered buffer.
OSBUFSIZE SimOse::SizeOf(const union SIGNAL* sig) const {
  std::lock_guard<std::mutex> lock(m_mu);
  auto it = m_bufs.find(sig);
  return it == m_bufs.end() ? 0 : it->second.size;
}

u32 SimOse::BadBuffers() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_bad_bufs;
}

u32 SimOse::LostSignals() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_lost;
}

u64 SimOse::DelayTotalMs() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_delay_ms;
}

u32 SimOse::DelayCalls() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_delays;
}

// ---- Peer ----

SimOsePeer::SimOsePeer(SimOse& ose, const std::string& name) : m_ose(ose), m_pid(ose.Create(name)) {}

void SimOsePeer::Send(PROCESS to, SIGSELECT no) {
  union SIGNAL* s = m_ose.Alloc(sizeof(SIGSELECT), no);
  // The peer has no thread of its own, so its pid is given explicitly; Send would name the calling
  // thread's process.
  m_ose.SendFrom(&s, to, m_pid);
}

void SimOsePeer::SendPtr(PROCESS to, SIGSELECT no, void* ptr) {
  union SIGNAL* s = m_ose.Alloc(sizeof(SimOsePtrSignal), no);
  std::memcpy(reinterpret_cast<u8*>(s) + offsetof(SimOsePtrSignal, ptr), &ptr, sizeof ptr);
  m_ose.SendFrom(&s, to, m_pid);
}

void SimOsePeer::SendSized(PROCESS to, SIGSELECT no, OSBUFSIZE size) {
  union SIGNAL* s = m_ose.Alloc(size, no);
  // The real size, not the requested one: with size 0 the subtraction below gives 0 instead of
  // wrapping.
  OSBUFSIZE n = m_ose.SizeOf(s);
  std::memset(reinterpret_cast<u8*>(s) + sizeof(SIGSELECT), 0, n - sizeof(SIGSELECT));
  m_ose.SendFrom(&s, to, m_pid);
}

// Returns a copy of the signal and frees the buffer. No numbers gives the selection {0}, which
// accepts any signal.
std::optional<SimSignal> SimOsePeer::Receive(std::chrono::milliseconds timeout, std::initializer_list<SIGSELECT> numbers) {
  std::vector<SIGSELECT> sel;
  sel.push_back((SIGSELECT)numbers.size());
  sel.insert(sel.end(), numbers.begin(), numbers.end());
  union SIGNAL* s = m_ose.ReceiveAs(m_pid, sel.data(), timeout);
  if (!s) return std::nullopt;
  SimSignal r;
  r.no = s->sig_no;
  // Sender and size come from the buffer's registration, so both must be read before FreeBuf.
  r.from = m_ose.Sender(&s);
  const u8* b = reinterpret_cast<const u8*>(s);
  r.bytes.assign(b, b + m_ose.SizeOf(s));
  m_ose.FreeBuf(&s);
  return r;
}

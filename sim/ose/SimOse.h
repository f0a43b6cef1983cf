// The simulated OSE: signal buffers, per-process queues with selection, and
// processes on their own threads. Binds itself as the module's OSE on construction.
//
// Destroying it ends every process: a process blocked in receive (or calling
// delay) gets a private exception, not derived from std::exception, that unwinds
// its thread; then the thread is joined. A process that never calls the OSE again
// cannot be stopped.
#pragma once
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ose.h"

// A signal whose word 1 is a pointer (pointer-sized, naturally aligned).
struct SimOsePtrSignal {
  SIGSELECT sig_no;
  void* ptr;
};

// A received signal, copied out of its buffer (the buffer is already freed).
struct SimSignal {
  SIGSELECT no = 0;
  PROCESS from = 0;
  std::vector<u8> bytes;  // the whole buffer as allocated
  // Word 1 as a pointer; null when the signal is too short to hold one.
  void* Ptr() const;
};

class SimOse : public OseBackend {
 public:
  typedef void (*Entry)();

  SimOse();
  ~SimOse();
  SimOse(const SimOse&) = delete;
  SimOse& operator=(const SimOse&) = delete;

  // A process running entry on its own thread.
  PROCESS Start(Entry entry, const std::string& name = "lm_alg_main");
  // A process without a thread (a peer sends and receives for it).
  PROCESS Create(const std::string& name);

  // ---- OseBackend: the calling thread's process ----
  union SIGNAL* Alloc(OSBUFSIZE size, SIGSELECT signo) override;
  void Send(union SIGNAL** sig, PROCESS to) override;
  union SIGNAL* Receive(const SIGSELECT* sel) override;
  PROCESS Sender(union SIGNAL** sig) override;
  void FreeBuf(union SIGNAL** sig) override;
  void Delay(OSTIME ms) override;

  // On behalf of a given process.
  void SendFrom(union SIGNAL** sig, PROCESS to, PROCESS from);
  // Null on time-out or shutdown. sel as for receive (null = any).
  union SIGNAL* ReceiveAs(PROCESS pid, const SIGSELECT* sel, std::chrono::milliseconds timeout);

  // ---- Observation ----
  // The calling thread's process; a thread that is none becomes one ("thread").
  PROCESS Current();
  std::string Name(PROCESS pid) const;
  // True once the process is blocked in receive with nothing it selects queued.
  bool WaitIdle(PROCESS pid, std::chrono::milliseconds timeout);
  // True once the process's entry has ended (returned, or thrown).
  bool WaitEnded(PROCESS pid, std::chrono::milliseconds timeout);
  bool Ended(PROCESS pid) const;
  // What an exception that ended the entry said ("" when none).
  std::string Failure(PROCESS pid) const;
  size_t QueueLength(PROCESS pid) const;
  std::vector<SIGSELECT> Queued(PROCESS pid) const;  // numbers, in queue order
  size_t LiveBuffers() const;
  OSBUFSIZE SizeOf(const union SIGNAL* sig) const;  // 0 when not live
  u32 BadBuffers() const;     // free_buf or send of a buffer that is not live
  u32 LostSignals() const;    // sent to an unknown process (and freed)
  u64 DelayTotalMs() const;
  u32 DelayCalls() const;

 private:
  struct Buf {
    OSBUFSIZE size;
    PROCESS sender;
  };
  struct Proc {
    std::string name;
    std::vector<union SIGNAL*> queue;
    std::vector<SIGSELECT> sel;  // what a blocked receive waits for
    bool waiting = false;
    bool has_thread = false;
    bool ended = false;
    std::string failure;
    std::thread thread;
  };

  PROCESS NewProc(const std::string& name);
  PROCESS CurrentLocked();
  void SendLocked(union SIGNAL** sig, PROCESS to, PROCESS from);
  Proc* Find(PROCESS pid);
  const Proc* Find(PROCESS pid) const;
  static bool Selects(const std::vector<SIGSELECT>& sel, SIGSELECT no);
  static std::vector<SIGSELECT> SelOf(const SIGSELECT* sel);
  union SIGNAL* Take(Proc& p, const std::vector<SIGSELECT>& sel);
  void ThreadMain(PROCESS pid, Entry entry);

  mutable std::mutex m_mu;
  std::condition_variable m_cv;
  std::map<PROCESS, std::unique_ptr<Proc>> m_procs;
  std::unordered_map<const union SIGNAL*, Buf> m_bufs;
  std::map<std::thread::id, PROCESS> m_adopted;
  PROCESS m_next = 0x10001;
  bool m_shutdown = false;
  u32 m_bad_bufs = 0, m_lost = 0, m_delays = 0;
  u64 m_delay_ms = 0;
};

// Plays a process from the test's thread: the host process of the exchange.
class SimOsePeer {
 public:
  explicit SimOsePeer(SimOse& ose, const std::string& name = "host");
  PROCESS Pid() const { return m_pid; }

  // A signal of sizeof(SIGSELECT) bytes, word 0 only.
  void Send(PROCESS to, SIGSELECT no);
  // A SimOsePtrSignal.
  void SendPtr(PROCESS to, SIGSELECT no, void* ptr);
  // A signal of any size; bytes after word 0 are zero.
  void SendSized(PROCESS to, SIGSELECT no, OSBUFSIZE size);
  // Waits for a signal the selection takes (empty = any); nullopt on time-out.
  std::optional<SimSignal> Receive(std::chrono::milliseconds timeout, std::initializer_list<SIGSELECT> numbers = {});

 private:
  SimOse& m_ose;
  PROCESS m_pid;
};

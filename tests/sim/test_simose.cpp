/*
 * Checks the simulated message kernel: processes started from plain functions exchange signal
 * buffers through alloc, send, receive and free_buf, and the test takes part as a SimOsePeer.
 * These free functions work on the SimOse object that is alive, so a test creates one before using
 * them, and destroying it unwinds the processes still running. A buffer has one owner at a time:
 * send and free_buf take it over and null the caller's pointer. A started process runs alongside
 * the test, which is why WaitIdle or WaitEnded comes before checks on its state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "HostException.h"
#include "ose/SimOse.h"

using namespace std::chrono_literals;

namespace {
// Upper limit for things that must happen; waits that are expected to find nothing use 0 or 20 ms
// to keep the tests quick.
constexpr auto kWait = 5000ms;

// An exchange like the module's: wait for 3 only, answer it with its pointer,
// then answer every 4 and echo anything else as 99 carrying its number.
void ExchangeEntry() {
  // The first element is the count and the numbers follow, so {1, 3} selects signal 3 alone; a
  // count of 0, as in kAny, selects any signal.
  static const SIGSELECT kThree[] = {1, 3};
  union SIGNAL* sig = receive(kThree);
  void* p;
  std::memcpy(&p, reinterpret_cast<u8*>(sig) + offsetof(SimOsePtrSignal, ptr), sizeof p);
  union SIGNAL* reply = alloc(sizeof(SimOsePtrSignal), 3);
  std::memcpy(reinterpret_cast<u8*>(reply) + offsetof(SimOsePtrSignal, ptr), &p, sizeof p);
  // The sender is read out of the received buffer, so this must come before free_buf, which gives
  // the buffer back and nulls sig.
  send(&reply, sender(&sig));
  free_buf(&sig);
  static const SIGSELECT kAny[] = {0};
  for (;;) {
    sig = receive(kAny);
    SIGSELECT no = sig->sig_no;
    reply = alloc(sizeof(SimOsePtrSignal), no == 4 ? 4 : 99);
    void* q = reinterpret_cast<void*>((uptr)no);
    std::memcpy(reinterpret_cast<u8*>(reply) + offsetof(SimOsePtrSignal, ptr), &q, sizeof q);
    send(&reply, sender(&sig));
    free_buf(&sig);
  }
}

TEST(SimOse, EarlySignalFourStaysQueuedWhileWaitingForThree) {
  SimOse ose;
  SimOsePeer host(ose);
  PROCESS alg = ose.Start(ExchangeEntry);
  host.Send(alg, 4);
  host.Send(alg, 7);
  ASSERT_TRUE(ose.WaitIdle(alg, kWait));
  EXPECT_EQ(ose.Queued(alg), (std::vector<SIGSELECT>{4, 7}));
  EXPECT_FALSE(host.Receive(20ms).has_value());

  int api = 0;
  host.SendPtr(alg, 3, &api);
  auto r3 = host.Receive(kWait);
  ASSERT_TRUE(r3);
  EXPECT_EQ(r3->no, 3u);
  EXPECT_EQ(r3->from, alg);
  EXPECT_EQ(r3->Ptr(), &api);
  // The queued signals are served next, in the order they were sent.
  auto r4 = host.Receive(kWait);
  auto r7 = host.Receive(kWait);
  ASSERT_TRUE(r4 && r7);
  EXPECT_EQ(r4->no, 4u);
  EXPECT_EQ(r7->no, 99u);
  EXPECT_EQ(r7->Ptr(), reinterpret_cast<void*>((uptr)7));
  // The process replies before it frees the signal it answered, so the last reply can arrive while
  // that buffer is still live; waiting for idle closes the gap.
  ASSERT_TRUE(ose.WaitIdle(alg, kWait));
  EXPECT_EQ(ose.LiveBuffers(), 0u);
  EXPECT_EQ(ose.BadBuffers(), 0u);
}

TEST(SimOse, RepliesGoToEachSender) {
  SimOse ose;
  SimOsePeer a(ose, "a"), b(ose, "b");
  PROCESS alg = ose.Start(ExchangeEntry);
  a.SendPtr(alg, 3, nullptr);
  // The process answers other signals only after its exchange over 3, so that reply is collected
  // before the two peers send theirs.
  ASSERT_TRUE(a.Receive(kWait));
  b.Send(alg, 4);
  a.Send(alg, 5);
  auto rb = b.Receive(kWait), ra = a.Receive(kWait);
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(rb->no, 4u);
  EXPECT_EQ(ra->no, 99u);
  EXPECT_FALSE(a.Receive(20ms));
  EXPECT_FALSE(b.Receive(0ms));
}

TEST(SimOse, SelectionTakesFirstMatchAndKeepsTheRestInOrder) {
  SimOse ose;
  SimOsePeer src(ose, "src"), dst(ose, "dst");
  for (SIGSELECT n : {5u, 4u, 3u, 6u, 3u}) src.Send(dst.Pid(), n);
  struct Case {
    std::initializer_list<SIGSELECT> sel;
    SIGSELECT got;
  } cases[] = {{{6, 3}, 3}, {{6}, 6}, {{}, 5}, {{9, 3}, 3}, {{}, 4}};
  for (const Case& c : cases) {
    auto r = dst.Receive(kWait, c.sel);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->no, c.got);
    EXPECT_EQ(r->from, src.Pid());
  }
  EXPECT_FALSE(dst.Receive(0ms));
}

TEST(SimOse, BuffersAreSizedNumberedAndFreedOnce) {
  SimOse ose;
  for (OSBUFSIZE size : {0u, 1u, 4u, 8u, 16u, 1000u}) {
    union SIGNAL* s = alloc(size, 42);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sig_no, 42u);
    EXPECT_GE(ose.SizeOf(s), size);
    EXPECT_EQ(reinterpret_cast<uptr>(s) % alignof(void*), 0u);
    std::memset(s, 0, ose.SizeOf(s));  // the whole buffer is usable
    // free_buf nulls the pointer it is given, so a second release of the same buffer needs this
    // copy.
    union SIGNAL* keep = s;
    free_buf(&s);
    EXPECT_EQ(s, nullptr);
    free_buf(&keep);  // a second release is counted, not a crash
  }
  EXPECT_EQ(ose.LiveBuffers(), 0u);
  EXPECT_EQ(ose.BadBuffers(), 6u);
}

TEST(SimOse, SendHandsTheBufferOverAndDropsWhatNobodyCanReceive) {
  SimOse ose;
  SimOsePeer peer(ose);
  union SIGNAL* s = alloc(4, 4);
  send(&s, peer.Pid());
  EXPECT_EQ(s, nullptr);
  auto r = peer.Receive(kWait);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->from, ose.Current());  // the test thread became a process
  EXPECT_EQ(ose.Name(r->from), "thread");

  union SIGNAL* lost = alloc(4, 4);
  // No process has this number: the signal is counted as lost and its buffer is released, not
  // leaked.
  send(&lost, 12345);
  EXPECT_EQ(ose.LostSignals(), 1u);
  EXPECT_EQ(ose.LiveBuffers(), 0u);
}

// Atomic because the process sets them on its own thread while the test reads them.
std::atomic<bool> g_unwound{false}, g_swallowed{false};
struct SetOnUnwind {
  ~SetOnUnwind() { g_unwound = true; }
};

// Blocks for ever in receive; the module's own handlers must not catch the shutdown.
void BlockedEntry() {
  SetOnUnwind guard;
  try {
    static const SIGSELECT kNever[] = {1, 1000};
    receive(kNever);
  } catch (const HostException&) {
  } catch (const std::exception&) {
  }
  // Reached if one of the handlers above swallows the shutdown, so the shutdown must not be a
  // HostException or derive from std::exception.
  g_swallowed = true;
  for (;;) delay(1000);
}

TEST(SimOse, TeardownUnwindsABlockedProcessAndJoinsIt) {
  // The flags are global and would otherwise keep their values when the test is repeated in one
  // run.
  g_unwound = false;
  g_swallowed = false;
  {
    // The inner scope destroys the kernel before the flags are checked.
    SimOse ose;
    SimOsePeer peer(ose);
    PROCESS pid = ose.Start(BlockedEntry);
    peer.Send(pid, 4);  // stays queued: the process selects 1000 only
    ASSERT_TRUE(ose.WaitIdle(pid, kWait));
    EXPECT_FALSE(g_unwound);
  }
  EXPECT_TRUE(g_unwound);
  EXPECT_FALSE(g_swallowed);
}

// The loop has no exit of its own, so delay itself has to end the process at shutdown.
void DelayLoopEntry() {
  for (;;) delay(5);
}

void RaisingEntry() { throw HostException(37, 12, "board.cpp", "unable to determine Controller Board type"); }

void ReturningEntry() {}

TEST(SimOse, ProcessEndsByDelayAtShutdownByReturnOrByException) {
  SimOse ose;
  PROCESS loop = ose.Start(DelayLoopEntry, "loop");
  PROCESS raise = ose.Start(RaisingEntry, "raise");
  PROCESS ret = ose.Start(ReturningEntry, "ret");
  ASSERT_TRUE(ose.WaitEnded(raise, kWait));
  ASSERT_TRUE(ose.WaitEnded(ret, kWait));
  EXPECT_NE(ose.Failure(raise).find("unable to determine Controller Board type"), std::string::npos);
  EXPECT_EQ(ose.Failure(ret), "");
  EXPECT_FALSE(ose.Ended(loop));
  // An ended process does not count as idle, so WaitIdle cannot be used to wait for an end.
  EXPECT_FALSE(ose.WaitIdle(ret, 0ms));
  // Signals to an ended process are dropped, not kept for ever.
  SimOsePeer peer(ose);
  peer.Send(ret, 4);
  EXPECT_EQ(ose.LostSignals(), 1u);
  EXPECT_EQ(ose.Name(loop), "loop");
}  // the delay loop ends here

TEST(SimOse, UnboundAfterDestruction) {
  { SimOse ose; }
  // With no kernel alive, alloc and receive return null instead of failing or blocking.
  EXPECT_EQ(alloc(4, 3), nullptr);
  EXPECT_EQ(receive(nullptr), nullptr);
}
}  // namespace

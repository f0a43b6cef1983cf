/*
 * Checks the simulated host that an algorithm module talks to under test. Each test works on a
 * SimHost from two sides: calls go through the FlashProgAPI interface by way of Api, as the module
 * makes them, while faults are injected and results read through SimHost's own members. Refused
 * calls are recorded along with granted ones, and wrong use is added to misuse instead of stopping
 * the run. The totals at the end of a test therefore depend on the calls above them, and adding a
 * call there means adjusting them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "HostException.h"
#include "fpga/SimAddressMap.h"
#include "host/SimHost.h"

namespace {

// The module sees the host only through the interface.
FlashProgAPI& Api(SimHost& h) { return h; }

// The step of 7 has no common factor with 256, so 256 neighbouring bytes all differ and a copy
// from a wrong offset shows. Index 10 gives 71, and index 90 gives 631, cut to 119.
std::vector<u8> Ramp(size_t n) {
  std::vector<u8> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = (u8)(i * 7 + 1);
  return v;
}

TEST(SimHostImage, CopiesWhatIsAvailableIntoTheCallersBuffer) {
  struct Case {
    u64 offset;
    u32 length;
    u32 copied;
  } cases[] = {
      {0, 16, 16},   {10, 0, 0},  {90, 16, 10},  {99, 4, 1},
      {100, 4, 0},   {101, 4, 0}, {0, 200, 100},
      {0x100000000ull + 2, 4, 0},  // a 64-bit offset is not cut to 32 bits
  };
  SimHost h;
  h.image = Ramp(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // The 8 extra bytes catch a write past the requested length. The fill value 0xEE does not
    // occur in the first 100 bytes of the ramp (index 107 would be the first), so a copied byte
    // cannot pass for an untouched one.
    std::vector<u8> buf(c.length + 8, 0xEE);
    u8* p = buf.data();
    EXPECT_EQ(Api(h).ImageBufGet(c.offset, &p, c.length), c.copied);
    EXPECT_EQ(p, buf.data());  // the pointer is not moved into the image
    // With nothing copied the offset may lie beyond the image, as 101 does, and no pointer may be
    // formed from it.
    if (c.copied) {
      EXPECT_EQ(std::memcmp(buf.data(), h.image.data() + c.offset, c.copied), 0);
    }
    // Starts at the copied count, not at the length: for offset 90 and length 16, bytes 10 to 23
    // must still hold the fill.
    for (size_t i = c.copied; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << i;
  }
  EXPECT_EQ(h.image_calls.size(), std::size(cases));
  EXPECT_EQ(h.image_calls[2].copied, 10u);
  EXPECT_TRUE(h.misuse.empty());

  // A null buffer and a null pointer to the buffer are separate cases; each copies nothing and
  // adds one misuse entry.
  u8* none = nullptr;
  EXPECT_EQ(Api(h).ImageBufGet(0, &none, 4), 0u);
  EXPECT_EQ(Api(h).ImageBufGet(0, nullptr, 4), 0u);
  EXPECT_EQ(h.misuse.size(), 2u);
}

TEST(SimHostSockets, FailReportTakesSocketsOutAndTheHookFollows) {
  SimHost h;
  std::vector<std::pair<u32, u32>> hooked;
  h.on_socket_state = [&](u32 socket, u32 state) { hooked.push_back({socket, state}); };
  for (u32 s = 1; s <= 4; ++s) EXPECT_EQ(Api(h).SocketStateGet(s), 1u);
  EXPECT_EQ(h.EnabledDutMask(), 0xF);

  // Mask bit i is DUT i + 1, host socket 4 - i.
  EXPECT_TRUE(Api(h).SocketFailReport(AlgorithmTypes::READ, 0x1, 0x40, 7));
  // Mask 0x1 is bit 0, hence socket 4, which goes to state 4; the enabled mask loses the same bit,
  // 0xF to 0xE.
  EXPECT_EQ(h.SocketState(4), 4u);
  EXPECT_EQ(h.EnabledDutMask(), 0xE);
  EXPECT_TRUE(Api(h).SocketFailReport(AlgorithmTypes::PROGRAM, 0x6, 0x80, 0));
  EXPECT_EQ(h.SocketState(3), 4u);
  EXPECT_EQ(h.SocketState(2), 4u);
  EXPECT_EQ(h.SocketState(1), 1u);
  EXPECT_EQ(h.EnabledDutMask(), 0x8);
  // One hook call for each socket taken out, in rising order of mask bits: mask 0x6 gives socket 3
  // and then socket 2.
  EXPECT_EQ(hooked, (std::vector<std::pair<u32, u32>>{{4, 4}, {3, 4}, {2, 4}}));
  ASSERT_EQ(h.fail_reports.size(), 2u);
  EXPECT_EQ(h.fail_reports[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(h.fail_reports[0].address, 0x40u);
  EXPECT_EQ(h.fail_reports[0].value, 7u);
  EXPECT_EQ(h.fail_reports[1].mask, 0x6u);

  // The engine re-enables a socket it set aside.
  Api(h).SocketStateSet(1, 3);
  // SocketStateSet takes the state first and the socket second, while the hook gets the socket
  // first. Socket 3 is mask bit 1, so the mask goes from 0x8 to 0xA.
  EXPECT_EQ(Api(h).SocketStateGet(3), 1u);
  EXPECT_EQ(h.EnabledDutMask(), 0xA);
  EXPECT_EQ(hooked.back(), (std::pair<u32, u32>{3, 1}));
  EXPECT_TRUE(h.misuse.empty());

  // Sockets run from 1 to 4. For each of the two bad numbers both the set and the get count as
  // misuse, which makes four entries.
  for (u32 bad : {0u, 5u}) {
    Api(h).SocketStateSet(4, bad);
    EXPECT_EQ(Api(h).SocketStateGet(bad), 0u);
  }
  EXPECT_EQ(h.misuse.size(), 4u);
  // One valid set and two with a bad socket number: the rejected ones are logged too, but the
  // changes made by SocketFailReport are not.
  EXPECT_EQ(h.socket_state_sets.size(), 3u);
}

TEST(SimHostSockets, FailReportAnswersAsInjected) {
  struct Case {
    bool always;
    // Number of the report to refuse, counted from 1; 0 refuses none, and the always flag refuses
    // each one whatever this holds.
    u32 at;
    std::vector<bool> answers;
  } cases[] = {
      {false, 0, {true, true, true}},
      {false, 2, {true, false, true}},
      {true, 0, {false, false, false}},
  };
  for (const Case& c : cases) {
    SimHost h;
    h.report_false_always = c.always;
    h.report_false_at = c.at;
    std::vector<bool> got;
    for (int i = 0; i < 3; ++i) got.push_back(Api(h).SocketFailReport(AlgorithmTypes::ERASE, 0x8, i, 0));
    EXPECT_EQ(got, c.answers);
    EXPECT_EQ(h.SocketState(1), 4u);  // refused or not, the socket is out
    EXPECT_EQ(h.fail_reports[1].answer, c.answers[1]);
  }
}

TEST(SimHostMemory, RealAlignedTrackedAndExhaustible) {
  SimHost h;
  std::vector<void*> blocks;
  // Size 0 is included because it must also yield a non-null block with an address of its own.
  for (u32 size : {1u, 3u, 8u, 13u, 2112u, 0u}) {
    void* p = Api(h).MemAlloc(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uptr>(p) % 8, 0u);
    std::memset(p, 0, size);  // the whole block is writable
    blocks.push_back(p);
  }
  EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
  EXPECT_EQ(h.LiveAllocations(), 6u);
  // Counts the bytes asked for, 2137 in all, without any rounding for alignment.
  EXPECT_EQ(h.LiveBytes(), 1u + 3 + 8 + 13 + 2112 + 0);
  Api(h).MemFree(blocks[1]);
  Api(h).MemFree(blocks[1]);  // twice: recorded, not a crash
  Api(h).MemFree(nullptr);
  EXPECT_EQ(h.LiveAllocations(), 5u);
  EXPECT_EQ(h.misuse, (std::vector<std::string>{"MemFree: unknown block", "MemFree: null"}));

  // The allowance counts from this call, not from the host's creation: the next two requests
  // succeed and later ones fail, whatever their size.
  h.MemExhaustAfter(2);
  EXPECT_NE(Api(h).MemAlloc(4), nullptr);
  EXPECT_NE(Api(h).MemAlloc(4), nullptr);
  EXPECT_EQ(Api(h).MemAlloc(4), nullptr);
  EXPECT_EQ(Api(h).MemAlloc(1), nullptr);
  h.MemRestore();
  // The limit is inclusive, so 100 bytes are granted and 101 refused.
  h.mem_max_block = 100;
  EXPECT_NE(Api(h).MemAlloc(100), nullptr);
  EXPECT_EQ(Api(h).MemAlloc(101), nullptr);
  h.MemExhaustAlways();
  EXPECT_EQ(Api(h).MemAlloc(1), nullptr);
  // Refused requests count as well: 6 in the loop, 6 between MemExhaustAfter and MemExhaustAlways,
  // and 1 after it.
  EXPECT_EQ(h.mem_requests.size(), 6u + 6u + 1u);
  // Five blocks were left after the frees, then two of 4 bytes and one of 100 were granted.
  EXPECT_EQ(h.LiveAllocations(), 8u);
}  // the blocks still live are released with the host

// Blocks and work space start out filled with mem_fill, so code that relies on zeroed memory fails
// here instead of passing by luck.
TEST(SimHostMemory, FreshMemoryIsNotZero) {
  SimHost h;
  u8* p = static_cast<u8*>(Api(h).MemAlloc(64));
  u8* ws = nullptr;
  Api(h).WorkSpaceGet(&ws);
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(p[i], h.mem_fill);
    ASSERT_EQ(ws[i], h.mem_fill);
  }
  EXPECT_NE(h.mem_fill, 0);
  Api(h).MemFree(p);
}

TEST(SimHostFeatures, LookedUpByExactNameTextIsHostMemory) {
  SimHost h;
  h.sf_values["Debug Messages in Eventlog"] = 1;
  h.sf_strings["Bad block handling type"] = "Skip BB";
  h.MemExhaustAlways();  // the text copy is the host's, not a job allocation

  u32 v = 77;
  EXPECT_TRUE(Api(h).SFValueGet("Debug Messages in Eventlog", &v));
  EXPECT_EQ(v, 1u);
  v = 77;
  // Names that differ in one letter's case, by a trailing space or by being only a prefix must all
  // miss, and a miss leaves the caller's value as it was.
  for (const char* near : {"Debug Messages in EventLog", "Debug Messages in Eventlog ", "Debug Messages"}) {
    EXPECT_FALSE(Api(h).SFValueGet(near, &v)) << near;
    EXPECT_EQ(v, 77u);
  }
  EXPECT_FALSE(Api(h).SFValueGet("Bad block handling type", &v));  // a text is not a number

  char* text = nullptr;
  EXPECT_FALSE(Api(h).SFStringGet("Bad block handling", &text));
  EXPECT_EQ(text, nullptr);
  ASSERT_TRUE(Api(h).SFStringGet("Bad block handling type", &text));
  EXPECT_STREQ(text, "Skip BB");
  // The caller owns the returned text and must give it back with MemFree, or it stays counted as a
  // live allocation.
  EXPECT_TRUE(h.IsLiveBlock(text));
  EXPECT_EQ(h.LiveAllocations(), 1u);
  Api(h).MemFree(text);
  EXPECT_EQ(h.LiveAllocations(), 0u);
  EXPECT_EQ(h.sf_queries.size(), 7u);
  EXPECT_EQ(h.sf_queries.back(), "Bad block handling type");
}

TEST(SimHostJob, BlockSelectionPerKind) {
  SimHost h;
  EXPECT_TRUE(Api(h).BlockEnableGet(0, 5));
  EXPECT_TRUE(Api(h).BlockEnableGet(1, 1023));
  Api(h).BlockEnableSet(1, 5, false);
  EXPECT_FALSE(Api(h).BlockEnableGet(1, 5));
  EXPECT_TRUE(Api(h).BlockEnableGet(0, 5));  // the erase selection is separate
  // The default covers blocks without a setting of their own, so block 3 turns off while block 2,
  // set on the next line, is on.
  h.SetBlockDefault(0, false);
  h.SetBlockSelected(0, 2, true);
  EXPECT_FALSE(Api(h).BlockEnableGet(0, 3));
  EXPECT_TRUE(Api(h).BlockEnableGet(0, 2));
  Api(h).BlockEnableSet(0, 3, true);
  EXPECT_TRUE(Api(h).BlockEnableGet(0, 3));
  Api(h).BlockEnableUpdate();
  // Only the two BlockEnableSet calls made through the interface are logged; SetBlockDefault and
  // SetBlockSelected are the test's own set-up and leave no entry.
  ASSERT_EQ(h.block_enable_sets.size(), 2u);
  EXPECT_EQ(h.block_enable_sets[0].kind, 1u);
  EXPECT_FALSE(h.block_enable_sets[0].on);
  EXPECT_EQ(h.block_enable_updates, 1u);
  EXPECT_EQ(h.block_enable_gets, 7u);
}

TEST(SimHostJob, StopCheckFollowsTheScript) {
  // Queued answers are used up first, one a call. After that the answer is 1 from call number
  // stop_from on, counted from 1, and 0 otherwise; a stop_from of 0 never stops. With {5} and 2,
  // call 1 gives 5 and calls 2 to 4 give 1.
  struct Case {
    std::deque<int> queue;
    u32 stop_from;
    std::vector<int> answers;
  } cases[] = {
      {{}, 0, {0, 0, 0, 0}},
      {{}, 3, {0, 0, 1, 1}},
      {{0, 2, 0}, 0, {0, 2, 0, 0}},
      {{5}, 2, {5, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SimHost h;
    h.sys_evt_answers = c.queue;
    h.StopAtCall(c.stop_from);
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) got.push_back(Api(h).SysEvtChk());
    EXPECT_EQ(got, c.answers);
    EXPECT_EQ(h.sys_evt_calls, 4u);
  }
}

TEST(SimHostJob, ParametersOptionsOperationAndWorkSpace) {
  SimHost h;
  h.params[18] = "135168";
  h.options.insert(8);
  EXPECT_STREQ(Api(h).ParamTextGet(18), "135168");
  EXPECT_EQ(Api(h).ParamTextGet(17), nullptr);
  EXPECT_TRUE(Api(h).IsOptionSet(8));
  EXPECT_FALSE(Api(h).IsOptionSet(7));
  EXPECT_EQ(Api(h).JobTypeGet(), 1u);
  h.current_op[0] = 13;
  EXPECT_EQ(Api(h).CurrentOpGet()[0], 13u);

  u8* ws = nullptr;
  u32 size = Api(h).WorkSpaceGet(&ws);
  EXPECT_GE(size, 28u * 2112u);
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(reinterpret_cast<uptr>(ws) % 8, 0u);
  std::memset(ws, 0, size);
  u8* again = nullptr;
  Api(h).WorkSpaceGet(&again);
  EXPECT_EQ(again, ws);  // the same space on every call
  // The zero written through the first pointer is read back through the second, at the last byte
  // of the reported size.
  EXPECT_EQ(again[size - 1], 0);
  h.SetWorkSpaceSize(0x4200);
  EXPECT_EQ(Api(h).WorkSpaceGet(&ws), 0x4200u);
  std::memset(ws, 1, 0x4200);
  // A size of 0 means no work space: the call also overwrites the caller's pointer with null, so a
  // stale one is not left behind.
  h.SetWorkSpaceSize(0);
  EXPECT_EQ(Api(h).WorkSpaceGet(&ws), 0u);
  EXPECT_EQ(ws, nullptr);
}

TEST(SimHostJob, StreamQuerySeekAndEnd) {
  SimHost h;
  u64 state = 0, pos = 0, extra = 0;
  // Needs more than 32 bits, so a position cut to 32 bits on its way would fail the check.
  h.stream_position = 0x123456789ull;
  EXPECT_TRUE(Api(h).MassStorageStreamCtl(1, &state, &pos, &extra));
  EXPECT_EQ(state, 1u);
  EXPECT_EQ(pos, 0x123456789ull);
  state = 1, pos = 0x200, extra = 0;
  EXPECT_TRUE(Api(h).MassStorageStreamCtl(3, &state, &pos, &extra));
  EXPECT_EQ(h.stream_position, 0x200u);
  // A refused seek returns false and leaves the position alone, yet its call is logged with the
  // position asked for.
  h.stream_seek_refused = true;
  pos = 0x400;
  EXPECT_FALSE(Api(h).MassStorageStreamCtl(3, &state, &pos, &extra));
  EXPECT_EQ(h.stream_position, 0x200u);
  pos = 0x1000;
  Api(h).MassStorageStreamCtl(2, &state, &pos, &extra);
  EXPECT_EQ(h.stream_end_reported, 0x1000u);
  ASSERT_EQ(h.stream_calls.size(), 4u);
  EXPECT_EQ(h.stream_calls[2].position, 0x400u);
  EXPECT_FALSE(h.stream_calls[2].answer);
}

TEST(SimHostErrors, RaiseThrowsAndIsRecorded) {
  SimHost h;
  // Caught by hand because the fields of the exception are checked; FAIL is reached only if the
  // call returns.
  try {
    Api(h).ExceptionThrow(553, 42, "bbm.cpp", "No Enough Memory!");
    FAIL() << "returned";
  } catch (const HostException& e) {
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.line, 42u);
    EXPECT_EQ(e.file, "bbm.cpp");
    EXPECT_EQ(e.message, "No Enough Memory!");
  }
  EXPECT_THROW(Api(h).ExceptionThrow(40, 7, "x.cpp", nullptr), HostException);
  ASSERT_EQ(h.raises.size(), 2u);
  EXPECT_TRUE(h.raises[0].has_message);
  // A null message is allowed and is kept apart from a given one by has_message.
  EXPECT_FALSE(h.raises[1].has_message);
  EXPECT_EQ(h.raises[1].code, 40u);
}

TEST(SimHostPower, SuppliesPinsAndDeviceAccessRecordedInOrder) {
  SimHost h;
  // The hooks all append to this one list, so the order between supplies, pins and device access
  // can be compared, not just the order within each kind.
  std::vector<std::string> seen;
  h.on_supply = [&](u32 s, u32 level, u32) { seen.push_back("S" + std::to_string(s) + "=" + std::to_string(level)); };
  h.on_pin_set = [&](PIN_NAME_E pin, u32 level) { seen.push_back("P" + std::to_string(pin) + "=" + std::to_string(level)); };
  h.on_device_io = [&](u32 flag) { seen.push_back("IO=" + std::to_string(flag)); };
  h.on_pin_function = [&](PIN_NAME_E pin, u32 kind, u32) { seen.push_back("F" + std::to_string(pin) + "/" + std::to_string(kind)); };
  h.unsupported_pins.insert(169);

  Api(h).PinSet(12, 0, 0, 0);
  Api(h).Supply1Set(180, 0);
  Api(h).Supply2Set(800, 0);
  Api(h).Supply3Set(170, 1);
  Api(h).PinSet(12, 1, 0, 0);
  Api(h).DeviceIOEnable(1);
  // AllPinsInit leaves no entry in seen; its argument is checked through all_pins_init instead.
  Api(h).AllPinsInit(16);
  Api(h).PinFunctionSet(166, 4, 0);
  Api(h).DeviceIOEnable(0);
  Api(h).Supply1Set(0, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"P12=0", "S1=180", "S2=800", "S3=170", "P12=1", "IO=1", "F166/4",
                                            "IO=0", "S1=0"}));
  EXPECT_EQ(h.SupplyLevel(1), 0u);
  EXPECT_EQ(h.SupplyLevel(2), 800u);
  EXPECT_EQ(h.supply_calls.size(), 4u);
  EXPECT_EQ(h.supply_calls[2].flag, 1u);
  u32 level = 9;
  EXPECT_TRUE(h.PinLevel(12, &level));
  EXPECT_EQ(level, 1u);
  EXPECT_FALSE(h.PinLevel(13, &level));
  EXPECT_FALSE(h.device_io);
  EXPECT_EQ(h.device_io_calls, (std::vector<u32>{1, 0}));
  EXPECT_EQ(h.all_pins_init, (std::vector<u32>{16}));
  EXPECT_FALSE(Api(h).IsPinSupported(169));
  EXPECT_TRUE(Api(h).IsPinSupported(164));
}

TEST(SimHostAddresses, FromTheMapAndAllDistinct) {
  SimHost h;
  // A set drops duplicates, so a size of 5 proves that no two of these addresses coincide.
  std::set<u32> all = {Api(h).SktDataAddrGet(), Api(h).GangSktBaseAddrGet(), Api(h).CompareDataAddrGet(),
                       Api(h).CompareMaskAddrGet(), Api(h).SingleSktBaseAddrGet()};
  EXPECT_EQ(all.size(), 5u);
  EXPECT_EQ(Api(h).GangSktBaseAddrGet(), simmap::kGangPort);
  EXPECT_EQ(Api(h).CompareDataAddrGet(), simmap::kCmpData);
  for (u32 i = 0; i < 32; ++i) {
    EXPECT_EQ(Api(h).FPGARegAddrGet(i), simmap::Reg(i));
    EXPECT_EQ(all.count(simmap::Reg(i)), 0u) << i;
  }
}

}  // namespace

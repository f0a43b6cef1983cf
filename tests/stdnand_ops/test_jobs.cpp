// Whole jobs run as the host runs them: the start-up exchange, Initialize, power
// up, erase, blank check, program, verify, read, power down and the destruction,
// on the standard, state-machine and Quillfast paths.
#include <functional>
#include <string>
#include <tuple>

#include "EngineOf.h"
#include "OpsRig.h"
#include "ose/SimOse.h"

namespace {
// The job table depends on this count: its injected faults sit in blocks 0 to 3 and must stay
// inside the image, and StopBetweenBlocks expects the text "blk 2 to 5", where 5 is the last image
// block.
constexpr u32 kImageBlocks = 6;

// What one job left behind, for the case's check to judge. Results start as OP_PASS, so a phase
// that was not reached after a raise still reads as passed; RunJob records the raise itself as a
// test failure.
struct JobRun {
  OP_RESULT_E erase = OP_PASS, blank = OP_PASS, program = OP_PASS, verify = OP_PASS, read = OP_PASS;
  // Reports of each phase: power-up, erase, blank check, program, verify, read, power-down.
  std::vector<SimHost::FailReport> up, erased, blanked, programmed, verified, read_r, down;
  // One bit per DUT index, 0xF meaning all four are still in the job.
  u16 enabled_after_program = 0;
  // Holds each device's reset counter before Program, then the difference after it.
  u64 program_resets[4] = {};
  unsigned read_dut = 0;
  std::vector<u8> image;  // the host's image as the job began
  std::vector<u8> read_back;
};

// One row of the job table. The board hook acts on the configuration before the rig exists, the
// others on the running rig. A null hook is skipped, but check is called unconditionally and must
// be set.
struct JobCase {
  const char* name;
  std::function<void(SimBoardConfig&)> board;
  std::function<void(OpsRig&)> before;          // before the module starts
  std::function<void(OpsRig&)> before_program;  // between blank check and program
  std::function<void(OpsRig&)> after_program;   // between program and verify
  std::function<void(OpsRig&, const JobRun&)> check;
};

// GoogleTest finds this by its name and prints the case name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

// Cuts the host's growing report list into phases: it copies the reports from mark onward and
// moves mark to the end. With mark at 1 and three reports it returns the last two and sets mark to
// 3. The list must not be cleared during a job, or mark would point past its end.
std::vector<SimHost::FailReport> Since(OpsRig& rig, size_t& mark) {
  const auto& all = rig.host().fail_reports;
  std::vector<SimHost::FailReport> r(all.begin() + (long)mark, all.end());
  mark = all.size();
  return r;
}

// Runs one job from the start-up exchange to destruction and records each phase apart. Phases
// follow each other whatever their results, because several cases check what verify and read
// answer after a failed or stopped program.
JobRun RunJob(OpsRig& rig, const JobCase& job) {
  JobRun run;
  rig.MakeImage(kImageBlocks);
  rig.host().params[18] = std::to_string(kImageBlocks * OpsRig::kBlockBytes);
  // The host selects the image's blocks for programming, every block for erasing.
  rig.host().SetBlockDefault(1, false);
  for (u32 b = 0; b < kImageBlocks; ++b) rig.host().SetBlockSelected(1, b, true);
  // Runs before the image is copied, so a hook that alters the host's image also alters what the
  // checks expect on the devices.
  if (job.before) job.before(rig);
  run.image = rig.host().image;

  SimOse ose;
  SimOsePeer hostproc(ose, "host");
  PROCESS alg = ose.Start(lm_alg_main);
  hostproc.SendPtr(alg, ALG_SIG_API_EXCHANGE, static_cast<FlashProgAPI*>(&rig.host()));
  // The time limit turns a module that does not answer into a failed test instead of a hang.
  auto reply = hostproc.Receive(std::chrono::seconds(10), {ALG_SIG_API_EXCHANGE});
  EXPECT_TRUE(reply.has_value());
  // The ASSERT macros need a function returning void, so a missing reply is recorded by EXPECT and
  // left by hand.
  if (!reply) return run;
  KVAlgorithm* kv = static_cast<KVAlgorithm*>(reply->Ptr());
  StdNand* e = EngineOf(kv);
  // Lends the engine to the rig so that its helpers and the hooks work on the one the module
  // created.
  rig.e = e;

  size_t mark = 0;
  ImagePageInfo w = rig.Window(0, kImageBlocks);
  // A raise skips the remaining phases, power-down included, but the destruction and the leak
  // checks below still run.
  try {
    kv->Initialize();
    kv->PowerUp();
    run.up = Since(rig, mark);
    run.erase = e->Erase();
    run.erased = Since(rig, mark);
    run.blank = e->BlankCheck();
    run.blanked = Since(rig, mark);
    // StopBetweenBlocks counts its stop from the host calls made up to here, so a further host
    // event call between this hook and Program would move the stop to another block.
    if (job.before_program) job.before_program(rig);
    for (unsigned d = 0; d < 4; ++d) run.program_resets[d] = rig.dut(d).Stats().resets;
    run.program = e->Program(w);
    for (unsigned d = 0; d < 4; ++d) run.program_resets[d] = rig.dut(d).Stats().resets - run.program_resets[d];
    // Taken before the after_program hook and the verify, which may drop further sockets.
    run.enabled_after_program = rig.EnabledDuts();
    run.programmed = Since(rig, mark);
    if (job.after_program) job.after_program(rig);
    run.verify = e->Verify(w);
    run.verified = Since(rig, mark);
    // Read into a buffer of its own, from the first socket still in the job.
    run.read_back.assign(rig.host().image.size(), 0);
    // Only the data pointers change; the sectors and offsets stay those of the programmed window.
    ImagePageInfo r = w;
    r.beg_data_p = run.read_back.data();
    // The end pointer is inclusive: it names the last byte, not the one after it.
    r.end_data_p = r.beg_data_p + run.read_back.size() - 1;
    while (run.read_dut < 3 && !(rig.EnabledDuts() & (1u << run.read_dut))) ++run.read_dut;
    rig.SelectReadDut(run.read_dut);
    run.read = e->Read(r);
    run.read_r = Since(rig, mark);
    kv->PowerDown();
    run.down = Since(rig, mark);
  } catch (const HostException& x) {
    ADD_FAILURE() << "raised: " << x.what();
  }
  hostproc.Send(alg, ALG_SIG_DESTRUCT);
  EXPECT_TRUE(hostproc.Receive(std::chrono::seconds(10), {ALG_SIG_DESTRUCT}).has_value());
  // The module has answered its destruction, so the rig must not keep the engine's pointer.
  rig.e = nullptr;
  // Checked after the destruction, so a buffer kept by any phase shows here, also after a raise.
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
  EXPECT_EQ(rig.host().LiveAllocations(), 0u);
  return run;
}

// A block of the job's image on a physical block of a socket.
bool Holds(OpsRig& rig, const JobRun& run, unsigned d, u32 phys, u32 logical, u32 pages = OpsRig::kPages) {
  // The image is contiguous, so page p of a logical block is image page logical * kPages + p. A
  // smaller page count checks just the start of a block, as for a socket that failed partway.
  for (u32 p = 0; p < pages; ++p)
    if (!rig.PageHolds(d, phys, p, run.image.data() + ((size_t)logical * OpsRig::kPages + p) * OpsRig::kPageBytes))
      return false;
  return true;
}
// The image on a socket's skip layout, block by block.
void ExpectImage(OpsRig& rig, const JobRun& run, unsigned d, const std::vector<u32>& bad = {}) {
  for (u32 b = 0; b < kImageBlocks; ++b)
    EXPECT_TRUE(Holds(rig, run, d, OpsRig::SkipPhys(b, bad), b)) << "dut " << d << " block " << b;
}
// For program and verify the address is the logical block shifted left by 12 with the page below
// it: block 3, page 9 gives 0x3009. The mask has one bit per DUT index.
void ExpectReport(const SimHost::FailReport& r, AlgorithmTypes::DEV_OP_E op, u32 mask, u32 address) {
  EXPECT_EQ(r.op, op);
  EXPECT_EQ(r.mask, mask);
  EXPECT_EQ(r.address, address);
}
// Also holds for jobs that lose a socket: as long as the host lets the job go on, a failing socket
// is reported and dropped while the phase itself returns OP_PASS.
void ExpectAllPass(const JobRun& run) {
  EXPECT_EQ(run.erase, OP_PASS);
  EXPECT_EQ(run.blank, OP_PASS);
  EXPECT_EQ(run.program, OP_PASS);
  EXPECT_EQ(run.verify, OP_PASS);
  EXPECT_EQ(run.read, OP_PASS);
}
bool Quill(const OpsRig& rig) { return rig.path.quillfast; }

// Bad blocks by DUT index, different in number and place so that one logical block lands on
// different physical blocks. With {1, 4}, logical blocks 0 to 5 go to 0, 2, 3, 5, 6 and 7.
const std::vector<u32> kBad[4] = {{3}, {}, {1, 4}, {2, 3, 5}};

const JobCase kJobs[] = {
    {"CleanDevices", nullptr, nullptr, nullptr, nullptr,
     [](OpsRig& rig, const JobRun& run) {
       ExpectAllPass(run);
       EXPECT_TRUE(rig.host().fail_reports.empty());
       for (unsigned d = 0; d < 4; ++d) ExpectImage(rig, run, d);
       EXPECT_TRUE(run.read_back == run.image);
     }},
    {"FactoryBadBlocks", nullptr,
     [](OpsRig& rig) {
       for (unsigned d = 0; d < 4; ++d)
         for (u32 b : kBad[d]) rig.Mark(d, b);
     },
     nullptr, nullptr,
     [](OpsRig& rig, const JobRun& run) {
       ExpectAllPass(run);
       EXPECT_TRUE(rig.host().fail_reports.empty());
       // Socket numbers run against the DUT index: DUT 0 is Skt4 and DUT 3 is Skt1.
       for (const char* line : {"Skt4 bad blocks= < 1> 3,", "Skt3 bad blocks= < 0>", "Skt2 bad blocks= < 2> 1, 4,",
                                "Skt1 bad blocks= < 3> 2, 3, 5,"}) {
         const auto& log = rig.host().evt_log;
         EXPECT_EQ(std::count(log.begin(), log.end(), std::string(line)), 1) << line;
       }
       for (unsigned d = 0; d < 4; ++d) {
         ExpectImage(rig, run, d, kBad[d]);
         for (u32 b : kBad[d]) EXPECT_EQ(rig.dut(d).ReadWord(b, 0, 1024), 0x0000) << "mark kept";
       }
       EXPECT_TRUE(run.read_back == run.image);
     }},
    {"ProgramFailureOnOneSocket", nullptr, [](OpsRig& rig) { rig.dut(2).InjectProgramFail(2, 30); }, nullptr,
     nullptr,
     [](OpsRig& rig, const JobRun& run) {
       ExpectAllPass(run);
       ASSERT_EQ(run.programmed.size(), 1u);
       // The accelerated paths also set the socket's bit four places higher, so DUT 2 gives 0x44.
       // Quillfast names the failing page 30; the others name page 31, where the failure is
       // noticed.
       ExpectReport(run.programmed[0], AlgorithmTypes::PROGRAM, rig.Accelerated() ? 0x44 : 0x4,
                    2u << 12 | (Quill(rig) ? 30u : 31u));
       EXPECT_EQ(rig.host().fail_reports.size(), 1u);
       for (unsigned d : {0u, 1u, 3u}) ExpectImage(rig, run, d);
       // Pages 0 to 29 were written before the failure, and block 3 shows that the dropped socket
       // took no further block.
       EXPECT_TRUE(Holds(rig, run, 2, 2, 2, 30));
       EXPECT_TRUE(rig.dut(2).IsBlockErased(3));
       EXPECT_TRUE(run.read_back == run.image);
     }},
    {"BitFlipsWithinAndBeyondTheAllowance", nullptr, [](OpsRig& rig) { rig.Set("Error bits allowed in one page", 2); },
     nullptr,
     [](OpsRig& rig) {
       rig.dut(0).InjectReadBitFlip(1, 4, 10, 0x0003);
       rig.dut(1).InjectReadBitFlip(3, 9, 0, 0x0007);
     },
     [](OpsRig& rig, const JobRun& run) {
       ExpectAllPass(run);
       ASSERT_EQ(run.verified.size(), 1u);
       // Two flipped bits on DUT 0 are within the allowance of 2; the three on DUT 1 exceed it, so
       // DUT 1 alone is reported.
       ExpectReport(run.verified[0], AlgorithmTypes::VERIFY, 0x2, 3u << 12 | 9u);
       EXPECT_EQ(rig.host().fail_reports.size(), 1u);
       EXPECT_EQ(run.read_dut, 0u);
     }},
    {"StopBetweenBlocks", nullptr, nullptr,
     [](OpsRig& rig) { rig.host().StopAtCall(rig.host().sys_evt_calls + (rig.Accelerated() ? 4 : 3)); }, nullptr,
     [](OpsRig& rig, const JobRun& run) {
       EXPECT_EQ(run.program, OP_STOPPED);
       EXPECT_EQ(run.verify, OP_STOPPED);
       EXPECT_EQ(run.read, OP_STOPPED);
       EXPECT_EQ(run.enabled_after_program, 0xF);
       EXPECT_TRUE(rig.host().fail_reports.empty());
       for (unsigned d = 0; d < 4; ++d) {
         // The entry, the start of the pass and the closing reset; a stopped pass must still close
         // with its reset.
         EXPECT_EQ(run.program_resets[d], 3u);
         for (u32 b = 0; b < 2; ++b) EXPECT_TRUE(Holds(rig, run, d, b, b)) << "dut " << d << " block " << b;
         for (u32 b = 2; b < kImageBlocks; ++b) EXPECT_TRUE(rig.dut(d).IsBlockErased(b));
       }
       EXPECT_EQ(rig.debug().Contains("StdNand::Program_QF() blk 2 to 5 - Calc CRC\n"), Quill(rig));
     }},
    {"HostAnswersFalse", nullptr,
     [](OpsRig& rig) {
       rig.dut(1).InjectProgramFail(1, 20);
       rig.host().report_false_always = true;
     },
     nullptr, [](OpsRig& rig) { rig.dut(3).InjectReadBitFlip(0, 3, 0, 0x0001); },
     [](OpsRig& rig, const JobRun& run) {
       // A Quillfast first pass goes on; the verify of the same window then stops.
       EXPECT_EQ(run.program, Quill(rig) ? OP_PASS : OP_PROGRAM_FAIL);
       ASSERT_EQ(run.programmed.size(), 1u);
       ExpectReport(run.programmed[0], AlgorithmTypes::PROGRAM, rig.Accelerated() ? 0x22 : 0x2,
                    1u << 12 | (Quill(rig) ? 20u : 21u));
       EXPECT_EQ(run.verify, OP_VERIFY_FAIL);
       ASSERT_EQ(run.verified.size(), 1u);
       ExpectReport(run.verified[0], AlgorithmTypes::VERIFY, 0x8, 3u);
       EXPECT_EQ(run.read, OP_PASS);
       if (Quill(rig)) {
         ExpectImage(rig, run, 0);
         EXPECT_TRUE(run.read_back == run.image);
       } else {
         // Outside Quillfast the refused report ends the pass in block 1, so even a good socket
         // has nothing in block 2.
         EXPECT_TRUE(rig.dut(0).IsBlockErased(2));
       }
     }},
    {"SocketWithoutDevice", [](SimBoardConfig& c) { c.present_duts = 0xB; }, nullptr, nullptr, nullptr,
     [](OpsRig& rig, const JobRun& run) {
       // An empty socket never shows ready: the first reset's poll reports it.
       ExpectAllPass(run);
       // The board mask 0xB leaves out DUT 2, hence the mask 0x4.
       ASSERT_EQ(run.up.size(), 1u);
       ExpectReport(run.up[0], AlgorithmTypes::READ, 0x4, 0);
       EXPECT_EQ(rig.host().fail_reports.size(), 1u);
       for (unsigned d : {0u, 1u, 3u}) ExpectImage(rig, run, d);
     }},
    {"SocketWithAWrongId", nullptr, [](OpsRig& rig) { rig.dut(1).SetDeviceIdFault(0xDA); }, nullptr, nullptr,
     [](OpsRig& rig, const JobRun& run) {
       ExpectAllPass(run);
       ASSERT_EQ(run.up.size(), 1u);
       ExpectReport(run.up[0], AlgorithmTypes::IDCHECK, 0x2, 0);
       EXPECT_EQ(rig.host().fail_reports.size(), 1u);
       EXPECT_EQ(rig.Programs(1), 0u);
       for (unsigned d : {0u, 2u, 3u}) ExpectImage(rig, run, d);
     }},
    {"TooManyBadBlocks", nullptr,
     [](OpsRig& rig) {
       // Four marks against a limit of three. They lie past the six image blocks, so the count
       // alone rejects the socket.
       rig.Set("BB: max allowed", 3);
       for (u32 b : {6u, 7u, 8u, 9u}) rig.Mark(2, b);
     },
     nullptr, nullptr,
     [](OpsRig& rig, const JobRun& run) {
       ExpectAllPass(run);
       ASSERT_EQ(run.up.size(), 1u);
       ExpectReport(run.up[0], AlgorithmTypes::READ, 0x4, 0);
       EXPECT_TRUE(rig.Posted("To many bad blocks on Skt2, need:5 blocks"));
       EXPECT_EQ(rig.host().fail_reports.size(), 1u);
       EXPECT_EQ(rig.Programs(2), 0u);
       for (unsigned d : {0u, 1u, 3u}) ExpectImage(rig, run, d);
     }},
};

class Jobs : public ::testing::TestWithParam<std::tuple<JobCase, OpsPath>> {};

TEST_P(Jobs, RunAsTheHostRunsThem) {
  const JobCase& job = std::get<0>(GetParam());
  const OpsPath& path = std::get<1>(GetParam());
  // The board hook must change the configuration before the rig is built from it.
  SimBoardConfig config = SimBoard::ConfigFor(path.variant);
  if (job.board) job.board(config);
  OpsRig rig(path, config);
  const JobRun run = RunJob(rig, job);
  job.check(rig, run);
  // Guards against a Quillfast job that quietly took another path, which the data checks alone
  // would not show.
  if (path.quillfast) {
    EXPECT_GT(rig.board.Fpga().stats.loads, 0u);
  }
}

// GoogleTest needs unique names of letters, digits and underscores, so case and path names must
// keep to these.
std::string JobName(const ::testing::TestParamInfo<std::tuple<JobCase, OpsPath>>& i) {
  return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
}

INSTANTIATE_TEST_SUITE_P(Table, Jobs,
                         ::testing::Combine(::testing::ValuesIn(kJobs),
                                            ::testing::Values(kStdPath, kSmF116Path, kQfF117Path)),
                         JobName);
}  // namespace


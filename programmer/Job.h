// One job of the module on the simulated programmer: the host's side of the
// module's interfaces, made runnable.
#pragma once
#include <csignal>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "SimBoard.h"

enum class JobOp { Erase, BlankCheck, Program, Verify, Read, PowerUp, PowerDown };
const char* JobOpName(JobOp op);

struct SocketFaults {
  std::vector<u32> bad_blocks;                     // factory marks
  std::vector<std::pair<u32, u32>> prog_fail;      // block, page
  std::vector<u32> erase_fail;                     // block
  struct Flip {
    u32 block, page, word;
    u16 mask;
  };
  std::vector<Flip> bit_flips;
  bool wrong_id = false;
  bool empty = false;
};

struct JobSpec {
  std::vector<u8> image;                           // pages of main + spare bytes
  std::map<std::string, u32> features;             // numeric special features
  std::map<std::string, std::string> text_features;
  std::vector<JobOp> ops{JobOp::Erase, JobOp::BlankCheck, JobOp::Program, JobOp::Verify};
  SimBoard::Variant variant = SimBoard::kStandard;
  unsigned sockets = 4;                            // sockets 1..n take part
  SocketFaults faults[4];                          // by host socket number - 1
  std::string dump_dir;                            // empty: no dump
  std::string read_path;                           // a read writes each socket's data to ReadFileOf()
  bool echo_debug = false;
  std::ostream* live = nullptr;                    // each operation's line as it ends
  bool progress = false;                           // a progress line on `live` during an operation (a terminal)
  const volatile std::sig_atomic_t* stop = nullptr;  // nonzero: the host asks the module to stop
};

// How the module drives an operation's device cycles, which decides how it reports a failure;
// an erase of every device block reports device blocks, not logical ones.
enum class JobPath { Standard, StateMachine, Quillfast, WholeDevice };

struct OpOutcome {
  JobOp op;
  std::string result;      // "pass", "program failed", ... and the sockets that failed in it
  bool passed = false;     // the module passed it and no socket failed in it
  unsigned failed = 0;     // bit s - 1: socket s failed in this operation
  double wall_ms = 0;
  double cpu_ms = 0;       // the process's CPU time
  double device_ms = 0;    // simulated device time, slowest socket
  JobPath path = JobPath::Standard;
  size_t first_report = 0, end_report = 0;  // the module's failure reports during it
  u32 blocks_done = 0, blocks_to_do = 0;    // logical blocks the module started, of those it would
  unsigned took_part = 0;  // bit s - 1: socket s was in the job when it started
  unsigned touched = 0;    // bit s - 1: socket s's device programmed (program) or read (others) a page
  bool ran = false;        // the operation was started
  bool stopped = false;    // ended by the host's stop request
};

struct JobOutcome {
  bool ran = false;        // the module was loaded and the job started
  bool refused = false;    // the module refused the job before any device operation
  std::string error;       // why the job could not run or ended
  std::string output_error;  // a dump or read file could not be written
  OpOutcome power_up{JobOp::PowerUp, "", false, 0};      // the ID check and the bad-block scan
  OpOutcome power_down{JobOp::PowerDown, "", false, 0};  // the bad-block scan after the job
  std::vector<OpOutcome> ops;
  bool interrupted = false;  // the job was stopped through the module's stop request
  u32 image_blocks = 0;      // blocks of the (padded) image
  u32 capacity = 0;          // blocks the scheme programs, once the module is set up
  u32 programmed[4] = {}, verified[4] = {};  // by socket - 1: image blocks done
  bool programmed_nothing = false;  // a program ran and no socket's device took a page
  std::vector<std::string> event_log;
  std::vector<SimHost::FailReport> fail_reports;
  std::vector<std::string> socket_notes[4];  // by socket - 1: failures the module reported no address for
  std::vector<std::string> warnings;     // printed after the socket lines
  std::vector<std::string> written;      // dump and read files complete
  bool socket_passed[4] = {true, true, true, true};
  bool AllPassed(unsigned sockets) const;
};

// Page size in bytes of this module's device (main + spare).
constexpr u32 kPageBytes = 2112;
constexpr u32 kPagesPerBlock = 64;
constexpr u32 kDeviceBlocks = 1024;
constexpr u32 kDevicePages = kDeviceBlocks * kPagesPerBlock;
constexpr u32 kPageWords = kPageBytes / 2;

// Empty when the image can be programmed; otherwise why not.
std::string CheckImage(const std::vector<u8>& image);
// Pads an image of whole pages with erased pages to whole blocks; returns the pages added.
u32 PadToWholeBlocks(std::vector<u8>& image);

// The file a read writes for socket s: the socket number before the extension
// ("back.bin" gives "back-socket1.bin").
std::string ReadFileOf(const std::string& path, unsigned socket);
// Every file the job will write (dumps and reads).
std::vector<std::string> OutputFilesOf(const JobSpec& job);
// Every file a job with these settings could write, on any socket: a job removes them first.
std::vector<std::string> StaleFilesOf(const JobSpec& job);
// What a failure report means, in words: the operation, where, and what the value is.
std::string DescribeFailure(const SimHost::FailReport& r, JobOp phase, JobPath path, unsigned socket,
                            const std::vector<std::string>& event_log);

JobOutcome RunJob(const JobSpec& job);
void PrintOutcome(const JobSpec& job, const JobOutcome& out, std::ostream& os);

// The registry's entries as the module lists them: identifier and name.
std::vector<std::pair<u32, std::string>> RegisteredSchemes();

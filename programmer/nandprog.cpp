// nandprog: runs a job of the module on the simulated programmer.
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iostream>

#include "Job.h"

namespace {

// The whole text must be one number of at most 32 bits, decimal or hexadecimal after 0x: "0x20"
// gives 32, while "12k" and an empty text are refused. *value is written only on success.
bool ParseNumber(const std::string& text, u32* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  unsigned long long v = std::strtoull(text.c_str(), &end, hex ? 16 : 10);  // "010" is ten
  // strtoull accepts a minus sign and wraps the value round, so the sign is tested on its own. A
  // number too long for 64 bits comes back as the largest one and fails the 32-bit limit.
  if (*end != '\0' || v > 0xFFFFFFFFull || text[0] == '-') return false;
  *value = (u32)v;
  return true;
}

// Empty pieces are kept: "1::3" gives "1", "" and "3", and an empty text gives one empty piece.
// ParseSocketArg relies on this, as a missing number still counts as a part and then fails in
// ParseNumber.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// One number of a fault option: its name and its range.
struct Field {
  const char* name;
  u32 lo, hi;
};

// "S:a:b:..." into the socket number and its numbers, each in its range.
bool ParseSocketArg(const std::string& text, std::initializer_list<Field> fields, unsigned* socket,
                    std::vector<u32>* nums, std::string* error) {
  std::vector<std::string> parts = Split(text, ':');
  u32 s = 0;
  std::string form = "S";
  for (const Field& f : fields) form += std::string(":") + f.name;
  // The count must match here, because the loop below indexes parts[i] without a bound check.
  if (parts.size() != fields.size() + 1 || !ParseNumber(parts[0], &s) || s < 1 || s > 4) {
    *error = "\"" + text + "\": expected " + form + " (socket 1..4)";
    return false;
  }
  // Main reuses one vector for successive options, so the numbers of the previous one must go
  // first.
  nums->clear();
  size_t i = 1;
  for (const Field& f : fields) {
    u32 v = 0;
    if (!ParseNumber(parts[i], &v)) {
      *error = "\"" + text + "\": \"" + parts[i] + "\" is not a number";
      return false;
    }
    if (v < f.lo || v > f.hi) {
      char range[64];
      // The upper limit picks the notation: BLOCK prints as 0..1023, MASK as 0x1..0xFFFF.
      std::snprintf(range, sizeof range, f.hi > 0xFFF ? "0x%X..0x%X" : "%u..%u", (unsigned)f.lo, (unsigned)f.hi);
      *error = "\"" + text + "\": " + f.name + " " + parts[i] + " is outside the device (" + range + ")";
      if (std::string(f.name) == "MASK") *error = "\"" + text + "\": MASK must be a 16-bit mask (" + range + ")";
      return false;
    }
    nums->push_back(v);
    ++i;
  }
  *socket = s;
  return true;
}

// A deterministic image of `pages` pages: main data from a counter, spare area erased.
std::vector<u8> DemoImage(u32 pages) {
  std::vector<u8> img((size_t)pages * kPageBytes, 0xFF);
  u32 x = 0x1234567u;
  for (u32 p = 0; p < pages; ++p) {
    u8* page = img.data() + (size_t)p * kPageBytes;
    for (u32 i = 0; i < 2048; ++i) {
      // A linear congruential step that wraps at 32 bits. x runs on from page to page, and bits
      // 16..23 are taken because the lowest bits of such a generator repeat after short periods.
      x = x * 1103515245u + 12345u;
      page[i] = (u8)(x >> 16);
    }
  }
  return img;
}

int Fail(const std::string& msg) {
  std::cerr << "nandprog: " << msg << "\n";
  return 2;
}

// Whether `path` can be written, found before the job: a file that did not exist is removed again.
bool CanWrite(const std::string& path) {
  struct stat st;
  const bool existed = stat(path.c_str(), &st) == 0;
  if (existed && !S_ISREG(st.st_mode)) return false;
  // Opened without O_TRUNC, so an existing file keeps its content if the run ends after this
  // probe.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0) return false;
  close(fd);
  if (!existed) unlink(path.c_str());
  return true;
}

// Number of the last signal caught, 0 for none. It serves as the stop flag handed to the job and
// as the source of the signal's name in RunAndReport. The type is one that a signal handler may
// write.
volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int signo) { g_signal = signo; }

// A folder and the folders above it, as far as they are missing.
bool MakeFolders(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // The search starts before the last character, so a closing slash does not count: "a/b/" is
  // searched from index 2 and splits at index 1, giving the parent "a".
  const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
  // Parents are made first, as mkdir adds one level only. The recursion ends at an existing path,
  // at a name without a slash or at a slash in first place, whose parent is the root.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  return mkdir(path.c_str(), 0755) == 0 || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

// Exit status: 0 every socket passed, 1 a socket failed, 2 the job could not run, was stopped or
// its files could not be written.
int RunAndReport(JobSpec& job, std::vector<std::string> warnings) {
  // Folders come before the write probes, which may open files inside them, and the probes come
  // before the deletions, so an unwritable path ends the run with the old files still there.
  if (!job.dump_dir.empty() && !MakeFolders(job.dump_dir))
    return Fail("--dump-dir \"" + job.dump_dir + "\": cannot make the folder");
  for (const std::string& path : OutputFilesOf(job))
    if (!CanWrite(path)) return Fail("cannot write " + path);
  // No file of an earlier job stays to be taken for this job's.
  for (const std::string& path : StaleFilesOf(job)) {
    std::remove(path.c_str());
    std::remove((path + ".part").c_str());
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sa.sa_flags = SA_RESETHAND;  // a second signal ends the program at once
  sigemptyset(&sa.sa_mask);
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) sigaction(signo, &sa, nullptr);
  job.stop = &g_signal;
  job.live = &std::cout;
  job.progress = isatty(STDOUT_FILENO) == 1;
  JobOutcome out = RunJob(job);
  out.warnings.insert(out.warnings.begin(), warnings.begin(), warnings.end());
  PrintOutcome(job, out, std::cout);
  // Flushed so that the report comes out before a message that Fail writes to stderr.
  std::cout.flush();
  // The order of these tests matters: a refused job has its reason in out.error too, and testing
  // that first would report it as stopped midway.
  if (out.refused) return Fail("the job cannot run: " + out.error);
  if (!out.error.empty()) return Fail("the job stopped: " + out.error);
  if (out.interrupted) {
    std::string where = "before the first operation";
    // The last entry of out.ops tells where the stop fell: one marked stopped was cut short, an
    // unmarked one gives "after", and an empty list leaves the text set above.
    if (!out.ops.empty() && out.ops.back().stopped)
      where = "during " + std::string(JobOpName(out.ops.back().op)) + " at block " +
              std::to_string(out.ops.back().blocks_done) + " of " + std::to_string(out.ops.back().blocks_to_do);
    else if (!out.ops.empty())
      where = "after " + std::string(JobOpName(out.ops.back().op));
    const char* name = g_signal == SIGINT ? "SIGINT" : g_signal == SIGTERM ? "SIGTERM" : g_signal == SIGHUP ? "SIGHUP" : "a signal";
    return Fail(std::string("the job was stopped by ") + name + " " + where + "; no dump or read file written");
  }
  if (!out.output_error.empty()) return Fail(out.output_error);
  return out.AllPassed(job.sockets) ? 0 : 1;
}

// Turns the command line into a JobSpec and hands it to RunAndReport. The arguments and the image
// are checked first, so a mistake found here ends with status 2 before old output files are
// removed or the job starts.
int Main(int argc, char** argv) {
  CLI::App app{"Runs the NAND programming module on a simulated programmer with up to four sockets."};
  app.require_subcommand(1);

  CLI::App* demo = app.add_subcommand("demo", "sample image, four sockets with a few bad blocks, \"Skip Bad Blocks\"");
  CLI::App* schemes = app.add_subcommand("schemes", "list the registered bad-block schemes");
  CLI::App* run = app.add_subcommand("run", "run a job");

  std::string image_path, dump_dir, read_path, variant = "standard";
  std::vector<std::string> features, text_features, ops, bad, prog_fail, erase_fail, flips;
  std::vector<unsigned> wrong_id, empty;
  unsigned sockets = 4;
  bool debug = false;
  run->add_option("image", image_path, "image file: pages of 2048 main + 64 spare bytes")->required();
  run->add_option("--feature", features, "special feature NAME=VALUE (numeric)");
  run->add_option("--text-feature", text_features, "special feature NAME=TEXT");
  run->add_option("--op", ops, "erase, blank, program, verify, read (in order; default erase blank program verify)");
  run->add_option("--fpga", variant, "standard, accelerated (0xF116), accelerated-f111, quillfast (0xF117), quillfast-f112");
  run->add_option("--sockets", sockets, "sockets taking part (1..4)")->check(CLI::Range(1, 4));
  run->add_option("--bad", bad, "factory bad block S:BLOCK (physical block; repeatable)");
  run->add_option("--prog-fail", prog_fail, "program status failure S:BLOCK:PAGE");
  run->add_option("--erase-fail", erase_fail, "erase status failure S:BLOCK");
  run->add_option("--bit-flip", flips, "bits flipped on every read S:BLOCK:PAGE:WORD:MASK");
  run->add_option("--wrong-id", wrong_id, "socket whose device answers a wrong device ID");
  run->add_option("--empty", empty, "socket with no device");
  run->add_option("--dump-dir", dump_dir, "write each socket's whole device here afterwards (socketN.bin)");
  run->add_option("--read-to", read_path,
                  "file for what --op read reads, one per socket (back.bin gives back-socket1.bin ...)");
  for (CLI::App* a : {run, demo}) a->add_flag("--debug", debug, "echo the module's debug port to stderr");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit prints the help or the error text and returns 0 for help; CLI11's own nonzero codes
    // become 2 to fit the statuses listed above RunAndReport.
    return app.exit(e) == 0 ? 0 : 2;  // help is not an error
  }

  if (*schemes) {
    for (auto& s : RegisteredSchemes()) std::printf("0x%-4x %s\n", (unsigned)s.first, s.second.c_str());
    return 0;
  }

  JobSpec job;
  job.echo_debug = debug;
  if (*demo) {
    job.image = DemoImage(48 * 64);  // 48 blocks, about 6.2 MiB
    job.features["Bad block handling type"] = 1;
    // One row per socket. The message below repeats these numbers as fixed text, with 0x20 and
    // 0x21 as 32 and 33, so the two must change together.
    const u32 bad_blocks[4][2] = {{3, 17}, {0x20, 0x21}, {5, 40}, {1, 2}};
    for (unsigned s = 0; s < 4; ++s) job.faults[s].bad_blocks.assign(bad_blocks[s], bad_blocks[s] + 2);
    std::cout << "Demo: 48-block image, \"Skip Bad Blocks\", four sockets with factory bad blocks "
                 "(socket 1: 3, 17; socket 2: 32, 33; socket 3: 5, 40; socket 4: 1, 2)\n";
    return RunAndReport(job, {});
  }

  struct stat st;
  if (stat(image_path.c_str(), &st) != 0) return Fail("cannot read the image file \"" + image_path + "\"");
  if (!S_ISREG(st.st_mode)) return Fail("cannot read the image file \"" + image_path + "\": not a file");
  std::ifstream f(image_path, std::ios::binary);
  if (!f) return Fail("cannot read the image file \"" + image_path + "\"");
  // Read in place, with room for the erased pages that may complete the last block: the one copy the job holds.
  const size_t block_bytes = (size_t)kPagesPerBlock * kPageBytes;
  // Rounds the size up to whole blocks of 135168 bytes: 100 pages are 211200 bytes and reserve
  // 270336, two blocks. With this capacity, appending the missing pages later need not move the
  // data.
  job.image.reserve(((size_t)st.st_size + block_bytes - 1) / block_bytes * block_bytes);
  job.image.resize((size_t)st.st_size);
  f.read(reinterpret_cast<char*>(job.image.data()), (std::streamsize)job.image.size());
  // The count is compared as well, because a file that shrank after stat would leave zero bytes
  // from resize at the end of the image.
  if (f.bad() || f.gcount() != (std::streamsize)job.image.size())
    return Fail("cannot read the image file \"" + image_path + "\"");
  std::string bad_image = CheckImage(job.image);
  if (!bad_image.empty()) return Fail("\"" + image_path + "\": " + bad_image);

  for (auto& kv : features) {
    size_t eq = kv.find('=');
    u32 v = 0;
    if (eq == std::string::npos || eq == 0) return Fail("--feature \"" + kv + "\": expected NAME=VALUE");
    if (!ParseNumber(kv.substr(eq + 1), &v))
      return Fail("--feature \"" + kv.substr(0, eq) + "\": \"" + kv.substr(eq + 1) + "\" is not a number");
    if (job.features.count(kv.substr(0, eq)))
      return Fail("--feature \"" + kv.substr(0, eq) + "\": given twice (a setting takes one value)");
    job.features[kv.substr(0, eq)] = v;
  }
  for (auto& kv : text_features) {
    // The first '=' splits, so the text may hold more of them: "A=b=c" gives the name A and the
    // text "b=c". Unlike a numeric value, the text may be empty.
    size_t eq = kv.find('=');
    if (eq == std::string::npos || eq == 0) return Fail("--text-feature \"" + kv + "\": expected NAME=TEXT");
    const std::string name = kv.substr(0, eq);
    if (job.text_features.count(name) || job.features.count(name))
      return Fail("--text-feature \"" + name + "\": given twice (a setting takes one value)");
    job.text_features[name] = kv.substr(eq + 1);
  }
  if (!ops.empty()) {
    // Given operations replace the default list rather than add to it, and they keep the order and
    // repeats of the command line.
    job.ops.clear();
    for (auto& o : ops) {
      if (o == "erase") job.ops.push_back(JobOp::Erase);
      else if (o == "blank" || o == "blankcheck") job.ops.push_back(JobOp::BlankCheck);
      else if (o == "program") job.ops.push_back(JobOp::Program);
      else if (o == "verify") job.ops.push_back(JobOp::Verify);
      else if (o == "read") job.ops.push_back(JobOp::Read);
      else return Fail("--op \"" + o + "\": unknown operation (erase, blank, program, verify, read)");
    }
  }
  // A read and --read-to must come together: two reads would write the same files, a read without
  // a path has nowhere to put its data, and a path without a read would go unused.
  const auto reads = std::count(job.ops.begin(), job.ops.end(), JobOp::Read);
  if (reads > 1) return Fail("--op read: one read a job (each writes the --read-to files)");
  if (reads == 1 && read_path.empty()) return Fail("--op read needs --read-to FILE for what it reads");
  if (reads == 0 && !read_path.empty()) return Fail("--read-to needs --op read");
  job.read_path = read_path;
  if (variant == "standard") job.variant = SimBoard::kStandard;
  else if (variant == "accelerated") job.variant = SimBoard::kAccelF116;
  else if (variant == "accelerated-f111") job.variant = SimBoard::kAccelF111;
  else if (variant == "quillfast") job.variant = SimBoard::kQuillF117;
  else if (variant == "quillfast-f112") job.variant = SimBoard::kQuillF112;
  else return Fail("--fpga \"" + variant + "\": unknown FPGA variant");
  job.sockets = sockets;

  // WORD runs over the main and spare areas, 0..1055, as 2112 bytes are 1056 words. MASK starts at
  // 1 because a mask of 0 would flip nothing.
  const Field kBlock{"BLOCK", 0, kDeviceBlocks - 1}, kPage{"PAGE", 0, kPagesPerBlock - 1},
      kWord{"WORD", 0, kPageWords - 1}, kMask{"MASK", 1, 0xFFFF};
  std::vector<std::string> warnings;
  std::string err;
  unsigned s = 0;
  std::vector<u32> n;
  // A fault on a socket above --sockets gives a warning, not an error. It is still stored, as the
  // faults array has four entries whatever number of sockets takes part.
  auto outside = [&](const std::string& opt, const std::string& arg, unsigned socket) {
    if (socket > job.sockets)
      warnings.push_back(opt + " " + arg + ": socket " + std::to_string(socket) + " does not take part (--sockets " +
                         std::to_string(job.sockets) + ")");
  };
  for (auto& b : bad) {
    if (!ParseSocketArg(b, {kBlock}, &s, &n, &err)) return Fail("--bad " + err);
    job.faults[s - 1].bad_blocks.push_back(n[0]);
    outside("--bad", b, s);
  }
  for (auto& b : prog_fail) {
    if (!ParseSocketArg(b, {kBlock, kPage}, &s, &n, &err)) return Fail("--prog-fail " + err);
    job.faults[s - 1].prog_fail.push_back({n[0], n[1]});
    outside("--prog-fail", b, s);
  }
  for (auto& b : erase_fail) {
    if (!ParseSocketArg(b, {kBlock}, &s, &n, &err)) return Fail("--erase-fail " + err);
    job.faults[s - 1].erase_fail.push_back(n[0]);
    outside("--erase-fail", b, s);
  }
  for (auto& b : flips) {
    if (!ParseSocketArg(b, {kBlock, kPage, kWord, kMask}, &s, &n, &err)) return Fail("--bit-flip " + err);
    job.faults[s - 1].bit_flips.push_back({n[0], n[1], n[2], (u16)n[3]});
    outside("--bit-flip", b, s);
  }
  for (unsigned w : wrong_id) {
    if (w < 1 || w > 4) return Fail("--wrong-id " + std::to_string(w) + ": socket must be 1..4");
    job.faults[w - 1].wrong_id = true;
    outside("--wrong-id", std::to_string(w), w);
  }
  for (unsigned e : empty) {
    if (e < 1 || e > 4) return Fail("--empty " + std::to_string(e) + ": socket must be 1..4");
    job.faults[e - 1].empty = true;
    outside("--empty", std::to_string(e), e);
  }
  // A socket without a device takes no other fault.
  for (unsigned e = 1; e <= 4; ++e) {
    const SocketFaults& f = job.faults[e - 1];
    const char* other = f.wrong_id ? "--wrong-id" : !f.bad_blocks.empty() ? "--bad" : !f.prog_fail.empty() ? "--prog-fail"
                        : !f.erase_fail.empty() ? "--erase-fail" : !f.bit_flips.empty() ? "--bit-flip" : nullptr;
    if (f.empty && other)
      return Fail("--empty " + std::to_string(e) + " and " + other + " on socket " + std::to_string(e) +
                  ": a socket without a device has no other fault");
  }
  if (!dump_dir.empty()) {
    // A folder that does not exist yet is accepted here, because RunAndReport makes it.
    if (stat(dump_dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
      return Fail("--dump-dir \"" + dump_dir + "\": not a folder");
    job.dump_dir = dump_dir;
  }
  // Counted before padding, for the note: 100 pages end inside block 1 (100 / 64) with 36 of its
  // 64 pages, and 28 erased pages complete it.
  const u32 pages = (u32)(job.image.size() / kPageBytes);
  const u32 padded = PadToWholeBlocks(job.image);
  if (padded)
    std::cout << "Note: the image ends inside block " << pages / kPagesPerBlock << " (" << pages % kPagesPerBlock
              << " of " << kPagesPerBlock << " pages); " << padded << " erased pages complete it\n";
  return RunAndReport(job, warnings);
}

}  // namespace

// A standard exception that gets this far, such as a failed allocation for a large image, becomes
// a message and status 2 instead of ending the process through std::terminate.
int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    return Fail(std::string("internal error: ") + e.what());
  }
}

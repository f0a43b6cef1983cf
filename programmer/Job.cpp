/*
 * Runs a programming job on a simulated board and turns what happened into a readable outcome.
 * RunJob sets up the board and its host, starts the module as a simulated OSE process, swaps
 * interface pointers with it by signal, and then drives power-up, the listed operations and
 * power-down through the returned object. The module reports back through the host's event log,
 * failure reports and socket states, which RunJob assigns to operations by index ranges and to
 * sockets by mask. PrintOutcome and DescribeFailure put the result into words. CheckImage and
 * PadToWholeBlocks are for the caller, as RunJob calls neither.
 */
#include "Job.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <time.h>

#include "BBSchemeRegistry.h"
#include "FlashAlg64.h"
#include "HostException.h"
#include "LM_Phapi.h"
#include "lm_alg.h"
#include "fpga/SimAddressMap.h"
#include "ose/SimOse.h"
#include "stdnand_ops.h"

const char* JobOpName(JobOp op) {
  switch (op) {
    case JobOp::Erase: return "erase";
    case JobOp::BlankCheck: return "blank check";
    case JobOp::Program: return "program";
    case JobOp::Verify: return "verify";
    case JobOp::Read: return "read";
    case JobOp::PowerUp: return "power-up";
    case JobOp::PowerDown: return "power-down";
  }
  return "?";
}

// An empty operation list passes if the sockets do. Warnings and output_error are not consulted,
// so a job whose file could not be written can still count as passed here.
bool JobOutcome::AllPassed(unsigned sockets) const {
  if (!ran || !error.empty() || interrupted) return false;
  for (auto& op : ops)
    if (!op.passed) return false;
  for (unsigned s = 0; s < sockets && s < 4; ++s)
    if (!socket_passed[s]) return false;
  return true;
}

// Returns the reason for a refusal, or an empty string when the image is acceptable. The
// whole-page check comes first, so the page count compared with the device is exact.
std::string CheckImage(const std::vector<u8>& image) {
  if (image.empty()) return "the image is empty";
  if (image.size() % kPageBytes != 0)
    return "the image size " + std::to_string(image.size()) + " is not a whole number of " +
           std::to_string(kPageBytes) + "-byte pages";
  if (image.size() / kPageBytes > kDevicePages)
    return "the image has " + std::to_string(image.size() / kPageBytes) + " pages, more than the device's " +
           std::to_string(kDevicePages);
  return "";
}

std::vector<std::pair<u32, std::string>> RegisteredSchemes() {
  std::vector<std::pair<u32, std::string>> out;
  for (int i = 0; i < BadBlockMgr::iNumBBQEntries; ++i) {
    BadBlockMgr::BB_QUERY_FN q = BadBlockMgr::BBQ_Ptrs[i];
    void* id = nullptr;
    const char* name = nullptr;
    // An entry that is null or does not answer both queries is left out, so the list can be
    // shorter than the table.
    if (!q || !q(BadBlockMgr::BB_QUERY_UNIQUE_ID, &id) || !BadBlockMgr::BBSchemeGetName(q, &name)) continue;
    out.emplace_back(BBSchemeIdOf(id), name ? name : "");
  }
  return out;
}

namespace {
using Clock = std::chrono::steady_clock;

// Counts the CPU time of all threads of the process. Only differences between two calls are used.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

std::string ResultText(OP_RESULT_E r) {
  switch (r) {
    case OP_PASS: return "pass";
    case OP_STOPPED: return "stopped";
    case OP_NOT_SUPPORTED: return "not supported";
    case OP_BLANK_FAIL: return "blank check failed";
    case OP_PROGRAM_FAIL: return "program failed";
    case OP_ERASE_FAIL: return "erase failed";
    case OP_VERIFY_FAIL: return "verify failed";
    case OP_READ_FAIL: return "read failed";
  }
  return "result " + std::to_string((unsigned)r);
}

// Strips line ends at the tail only; those inside the text stay.
std::string OneLine(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// The module's message for a raise: the image mark check raises with its state
// and posts what it found just before, so that line leads.
std::string RaiseText(const HostException& e, const std::vector<std::string>& event_log) {
  std::string s = "the module raised error " + std::to_string(e.code) + " (" + e.file + " line " +
                  std::to_string(e.line) + ")";
  std::string msg = OneLine(e.message);
  const std::string mark = "Datafile has invalid bad block mark";
  // 13 is the length of the compared prefix. The log is searched from its end, so the latest mark
  // line is taken, and the original message follows it in parentheses. Without such a line the
  // message stays as it was.
  if (msg.compare(0, 13, "m_DataWidth =") == 0)
    for (auto l = event_log.rbegin(); l != event_log.rend(); ++l)
      if (l->compare(0, mark.size(), mark) == 0) {
        msg = OneLine(*l) + " (" + msg + ")";
        break;
      }
  if (!msg.empty()) s += ": " + msg;
  return s;
}

void ApplyFaults(SimNandDevice& dev, const SocketFaults& f) {
  for (u32 b : f.bad_blocks) dev.SetBadBlock(b, 0, 0x0000);
  for (auto& pf : f.prog_fail) dev.InjectProgramFail(pf.first, pf.second);
  for (u32 b : f.erase_fail) dev.InjectEraseFail(b);
  for (auto& fl : f.bit_flips) dev.InjectReadBitFlip(fl.block, fl.page, fl.word, fl.mask);
  if (f.wrong_id) dev.SetDeviceIdFault(0x00);
}

unsigned SocketBitsOfMask(u32 mask) {  // bit i (or time-out bit 4 + i) = DUT i + 1 = socket 4 - i
  unsigned bits = 0;
  // Mask 0x21 has the failure bit of DUT 1 and the time-out bit of DUT 2, which gives bits 3 and
  // 2, or 0xC: sockets 4 and 3. In the result bit s - 1 stands for socket s, the form used by all
  // socket sets in RunJob.
  for (unsigned i = 0; i < 4; ++i)
    if (mask & ((1u << i) | (0x10u << i))) bits |= 1u << (3 - i);
  return bits;
}

// Bits 0x5 give "sockets 1, 3" and 0x4 gives "socket 3". Callers test for an empty set first, as
// that would leave the word without a number.
std::string SocketList(unsigned bits) {
  std::string s;
  unsigned n = 0;
  for (unsigned k = 0; k < 4; ++k)
    if (bits & (1u << k)) s += (n++ ? ", " : "") + std::to_string(k + 1);
  return (n == 1 ? "socket " : "sockets ") + s;
}

bool Stopped(const JobSpec& job) { return job.stop && *job.stop; }

// Writes `bytes` to `path` under a temporary name, renamed when complete; false and
// why on any failure. A stop leaves neither file.
bool WriteAll(const JobSpec& job, const std::string& path, const u8* bytes, size_t n, JobOutcome& out) {
  // The final name appears only through the rename, so a reader never finds a half-written file
  // under it.
  const std::string part = path + ".part";
  bool ok = false;
  {
    std::ofstream f(part, std::ios::binary | std::ios::trunc);
    // Writing in pieces of 1 MiB lets a stop request take effect within a large file.
    const size_t kChunk = 1u << 20;
    for (size_t at = 0; f && at < n && !Stopped(job); at += kChunk)
      f.write(reinterpret_cast<const char*>(bytes + at), (std::streamsize)std::min(kChunk, n - at));
    // Closing flushes the last data, and a failure there sets the stream's error state, which the
    // next line tests before it renames.
    if (f) f.close();
    ok = f && !Stopped(job) && std::rename(part.c_str(), path.c_str()) == 0;
  }
  if (!ok) {
    std::remove(part.c_str());
    // The first error is kept, and a stop is not recorded as an error.
    if (!Stopped(job) && out.output_error.empty()) out.output_error = "cannot write " + path;
    return false;
  }
  // RunJob deletes the files in this list when the job turns out to be stopped.
  out.written.push_back(path);
  return true;
}

// Writes each socket's device in the image's page layout (each 16-bit word high byte first).
bool Dump(SimBoard& board, const JobSpec& job, JobOutcome& out) {
  // The geometry of DUT 0 is used for every socket.
  const SimNandGeometry& g = board.Dut(0).Geometry();
  std::vector<u8> flash;
  for (unsigned s = 1; s <= job.sockets; ++s) {
    if (job.faults[s - 1].empty) continue;
    SimNandDevice& dev = board.Socket(s);
    // Clearing keeps the allocation, so later sockets reuse the memory of the first.
    flash.clear();
    for (u32 b = 0; b < g.blocks; ++b)
      for (u32 p = 0; p < g.pages_per_block; ++p)
        for (u16 w : dev.PageData(b, p)) {
          flash.push_back((u8)(w >> 8));
          flash.push_back((u8)w);
        }
    if (!WriteAll(job, job.dump_dir + "/socket" + std::to_string(s) + ".bin", flash.data(), flash.size(), out))
      return false;
  }
  return true;
}

// A window from logical block 0 over memory of the host's.
ImagePageInfo WindowOver(std::vector<u8>& mem, u32 blocks, u32 xfer_mode) {
  // The window points into mem, which must neither be resized nor destroyed while the window is in
  // use. The end pointer designates the last byte itself, not the one after it. Empty memory gives
  // two null pointers, as for a window made when there is no image data to pass.
  ImagePageInfo info{};
  info.beg_data_p = mem.empty() ? nullptr : mem.data();
  info.end_data_p = mem.empty() ? nullptr : mem.data() + mem.size() - 1;
  info.beg_sector = 0;
  info.num_sectors = blocks;
  info.image_offs64 = 0;
  info.xfer_mode = xfer_mode;
  return info;
}

// The host's choice of the DUT the single-socket data port reads; returns register 5 as it was.
u32 SelectReadDut(SimFpga& fpga, unsigned dut) {
  // Register 6 takes the DUT index 0 to 3 in bits 8 and 9, so DUT 2 gives 0x200 there, and its
  // other bits are kept. The caller writes the returned value back to register 5 after the read;
  // register 6 keeps the selection.
  const u32 reg5 = fpga.Peek(simmap::Reg(5), 2);
  fpga.Poke(simmap::Reg(5), reg5 | 0x200u, 2);
  fpga.Poke(simmap::Reg(6), (fpga.Peek(simmap::Reg(6), 2) & ~0x300u) | (dut << 8), 2);
  return reg5;
}
}  // namespace

// Appends 0xFF, the erased state of NAND flash, and returns the number of pages added. With 64
// pages to a block, an image of 70 pages has a tail of 6 and grows by 58. The count is exact only
// for an image of whole pages. An empty image has no tail and stays empty.
u32 PadToWholeBlocks(std::vector<u8>& image) {
  const size_t block_bytes = (size_t)kPagesPerBlock * kPageBytes;
  const size_t tail = image.size() % block_bytes;
  if (tail == 0) return 0;
  image.resize(image.size() + block_bytes - tail, 0xFF);
  return (u32)((block_bytes - tail) / kPageBytes);
}

std::string ReadFileOf(const std::string& path, unsigned socket) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot counts as the start of an extension only inside the file name and not as its first
  // character. For socket 2, "out/img.bin" becomes "out/img-socket2.bin", while "out.d/img" and
  // "out/.bin" get the tag at their end.
  const bool has_ext = dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  const std::string tag = "-socket" + std::to_string(socket);
  return has_ext ? path.substr(0, dot) + tag + path.substr(dot) : path + tag;
}

// Names the files of all four sockets whatever the job's socket count, operations or empty
// sockets, so the list also covers what an earlier, larger job left under the same paths.
std::vector<std::string> StaleFilesOf(const JobSpec& job) {
  std::vector<std::string> files;
  for (unsigned s = 1; s <= 4; ++s) {
    if (!job.dump_dir.empty()) files.push_back(job.dump_dir + "/socket" + std::to_string(s) + ".bin");
    if (!job.read_path.empty()) files.push_back(ReadFileOf(job.read_path, s));
  }
  return files;
}

// Lists only what this job can write. The names and the skipping of empty sockets must stay in
// step with Dump and with the reads in RunJob.
std::vector<std::string> OutputFilesOf(const JobSpec& job) {
  std::vector<std::string> files;
  bool reads = false;
  for (JobOp op : job.ops) reads |= op == JobOp::Read;
  for (unsigned s = 1; s <= job.sockets; ++s) {
    if (job.faults[s - 1].empty) continue;
    if (!job.dump_dir.empty()) files.push_back(job.dump_dir + "/socket" + std::to_string(s) + ".bin");
    if (reads && !job.read_path.empty()) files.push_back(ReadFileOf(job.read_path, s));
  }
  return files;
}

namespace {
std::string Hex(u32 v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", (unsigned)v);
  return b;
}

std::string At(u32 block, u32 page) { return "block " + std::to_string(block) + ", page " + std::to_string(page); }

// What the power-down scan posted for the blocks whose marks changed on `socket`.
std::string ChangedBlocks(const std::vector<std::string>& event_log, unsigned socket) {
  // Socket 1 is bit 3 and socket 4 is bit 0.
  const u32 bit = 1u << (4 - socket);  // socket index bits, as in the failure masks
  std::string list;
  for (const std::string& l : event_log) {
    int block = 0;
    unsigned was = 0, now = 0;
    // The format must match the posted line word for word; a line that does not yield all three
    // numbers is passed over.
    if (std::sscanf(l.c_str(), "Inconsistent Bad Block Info: Block %d was 0x%X, now it's 0x%X", &block, &was, &now) != 3)
      continue;
    // A set bit means bad. For socket 1, was 0x8 and now 0x0 differ in bit 3 and read "was bad,
    // now reads good".
    if (!((was ^ now) & bit)) continue;
    list += (list.empty() ? "" : ", ") + std::string("block ") + std::to_string(block) +
            (was & bit ? " was bad, now reads good" : " was good, now reads bad");
  }
  return list;
}

// Settings the engine reads, and those every scheme reads: the rest a scheme asked for are its own.
bool CommonSetting(const std::string& name) {
  // Used only to filter the warning about a program that wrote no page: a name in this set is not
  // offered there as a setting the scheme missed. The set is built once, at the first call.
  static const std::set<std::string> kNames = {
      "Debug Messages in Eventlog", "Error bits allowed per sector", "sector structure for error bits",
      "BB: max allowed", "BB: mark position", "BB: mark mask", "Bad block handling type",
      "Required good block area: Start block", "Required good block area: Number of blocks", "Spare area",
      "Check BB Marker In DataFile", "Error bits allowed in one page", "Force OTP Blank Check", "Fill00 to Initial BB",
      "Verify After Programming", "Verify Level", "Skip Free Pages", "Skip Last Free Space", "bad block detection",
      "forcely close safety ID check", "Hardware ECC", "Disable Quillfast", "extra ID: check extra IDs",
      "Fill bad block with zero", "Bad Block Flag Type", "Special BB flag"};
  return kNames.count(name) != 0;
}

// Names in order, those that differ only in their first number as one ("Partition N Start" (N = 0 to 15)).
std::string SettingList(const std::vector<std::string>& names) {
  std::vector<std::string> patterns;
  std::map<std::string, std::vector<unsigned long>> numbers;
  for (const std::string& n : names) {
    // Only the first run of digits becomes N; digits further on stay part of the pattern.
    // "Partition 0 Start" and "Partition 1 Start" therefore share one entry, which keeps the place
    // of the first name seen.
    const size_t d = n.find_first_of("0123456789");
    std::string pattern = n;
    if (d != std::string::npos) {
      const size_t e = n.find_first_not_of("0123456789", d);
      pattern = n.substr(0, d) + "N" + (e == std::string::npos ? "" : n.substr(e));
      numbers[pattern].push_back(std::stoul(n.substr(d, e == std::string::npos ? std::string::npos : e - d)));
    }
    if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) patterns.push_back(pattern);
  }
  std::string out;
  for (const std::string& p : patterns) {
    if (!out.empty()) out += ", ";
    auto it = numbers.find(p);
    if (it == numbers.end()) {
      out += "\"" + p + "\"";
    } else if (it->second.size() == 1) {
      std::string one = p;
      one.replace(one.find('N'), 1, std::to_string(it->second[0]));
      out += "\"" + one + "\"";
    } else {
      out += "\"" + p + "\" (N = " + std::to_string(it->second.front()) + " to " + std::to_string(it->second.back()) + ")";
    }
  }
  return out;
}

// The mark words of the pages the scheme programs from the image, checked as the module's
// program checks them, before any operation; the scheme's page data are read, not copied.
void CheckImageMarks(StdNand& e, const std::vector<u8>& image, u32 capacity) {
  if (!e.m_bCheckBBMarkInDataFile || image.empty()) return;
  // A partial block at the end is not checked, and neither are blocks beyond the capacity.
  const u32 blocks = std::min((u32)(image.size() / ((size_t)kPagesPerBlock * kPageBytes)), capacity);
  ImagePageInfo info{};
  info.beg_data_p = const_cast<u8*>(image.data());
  info.end_data_p = info.beg_data_p + image.size() - 1;
  info.num_sectors = blocks;
  for (u32 b = 0; b < blocks; ++b) {
    // A block switched off in the host's table is skipped. That table is indexed with the engine's
    // offset added, while the image is indexed without it.
    if (!e.m_flash_api_p->BlockEnableGet(1, b + (u32)e.m_BlockEnableOffset)) continue;
    const int n = e.GetBBMarkPages((int)b);
    for (int j = 0; j < n; ++j) {
      const int p = e.GetRealBBMarkPage((int)b, j);
      // The scheme may name a page outside the block, which has no image data to look up.
      if (p < 0 || (u32)p >= kPagesPerBlock) continue;
      StdNandImagePage pg = StdNandImagePageGet(e, info, b, (u32)p);
      if (pg.mask == 0) continue;
      // A bad mark raises through the host, and RunJob turns the exception into a refusal.
      e.CheckImageBadBlkmark(pg.words, pg.pages, pg.mode, b, (u32)p, StdNandImageMarkTable(e, pg.words));
    }
  }
}

// Image data past the blocks the scheme programs: the module's own check of the
// whole image as one window, raised before the job.
void CheckCapacity(StdNand& e, const std::vector<u8>& image) {
  if (image.empty()) return;
  ImagePageInfo info{};
  info.beg_data_p = const_cast<u8*>(image.data());
  info.end_data_p = info.beg_data_p + image.size() - 1;
  info.num_sectors = (u32)(image.size() / ((size_t)kPagesPerBlock * kPageBytes));
  StdNandCheckImageFits(e, info, StdNandStandardPath(e) ? (u32)e.m_BlockEnableOffset : 0);
}
}  // namespace

std::string DescribeFailure(const SimHost::FailReport& r, JobOp phase, JobPath path, unsigned socket,
                            const std::vector<std::string>& event_log) {
  // A report's address is the block number times 4096 plus a page or word part: 0x5003 is block 5,
  // low part 3.
  const u32 a = r.address, b = a >> 12, low = a & 0xFFF;
  const std::string status = "the status read did not show ready without failure (status compare " + Hex(r.value) + ")";
  // The operation in words: the scans are named by when they ran.
  std::string what = phase == JobOp::PowerUp ? (r.op == AlgorithmTypes::IDCHECK ? "ID check" : "power-up scan")
                     : phase == JobOp::PowerDown ? "power-down scan"
                                                 : JobOpName(phase);
  // The engine's reports of each operation; any other comes from the scheme, with its own codes.
  bool engine = false;
  // A report counts as the engine's own only when its code fits the phase it came in. Otherwise
  // its address and value may mean something private to the scheme, so they are not put into words
  // and appear only in the raw numbers at the end.
  switch (r.op) {
    case AlgorithmTypes::IDCHECK: engine = phase == JobOp::PowerUp; break;
    case AlgorithmTypes::BLANKCHECK: engine = phase == JobOp::BlankCheck; break;
    case AlgorithmTypes::ERASE: engine = phase == JobOp::Erase; break;
    case AlgorithmTypes::PROGRAM: engine = phase == JobOp::Program; break;
    // Programming can include a verify, so this code is also expected in the program phase.
    case AlgorithmTypes::VERIFY: engine = phase == JobOp::Verify || phase == JobOp::Program; break;
    case AlgorithmTypes::READ:  // a scheme reports its scan findings at address 0
      engine = r.value == 0 && (a != 0 || phase != JobOp::PowerUp);
      break;
    case AlgorithmTypes::BADBLOCKINFO: engine = phase == JobOp::PowerUp || phase == JobOp::PowerDown; break;
    default: break;
  }
  std::string text;
  if (!engine) {
    text = "the scheme took the socket out of the job";
  } else if (r.op == AlgorithmTypes::IDCHECK) {
    // Addresses 0xED00 to 0xEDFF carry the index of an extra ID byte: 0xED02 is byte 2.
    text = a >= 0xED00 && a < 0xEE00 ? "extra ID byte " + std::to_string(a - 0xED00) + " is not the expected " + Hex(r.value)
                                     : "the device answered an ID other than the expected " + Hex(r.value);
  } else if (r.op == AlgorithmTypes::BLANKCHECK) {
    text = path == JobPath::Standard ? "block " + std::to_string(b) + ", page + word " + std::to_string(low) +
                                           " (the page number plus the index of its first word that is not 0xFFFF)"
                                     : At(b, low) + " holds a word that is not 0xFFFF";
  } else if (r.op == AlgorithmTypes::ERASE) {
    text = (path == JobPath::WholeDevice ? "device block " : "block ") + std::to_string(b) + ": " + status;
  } else if (r.op == AlgorithmTypes::PROGRAM) {
    // Outside Quillfast, a status failure is found after the address has moved on, so the page
    // named is the one before it: 0x7005 is page 4 of block 7. On the standard path 0x7000 points
    // at the block programmed before block 7, whose number is not known here; on the other path it
    // is page 0 of block 7 itself.
    if (path == JobPath::Quillfast)
      text = At(b, low) + ": the state machine's status showed a failure";
    else if (path == JobPath::Standard && a == 0)
      text = "the last page the pass programmed (reported at address 0): " + status;
    else if (path == JobPath::Standard && low == 0)
      text = "the last page of the block programmed before block " + std::to_string(b) + " (reported at " +
             At(b, 0) + "): " + status;
    else if (low == 0)
      text = At(b, 0) + ": " + status;
    else if (low == kPagesPerBlock)
      text = At(b, low - 1) + " (the block's last page, reported as page " + std::to_string(low) + "): " + status;
    else
      text = At(b, low - 1) + " (reported at page " + std::to_string(low) + "): " + status;
  } else if (r.op == AlgorithmTypes::VERIFY) {
    text = At(b, low) + " does not read back as the image";
  } else if (r.op == AlgorithmTypes::BADBLOCKINFO) {
    text = "the scheme's reading of the bad-block marks met an error";
  } else if (phase == JobOp::PowerDown && a == 0) {  // READ
    // At power-down a READ report at address 0 means changed marks, not a time-out, so this case
    // must be tested before the general one for address 0.
    const std::string changed = ChangedBlocks(event_log, socket);
    text = "the bad-block marks differ from the power-up scan" + (changed.empty() ? "" : ": " + changed);
  } else if (a == 0) {
    text = "the device stayed busy (time-out)";
  } else {
    text = "the device stayed busy at " + At(b, low) + " (time-out)";
  }
  // The raw numbers always follow the wording, so a report can be checked against the module's own
  // codes.
  char raw[80];
  std::snprintf(raw, sizeof raw, " [operation %u, address 0x%08X, value 0x%X]", (unsigned)r.op, (unsigned)a,
                (unsigned)r.value);
  return what + " failed: " + text + raw;
}

namespace {
// Power-up and power-down have no times, because RunJob measures only the operations between them.
std::string OpLine(const OpOutcome& op) {
  char line[200];
  if (op.op == JobOp::PowerUp || op.op == JobOp::PowerDown)
    std::snprintf(line, sizeof line, "  %-12s %s\n", JobOpName(op.op), op.result.c_str());
  else
    std::snprintf(line, sizeof line, "  %-12s %-24s wall %9.1f ms   device %9.1f ms\n", JobOpName(op.op),
                  op.result.c_str(), op.wall_ms, op.device_ms);
  return line;
}
}  // namespace

// Each stage that can raise leaves enough state for the catch block at the end to close the
// operation under way and to power down. After that, the signal exchange, the per-socket
// evaluation and the warnings run for failed and completed jobs alike; only a failed start-up
// exchange returns early.
JobOutcome RunJob(const JobSpec& job) {
  JobOutcome out;
  SimBoardConfig cfg = SimBoard::ConfigFor(job.variant);
  cfg.register_host = false;  // the module registers the host itself in the signal exchange
  // A socket that is empty or lies beyond the job's count gets no device.
  cfg.present_duts = 0;
  for (unsigned s = 1; s <= 4; ++s)
    if (s <= job.sockets && !job.faults[s - 1].empty) cfg.present_duts |= SimHost::DutBitOfSocket(s);
  SimBoard board(cfg);
  if (board.Debug()) board.Debug()->SetEcho(job.echo_debug);
  SimBoardHost& host = board.Host();
  // The host keeps a pointer into the job, so the job must outlive the board.
  host.image_view = &job.image;  // the stream source of the fast pipeline, not copied
  // Parameter 18 is the user image size as decimal text.
  host.params[18] = std::to_string(job.image.size());
  for (auto& f : job.features) host.sf_values[f.first] = f.second;
  for (auto& f : job.text_features) host.sf_strings[f.first] = f.second;
  for (unsigned s = 1; s <= 4; ++s) {
    if (s > job.sockets) host.SocketStateSet(4, s);
    else ApplyFaults(board.Socket(s), job.faults[s - 1]);
  }
  // Rounds up to whole blocks: with 64 pages to a block, 65 pages make 2 blocks.
  out.image_blocks = (u32)((job.image.size() / kPageBytes + kPagesPerBlock - 1) / kPagesPerBlock);

  // Each operation's line as it ends, and a progress line in between.
  bool header = false, progress_shown = false;
  auto live_line = [&](const OpOutcome& oc) {
    if (!job.live) return;
    // Returns to the start of the line and erases it, so no rest of a longer progress line stays
    // behind the result.
    if (progress_shown) *job.live << "\r\033[K";
    progress_shown = false;
    if (!header) *job.live << "Operations:\n";
    header = true;
    *job.live << OpLine(oc) << std::flush;
  };
  // The operation the progress display refers to; null between operations, when nothing is shown
  // and the block count is 0.
  OpOutcome* current = nullptr;
  u32 calls = 0, extra_calls = 0;  // stop requests asked in the operation; those before its first block
  Clock::time_point last_progress;
  // Progress is derived from the module's stop checks, taken as one per block after the extra
  // ones. 6 checks with 1 extra make 5 blocks. The count is capped at the operation's total.
  auto done_blocks = [&]() {
    const u32 n = calls > extra_calls ? calls - extra_calls : 0;
    return std::min(n, current ? current->blocks_to_do : 0);
  };
  host.on_sys_evt = [&]() -> int {
    // A check answered with a stop is not counted, so the count covers only the blocks the module
    // was allowed to go on with.
    if (Stopped(job)) {
      out.interrupted = true;
      return 1;
    }
    ++calls;
    if (current && job.progress && job.live && Clock::now() - last_progress > std::chrono::milliseconds(200)) {
      last_progress = Clock::now();
      char line[120];
      std::snprintf(line, sizeof line, "\r  %-12s block %u of %u", JobOpName(current->op), (unsigned)done_blocks(),
                    (unsigned)current->blocks_to_do);
      *job.live << line << std::flush;
      progress_shown = true;
    }
    return 0;
  };

  // Declared after the board, so it is destroyed first, while the host object the module works
  // with still exists.
  SimOse ose;
  SimOsePeer peer(ose);
  PROCESS proc = ose.Start(lm_alg_main);
  // The pointer travels untyped, so it must be converted to the ProgAPI base here; the receiver
  // cannot adjust it later.
  peer.SendPtr(proc, ALG_SIG_API_EXCHANGE, static_cast<ProgAPI*>(&host));
  auto reply = peer.Receive(std::chrono::seconds(10), {ALG_SIG_API_EXCHANGE});
  // No answer within 10 seconds and an answer with a null pointer are both refusals. A raise
  // recorded by the host explains the cause better than the silence, so it is preferred.
  if (!reply || !reply->Ptr()) {
    out.refused = true;
    out.error = host.raises.empty() ? "the module did not answer the start-up exchange"
                                    : "the module raised error " + std::to_string(host.raises[0].code) +
                                          " during start-up: " + OneLine(host.raises[0].message);
    out.event_log = host.evt_log;
    return out;
  }
  KVAlgorithm* kv = static_cast<KVAlgorithm*>(reply->Ptr());
  out.ran = true;
  // The pointer is taken back to the type that was sent before it is cast down the hierarchy, so
  // that each step can adjust the address.
  FlashAlg64* alg = static_cast<FlashAlg64*>(static_cast<FlashAlg*>(kv));
  AlgImagePaging* paging = alg;
  // Null when the algorithm is not built on StdNand. Such a job skips the capacity and mark
  // checks, takes the image's block count as its capacity and is treated as the standard path.
  StdNand* engine = dynamic_cast<StdNand*>(alg);

  const u32 blocks = out.image_blocks;
  const u16 fpga = SimBoard::ConfigFor(job.variant).fpga_version;
  const u32 xfer_mode = fpga == 0xF117 || fpga == 0xF112 ? 4 : 0;
  // Window memory of the host's own: the fast pipeline may write into it, the image stays as given.
  std::vector<u8> window;

  auto device_ms = [&]() {
    u64 slowest = 0;
    // The largest of the four device times, not their sum.
    for (unsigned i = 0; i < 4; ++i) slowest = std::max(slowest, board.Dut(i).DeviceTimeNs());
    return (double)slowest / 1e6;
  };
  auto reset_time = [&]() {
    for (unsigned i = 0; i < 4; ++i) board.Dut(i).ResetCounters();
  };
  // Computed afresh on every call, since the module can drop sockets in the middle of an
  // operation.
  auto enabled = [&]() {
    unsigned bits = 0;
    for (unsigned s = 1; s <= job.sockets; ++s)
      if (host.SocketState(s) == 1) bits |= 1u << (s - 1);
    return bits;
  };
  // Sockets that failed since report `first` or were dropped since `before`.
  auto failed_since = [&](size_t first, unsigned before) {
    // A socket can leave the job without a report, or be reported and stay enabled, so both
    // sources are joined. The final mask removes bits of sockets outside the job; for 2 sockets it
    // is 0x3.
    unsigned bits = before & ~enabled();
    for (size_t i = first; i < host.fail_reports.size(); ++i) bits |= SocketBitsOfMask(host.fail_reports[i].mask);
    return bits & ((1u << job.sockets) - 1);
  };
  // Each enabled socket's device read through the single-socket port into a buffer of the host's.
  auto read_sockets = [&](OpOutcome& oc) {
    // Only a stop ends the loop. After any other failure the remaining sockets are still read, and
    // a later pass does not hide the failure, since the result is set only when a read did not
    // pass.
    OP_RESULT_E all = OP_PASS;
    std::vector<u8> buf;
    for (unsigned s = 1; s <= job.sockets && all != OP_STOPPED; ++s) {
      if (host.SocketState(s) != 1) continue;
      // Starts as erased flash, so a page the module leaves out reads as 0xFF and not as data of
      // the socket before.
      buf.assign((size_t)blocks * kPagesPerBlock * kPageBytes, 0xFF);
      ImagePageInfo info = WindowOver(buf, blocks, 0);
      // Socket 1 is DUT index 3 and socket 4 is index 0.
      const u32 reg5 = SelectReadDut(board.Fpga(), 4 - s);
      OP_RESULT_E r = paging->Read(info);
      board.Fpga().Poke(simmap::Reg(5), reg5, 2);
      if (r != OP_PASS) {
        if (r != OP_STOPPED) {
          oc.failed |= 1u << (s - 1);
          out.socket_notes[s - 1].push_back(ResultText(r));
        }
        all = r;
        continue;
      }
      // After the first write error the devices are still read, but no further file is tried.
      if (!job.read_path.empty() && out.output_error.empty())
        WriteAll(job, ReadFileOf(job.read_path, s), buf.data(), buf.size(), out);
    }
    return all;
  };
  auto finish = [&](OpOutcome& oc, OP_RESULT_E r, size_t first_report, unsigned before) {
    oc.failed |= failed_since(first_report, before);
    if (r != OP_PASS && r != OP_STOPPED && oc.failed == 0) {
      // A failure that names no socket fails every socket the operation ran on.
      oc.failed = before;
      for (unsigned s = 1; s <= job.sockets; ++s)
        if (before & (1u << (s - 1))) out.socket_notes[s - 1].push_back(std::string(JobOpName(oc.op)) + ": " + ResultText(r));
    }
    // The module can return a pass although it dropped a socket on the way, so both conditions are
    // needed.
    oc.passed = r == OP_PASS && oc.failed == 0;
    oc.stopped = r == OP_STOPPED;
    oc.blocks_done = r == OP_PASS ? oc.blocks_to_do : done_blocks();
    oc.result = r == OP_PASS ? (oc.failed ? "fail" : "pass") : ResultText(r);
    if (oc.stopped)
      oc.result += " at block " + std::to_string(oc.blocks_done) + " of " + std::to_string(oc.blocks_to_do);
    if (oc.failed) oc.result += " (" + SocketList(oc.failed) + ")";
  };
  // An operation ended, its line printed and its reports noted.
  auto end_op = [&](OpOutcome& oc) {
    // The reports from first_report up to, but not including, end_report belong to this operation.
    // PrintOutcome and the block counts below rely on that range.
    oc.end_report = host.fail_reports.size();
    current = nullptr;
    live_line(oc);
  };
  // Works out from outside which way the module will take. The answer sets the block total and the
  // number of extra stop checks, and it decides how failure addresses are read. The whole-device
  // erase is tested first, because it applies whichever path the other operations use.
  auto path_of = [&](JobOp op) {
    if (op == JobOp::Erase && engine && !(engine->m_devparms_p->flags3 & 0x1u) && !engine->m_bb_mgr_p->NeedBBMStyleErase())
      return JobPath::WholeDevice;
    if (!engine || StdNandStandardPath(*engine) || op == JobOp::Read) return JobPath::Standard;
    if ((op == JobOp::Program || op == JobOp::Verify) && xfer_mode == 4 &&
        paging->IsSupported(AlgorithmTypes::ALG_SUPPORT_QF, nullptr))
      return JobPath::Quillfast;
    return JobPath::StateMachine;
  };

  // Declared outside the try block, so that the handler can complete the operation that raised.
  size_t first_report = 0;
  unsigned before = 0;
  bool in_op = false, powered = false;
  OpOutcome oc;
  Clock::time_point t0;
  double cpu0 = 0;
  try {
    try {
      kv->Initialize();
    } catch (const HostException&) {
      out.refused = true;
      throw;
    }
    reset_time();
    before = enabled();
    current = &out.power_up;
    // Set before the call, so a raise halfway through power-up still leads to a power-down.
    powered = true;
    kv->PowerUp();
    // The call gives no result of its own; failures show only in the reports and in dropped
    // sockets.
    finish(out.power_up, OP_PASS, 0, before);
    end_op(out.power_up);
    out.capacity = engine ? engine->m_bb_mgr_p->NumBlocksProgGet() : blocks;
    const u32 to_program = std::min(blocks, out.capacity);
    if (engine) {
      // Both checks run before the first operation, so an unsuitable image is refused before a
      // listed erase or program can change a device.
      try {
        CheckCapacity(*engine, job.image);
        CheckImageMarks(*engine, job.image, out.capacity);
      } catch (const HostException&) {
        out.refused = true;
        throw;
      }
    }
    for (JobOp op : job.ops) {
      if (Stopped(job)) {
        out.interrupted = true;
        break;
      }
      oc = OpOutcome{op, "", false, 0};
      oc.ran = true;
      oc.path = path_of(op);
      // The total depends on the operation. A read handles the sockets one after another, so 10
      // image blocks on 3 enabled sockets make 30.
      oc.blocks_to_do = oc.path == JobPath::WholeDevice ? (engine ? engine->m_DevBlocks : kDeviceBlocks)
                        : op == JobOp::BlankCheck || op == JobOp::Erase ? out.capacity
                        : op == JobOp::Read       ? blocks * (unsigned)__builtin_popcount(enabled())
                                                  : to_program;
      calls = 0;
      extra_calls = oc.path == JobPath::StateMachine || oc.path == JobPath::Quillfast ? 1 : 0;
      current = &oc;
      in_op = true;
      reset_time();
      first_report = host.fail_reports.size();
      oc.first_report = first_report;
      before = enabled();
      oc.took_part = before;
      // Other operations get an empty window, because the buffer is released after each operation.
      if (op == JobOp::Program || op == JobOp::Verify) window = job.image;
      ImagePageInfo info = WindowOver(window, blocks, xfer_mode);
      t0 = Clock::now();
      cpu0 = CpuMs();
      OP_RESULT_E r = OP_PASS;
      switch (op) {
        case JobOp::Erase: r = alg->Erase(); break;
        case JobOp::BlankCheck: r = alg->BlankCheck(); break;
        // The first word of the host's operation record must be set before the call, as the module
        // can read it through CurrentOpGet. It goes back to 0 afterwards, and the handler does the
        // same after a raise.
        case JobOp::Program: host.current_op[0] = 3; r = paging->Program(info); break;
        case JobOp::Verify: host.current_op[0] = 5; r = paging->Verify(info); break;
        case JobOp::Read: host.current_op[0] = 13; r = read_sockets(oc); break;
        default: break;
      }
      host.current_op[0] = 0;
      oc.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      oc.cpu_ms = CpuMs() - cpu0;
      oc.device_ms = device_ms();
      // Swapping with an empty vector gives the memory back, which clear() would not be bound to
      // do.
      std::vector<u8>().swap(window);
      finish(oc, r, first_report, before);
      for (unsigned s = 1; s <= job.sockets; ++s) {
        const SimNandStats& st = board.Socket(s).Stats();
        // Records whether the operation reached the device at all; a socket it did not reach is
        // left out of the programmed and verified counts.
        if (op == JobOp::Program ? st.page_programs : st.page_loads) oc.touched |= 1u << (s - 1);
      }
      if (op == JobOp::Program && r == OP_PASS && before && !oc.touched) out.programmed_nothing = true;
      end_op(oc);
      out.ops.push_back(oc);
      // Reset only after the outcome is stored, so a raise in a later stage does not add this
      // operation a second time.
      in_op = false;
      if (r == OP_STOPPED) break;
    }
    out.power_down.first_report = host.fail_reports.size();
    before = enabled();
    current = &out.power_down;
    // Cleared before the call, so a raise in the power-down does not cause a second one in the
    // handler.
    powered = false;
    kv->PowerDown();
    finish(out.power_down, OP_PASS, out.power_down.first_report, before);
    if (out.interrupted) out.power_down.result += " (no bad-block scan: the job was stopped)";
    end_op(out.power_down);
  } catch (const HostException& e) {
    out.error = RaiseText(e, host.evt_log);
    if (in_op) {  // the operation the raise ended
      host.current_op[0] = 0;
      oc.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      oc.cpu_ms = CpuMs() - cpu0;
      oc.device_ms = device_ms();
      oc.failed |= failed_since(first_report, before);
      oc.blocks_done = done_blocks() > 0 ? done_blocks() - 1 : 0;  // the block it raised in is not done
      oc.result = "error " + std::to_string(e.code);
      if (oc.failed) oc.result += " (" + SocketList(oc.failed) + " failed)";
      end_op(oc);
      out.ops.push_back(oc);
    } else if (!out.refused && out.power_up.result.empty()) {
      out.power_up.result = "error " + std::to_string(e.code);
      end_op(out.power_up);
    } else if (!powered && current == &out.power_down) {
      out.power_down.result = "error " + std::to_string(e.code);
      end_op(out.power_down);
    }
    if (powered) {  // the devices are powered down after a refusal or an error all the same
      // A second raise here is dropped, so the first error stays the one reported.
      try {
        kv->PowerDown();
      } catch (const HostException&) {
      }
    }
  }
  current = nullptr;
  // The hook refers to local variables and is no longer wanted once the operations are over.
  host.on_sys_evt = nullptr;

  // The log and the reports are copied after this exchange, so they include what the module posts
  // while it shuts down.
  peer.Send(proc, ALG_SIG_DESTRUCT);
  peer.Receive(std::chrono::seconds(10), {ALG_SIG_DESTRUCT});

  out.event_log = host.evt_log;
  out.fail_reports = host.fail_reports;
  for (auto& r : host.fail_reports)
    for (unsigned s = 1; s <= 4; ++s)
      if (SocketBitsOfMask(r.mask) & (1u << (s - 1))) out.socket_passed[s - 1] = false;
  // A socket also fails without a report when it has no device, was disabled by the end, or has a
  // note of its own.
  for (unsigned s = 1; s <= job.sockets; ++s)
    if (job.faults[s - 1].empty || host.SocketState(s) != 1 || !out.socket_notes[s - 1].empty())
      out.socket_passed[s - 1] = false;

  // Image blocks each socket had programmed and verified: all the operation did on a socket that
  // stayed in it, else up to the block its first failure names.
  for (const OpOutcome& op : out.ops) {
    if (op.op != JobOp::Program && op.op != JobOp::Verify) continue;
    for (unsigned s = 1; s <= job.sockets; ++s) {
      if (!(op.took_part & op.touched & (1u << (s - 1)))) continue;
      u32 n = op.blocks_done;
      if (op.failed & (1u << (s - 1))) {
        n = 0;
        for (size_t i = op.first_report; i < op.end_report; ++i) {
          const SimHost::FailReport& r = host.fail_reports[i];
          if (!(SocketBitsOfMask(r.mask) & (1u << (s - 1)))) continue;
          const u32 b = r.address >> 12, page = r.address & 0xFFF;
          // On the standard path a program failure at page 0 belongs to the block before: 0x7000
          // blames block 6, so blocks 0 to 5 count, which makes 6. 0x7005 lies in block 7 and
          // makes 7. Address 0 stands for the last block of the pass, so 10 blocks done make 9.
          // Elsewhere the block number itself is the count of blocks before it.
          n = op.path == JobPath::Standard && r.op == AlgorithmTypes::PROGRAM
                  ? (r.address == 0 ? (op.blocks_done ? op.blocks_done - 1 : 0) : page == 0 && b ? b - 1 : b)
                  : b;
          break;
        }
      }
      u32& slot = op.op == JobOp::Program ? out.programmed[s - 1] : out.verified[s - 1];
      // With several passes of one kind in a job, the best one counts.
      slot = std::max(slot, std::min(n, out.image_blocks));
    }
  }

  // Settings the module never asked for are most likely misspelt.
  if (!out.refused) {
    auto asked = [&](const std::string& name) {
      return std::find(host.sf_queries.begin(), host.sf_queries.end(), name) != host.sf_queries.end();
    };
    for (auto& f : job.features)
      if (!asked(f.first)) out.warnings.push_back("the module never asked for the setting \"" + f.first + "\"");
    for (auto& f : job.text_features)
      if (!asked(f.first)) out.warnings.push_back("the module never asked for the setting \"" + f.first + "\"");
  }
  // A program that reached no device: most likely the scheme missed settings of its own.
  if (out.programmed_nothing) {
    std::vector<std::string> missing;
    // Keeps the order in which the settings were asked for and names each one once.
    for (const std::string& q : host.sf_queries)
      if (!CommonSetting(q) && !job.features.count(q) && !job.text_features.count(q) &&
          std::find(missing.begin(), missing.end(), q) == missing.end())
        missing.push_back(q);
    out.warnings.push_back("the program wrote no page on any socket" +
                           (missing.empty() ? std::string()
                                            : "; the scheme asked for settings the job does not give: " +
                                                  SettingList(missing)));
  }

  // What would have damaged a real device, per socket, after the other warnings.
  const size_t kDamageLines = 16;
  for (unsigned s = 1; s <= job.sockets; ++s) {
    const std::vector<SimDamage>& damage = board.Socket(s).Damage();
    for (size_t i = 0; i < damage.size() && i < kDamageLines; ++i)
      out.warnings.push_back("socket " + std::to_string(s) + ": " + damage[i].Describe());
    if (damage.size() > kDamageLines)
      out.warnings.push_back("socket " + std::to_string(s) + ": " + std::to_string(damage.size() - kDamageLines) +
                             " more");
  }

  if (!job.dump_dir.empty() && !out.refused && !out.interrupted && out.output_error.empty()) Dump(board, job, out);
  // The stop flag is tested again because the request can arrive while the dump is being written,
  // after the last check by the module.
  if (out.interrupted || Stopped(job)) {  // a stopped job leaves no file of its own
    out.interrupted = true;
    for (const std::string& f : out.written) std::remove(f.c_str());
    out.written.clear();
  }
  return out;
}

// With live output the operation lines are already printed and are not repeated. A refused job
// shows only the event log and the warnings. The texts in error and output_error are not printed
// here.
void PrintOutcome(const JobSpec& job, const JobOutcome& out, std::ostream& os) {
  if (!out.refused && !job.live) {
    os << "Operations:\n" << OpLine(out.power_up);
    for (auto& op : out.ops) os << OpLine(op);
    if (!out.power_down.result.empty()) os << OpLine(out.power_down);
  }
  os << "Event log:\n";
  for (auto& l : out.event_log) os << "  " << OneLine(l) << "\n";
  if (!out.refused) {
    // The phase each failure report came in, and the path that phase took.
    auto phase_of = [&](size_t i) -> const OpOutcome* {
      // The ranges of the operations are searched first; only a report outside all of them is
      // tried against power-down and then power-up.
      for (auto& op : out.ops)
        if (i >= op.first_report && i < op.end_report) return &op;
      if (i >= out.power_down.first_report && !out.power_down.result.empty()) return &out.power_down;
      if (i < out.power_up.end_report || out.power_up.end_report == 0) return &out.power_up;
      return nullptr;
    };
    os << "Sockets:\n";
    for (unsigned s = 1; s <= job.sockets; ++s) {
      // A failure outranks an unfinished job: a socket that failed before a stop or an error still
      // reads FAIL.
      const char* verdict = !out.socket_passed[s - 1]                 ? "FAIL"
                            : out.error.empty() && !out.interrupted ? "pass"
                                                                    : "not finished";
      os << "  socket " << s << ": " << verdict;
      if (job.faults[s - 1].empty) os << " (no device)";
      os << "\n";
      for (size_t i = 0; i < out.fail_reports.size(); ++i) {
        const SimHost::FailReport& r = out.fail_reports[i];
        if (!(SocketBitsOfMask(r.mask) & (1u << (s - 1)))) continue;
        const OpOutcome* ph = phase_of(i);
        os << "    " << DescribeFailure(r, ph ? ph->op : JobOp::PowerUp, ph ? ph->path : JobPath::Standard, s, out.event_log)
           << "\n";
      }
      for (auto& note : out.socket_notes[s - 1]) os << "    " << note << "\n";
    }
    bool programs = false;
    for (auto& op : out.ops) programs |= op.op == JobOp::Program || op.op == JobOp::Verify;
    if (programs) {
      os << "Summary (image blocks of " << out.image_blocks << "):\n";
      for (unsigned s = 1; s <= job.sockets; ++s) {
        os << "  socket " << s << ": ";
        if (job.faults[s - 1].empty) {
          os << "no device\n";
          continue;
        }
        os << out.programmed[s - 1] << " programmed, " << out.verified[s - 1] << " verified\n";
      }
    }
  }
  for (auto& w : out.warnings) os << "Warning: " << w << "\n";
}

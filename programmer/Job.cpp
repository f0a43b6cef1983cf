#include "Job.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <time.h>

#include "BBSchemeRegistry.h"
#include "FlashAlg64.h"
#include "HostException.h"
#include "LM_Phapi.h"
#include "lm_alg.h"
#include "fpga/SimAddressMap.h"
#include "ose/SimOse.h"

const char* JobOpName(JobOp op) {
  switch (op) {
    case JobOp::Erase: return "erase";
    case JobOp::BlankCheck: return "blank check";
    case JobOp::Program: return "program";
    case JobOp::Verify: return "verify";
    case JobOp::Read: return "read";
  }
  return "?";
}

bool JobOutcome::AllPassed(unsigned sockets) const {
  if (!ran || !error.empty()) return false;
  for (auto& op : ops)
    if (!op.passed) return false;
  for (unsigned s = 0; s < sockets && s < 4; ++s)
    if (!socket_passed[s]) return false;
  return true;
}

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
    if (!q || !q(BadBlockMgr::BB_QUERY_UNIQUE_ID, &id) || !BadBlockMgr::BBSchemeGetName(q, &name)) continue;
    out.emplace_back(BBSchemeIdOf(id), name ? name : "");
  }
  return out;
}

namespace {
using Clock = std::chrono::steady_clock;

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

std::string OneLine(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::string RaiseText(const HostException& e) {
  std::string s = "the module raised error " + std::to_string(e.code) + " (" + e.file + " line " +
                  std::to_string(e.line) + ")";
  if (!e.message.empty()) s += ": " + e.message;
  return OneLine(s);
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
  for (unsigned i = 0; i < 4; ++i)
    if (mask & ((1u << i) | (0x10u << i))) bits |= 1u << (3 - i);
  return bits;
}

std::string SocketList(unsigned bits) {
  std::string s;
  unsigned n = 0;
  for (unsigned k = 0; k < 4; ++k)
    if (bits & (1u << k)) s += (n++ ? ", " : "") + std::to_string(k + 1);
  return (n == 1 ? "socket " : "sockets ") + s;
}

// Writes `bytes` to `path`; false and why on any failure.
bool WriteAll(const std::string& path, const u8* bytes, size_t n, std::string* error) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (f) f.write(reinterpret_cast<const char*>(bytes), (std::streamsize)n);
  if (f) f.close();
  if (!f) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

// Writes each socket's device in the image's page layout (each 16-bit word high byte first).
bool Dump(SimBoard& board, const JobSpec& job, std::string* error) {
  const SimNandGeometry& g = board.Dut(0).Geometry();
  std::vector<u8> flash;
  for (unsigned s = 1; s <= job.sockets; ++s) {
    if (job.faults[s - 1].empty) continue;
    SimNandDevice& dev = board.Socket(s);
    flash.clear();
    for (u32 b = 0; b < g.blocks; ++b)
      for (u32 p = 0; p < g.pages_per_block; ++p)
        for (u16 w : dev.PageData(b, p)) {
          flash.push_back((u8)(w >> 8));
          flash.push_back((u8)w);
        }
    if (!WriteAll(job.dump_dir + "/socket" + std::to_string(s) + ".bin", flash.data(), flash.size(), error))
      return false;
  }
  return true;
}

// A window from logical block 0 over memory of the host's.
ImagePageInfo WindowOver(std::vector<u8>& mem, u32 blocks, u32 xfer_mode) {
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
  const u32 reg5 = fpga.Peek(simmap::Reg(5), 2);
  fpga.Poke(simmap::Reg(5), reg5 | 0x200u, 2);
  fpga.Poke(simmap::Reg(6), (fpga.Peek(simmap::Reg(6), 2) & ~0x300u) | (dut << 8), 2);
  return reg5;
}
}  // namespace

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
  const bool has_ext = dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  const std::string tag = "-socket" + std::to_string(socket);
  return has_ext ? path.substr(0, dot) + tag + path.substr(dot) : path + tag;
}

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

JobOutcome RunJob(const JobSpec& job) {
  JobOutcome out;
  SimBoardConfig cfg = SimBoard::ConfigFor(job.variant);
  cfg.register_host = false;  // the module registers the host itself in the signal exchange
  cfg.present_duts = 0;
  for (unsigned s = 1; s <= 4; ++s)
    if (s <= job.sockets && !job.faults[s - 1].empty) cfg.present_duts |= SimHost::DutBitOfSocket(s);
  SimBoard board(cfg);
  if (board.Debug()) board.Debug()->SetEcho(job.echo_debug);
  SimBoardHost& host = board.Host();
  host.image_view = &job.image;  // the stream source of the fast pipeline, not copied
  host.params[18] = std::to_string(job.image.size());
  for (auto& f : job.features) host.sf_values[f.first] = f.second;
  for (auto& f : job.text_features) host.sf_strings[f.first] = f.second;
  for (unsigned s = 1; s <= 4; ++s) {
    if (s > job.sockets) host.SocketStateSet(4, s);
    else ApplyFaults(board.Socket(s), job.faults[s - 1]);
  }

  SimOse ose;
  SimOsePeer peer(ose);
  PROCESS proc = ose.Start(lm_alg_main);
  peer.SendPtr(proc, ALG_SIG_API_EXCHANGE, static_cast<ProgAPI*>(&host));
  auto reply = peer.Receive(std::chrono::seconds(10), {ALG_SIG_API_EXCHANGE});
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
  FlashAlg64* alg = static_cast<FlashAlg64*>(static_cast<FlashAlg*>(kv));
  AlgImagePaging* paging = alg;

  const u32 blocks = (u32)((job.image.size() / kPageBytes + kPagesPerBlock - 1) / kPagesPerBlock);
  const u16 fpga = SimBoard::ConfigFor(job.variant).fpga_version;
  const u32 xfer_mode = fpga == 0xF117 || fpga == 0xF112 ? 4 : 0;
  // Window memory of the host's own: the fast pipeline may write into it, the image stays as given.
  std::vector<u8> window;

  auto device_ms = [&]() {
    u64 slowest = 0;
    for (unsigned i = 0; i < 4; ++i) slowest = std::max(slowest, board.Dut(i).DeviceTimeNs());
    return (double)slowest / 1e6;
  };
  auto reset_time = [&]() {
    for (unsigned i = 0; i < 4; ++i) board.Dut(i).ResetCounters();
  };
  auto enabled = [&]() {
    unsigned bits = 0;
    for (unsigned s = 1; s <= job.sockets; ++s)
      if (host.SocketState(s) == 1) bits |= 1u << (s - 1);
    return bits;
  };
  // Sockets that failed since report `first` or were dropped since `before`.
  auto failed_since = [&](size_t first, unsigned before) {
    unsigned bits = before & ~enabled();
    for (size_t i = first; i < host.fail_reports.size(); ++i) bits |= SocketBitsOfMask(host.fail_reports[i].mask);
    return bits & ((1u << job.sockets) - 1);
  };
  // Each enabled socket's device read through the single-socket port into a buffer of the host's.
  auto read_sockets = [&](OpOutcome& oc) {
    OP_RESULT_E all = OP_PASS;
    std::vector<u8> buf;
    for (unsigned s = 1; s <= job.sockets && all != OP_STOPPED; ++s) {
      if (host.SocketState(s) != 1) {
        if (!job.read_path.empty()) std::remove(ReadFileOf(job.read_path, s).c_str());  // no stale data
        continue;
      }
      buf.assign((size_t)blocks * kPagesPerBlock * kPageBytes, 0xFF);
      ImagePageInfo info = WindowOver(buf, blocks, 0);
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
      if (!job.read_path.empty() && out.output_error.empty())
        WriteAll(ReadFileOf(job.read_path, s), buf.data(), buf.size(), &out.output_error);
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
    oc.passed = r == OP_PASS && oc.failed == 0;
    oc.result = r == OP_PASS ? (oc.failed ? "fail" : "pass") : ResultText(r);
    if (oc.failed) oc.result += " (" + SocketList(oc.failed) + ")";
  };

  size_t first_report = 0;
  unsigned before = 0;
  bool in_op = false;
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
    kv->PowerUp();
    finish(out.power_up, OP_PASS, 0, before);
    for (JobOp op : job.ops) {
      oc = OpOutcome{op, "", false, 0};
      in_op = true;
      reset_time();
      first_report = host.fail_reports.size();
      before = enabled();
      if (op == JobOp::Program || op == JobOp::Verify) window = job.image;
      ImagePageInfo info = WindowOver(window, blocks, xfer_mode);
      t0 = Clock::now();
      cpu0 = CpuMs();
      OP_RESULT_E r = OP_PASS;
      switch (op) {
        case JobOp::Erase: r = alg->Erase(); break;
        case JobOp::BlankCheck: r = alg->BlankCheck(); break;
        case JobOp::Program: host.current_op[0] = 3; r = paging->Program(info); break;
        case JobOp::Verify: host.current_op[0] = 5; r = paging->Verify(info); break;
        case JobOp::Read: host.current_op[0] = 13; r = read_sockets(oc); break;
      }
      host.current_op[0] = 0;
      oc.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      oc.cpu_ms = CpuMs() - cpu0;
      oc.device_ms = device_ms();
      std::vector<u8>().swap(window);
      finish(oc, r, first_report, before);
      out.ops.push_back(oc);
      in_op = false;
      if (r == OP_STOPPED) break;
    }
    kv->PowerDown();
  } catch (const HostException& e) {
    out.error = RaiseText(e);
    if (in_op) {  // the operation the raise ended
      host.current_op[0] = 0;
      oc.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      oc.cpu_ms = CpuMs() - cpu0;
      oc.device_ms = device_ms();
      oc.failed |= failed_since(first_report, before);
      oc.result = "error " + std::to_string(e.code);
      if (oc.failed) oc.result += " (" + SocketList(oc.failed) + " failed)";
      out.ops.push_back(oc);
    } else if (!out.refused && out.power_up.result.empty()) {
      out.power_up.result = "error " + std::to_string(e.code);
    }
  }

  peer.Send(proc, ALG_SIG_DESTRUCT);
  peer.Receive(std::chrono::seconds(10), {ALG_SIG_DESTRUCT});

  out.event_log = host.evt_log;
  out.fail_reports = host.fail_reports;
  for (auto& r : host.fail_reports)
    for (unsigned s = 1; s <= 4; ++s)
      if (SocketBitsOfMask(r.mask) & (1u << (s - 1))) out.socket_passed[s - 1] = false;
  for (unsigned s = 1; s <= job.sockets; ++s)
    if (job.faults[s - 1].empty || host.SocketState(s) != 1 || !out.socket_notes[s - 1].empty())
      out.socket_passed[s - 1] = false;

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

  if (!job.dump_dir.empty() && !out.refused && out.output_error.empty()) Dump(board, job, &out.output_error);
  return out;
}

void PrintOutcome(const JobSpec& job, const JobOutcome& out, std::ostream& os) {
  os << "Event log:\n";
  for (auto& l : out.event_log) os << "  " << OneLine(l) << "\n";
  char line[200];
  if (!out.refused) {
    os << "Operations:\n";
    std::snprintf(line, sizeof line, "  %-12s %s\n", "power-up", out.power_up.result.c_str());
    os << line;
    for (auto& op : out.ops) {
      std::snprintf(line, sizeof line, "  %-12s %-24s wall %9.1f ms   device %9.1f ms\n", JobOpName(op.op),
                    op.result.c_str(), op.wall_ms, op.device_ms);
      os << line;
    }
    os << "Sockets:\n";
    for (unsigned s = 1; s <= job.sockets; ++s) {
      const char* verdict = !out.socket_passed[s - 1] ? "FAIL" : out.error.empty() ? "pass" : "not finished";
      os << "  socket " << s << ": " << verdict;
      if (job.faults[s - 1].empty) os << " (no device)";
      os << "\n";
      for (auto& r : out.fail_reports) {
        if (!(SocketBitsOfMask(r.mask) & (1u << (s - 1)))) continue;
        std::snprintf(line, sizeof line,
                      "    failed operation %u at address 0x%08X (block %u, page %u), value 0x%X\n", (unsigned)r.op,
                      (unsigned)r.address, (unsigned)(r.address >> 12), (unsigned)(r.address & 0xFFF),
                      (unsigned)r.value);
        os << line;
      }
      for (auto& note : out.socket_notes[s - 1]) os << "    " << note << "\n";
    }
  }
  for (auto& w : out.warnings) os << "Warning: " << w << "\n";
}

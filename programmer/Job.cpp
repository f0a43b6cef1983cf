#include "Job.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "BBSchemeRegistry.h"
#include "FlashAlg64.h"
#include "HostException.h"
#include "LM_Phapi.h"
#include "lm_alg.h"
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

std::string RaiseText(const HostException& e) {
  std::string s = "the module raised error " + std::to_string(e.code) + " (" + e.file + " line " +
                  std::to_string(e.line) + ")";
  if (!e.message.empty()) s += ": " + e.message;
  return s;
}

void ApplyFaults(SimNandDevice& dev, const SocketFaults& f) {
  for (u32 b : f.bad_blocks) dev.SetBadBlock(b, 0, 0x0000);
  for (auto& pf : f.prog_fail) dev.InjectProgramFail(pf.first, pf.second);
  for (u32 b : f.erase_fail) dev.InjectEraseFail(b);
  for (auto& fl : f.bit_flips) dev.InjectReadBitFlip(fl.block, fl.page, fl.word, fl.mask);
  if (f.wrong_id) dev.SetDeviceIdFault(0x00);
}

// Writes each socket's device in the image's page layout (each 16-bit word high byte first).
bool Dump(SimBoard& board, const JobSpec& job, std::string* error) {
  const SimNandGeometry& g = board.Dut(0).Geometry();
  for (unsigned s = 1; s <= job.sockets; ++s) {
    if (job.faults[s - 1].empty) continue;
    std::string path = job.dump_dir + "/socket" + std::to_string(s) + ".bin";
    std::ofstream f(path, std::ios::binary);
    if (!f) {
      *error = "cannot write " + path;
      return false;
    }
    SimNandDevice& dev = board.Socket(s);
    std::vector<char> page;
    for (u32 b = 0; b < g.blocks; ++b) {
      for (u32 p = 0; p < g.pages_per_block; ++p) {
        std::vector<u16> words = dev.PageData(b, p);
        page.resize(words.size() * 2);
        for (size_t i = 0; i < words.size(); ++i) {
          page[2 * i] = (char)(words[i] >> 8);
          page[2 * i + 1] = (char)words[i];
        }
        f.write(page.data(), (std::streamsize)page.size());
      }
    }
    if (!f) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}
}  // namespace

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
  host.image = job.image;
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
    out.error = host.raises.empty() ? "the module did not answer the start-up exchange"
                                    : "the module raised error " + std::to_string(host.raises[0].code) +
                                          " during start-up: " + host.raises[0].message;
    out.event_log = host.evt_log;
    return out;
  }
  KVAlgorithm* kv = static_cast<KVAlgorithm*>(reply->Ptr());
  out.ran = true;
  FlashAlg64* alg = static_cast<FlashAlg64*>(static_cast<FlashAlg*>(kv));
  AlgImagePaging* paging = alg;

  const u32 pages = (u32)(job.image.size() / kPageBytes);
  ImagePageInfo info{};
  info.beg_data_p = host.image.empty() ? nullptr : host.image.data();
  info.end_data_p = host.image.empty() ? nullptr : host.image.data() + host.image.size() - 1;
  info.beg_sector = 0;
  info.num_sectors = (pages + 63) / 64;
  info.image_offs64 = 0;
  info.xfer_mode = SimBoard::ConfigFor(job.variant).fpga_version == 0xF117 ||
                           SimBoard::ConfigFor(job.variant).fpga_version == 0xF112
                       ? 4
                       : 0;

  auto device_ms = [&]() {
    u64 slowest = 0;
    for (unsigned i = 0; i < 4; ++i) slowest = std::max(slowest, board.Dut(i).DeviceTimeNs());
    return (double)slowest / 1e6;
  };
  auto reset_time = [&]() {
    for (unsigned i = 0; i < 4; ++i) board.Dut(i).ResetCounters();
  };

  try {
    kv->Initialize();
    reset_time();
    kv->PowerUp();
    for (JobOp op : job.ops) {
      OpOutcome oc;
      oc.op = op;
      reset_time();
      auto t0 = Clock::now();
      OP_RESULT_E r = OP_PASS;
      switch (op) {
        case JobOp::Erase: r = alg->Erase(); break;
        case JobOp::BlankCheck: r = alg->BlankCheck(); break;
        case JobOp::Program: host.current_op[0] = 3; r = paging->Program(info); break;
        case JobOp::Verify: host.current_op[0] = 5; r = paging->Verify(info); break;
        case JobOp::Read: host.current_op[0] = 13; r = paging->Read(info); break;
      }
      host.current_op[0] = 0;
      oc.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      oc.device_ms = device_ms();
      oc.passed = r == OP_PASS;
      oc.result = ResultText(r);
      out.ops.push_back(oc);
      if (r == OP_STOPPED) break;
    }
    kv->PowerDown();
  } catch (const HostException& e) {
    out.error = RaiseText(e);
  }

  peer.Send(proc, ALG_SIG_DESTRUCT);
  peer.Receive(std::chrono::seconds(10), {ALG_SIG_DESTRUCT});

  out.event_log = host.evt_log;
  out.fail_reports = host.fail_reports;
  for (auto& r : host.fail_reports)
    for (unsigned i = 0; i < 4; ++i)
      if (r.mask & ((1u << i) | (0x10u << i))) out.socket_passed[3 - i] = false;  // bit i = DUT i+1 = socket 4-i
  for (unsigned s = 1; s <= job.sockets; ++s)
    if (job.faults[s - 1].empty || host.SocketState(s) != 1) out.socket_passed[s - 1] = false;

  if (!job.dump_dir.empty() && out.error.empty()) {
    std::string err;
    if (!Dump(board, job, &err)) out.error = err;
  }
  return out;
}

void PrintOutcome(const JobSpec& job, const JobOutcome& out, std::ostream& os) {
  os << "Event log:\n";
  for (auto l : out.event_log) {
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    os << "  " << l << "\n";
  }
  os << "Operations:\n";
  char line[160];
  for (auto& op : out.ops) {
    std::snprintf(line, sizeof line, "  %-12s %-20s wall %9.1f ms   device %9.1f ms\n", JobOpName(op.op),
                  op.result.c_str(), op.wall_ms, op.device_ms);
    os << line;
  }
  if (!out.error.empty()) os << "Error: " << out.error << "\n";
  os << "Sockets:\n";
  for (unsigned s = 1; s <= job.sockets; ++s) {
    os << "  socket " << s << ": " << (out.socket_passed[s - 1] && out.error.empty() ? "pass" : "FAIL");
    if (job.faults[s - 1].empty) os << " (no device)";
    os << "\n";
    for (auto& r : out.fail_reports) {
      if (!(r.mask & ((1u << (4 - s)) | (0x10u << (4 - s))))) continue;
      std::snprintf(line, sizeof line, "    failed operation %u at address 0x%08X (block %u, page %u), value 0x%X\n",
                    (unsigned)r.op, (unsigned)r.address, (unsigned)(r.address >> 12), (unsigned)(r.address & 0xFFF),
                    (unsigned)r.value);
      os << line;
    }
  }
}

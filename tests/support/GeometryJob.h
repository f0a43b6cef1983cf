// Whole jobs on a board whose four devices have another geometry than this
// module's: the engine built from a device description of that geometry (as the
// host's device tables would give it), driven as a host drives a job, and the
// pages each device holds afterwards.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HostRaise.h"
#include "MTI_29F1G16ABBDAH4_VFBGA63.h"
#include "SimBoard.h"
#include "StdNand.h"

struct JobGeometry {
  u32 bus_width = 8;
  u32 blocks = 128;
  u32 pages = 64;
  u32 main_words = 2048;
  u32 spare_words = 64;
  u32 max_bad = 8;
  u32 mark_spare_word = 0;  // where the devices carry their factory marks

  u32 WordBytes() const { return bus_width / 8; }
  u32 PageWords() const { return main_words + spare_words; }
  u32 PageBytes() const { return WordBytes() * PageWords(); }
  u32 MainBytes() const { return WordBytes() * main_words; }
  size_t BlockBytes() const { return (size_t)pages * PageBytes(); }
};

// What one job reported, operation by operation.
struct GeometryRun {
  std::vector<SimHost::FailReport> up, ops;
  OP_RESULT_E erase = OP_NOT_SUPPORTED, blank = OP_NOT_SUPPORTED, program = OP_NOT_SUPPORTED, verify = OP_NOT_SUPPORTED;  // not run
  std::vector<SimHost::Raise> raises;
};

// A job that ran without a raise, whose power-up reported no socket (or only
// socket index `failing`, for a read) and that passed every operation; false
// when it raised or reported otherwise.
inline bool CleanRun(const GeometryRun& r, int failing = -1) {
  if (!r.raises.empty()) {
    ADD_FAILURE() << "raise " << r.raises[0].code << " " << r.raises[0].message;
    return false;
  }
  if (failing < 0) {
    EXPECT_TRUE(r.up.empty());
  } else {
    if (r.up.size() != 1) {
      ADD_FAILURE() << r.up.size() << " sockets reported at power-up";
      return false;
    }
    EXPECT_EQ(r.up[0].op, (AlgorithmTypes::DEV_OP_E)6);
    EXPECT_EQ(r.up[0].mask, 1u << failing);
  }
  EXPECT_TRUE(r.ops.empty());
  EXPECT_EQ(r.erase, OP_PASS);
  EXPECT_EQ(r.blank, OP_PASS);
  EXPECT_EQ(r.program, OP_PASS);
  EXPECT_EQ(r.verify, OP_PASS);
  return true;
}

class GeometryJob {
 public:
  GeometryJob(const JobGeometry& g, u32 scheme_id) : geo(g), board(BoardFor(g)) {
    Set("Bad block handling type", scheme_id);
    parms = _parms;
    parms.bus_width = (u8)g.bus_width;
    parms.num_blocks = g.blocks;
    parms.size_words = g.blocks * g.pages * g.PageWords();
    params = alg_params;
    params.dev_blocks = params.img_blocks = g.blocks;
    params.pages_per_block = g.pages;
    params.max_bad_blocks = g.max_bad;
    params.page_main_words = g.main_words;
    params.page_spare_words = g.spare_words;
    const u32 bw = g.pages * g.PageWords();
    sects.resize(g.blocks);
    for (u32 b = 0; b < g.blocks; ++b) sects[b] = {b * bw, (b + 1) * bw - 1};
  }
  ~GeometryJob() { Down(); }
  GeometryJob(const GeometryJob&) = delete;
  GeometryJob& operator=(const GeometryJob&) = delete;

  JobGeometry geo;
  SimBoard board;
  StdNand* e = nullptr;
  DEVPARMS parms = {};
  StdNandParamsPins params = {};
  std::vector<DEVSECTORS> sects;

  SimBoardHost& host() { return board.Host(); }
  SimNandDevice& dut(unsigned i) { return board.Dut(i); }
  void Set(const std::string& name, u32 value) { host().sf_values[name] = value; }

  // Distinct pseudo-random pages; the factory mark position reads 0xFF in every page.
  void MakeImage(u32 blocks, u32 seed) {
    std::vector<u8>& img = host().image;
    img.resize((size_t)blocks * geo.BlockBytes());
    u32 x = seed;
    for (size_t i = 0; i < img.size(); ++i) {
      x = x * 1103515245u + 12345u;
      img[i] = (u8)(x >> 16);
    }
    const u32 mark = geo.WordBytes() * (geo.main_words + geo.mark_spare_word);
    for (size_t pg = 0; pg < img.size() / geo.PageBytes(); ++pg)
      for (u32 i = 0; i < geo.WordBytes(); ++i) img[pg * geo.PageBytes() + mark + i] = 0xFF;
  }
  const u8* ImagePage(u32 block, u32 page) const {
    return host_image().data() + ((size_t)block * geo.pages + page) * geo.PageBytes();
  }
  // A device page as bytes (each 16-bit word high byte first).
  std::vector<u8> DevicePage(unsigned d, u32 block, u32 page) {
    std::vector<u8> b;
    for (u16 v : board.Dut(d).PageData(block, page)) {
      if (geo.WordBytes() == 2) b.push_back((u8)(v >> 8));
      b.push_back((u8)v);
    }
    return b;
  }

  // Every good block of device d holds `want` ([block][page], an empty page is an
  // erased one), and the device saw nothing that would damage it (but programs of
  // its factory-bad blocks when `marks_bad_blocks`: the engine's own marking).
  void ExpectPages(unsigned d, const std::vector<u32>& bad, const std::vector<std::vector<std::vector<u8>>>& want,
                   bool marks_bad_blocks = false) {
    SCOPED_TRACE("DUT index " + std::to_string(d));
    const std::vector<u8> erased(geo.PageBytes(), 0xFF);
    int wrong = 0;
    for (u32 b = 0; b < geo.blocks && wrong < 4; ++b) {
      if (std::find(bad.begin(), bad.end(), b) != bad.end()) continue;
      for (u32 p = 0; p < geo.pages; ++p) {
        const bool blank = want[b][p].empty();
        if (DevicePage(d, b, p) != (blank ? erased : want[b][p])) {
          ADD_FAILURE() << "block " << b << " page " << p << (blank ? " is not erased" : " is wrong");
          ++wrong;
          break;
        }
      }
    }
    std::vector<SimDamage> damage;
    for (const SimDamage& x : board.Damage(d))
      if (!marks_bad_blocks || std::find(bad.begin(), bad.end(), x.block) == bad.end() ||
          (x.kind != SimDamage::BAD_BLOCK_PROGRAM_E && x.kind != SimDamage::LOST_BITS_E))
        damage.push_back(x);
    EXPECT_TRUE(damage.empty()) << damage.size() << " damage records, the first: " << damage[0].Describe();
  }

  void Down() {
    if (e) KVAlgorithm::AlgorithmDestruct(e);
    e = nullptr;
  }

  // One job as a host runs it on the devices as they are: every socket in, every
  // block selected, the image size and each operation's code set; initialise,
  // power-up, erase, blank check, program, verify, power-down.
  GeometryRun Run() {
    GeometryRun run;
    SimBoardHost& h = host();
    Down();
    h.params[18] = std::to_string(h.image.size());
    for (u32 s = 1; s <= 4; ++s) h.SocketStateSet(1, s);
    for (u32 b = 0; b < geo.blocks; ++b) h.SetBlockSelected(0, b, true), h.SetBlockSelected(1, b, true);
    h.fail_reports.clear();
    h.evt_log.clear();
    h.raises.clear();
    try {
      h.current_op[0] = 0;
      e = StdNand::CreateObj(&parms, _pins, sects.data(), &params, 0, 0, 0, 0, 0, false);
      if (!e) return run;
      e->ProgApiPtrSet(&h);
      e->Initialize();
      e->PowerUp();
      run.up = h.fail_reports;
      h.fail_reports.clear();
      ImagePageInfo w = {};
      w.beg_data_p = h.image.data();
      w.end_data_p = w.beg_data_p + h.image.size() - 1;
      w.num_sectors = (u32)(h.image.size() / geo.BlockBytes());
      w.image_offs64 = ~(u64)0;
      h.current_op[0] = 2;
      run.erase = e->Erase();
      h.current_op[0] = 1;
      run.blank = e->BlankCheck();
      h.current_op[0] = 3;
      run.program = e->Program(w);
      h.current_op[0] = 5;
      run.verify = e->Verify(w);
      h.current_op[0] = 0;
      run.ops = h.fail_reports;
      e->PowerDown();
    } catch (const HostException&) {
    }
    run.raises = h.raises;
    return run;
  }

 private:
  const std::vector<u8>& host_image() const { return const_cast<GeometryJob*>(this)->host().image; }
  static SimBoardConfig BoardFor(const JobGeometry& g) {
    SimBoardConfig c;
    c.geometry.bus_width = g.bus_width;
    c.geometry.blocks = g.blocks;
    c.geometry.pages_per_block = g.pages;
    c.geometry.main_words = g.main_words;
    c.geometry.spare_words = g.spare_words;
    c.geometry.mark_spare_word = g.mark_spare_word;
    return c;
  }
};

/*
 * Runs a registry row's settings as two complete simulated programming jobs and collects a message
 * for each deviation found. Run builds the rig, image and faults, then RunJobs takes each job
 * through power-up, erase, program, verify and power-down before it inspects the four devices. The
 * second job works on the devices the first one left, so marks or tables spoilt by the first show
 * up there. The checks share a copy of the row whose failed-socket mask can grow during a job, so
 * their order matters. A phase that raises or fails ends the run early.
 */
#include "RegistryRow.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "HostException.h"
#include "JobRig.h"

namespace rows {

void PrintTo(const Row& r, std::ostream* os) {
  char id[16];
  std::snprintf(id, sizeof id, "0x%x", r.id);
  *os << id << " (" << r.about << ")";
}

// The pointer is unchecked and goes straight into the vector, so the caller keeps block and page
// in range and drops the pointer once the image is resized.
u8* ImagePage(std::vector<u8>& image, u32 block, u32 page) {
  return image.data() + ((size_t)block * JobRig::kPages + page) * JobRig::kPageBytes;
}

// A set bit d in the mask means DUT d is out, so a mask of 0x2 gives 0, 2, 3.
std::vector<unsigned> Devices::Live() const {
  std::vector<unsigned> v;
  for (unsigned d = 0; d < 4; ++d)
    if (!(m_row.failed_duts & (1u << d))) v.push_back(d);
  return v;
}

// Splits each 16-bit word high byte first, so 0x1234 becomes 0x12, 0x34, the order ExpectBytes
// compares in.
std::vector<u8> Devices::Page(unsigned dut, u32 block, u32 page) const {
  std::vector<u8> b;
  for (u16 w : m_board.Dut(dut).PageData(block, page)) b.push_back((u8)(w >> 8)), b.push_back((u8)w);
  return b;
}

// A page not wholly inside the image comes back as all 0xFF, so callers can compare short images
// with erased flash.
std::vector<u8> Devices::ImagePage(u32 block, u32 page) const {
  const size_t at = ((size_t)block * JobRig::kPages + page) * JobRig::kPageBytes;
  if (at + JobRig::kPageBytes > m_image.size()) return std::vector<u8>(JobRig::kPageBytes, 0xFF);
  return std::vector<u8>(m_image.begin() + at, m_image.begin() + at + JobRig::kPageBytes);
}

bool Devices::Erased(unsigned dut, u32 block) const { return m_board.Dut(dut).IsBlockErased(block); }

void Devices::Expect(bool ok, const std::string& what) {
  if (!ok) m_problems.push_back(std::string(m_job) + ": " + what);
}

// Stops at the first wrong byte, so a shifted structure gives one message instead of hundreds.
// Wanted bytes that run past the page end count as wrong and print as 0x00.
void Devices::ExpectBytes(unsigned dut, u32 block, u32 page, u32 offset, const std::vector<u8>& want,
                          const std::string& what) {
  const std::vector<u8> got = Page(dut, block, page);
  for (size_t i = 0; i < want.size(); ++i) {
    if (offset + i >= got.size() || got[offset + i] != want[i]) {
      char b[160];
      std::snprintf(b, sizeof b, "DUT%u block %u page %u byte %zu: 0x%02x, expected 0x%02x (%s)", dut, block, page,
                    (size_t)offset + i, offset + i < got.size() ? got[offset + i] : 0u, want[i], what.c_str());
      m_problems.push_back(std::string(m_job) + ": " + b);
      return;
    }
  }
}

namespace {

// Word 1024 is byte 2048 of a page, the first word after the main area.
const u32 kBlocks = 1024, kMarkWord = 1024;

std::string Hex(u32 v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%x", v);
  return b;
}

bool IsFactoryBad(const Row& r, unsigned d, u32 b) {
  return std::find(r.bad[d].begin(), r.bad[d].end(), b) != r.bad[d].end();
}

// Bit d stands for DUT d: a block listed on DUTs 0 and 2 gives 0x5.
u16 FactoryMask(const Row& r, u32 b) {
  u16 m = 0;
  for (unsigned d = 0; d < 4; ++d)
    if (IsFactoryBad(r, d, b)) m |= (u16)(1u << d);
  return m;
}

// Holds one row's rig and findings across both jobs. The checks append problems and carry on,
// while the phases return false when the job cannot continue.
class RowJob {
 public:
  RowJob(const Row& r, SimBoard::Variant v, bool full, Outcome& out) : row(r), rig(v), o(out) {
    rig.Set("Bad block handling type", r.id);
    for (const auto& kv : r.values) rig.Set(kv.first, kv.second);
    for (const auto& kv : r.texts) rig.host().sf_strings[kv.first] = kv.second;
    // A full run uses the capacity for both numbers, so no tail is blanked. Otherwise 12 image
    // blocks with 10 data blocks leave blocks 10 and 11 as 0xFF.
    const u32 blocks = full ? r.capacity : r.image_blocks, data = full ? r.capacity : r.data_blocks;
    rig.MakeImage(blocks, 0x9E3779B9u ^ r.id);
    std::vector<u8>& img = rig.host().image;
    if (data < blocks) std::fill(img.begin() + (size_t)data * JobRig::kBlockBytes, img.end(), 0xFF);
    for (u32 b : r.blank)
      if (b < blocks) std::fill_n(ImagePage(img, b, 0), JobRig::kBlockBytes, 0xFF);
    // Clears the 64 spare bytes of pages 0 and 1, where the mark word lies, so image data there
    // cannot make a good block read as bad.
    if (r.blank_mark_spares)
      for (u32 b = 0; b < blocks; ++b)
        for (u32 p = 0; p < 2; ++p) std::fill_n(ImagePage(img, b, p) + 2048, 64, 0xFF);
    // Runs after all the blanking, so what the row writes here is not wiped again.
    if (r.structures) r.structures(img);
    // Taken after the structures step, so the parameter matches the size the image has by then.
    rig.host().params[JobRig::kImageSizeParam] = std::to_string(rig.host().image.size());
    for (unsigned d = 0; d < 4; ++d)
      for (u32 b : r.bad[d]) rig.board.Dut(d).SetBadBlock(b);
    if (r.failing.dut >= 0) {
      // The placement rules walk the list in order and some expect it ascending, so a sorted copy
      // goes in.
      std::vector<u32> bad = r.bad[r.failing.dut];
      std::sort(bad.begin(), bad.end());
      // The row names a logical block, but the fault belongs to a physical one. With the plain
      // skip and block 3 bad, logical 5 fails on block 6. Such a row therefore needs a placement,
      // and one that does place this block.
      rig.board.Dut(r.failing.dut).InjectProgramFail(r.place(bad, r.failing.logical), r.failing.page);
    }
  }

  // The failing page's socket is reported once, for a program, and leaves the
  // job; other reports stay for NoLaterFailures.
  void FailingSocketLeft(const char* job, size_t reports_at_up) {
    // Has to run before NoLaterFailures, which would report the expected failure as a problem, and
    // before the device checks, which skip the socket by the bit set at the end.
    if (row.failing.dut < 0) return;
    auto& f = rig.host().fail_reports;
    const u32 bit = 1u << row.failing.dut;
    u32 seen = 0;
    // After an erase the next report slides into index i, so i advances only when nothing was
    // removed.
    for (size_t i = reports_at_up; i < f.size();)
      if (f[i].op == AlgorithmTypes::PROGRAM && f[i].mask == bit)
        ++seen, f.erase(f.begin() + (long)i);
      else
        ++i;
    if (seen != 1)
      Problem(std::string(job) + ": DUT" + std::to_string(row.failing.dut) + " reported failing a program " +
              std::to_string(seen) + " times, expected once");
    row.failed_duts = (u16)(row.failed_duts | bit);
  }

  // What a host does between two jobs: every socket back in, every block selected.
  void NewHostJob() {
    SimBoardHost& h = rig.host();
    for (const auto& kv : row.again) rig.Set(kv.first, kv.second);
    // Undoes the bit FailingSocketLeft added, so the second job again expects the failing socket
    // to start enabled.
    row.failed_duts = factory_failed;
    // The host counts sockets from 1, while the DUT masks here start at bit 0.
    for (u32 s = 1; s <= 4; ++s) h.SocketStateSet(1, s);
    for (u32 b = 0; b < kBlocks; ++b) h.SetBlockSelected(0, b, true), h.SetBlockSelected(1, b, true);
    // Otherwise NoLaterFailures would blame the second job for messages logged in the first. The
    // failure reports stay, and RunJobs steps over them by index.
    h.evt_log.clear();
  }

  void Problem(const std::string& what) { o.problems.push_back(what); }

  // Initialize and power-up; false when the module raised.
  bool Up(const char* job) {
    bool threw = false;
    try {
      rig.Up();
    } catch (const HostException&) {
      threw = true;
    }
    // Looks at the recorded raises even when nothing was thrown, because the module may have
    // caught one itself. A refusal counts only if it got out and both its message and code match
    // the row.
    if (!rig.host().raises.empty()) {
      const SimHost::Raise& x = rig.host().raises.back();
      if (threw && row.refused && x.message == row.refused && x.code == row.refused_code) {
        refused = true;
        return false;
      }
      Problem(std::string(job) + ": raise " + std::to_string(x.code) + " at power-up" +
              (threw ? "" : " (the module caught it and went on)") + ": " + x.message);
      return false;
    }
    // With failed_duts 0x2 the expected mask is 0xD. A mismatch is noted, but the job goes on.
    const u16 enabled = rig.host().EnabledDutMask();
    if (enabled != (0xF & ~row.failed_duts))
      Problem(std::string(job) + ": sockets enabled after power-up " + Hex(enabled) + ", expected " +
              Hex(0xF & ~row.failed_duts));
    return true;
  }

  // The engine's view of every block after power-up: exactly the factory bad blocks.
  void BadBlocksAreFactory(const char* job) {
    // Depends on the job name starting with 's' for the second job, so renaming the jobs would
    // change which one is skipped.
    if ((row.allow & kTouchesBadBlocks) && job[0] == 's') return;  // the first job erased the marks
    const u16 live = 0xF & ~row.failed_duts;
    int shown = 0;
    for (u32 b = 0; b < kBlocks && shown < 4; ++b) {
      // Sockets out of the job are masked from both sides, as their view of the block is not
      // judged.
      const u16 seen = (u16)(rig.e->m_PrimaryBadBlockInfo_p[b] & live);
      const u16 want = (u16)(FactoryMask(row, b) & live);
      if (seen != want) {
        Problem(std::string(job) + ": block " + std::to_string(b) + " read bad on DUTs " + Hex(seen) +
                ", factory-bad on " + Hex(want));
        ++shown;
      }
    }
  }

  // One device operation: a raise or a result other than pass is a problem
  // (the row's own refusal at the first program excepted).
  bool Op(const char* job, const char* name, const std::function<OP_RESULT_E()>& op) {
    // A result other than pass also returns false, so RunJobs stops before judging devices that
    // were not fully programmed. An expected refusal returns false too, but sets the flag instead
    // of adding a problem.
    OP_RESULT_E res = OP_PASS;
    try {
      res = op();
    } catch (const HostException&) {
      const SimHost::Raise& x = rig.host().raises.back();
      if (row.refused && std::string(name) == "program" && x.message == row.refused && x.code == row.refused_code) {
        refused = true;
        return false;
      }
      Problem(std::string(job) + ": " + name + " raised " + std::to_string(x.code) + " (" + x.file + " line " +
              std::to_string(x.line) + "): " + x.message);
      return false;
    }
    if (res != OP_PASS) Problem(std::string(job) + ": " + name + " returned " + std::to_string(res));
    return res == OP_PASS;
  }
  bool Erase(const char* job) {
    return Op(job, "erase", [&] { return rig.Erase(); });
  }
  bool Window(const char* job, const char* name, OP_RESULT_E (JobRig::*op)(ImagePageInfo&)) {
    return Op(job, name, [&] {
      // Each operation gets a fresh window, as it takes the structure by non-const reference and
      // could change it.
      ImagePageInfo w = rig.Window();
      return (rig.*op)(w);
    });
  }

  bool Down(const char* job) {
    try {
      rig.e->PowerDown();
    } catch (const HostException&) {
      Problem(std::string(job) + ": power-down raised " + rig.host().raises.back().message);
      return false;
    }
    rig.Down();
    return true;
  }

  // What the devices hold: factory-bad blocks as they came, good blocks whose
  // mark words read good under the row's mark mask (else the next scan takes
  // them for bad).
  // The mark-word bits the target's scan ignores ("BB: mark mask" and the row's own).
  u16 MarkIgnored() const {
    u16 ignored = row.mark_ignored;
    // A mask of 0xFFFF adds nothing here: ignoring all 16 bits would make every mark word read
    // good.
    for (const auto& kv : row.values)
      if (kv.first == "BB: mark mask" && kv.second != 0xFFFF) ignored |= (u16)kv.second;
    return ignored;
  }

  // Expects a factory-bad block to have mark word 0x0000 on page 0 and pages 1 to 63 erased.
  // Reports stop after three blocks per device.
  void DevicesAreSound(const char* job) {
    const u16 ignored = MarkIgnored();
    for (unsigned d = 0; d < 4; ++d) {
      if (row.failed_duts & (1u << d)) continue;
      SimNandDevice& dut = rig.board.Dut(d);
      int shown = 0;
      for (u32 b = 0; b < kBlocks && shown < 3; ++b) {
        const std::string at = std::string(job) + ": DUT" + std::to_string(d) + " block " + std::to_string(b);
        if (IsFactoryBad(row, d, b)) {
          if (row.allow & kTouchesBadBlocks) continue;
          bool same = dut.ReadWord(b, 0, kMarkWord) == 0x0000;
          const std::vector<u16> zeros(1056, 0x0000), erased(1056, 0xFFFF);
          // Rows allowed to zero-fill may also have page 1 all zero, but only when page 0 is
          // entirely zero.
          const bool filled = (row.allow & kZeroFillsBadBlocks) && dut.PageData(b, 0) == zeros;
          for (u32 p = 1; p < 64 && same; ++p)
            same = dut.PageData(b, p) == erased || (filled && p == 1 && dut.PageData(b, p) == zeros);
          if (!same) Problem(at + ": factory-bad block erased or programmed"), ++shown;
          continue;
        }
        for (u32 p = 0; p < 2 && !(row.allow & kTablesReplaceMarks); ++p)
          if ((dut.ReadWord(b, p, kMarkWord) | ignored) != 0xFFFF) {
            Problem(at + " page " + std::to_string(p) + ": good block's mark word reads " +
                    Hex(dut.ReadWord(b, p, kMarkWord)));
            ++shown;
            break;
          }
      }
    }
  }

  // Every image block with data is on every live device: its page 10's main
  // area, in either byte order of the 16-bit words, in some page (the rule for
  // entries that leave the placement to the target).
  static u64 Hash(const u8* p, bool swapped) {
    // Flipping the lowest index bit swaps the two bytes of each word, so the same data in the
    // other byte order can be matched.
    u64 h = 1469598103934665603ull;
    for (size_t i = 0; i < 2048; ++i) h = (h ^ p[swapped ? i ^ 1 : i]) * 1099511628211ull;
    return h;
  }
  void ImageIsOnDevices(const char* job) {
    const std::vector<u8>& img = rig.host().image;
    const u32 blocks = (u32)(img.size() / JobRig::kBlockBytes);
    for (unsigned d = 0; d < 4; ++d) {
      if (row.failed_duts & (1u << d)) continue;
      std::set<u64> held;
      for (u32 b = 0; b < kBlocks; ++b) {
        if (rig.board.Dut(d).IsBlockErased(b)) continue;
        for (u32 pg = 0; pg < JobRig::kPages; ++pg) {
          const std::vector<u8> page = rig.DevicePage(d, b, pg);
          // Storing both byte orders of each device page lets the image page be hashed just once,
          // unswapped, below.
          held.insert(Hash(page.data(), false));
          held.insert(Hash(page.data(), true));
        }
      }
      std::string missing;
      for (u32 l = 0; l < blocks; ++l) {
        const u8* p = img.data() + (size_t)l * JobRig::kBlockBytes + 10 * JobRig::kPageBytes;
        // A blank page 10 would tell nothing about where the block went, so such blocks are not
        // looked for.
        if (std::all_of(p, p + 2048, [](u8 x) { return x == 0xFF; })) continue;
        if (std::find(row.unplaced.begin(), row.unplaced.end(), l) != row.unplaced.end()) continue;
        if (std::find(row.unplaced_on[d].begin(), row.unplaced_on[d].end(), l) != row.unplaced_on[d].end()) continue;
        if (!held.count(Hash(p, false))) missing += " " + std::to_string(l);
      }
      if (!missing.empty()) Problem(std::string(job) + ": DUT" + std::to_string(d) + " holds no copy of image blocks" + missing);
    }
  }

  // Every page of every image block at the block the row's placement names on
  // each live socket (an unprogrammed page erased), every other good block
  // erased but those the entry's own structures hold.
  void ImageIsPlaced(const char* job) {
    // Builds the expected map from physical to logical block first, then compares each good block
    // with it. Factory-bad blocks are left to DevicesAreSound.
    const std::vector<u8>& img = rig.host().image;
    const u32 blocks = (u32)(img.size() / JobRig::kBlockBytes);
    const size_t compared = row.own_spare ? 2048 : JobRig::kPageBytes;
    for (unsigned d = 0; d < 4; ++d) {
      if (row.failed_duts & (1u << d)) continue;
      const std::string dut = std::string(job) + ": DUT" + std::to_string(d);
      std::vector<u32> bad = row.bad[d];
      std::sort(bad.begin(), bad.end());
      // ~0u marks a block that must be erased, ~1u one held by the entry's own structures; other
      // values are logical block numbers.
      std::vector<u32> holds(kBlocks, ~0u);
      // Goes past a short image when the row has more logical blocks, so tables at logical 1022
      // and 1023 get their place too.
      for (u32 l = 0; l < std::max(blocks, row.logical_blocks); ++l) {
        const u32 p = row.place(bad, l);
        if (p == ~0u) continue;
        // Two logical blocks on one physical block, or one beyond the device, make the map
        // meaningless, so the whole check ends here.
        if (p >= kBlocks || holds[p] != ~0u) {
          Problem(dut + ": the placement puts image block " + std::to_string(l) + " on block " + std::to_string(p));
          return;
        }
        holds[p] = l;
      }
      // Comes after the image blocks, so the entry's own blocks win over data placed there.
      if (row.own_blocks)
        for (u32 b : row.own_blocks(bad))
          if (b < kBlocks) holds[b] = ~1u;
      int shown = 0;
      for (u32 b = 0; b < kBlocks && shown < 3; ++b) {
        if (IsFactoryBad(row, d, b) || holds[b] == ~1u) continue;
        const std::string at = dut + " block " + std::to_string(b);
        if (holds[b] == ~0u) {
          if (!rig.board.Dut(d).IsBlockErased(b)) Problem(at + ": holds data, no image block belongs there"), ++shown;
          continue;
        }
        const u32 l = holds[b];
        // Past a short image a block without pages of the entry's own stays erased.
        bool own = false;
        // For a table block past the image end, page 0 may be the entry's own while pages 1 to 63
        // must still be erased. One such page is enough to send the block to the page comparison.
        for (u32 pg = 0; pg < JobRig::kPages && row.own_bytes && !own; ++pg) own = row.own_bytes(l, pg) != 0;
        if (l >= blocks && !own && (!row.data_of || row.data_of(l) >= blocks)) {
          if (!rig.board.Dut(d).IsBlockErased(b)) Problem(at + ": holds data, image block " + std::to_string(l) + " is erased"), ++shown;
          continue;
        }
        for (u32 pg = 0; pg < JobRig::kPages; ++pg) {
          const std::vector<u8> got = rig.DevicePage(d, b, pg);
          static const std::vector<u8> erased(JobRig::kPageBytes, 0xFF);
          // Several logical blocks may carry the same image block: for row 0x78 logical 0 to 3 all
          // compare with image block 0.
          const u32 from = row.data_of ? row.data_of(l) : l;
          const u8* want = from < blocks ? img.data() + ((size_t)from * JobRig::kPages + pg) * JobRig::kPageBytes
                                         : erased.data();
          const bool none = row.page_left_out && row.page_left_out(l, pg);
          // Comparison starts after the leading bytes the entry owns. A relocation table of 20
          // entries takes 4 * 20 + 4 = 84 bytes, so that page is compared from byte 84; a page
          // owned entirely is not compared.
          size_t i = row.own_bytes ? row.own_bytes(l, pg) : 0;
          while (i < compared && got[i] == (none ? 0xFF : want[i])) ++i;
          if (i < compared) {
            char w[200];
            std::snprintf(w, sizeof w, " page %u byte %zu: 0x%02x, expected 0x%02x (image block %u%s)", pg, i,
                          got[i], none ? 0xFF : want[i], l, none ? ", left unprogrammed" : "");
            Problem(at + w), ++shown;
            break;
          }
        }
      }
    }
  }

  void ImageRule(const char* job) {
    if (row.place)
      ImageIsPlaced(job);
    else
      ImageIsOnDevices(job);
  }

  void StructuresArePlaced(const char* job) {
    if (!row.placed) return;
    // Shares this run's problem list, so a row's own expectations are reported alongside the rest.
    Devices devices(rig.board, row, rig.host().image, o.problems, job);
    row.placed(devices);
  }

  // What would have damaged a real device, on every socket, but the row's
  // deliberate kinds.
  void NoDamage() {
    // Covers failed sockets as well, since a socket out of the job must not be damaged either.
    // Permitted kinds are passed over before counting, so they do not use up the three messages.
    for (unsigned d = 0; d < 4; ++d) {
      int shown = 0;
      for (const SimDamage& x : rig.board.Damage(d)) {
        const bool bad_block = x.kind == SimDamage::BAD_BLOCK_PROGRAM_E || x.kind == SimDamage::BAD_BLOCK_ERASE_E;
        if (bad_block && (row.allow & kTouchesBadBlocks)) continue;
        if (x.kind == SimDamage::BAD_BLOCK_PROGRAM_E && (row.allow & kZeroFillsBadBlocks)) continue;
        if (x.kind == SimDamage::MARK_READS_BAD_E &&
            ((row.allow & kTablesReplaceMarks) || (x.new_word | MarkIgnored()) == 0xFFFF))
          continue;
        if (shown++ < 3) Problem("DUT" + std::to_string(d) + " damage: " + x.Describe());
      }
    }
  }

  void NoLaterFailures(const char* job, size_t reports_at_up) {
    if (row.allow & kTouchesBadBlocks) return;  // its power-down finds the erased marks
    const auto& f = rig.host().fail_reports;
    // Reports below the starting index come from power-up or the earlier job and are not counted.
    for (size_t i = reports_at_up; i < f.size() && i < reports_at_up + 3; ++i)
      Problem(std::string(job) + ": socket failure reported: operation " + std::to_string(f[i].op) + ", mask " +
              Hex(f[i].mask) + ", address " + std::to_string(f[i].address) + ", value " + Hex(f[i].value));
    for (const std::string& l : rig.host().evt_log)
      if (l.find("Inconsistent Bad Block Info") != std::string::npos) Problem(std::string(job) + ": " + l);
  }

  Row row;  // its failed sockets grow by the one a failing page takes out of a job
  // Members are initialized in declaration order, so this has to stay below row, which it reads.
  const u16 factory_failed = row.failed_duts;
  JobRig rig;
  Outcome& o;
  bool refused = false;
};

void RunJobs(RowJob& j, Outcome& o) {
  if (!j.Up("first job")) return;
  j.BadBlocksAreFactory("first job");
  // Taken after power-up and before the erase, so the later checks see just the reports of this
  // job's operations.
  size_t at_up = j.rig.host().fail_reports.size();
  if (!j.Erase("first job") || !j.Window("first job", "program", &JobRig::Program) ||
      !j.Window("first job", "verify", &JobRig::Verify) || !j.Down("first job"))
    return;
  j.FailingSocketLeft("first job", at_up);
  j.NoLaterFailures("first job", at_up);
  j.DevicesAreSound("first job");
  j.ImageRule("first job");
  j.StructuresArePlaced("first job");

  // The image and the simulated devices are kept; only the host side is reset, so this job has to
  // cope with what the first one wrote.
  j.NewHostJob();
  if (!j.Up("second job")) return;
  j.BadBlocksAreFactory("second job");
  at_up = j.rig.host().fail_reports.size();
  if (!j.Erase("second job") || !j.Window("second job", "program", &JobRig::Program) ||
      !j.Window("second job", "verify", &JobRig::Verify) ||
      !j.Down("second job"))
    return;
  j.FailingSocketLeft("second job", at_up);
  j.NoLaterFailures("second job", at_up);
  j.DevicesAreSound("second job");
  j.ImageRule("second job");
  j.StructuresArePlaced("second job");
  j.NoDamage();
  // Means both jobs reached their end, not that they passed: problems may still be listed. A
  // refused row leaves it unset.
  o.ran = true;
}

}  // namespace

Outcome Run(const Row& r, SimBoard::Variant v, bool full) {
  Outcome o;
  // The job keeps a reference to the outcome, which therefore has to be declared first and outlive
  // it.
  RowJob j(r, v, full, o);
  RunJobs(j, o);
  // A row that expects a refusal fails if none arrived, even when both jobs went through without a
  // problem.
  if (r.refused && !j.refused) o.problems.push_back("the job was not refused");
  return o;
}

}  // namespace rows

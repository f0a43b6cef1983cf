// One registry entry run as a production line runs it: four sockets whose
// devices carry their own factory bad blocks, erase, program and verify of a
// short image, power-down, then a second job on the same devices. The devices
// judge the result: no factory-bad block is erased or programmed, no good block
// is left reading bad, and the second power-up finds exactly the factory bad
// blocks again.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SimBoard.h"

namespace rows {

using Bad = std::array<std::vector<u32>, 4>;

// Sockets with their own factory bad blocks: a clean one, one inside the
// image, two at the device end, and two scattered.
inline Bad DefaultBad() { return {{{}, {3}, {1022, 1023}, {5, 700}}}; }

enum Allow : u32 {
  kNone = 0,
  kTouchesBadBlocks = 1,   // the entry erases or programs factory-bad blocks on purpose
  kZeroFillsBadBlocks = 2,  // it has the engine program pages 0 and 1 of every bad block with zeros
  kTablesReplaceMarks = 4,  // its structures cover mark words; power-up reads its tables instead of the marks
};

using Values = std::vector<std::pair<std::string, u32>>;
using Texts = std::vector<std::pair<std::string, std::string>>;

struct Row {
  Row(u32 id_, const char* about_, Values values_ = {}, Texts texts_ = {}, u32 image_blocks_ = 8,
      Bad bad_ = DefaultBad(), u16 failed_duts_ = 0, u32 allow_ = kNone, const char* refused_ = nullptr,
      const char* fault_ = nullptr, u32 data_blocks_ = ~0u,
      std::function<void(std::vector<u8>&)> structures_ = {}, std::vector<u32> unplaced_ = {},
      Bad unplaced_on_ = {}, const char* pending_ = nullptr)
      : id(id_), about(about_), values(std::move(values_)), texts(std::move(texts_)), image_blocks(image_blocks_),
        bad(std::move(bad_)), failed_duts(failed_duts_), allow(allow_), refused(refused_), fault(fault_),
        data_blocks(data_blocks_), structures(std::move(structures_)), unplaced(std::move(unplaced_)),
        unplaced_on(std::move(unplaced_on_)), pending(pending_) {}

  u32 id;
  const char* about;  // what a target of the entry expects, in a few words
  Values values;
  Texts texts;
  u32 image_blocks;
  Bad bad;
  u16 failed_duts;      // DUT mask the entry's own judgement fails at power-up
  u32 allow;
  const char* refused;  // this device is refused, at start-up or at the first program, with this text
  const char* fault;    // an open fault the row still shows
  u32 data_blocks;      // image blocks holding data; the rest of the image is erased
  std::function<void(std::vector<u8>& image)> structures;  // what a target's image carries besides data
  std::vector<u32> unplaced;  // image blocks with data that the entry never writes to a device
  Bad unplaced_on;            // and those it leaves out on one socket only
  const char* pending;        // why the row does not run yet
  u32 capacity = 0;           // image blocks of a full image, for entries with structures at the end
  bool blank_mark_spares = false;  // the target's mark pages carry no spare data (its mark table names several words)
  std::vector<u32> blank;          // image blocks the target leaves erased (reserves inside the image)
  Values again;                    // settings a re-programming job adds (it reads the entry's own record back)
  u16 mark_ignored = 0;            // mark-word bits the entry's own mark reading ignores (beside "BB: mark mask")
  // The structure pages the entry places, checked on every live socket after each job.
  std::function<void(class Devices& devices)> placed;
  u32 refused_code = 553;  // the error code of the refusal

  // Where the entry puts image block `logical` on a socket with the factory bad
  // blocks `bad` (Placement.h), ~0u where it writes it nowhere. Every page of
  // every image block is then judged at its block, and every other good block
  // must be erased. Empty: the row has no placement of its family yet, and
  // only the image's presence is checked.
  std::function<u32(const std::vector<u32>& bad, u32 logical)> place;
  std::function<bool(u32 logical, u32 page)> page_left_out;  // pages it leaves unprogrammed
  std::function<u32(u32 logical)> data_of;  // the image block whose pages a block carries (else its own)
  u32 logical_blocks = 0;  // logical blocks the entry places past a short image (their pages erased but its own)
  bool own_spare = false;  // it writes spare bytes of its own: only main areas are the image's
  // Leading bytes of an image page the entry writes itself (its structures, judged by `placed`).
  std::function<u32(u32 logical, u32 page)> own_bytes;
  // Blocks its own structures hold on a socket (judged by `placed`).
  std::function<std::vector<u32>(const std::vector<u32>& bad)> own_blocks;
  // A page that fails every program on one socket, at the block the placement
  // gives image block `logical` there, in both jobs (a failing block keeps
  // failing). That socket fails at the page in each job; nothing marks the
  // block, so the second job places the image as the first did.
  struct FailingPage {
    int dut = -1;
    u32 logical = 0, page = 0;
  } failing;
};

// What the devices hold after a job, for a row's structure checks.
class Devices {
 public:
  Devices(SimBoard& board, const Row& row, const std::vector<u8>& image, std::vector<std::string>& problems,
          const char* job)
      : m_board(board), m_row(row), m_image(image), m_problems(problems), m_job(job) {}
  // Sockets (DUT indexes) still in the job.
  std::vector<unsigned> Live() const;
  const Bad& FactoryBad() const { return m_row.bad; }
  // A page of a device as bytes: each 16-bit word high byte first (2112 bytes).
  std::vector<u8> Page(unsigned dut, u32 block, u32 page) const;
  // The image's page, as bytes.
  std::vector<u8> ImagePage(u32 block, u32 page) const;
  bool Erased(unsigned dut, u32 block) const;
  // Records a broken rule unless `ok`.
  void Expect(bool ok, const std::string& what);
  // Records a broken rule when the bytes differ, naming the first difference.
  void ExpectBytes(unsigned dut, u32 block, u32 page, u32 offset, const std::vector<u8>& want,
                   const std::string& what);

 private:
  SimBoard& m_board;
  const Row& m_row;
  const std::vector<u8>& m_image;
  std::vector<std::string>& m_problems;
  const char* m_job;
};

// Bytes of the image at a page of a block (2112 bytes a page, 64 pages a block).
u8* ImagePage(std::vector<u8>& image, u32 block, u32 page);

void PrintTo(const Row& r, std::ostream* os);

struct Outcome {
  std::vector<std::string> problems;  // every broken rule, one line each
  bool ran = false;                   // both jobs ran to the end without a raise
};

// Runs the row on the given FPGA variant; `full`: with an image of the row's
// capacity, every block holding data.
Outcome Run(const Row& r, SimBoard::Variant v, bool full = false);

// Every registry entry's row, in identifier order.
std::vector<Row> AllRows();
// Sets the structure checks of the rows whose entries place structure pages.
void AddPlacedChecks(std::vector<Row>& rows);
// Replaces the MTK WCT rows by ones with their images and structure checks.
void AddMtkWctRows(std::vector<Row>& rows);

}  // namespace rows

// Test kit for bad-block schemes: builds any registered scheme by identifier on a
// simulated host, hands it bad blocks the way the engine does at power-up, and
// walks its whole layout on four sockets.
//
//   SchemeKit kit;                              // small geometry, four active sockets
//   kit.params.max_bad_blocks = 4;              // any geometry
//   kit.Set("Required good block area: Number of blocks", 2);
//   kit.Build(0x1);                             // registry, then the engine's set-up calls
//   kit.PowerUp({{{3, 4}, {}, {0}, {}}});       // bad blocks per socket index
//   KitLayout l = kit.Walk();                   // program pass over the whole image
//   EXPECT_EQ(l.Phys(0, 3), 5u);
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "BadBlockMgr.h"
#include "DebugCapture.h"
#include "HostException.h"
#include "SimCpu.h"
#include "fpga/SimRegisterFile.h"
#include "host/SimHost.h"

// Bad blocks per socket index (bit i of the engine's masks).
typedef std::array<std::vector<u32>, MAX_SOCKET_NUM> SocketBlocks;

// What a scheme handed over for one page on one socket.
struct KitPage {
  bool present = false;      // non-null page pointer
  s64 image_offset = -1;     // byte offset in the host image when the page points into it
  std::vector<u8> own;       // the page's bytes when it does not point into the image
  u32 words = 0;             // words the engine would write, verify or read

  bool FromImage() const { return present && image_offset >= 0; }
  bool operator==(const KitPage& o) const {
    return present == o.present && image_offset == o.image_offset && own == o.own && words == o.words;
  }
  bool operator!=(const KitPage& o) const { return !(*this == o); }
};

enum class KitOp {
  Program,     // blocks below NumBlocksProgGet, selected for programming, PageDataGet
  Verify,      // like Program; NumBlocksReadGet when the host's current operation is 13
  Read,        // blocks below NumBlocksReadGet, no selection, PageDataGetRead
  BlankCheck,  // like Program
};

// One socket's part of a walk, indexed by logical block.
struct KitSocketLayout {
  std::vector<u32> phys;        // physical block; KitLayout::kNotWalked for blocks not walked
  std::vector<KitPage> pages;   // logical block * pages per block + page
  bool operator==(const KitSocketLayout& o) const { return phys == o.phys && pages == o.pages; }
};

struct KitLayout {
  static constexpr u32 kNotWalked = 0xFFFFFFFFu;
  u32 blocks = 0;            // logical blocks covered (the walk's end)
  u32 pages_per_block = 0;
  u32 count = 0;             // NumBlocksProgGet or NumBlocksReadGet as the walk used it
  std::vector<u8> mode;      // DATA_MODE_E per page (0xFF: not walked)
  std::array<KitSocketLayout, MAX_SOCKET_NUM> socket;

  u32 Phys(int s, u32 block) const { return block < socket[s].phys.size() ? socket[s].phys[block] : kNotWalked; }
  std::vector<u32> PhysOf(int s) const { return socket[s].phys; }
  const KitPage& Page(int s, u32 block, u32 page) const { return socket[s].pages[block * pages_per_block + page]; }
  bool Walked(u32 block) const { return block < blocks && socket[0].phys[block] != kNotWalked; }
  bool operator==(const KitLayout& o) const {
    return blocks == o.blocks && pages_per_block == o.pages_per_block && count == o.count && mode == o.mode &&
           socket == o.socket;
  }
  bool operator!=(const KitLayout& o) const { return !(*this == o); }
};

class SchemeKit {
 public:
  // This module's device: 1024 blocks of 64 pages, 1024 + 32 words, 16-bit bus, 20 bad blocks.
  static BadBlockMgr::BB_SCHEME_PARAMS DeviceGeometry();
  // A small device for walks: 64 blocks of 4 pages, 16 + 4 words, 16-bit bus, 6 bad blocks.
  static BadBlockMgr::BB_SCHEME_PARAMS SmallGeometry();

  explicit SchemeKit(const BadBlockMgr::BB_SCHEME_PARAMS& geometry = SmallGeometry());
  ~SchemeKit();
  SchemeKit(const SchemeKit&) = delete;
  SchemeKit& operator=(const SchemeKit&) = delete;

  // The simulated world. Debug-port text goes to `debug`.
  SimCpu cpu;
  SimRegisterFile regs;
  SimHost host;
  DebugCapture debug;

  // The construction record; api_p is set to &host when a scheme is built.
  BadBlockMgr::BB_SCHEME_PARAMS params;

  void Set(const std::string& name, u32 value) { host.sf_values[name] = value; }
  void Unset(const std::string& name) { host.sf_values.erase(name); }
  // FPGA DUT mask (bit i = socket index i) that LM_Phapi::ActiveDUTMaskGet reads.
  void SetActiveDuts(u16 mask);
  u16 ActiveDuts() const;
  // When set, a socket the host disables (fail report, SocketStateSet) leaves the DUT mask.
  bool fail_disables_socket = true;

  // ---- Building ----
  // Registry construction only (sets "Bad block handling type" to id first).
  BadBlockMgr* Construct(u32 id);
  // Construct, then as the engine's Initialize: GetBadBlockMarkOffset, Initialize, NewImageDataNotify.
  BadBlockMgr* Build(u32 id);
  // Takes a scheme built elsewhere (e.g. BadBlockMgr::ConstructIn<T>(&kit.params)) and
  // runs the engine's set-up calls on it. The kit releases it.
  BadBlockMgr* Adopt(BadBlockMgr* scheme, bool initialize = true);
  // The record with api_p set, for building schemes by hand.
  BadBlockMgr::BB_SCHEME_PARAMS* Params();
  // DeleteObj; the pool's count is back where it was before the scheme.
  void Destroy();
  BadBlockMgr* scheme = nullptr;
  u32 mark_offset = 0;  // GetBadBlockMarkOffset's answer
  template <class T>
  T* As() const { return dynamic_cast<T*>(scheme); }

  // ---- Power-up hand-over, as the engine does it ----
  // Builds the scan table (one byte per device block, active sockets only), merges
  // the scheme's GetBlocksToMarkBad blocks, then NewDevicesNotify, ReportBadBlock per
  // block in ascending order, ReportBackBadBlock, PostBadBlockInfo; returns
  // BadBlocksReadNotify's answer. A refused report raises 553 as the engine would.
  int PowerUp(const SocketBlocks& bad = SocketBlocks());
  // As the engine's power-down: refills the mark page, CleanUpGetBlocksToMarkBad.
  void PowerDown();
  std::vector<u8> scan_table;       // the table as reported
  std::vector<u8> initial_table;    // the scan before the scheme's new blocks (when any)
  int mark_result = 2;              // GetBlocksToMarkBad's answer
  int new_counts[MAX_SOCKET_NUM] = {};
  u32* new_lists[MAX_SOCKET_NUM] = {};
  std::vector<u8> mark_page;        // the engine's new-bad-block page
  int mark_pages = 0;

  // ---- Image and walks ----
  u32 PageBytes() const;
  u64 ImageBytes() const;
  // Fills host.image for the whole image: by `gen` (byte offset -> value), else each
  // page starts with its page index (32-bit big-endian) followed by a pattern.
  void MakeImage(const std::function<u8(u64)>& gen = nullptr);
  // A request over logical blocks [first, first + blocks) of host.image.
  ImagePageInfo Window(u32 first, u32 blocks);
  ImagePageInfo WholeWindow() { return Window(0, params.img_blocks); }
  // Walks the blocks of an operation, as the engine's standard pass orders its calls,
  // over the request (default: the whole image; MakeImage runs when there is none).
  KitLayout Walk(KitOp op = KitOp::Program, const ImagePageInfo* request = nullptr);
  // The scheme's translation of one block, and the bytes of a walked page.
  std::array<u32, MAX_SOCKET_NUM> Translate(u32 block);
  std::vector<u8> Bytes(const KitPage& page) const;

  // Runs f and returns the host's raise code (0 when nothing was raised).
  static u32 RaiseCode(const std::function<void()>& f, std::string* message = nullptr);

 private:
  int m_pool_before = 0;
  u16 m_duts = 0xF;
  void RunSetUp();
  KitPage Capture(const u8* p, u32 words) const;
};

// A whole job on the simulated board: the engine made by the module's start-up
// code on a board of four devices, the image the host pages to it, and the
// pages each device holds afterwards (this module's 16-bit device).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "EngineOf.h"
#include "LM_Phapi.h"
#include "SimBoard.h"
#include "StdNand.h"
#include "lm_alg.h"

class JobRig {
 public:
  static constexpr u32 kPages = 64, kPageBytes = 2112, kBlockBytes = kPages * kPageBytes;
  // The host's parameter holding the image size in bytes (decimal text), and
  // the operation codes of its current-operation record.
  static constexpr u32 kImageSizeParam = 18;
  static constexpr u32 kOpErase = 2, kOpProgram = 3, kOpVerify = 5;

  explicit JobRig(SimBoard::Variant v = SimBoard::kStandard) : board(SimBoard::ConfigFor(v)) {}
  explicit JobRig(const SimBoardConfig& config) : board(config) {}
  ~JobRig() { Down(); }
  JobRig(const JobRig&) = delete;
  JobRig& operator=(const JobRig&) = delete;

  SimBoard board;
  StdNand* e = nullptr;

  SimBoardHost& host() { return board.Host(); }
  void Set(const std::string& name, u32 value) { host().sf_values[name] = value; }

  // `blocks` blocks of distinct pseudo-random pages; the first spare word (the
  // bad-block mark) reads good in every page.
  void MakeImage(u32 blocks, u32 seed) {
    std::vector<u8>& img = host().image;
    host().params[kImageSizeParam] = std::to_string((size_t)blocks * kBlockBytes);
    img.resize((size_t)blocks * kBlockBytes);
    u32 x = seed;
    for (size_t i = 0; i < img.size(); ++i) {
      x = x * 1103515245u + 12345u;
      img[i] = (u8)(x >> 16);
    }
    for (size_t pg = 0; pg < img.size() / kPageBytes; ++pg) img[pg * kPageBytes + 2048] = img[pg * kPageBytes + 2049] = 0xFF;
  }

  // Factory bad blocks per socket, then power-up.
  void Up(const std::vector<u32> (&bad)[4]) {
    for (unsigned d = 0; d < 4; ++d)
      for (u32 b : bad[d]) board.Dut(d).SetBadBlock(b);
    Up();
  }
  // The engine from the module's start-up code, initialised and powered up.
  // The host's image size is the image's unless the test set it.
  void Up() {
    if (!host().params.count(kImageSizeParam)) host().params[kImageSizeParam] = std::to_string(host().image.size());
    KVAlgorithm* alg = AlgoCreate();
    ASSERT_NE(alg, nullptr);
    e = EngineOf(alg);
    e->ProgApiPtrSet(&host());
    e->Initialize();
    e->PowerUp();
  }
  // The device operations as a host runs them: its current-operation record
  // names the operation first.
  OP_RESULT_E Erase() {
    host().current_op[0] = kOpErase;
    return e->Erase();
  }
  OP_RESULT_E Program(ImagePageInfo& w) {
    host().current_op[0] = kOpProgram;
    return e->Program(w);
  }
  OP_RESULT_E Verify(ImagePageInfo& w) {
    host().current_op[0] = kOpVerify;
    return e->Verify(w);
  }
  void Down() {
    if (e) KVAlgorithm::AlgorithmDestruct(e);
    e = nullptr;
  }

  // The whole image from logical block 0.
  ImagePageInfo Window() { return Window(0, (u32)(host().image.size() / kBlockBytes), 0); }
  // `count` image blocks from block `index`, standing for logical blocks from
  // `logical`, in window memory of the host's own (a copy of the image there;
  // erased past its end), as a streaming host hands it.
  ImagePageInfo Window(u32 index, u32 count, u32 logical) {
    ImagePageInfo w = {};
    const size_t offset = (size_t)index * kBlockBytes;
    std::vector<u8>& mem = m_windows.emplace_back((size_t)count * kBlockBytes, (u8)0xFF);
    const std::vector<u8>& img = host().image;
    if (offset < img.size())
      std::copy(img.begin() + (long)offset, img.begin() + (long)std::min(img.size(), offset + mem.size()), mem.begin());
    w.beg_data_p = mem.data();
    w.end_data_p = w.beg_data_p + mem.size() - 1;
    w.beg_data_offs = logical * kBlockBytes;
    w.beg_sector = logical;
    w.num_sectors = count;
    w.image_offs64 = ~(u64)0;
    return w;
  }
  // Erase, program and verify of the whole image as a host runs them, each
  // under its operation code (2, 3, 5) in the current-operation record.
  void EraseProgramVerify() {
    ImagePageInfo w = Window();
    host().current_op[0] = 2;
    ASSERT_EQ(e->Erase(), OP_PASS);
    host().current_op[0] = 3;
    ASSERT_EQ(e->Program(w), OP_PASS);
    host().current_op[0] = 5;
    ASSERT_EQ(e->Verify(w), OP_PASS);
  }
  // The power-up found exactly these bad blocks on every DUT outside `skip` (a DUT mask).
  void ExpectBadBlocks(const std::vector<u32> (&bad)[4], u16 skip = 0) {
    for (unsigned d = 0; d < 4; ++d) {
      if (skip & (1u << d)) continue;
      for (u32 b = 0; b < board.Dut(d).Geometry().blocks; ++b)
        ASSERT_EQ((e->m_PrimaryBadBlockInfo_p[b] >> d) & 1u,
                  std::find(bad[d].begin(), bad[d].end(), b) != bad[d].end() ? 1u : 0u)
            << "device " << d << " block " << b;
    }
  }
  std::vector<u8> ImagePage(u32 block, u32 page) {
    const u8* p = host().image.data() + ((size_t)block * kPages + page) * kPageBytes;
    return std::vector<u8>(p, p + kPageBytes);
  }
  // A page of a device as bytes: each 16-bit word high byte first.
  std::vector<u8> DevicePage(unsigned d, u32 block, u32 page) {
    std::vector<u8> b;
    for (u16 v : board.Dut(d).PageData(block, page)) {
      b.push_back((u8)(v >> 8));
      b.push_back((u8)v);
    }
    return b;
  }

 private:
  std::deque<std::vector<u8>> m_windows;
};

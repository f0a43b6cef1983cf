// The engine on the simulated board with a chosen scheme: this module's device
// (made by the module's start-up code) or an 8-bit device of 2048 + 64 bytes per
// page from a description made here.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineOf.h"
#include "HostRaise.h"
#include "LM_Phapi.h"
#include "MTI_29F1G16ABBDAH4_VFBGA63.h"
#include "SimBoard.h"
#include "StdNand.h"
#include "fpga/SimAddressMap.h"
#include "lm_alg.h"

namespace plain {

enum class Device { Module, Byte2048 };

inline SimBoardConfig BoardFor(Device d, u32 blocks) {
  SimBoardConfig c;
  if (d == Device::Byte2048) {
    c.geometry.bus_width = 8;
    c.geometry.blocks = blocks;
    c.geometry.main_words = 2048;
    c.geometry.spare_words = 64;
  }
  return c;
}

class EngineJob {
 public:
  static constexpr u32 kPages = 64;

  // blocks: the 8-bit device's size (this module's device has 1024).
  EngineJob(Device d, u32 scheme_id, u32 blocks = 64) : device(d), board(BoardFor(d, blocks)) {
    Set("Bad block handling type", scheme_id);
    if (d == Device::Byte2048) {
      parms = _parms;
      parms.bus_width = 8;
      parms.num_blocks = blocks;
      parms.size_words = blocks * kPages * 2112;
      params = alg_params;
      params.dev_blocks = params.img_blocks = blocks;
      params.max_bad_blocks = 4;
      params.page_main_words = 2048;
      params.page_spare_words = 64;
      sects.resize(blocks);
      for (u32 b = 0; b < blocks; ++b) sects[b] = {b * kPages * 2112, (b + 1) * kPages * 2112 - 1};
    }
  }
  ~EngineJob() {
    if (e) KVAlgorithm::AlgorithmDestruct(e);
  }
  EngineJob(const EngineJob&) = delete;
  EngineJob& operator=(const EngineJob&) = delete;

  Device device;
  SimBoard board;
  StdNand* e = nullptr;
  DEVPARMS parms = {};
  StdNandParamsPins params = {};
  std::vector<DEVSECTORS> sects;

  SimBoardHost& host() { return board.Host(); }
  SimNandDevice& dut(unsigned i) { return board.Dut(i); }
  void Set(const std::string& name, u32 value) { host().sf_values[name] = value; }
  u32 PageBytes() const { return 2112u; }  // 1056 words of 16 bits, or 2112 bytes
  u32 MainWords() const { return device == Device::Module ? 1024u : 2048u; }
  u32 WordBytes() const { return device == Device::Module ? 2u : 1u; }

  void Create() {
    if (device == Device::Module) {
      KVAlgorithm* alg = AlgoCreate();
      ASSERT_NE(alg, nullptr);
      e = EngineOf(alg);
    } else {
      e = StdNand::CreateObj(&parms, _pins, sects.data(), &params, 0, 0, 0, 0, 0, false);
      ASSERT_NE(e, nullptr);
    }
    e->ProgApiPtrSet(&host());
  }
  void Up() {
    Create();
    ASSERT_NE(e, nullptr);
    e->Initialize();
    e->PowerUp();
  }

  // Spare words of a page, from the first one (bytes on the 8-bit device).
  void Spare(unsigned d, u32 block, u32 page, const std::vector<u16>& words, u32 from = 0) {
    board.Dut(d).ProgramRaw(block, page, MainWords() + from, words.data(), (u32)words.size());
  }

  // An image of `blocks` blocks of distinct pseudo-random pages; the spare words
  // the marks use read 0xFF (bytes 0 to 7 of the spare area).
  void MakeImage(u32 blocks, u32 seed) {
    std::vector<u8>& img = host().image;
    img.resize((size_t)blocks * kPages * PageBytes());
    u32 x = seed;
    for (size_t i = 0; i < img.size(); ++i) {
      x = x * 1103515245u + 12345u;
      img[i] = (u8)(x >> 16);
    }
    const u32 spare_at = MainWords() * WordBytes();
    for (size_t pg = 0; pg < img.size() / PageBytes(); ++pg)
      for (u32 i = 0; i < 8; ++i) img[pg * PageBytes() + spare_at + i] = 0xFF;
    host().params[18] = std::to_string(img.size());
  }
  ImagePageInfo Window() {
    ImagePageInfo w = {};
    w.beg_data_p = host().image.data();
    w.end_data_p = w.beg_data_p + host().image.size() - 1;
    w.num_sectors = (u32)(host().image.size() / ((size_t)kPages * PageBytes()));
    w.image_offs64 = ~(u64)0;
    return w;
  }

  // Every word of every page of a physical block equals the image's logical block.
  bool BlockHolds(unsigned d, u32 phys, u32 logical) {
    const u32 wb = WordBytes();
    for (u32 p = 0; p < kPages; ++p) {
      const std::vector<u16> w = board.Dut(d).PageData(phys, p);
      const u8* img = host().image.data() + ((size_t)logical * kPages + p) * PageBytes();
      if (w.size() * wb != PageBytes()) return false;
      for (size_t i = 0; i < w.size(); ++i) {
        const u16 want = wb == 2 ? be16_get(img + 2 * i) : img[i];
        if (w[i] != want) return false;
      }
    }
    return true;
  }

  // The socket the single-socket data port reads, as the host selects it.
  void SelectReadDut(unsigned d) {
    SimFpga& f = board.Fpga();
    f.Poke(simmap::Reg(5), f.Peek(simmap::Reg(5), 2) | 0x200u, 2);
    f.Poke(simmap::Reg(6), (f.Peek(simmap::Reg(6), 2) & ~0x300u) | (d << 8), 2);
  }

  // Runs f; the raise it made (code 0 when none).
  SimHost::Raise RaiseOf(const std::function<void()>& f) { return ::RaiseOf(host(), f); }
};

}  // namespace plain

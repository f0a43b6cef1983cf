// Frame class joining the flash operations, the image-window interface and Alg64.
#pragma once
#include "FlashAlg.h"

#define FLASHALG64_FILE "FlashAlg64"

class FlashAlg64 : public AlgImagePaging, public FlashAlg, public Alg64 {
 public:
  FlashAlg64(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors) : FlashAlg(parms, pins, sectors) {}
  ~FlashAlg64() override {}

  // KVAlgorithm interface replacements.
  void PowerUp() override { NotSupported(__LINE__, FLASHALG64_FILE); }
  void PowerDown() override { NotSupported(__LINE__, FLASHALG64_FILE); }
  bool IDCheck() override { NotSupported(__LINE__, FLASHALG64_FILE); return false; }
  OP_RESULT_E BlankCheck() override { NotSupported(__LINE__, FLASHALG64_FILE); return OP_NOT_SUPPORTED; }
  OP_RESULT_E Erase() override { NotSupported(__LINE__, FLASHALG64_FILE); return OP_NOT_SUPPORTED; }
  OP_RESULT_E Protect() override { NotSupported(__LINE__, FLASHALG64_FILE); return OP_NOT_SUPPORTED; }
  int Function1(void*, int) override { NotSupported(__LINE__, FLASHALG64_FILE); return 0; }
  int Function2(void*, int) override { NotSupported(__LINE__, FLASHALG64_FILE); return 0; }
  int Function3(void*, int) override { NotSupported(__LINE__, FLASHALG64_FILE); return 0; }
  int Op1(void*, int) override { NotSupported(__LINE__, FLASHALG64_FILE); return 0; }
  int Op2(void*, int) override { NotSupported(__LINE__, FLASHALG64_FILE); return 0; }
  int Op3(void*, int) override { NotSupported(__LINE__, FLASHALG64_FILE); return 0; }
  int EraseBlock(int) override { NotSupported(__LINE__, FLASHALG64_FILE); return 0; }
  int ProgramBlock(int) override { NotSupported(__LINE__, FLASHALG64_FILE); return 0; }
  int ProtectBlock(int) override { NotSupported(__LINE__, FLASHALG64_FILE); return 0; }

  // The argument-less forms stay FlashAlg's.
  using FlashAlg::Program;
  using FlashAlg::Verify;
  using FlashAlg::Read;

  // AlgImagePaging interface.
  OP_RESULT_E Program(ImagePageInfo&) override { NotSupported(__LINE__, FLASHALG64_FILE); return OP_NOT_SUPPORTED; }
  OP_RESULT_E Verify(ImagePageInfo&) override { NotSupported(__LINE__, FLASHALG64_FILE); return OP_NOT_SUPPORTED; }
  OP_RESULT_E VerifySecProt() override { NotSupported(__LINE__, FLASHALG64_FILE); return OP_NOT_SUPPORTED; }
  OP_RESULT_E Read(ImagePageInfo&) override { NotSupported(__LINE__, FLASHALG64_FILE); return OP_NOT_SUPPORTED; }
  virtual OP_RESULT_E ReadSecProt() { NotSupported(__LINE__, FLASHALG64_FILE); return OP_NOT_SUPPORTED; }
};

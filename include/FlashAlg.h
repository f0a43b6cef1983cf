// Frame class of a flash algorithm: the host-facing device operations and their defaults.
#pragma once
#include "ImagePageInfo.h"
#include "KVAlgorithm.h"

#define FLASHALG_FILE "FlashAlg"

class FlashAlg : public KVAlgorithm {
 public:
  FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors)
      : KVAlgorithm(parms, pins, ALGO_TYPE_FLASH, PROG_API_FLASH), m_flash_api_p(nullptr), m_devsectors_p(sectors) {}

  void ProgApiPtrSet(ProgAPI* api) override {
    KVAlgorithm::ProgApiPtrSet(api);
    m_flash_api_p = static_cast<FlashProgAPI*>(api);
  }
  void PowerUp() override { NotSupported(__LINE__); }
  void PowerDown() override { NotSupported(__LINE__); }
  virtual bool IDCheck() { NotSupported(__LINE__); return false; }
  virtual OP_RESULT_E BlankCheck() { NotSupported(__LINE__); return OP_NOT_SUPPORTED; }
  virtual OP_RESULT_E Erase() { NotSupported(__LINE__); return OP_NOT_SUPPORTED; }
  virtual OP_RESULT_E Program() { NotSupported(__LINE__); return OP_NOT_SUPPORTED; }
  virtual OP_RESULT_E Protect() { NotSupported(__LINE__); return OP_NOT_SUPPORTED; }
  virtual OP_RESULT_E Verify() { NotSupported(__LINE__); return OP_NOT_SUPPORTED; }
  virtual DEVSECTORS* GetDevSectors() { return m_devsectors_p; }
  virtual u32 GetNumSectors() { return m_devparms_p->num_blocks; }
  virtual OP_RESULT_E Read() { NotSupported(__LINE__); return OP_NOT_SUPPORTED; }
  virtual int Function1(void*, int) { NotSupported(__LINE__); return 0; }
  virtual int Function2(void*, int) { NotSupported(__LINE__); return 0; }
  virtual int Function3(void*, int) { NotSupported(__LINE__); return 0; }
  virtual int Op1(void*, int) { NotSupported(__LINE__); return 0; }
  virtual int Op2(void*, int) { NotSupported(__LINE__); return 0; }
  virtual int Op3(void*, int) { NotSupported(__LINE__); return 0; }
  virtual int EraseBlock(int) { NotSupported(__LINE__); return 0; }
  virtual int ProgramBlock(int) { NotSupported(__LINE__); return 0; }
  virtual int ProtectBlock(int) { NotSupported(__LINE__); return 0; }
  // The deleting destructor follows ProtectBlock in the interface.
  virtual ~FlashAlg() {}

  FlashProgAPI* m_flash_api_p;
  DEVSECTORS* m_devsectors_p;

 protected:
  // Raises 33 through the host; a host whose raise returned sees the fixed result.
  void NotSupported(int line, const char* file = FLASHALG_FILE) {
    if (m_flash_api_p) m_flash_api_p->ExceptionThrow(EXC_NOT_SUPPORTED, (u32)line, file, nullptr);
  }
};

// Operations on a window of the image.
class AlgImagePaging : public AlgorithmTypes {
 public:
  virtual ~AlgImagePaging() {}
  virtual OP_RESULT_E Program(ImagePageInfo& info) = 0;
  virtual OP_RESULT_E Verify(ImagePageInfo& info) = 0;
  virtual OP_RESULT_E VerifySecProt() = 0;
  virtual OP_RESULT_E Read(ImagePageInfo& info) = 0;
  virtual bool IsSupported(ALG_SUPPORT_QUERY_E query, void** out) {
    if (out) *out = nullptr;
    return query == ALG_SUPPORT_BASIC;
  }
};

// Large-device descriptions.
class Alg64 {
 public:
  Alg64() : m_sector_groups_p(nullptr), m_devparms64_p(nullptr) {}
  virtual DEVSECTORGROUPS* GetDevSectorGroups() { return m_sector_groups_p; }
  virtual DEVPARMS_64* GetDevParms64() { return m_devparms64_p; }
  virtual ~Alg64() {}

  DEVSECTORGROUPS* m_sector_groups_p;
  DEVPARMS_64* m_devparms64_p;
};

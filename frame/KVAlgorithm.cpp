#include "KVAlgorithm.h"

#include "FlashAlg64.h"
#include "LM_Phapi.h"
#include "dbgport.h"

KVAlgorithm::KVAlgorithm(DEVPARMS* parms, DEVPINS* pins)
    : KVAlgorithm(parms, pins, ALGO_TYPE_BASE, PROG_API_BASIC) {}

KVAlgorithm::KVAlgorithm(DEVPARMS* parms, DEVPINS* pins, AlgorithmTypes::ALGO_TYPE_E type, PROG_API_TYPE_E api_type)
    : m_prog_api_p(nullptr),
      m_devparms_p(parms),
      m_devpins_p(pins),
      m_algo_type(type),
      m_api_type(api_type),
      m_port_addr(),
      m_cmp_data_addr(0),
      m_cmp_mask_addr(0) {
  dbgprintf("KVAlgorithm Constructed\n");
}

FlashProgAPI* KVAlgorithm::HostApi() const { return static_cast<FlashProgAPI*>(m_prog_api_p); }

void KVAlgorithm::ProgApiPtrSet(ProgAPI* api) {
  m_prog_api_p = api;
  if (APITypeGet() == PROG_API_FLASH) LM_Phapi::LMRegisterAPI(static_cast<FlashProgAPI*>(api));
}

void KVAlgorithm::Initialize() {
  if (!m_prog_api_p) return;
  FlashProgAPI* api = HostApi();
  u32 skt = api->SktDataAddrGet();
  u32 gang = api->GangSktBaseAddrGet();
  u32 cmp_data = api->CompareDataAddrGet();
  u32 cmp_mask = api->CompareMaskAddrGet();
  for (auto& pair : m_port_addr) pair = {skt, gang};
  m_cmp_data_addr = cmp_data;
  m_cmp_mask_addr = cmp_mask;
  dbgprintf("KVAlgorithm Initialized\n");
}

void KVAlgorithm::PowerUp() {
  FlashProgAPI* api = HostApi();
  api->Supply1Set(m_devparms_p->supply1, 1);
  api->Supply2Set(m_devparms_p->supply2, 1);
  api->Supply3Set(m_devparms_p->supply3, 1);
}

void KVAlgorithm::PowerDown() {
  FlashProgAPI* api = HostApi();
  api->Supply1Set(0, 1);
  api->Supply2Set(0, 1);
  api->Supply3Set(0, 1);
}

void KVAlgorithm::AlgorithmDestruct(KVAlgorithm* p) {
  if (!p) return;
  u32 type = p->AlgoTypeGet();
  switch (type) {
    case 3:
    case 4:
      delete static_cast<FlashAlg*>(p);
      break;
    case 5:
    case 8:
    case 9: {
      FlashAlg64* full = static_cast<FlashAlg64*>(static_cast<FlashAlg*>(p));
      if (p->m_algo_type & ALGO_TYPE_IN_POOL) {
        dbgprintf("KVAlg Destruct: manual delete from LM_Phapi buffer\n");
        full->~FlashAlg64();
        LM_Phapi::AlignedBufFree(full);
      } else {
        delete full;
      }
      break;
    }
    case 6:
      delete static_cast<FlashAlg64*>(static_cast<FlashAlg*>(p));
      break;
    default:
      break;
  }
}

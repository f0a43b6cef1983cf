// Root class of every algorithm object: the host's handle to the module.
#pragma once
#include "AlgTypes.h"
#include "DevTables.h"
#include "FlashProgAPI.h"

class KVAlgorithm : public AlgorithmTypes {
 public:
  KVAlgorithm(DEVPARMS* parms, DEVPINS* pins);
  KVAlgorithm(DEVPARMS* parms, DEVPINS* pins, AlgorithmTypes::ALGO_TYPE_E type, PROG_API_TYPE_E api_type);

  // Host-facing operations, in the order of the host's table.
  virtual void ProgApiPtrSet(ProgAPI* api);
  virtual void Initialize();
  virtual DEVPARMS* GetDevParms() { return m_devparms_p; }
  virtual DEVPINS* GetDevPins() { return m_devpins_p; }
  virtual ALGO_TYPE_E AlgoTypeGet() { return (ALGO_TYPE_E)m_algo_type; }
  virtual PROG_API_TYPE_E APITypeGet() { return m_api_type; }
  virtual void PowerUp();
  virtual void PowerDown();

  static void AlgorithmDestruct(KVAlgorithm* p);

  // Port pair of the host: socket data port and gang data port.
  struct PortPair {
    u32 skt_data;
    u32 gang_data;
  };

  ProgAPI* m_prog_api_p;
  DEVPARMS* m_devparms_p;
  DEVPINS* m_devpins_p;
  u32 m_algo_type;
  PROG_API_TYPE_E m_api_type;
  PortPair m_port_addr[3];
  u32 m_cmp_data_addr;
  u32 m_cmp_mask_addr;

 protected:
  ~KVAlgorithm() = default;
  // Host interface as FlashProgAPI (the host object is one when m_api_type says so).
  FlashProgAPI* HostApi() const;
};

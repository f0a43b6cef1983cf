// The module's one process: builds the algorithm object and exchanges it with the host.
#include "lm_alg.h"

#include "HostException.h"
#include "MTI_29F1G16ABBDAH4_VFBGA63.h"
#include "StdNand.h"
#include "dbgport.h"

namespace {
AlgoFactory g_factory = nullptr;
}

void AlgoFactorySet(AlgoFactory factory) { g_factory = factory; }

KVAlgorithm* AlgoCreate() {
  if (g_factory) return g_factory();
  StdNand* engine = StdNand::CreateObj(&_parms, _pins, _sects, &alg_params, 0, 0, 0, 0, 0, false);
  if (!engine) return nullptr;
  return engine;
}

namespace {
// Signal 3: hand the host interface to the object and answer with the object.
void ApiExchange(KVAlgorithm* alg, union SIGNAL* sig) {
  AlgApiSignal* in = reinterpret_cast<AlgApiSignal*>(sig);
  dbgprintf("LmAlgInit():  Received ptr to ProgAPI\n");
  alg->ProgApiPtrSet(reinterpret_cast<ProgAPI*>(in->ptr));
  union SIGNAL* reply = alloc(sizeof(AlgApiSignal), ALG_SIG_API_EXCHANGE);
  reinterpret_cast<AlgApiSignal*>(reply)->ptr = reinterpret_cast<uptr>(alg);
  send(&reply, sender(&sig));
  dbgprintf("LmAlgInit():  Sent ptr to KVAlgorithm.\n");
}
}  // namespace

void LmAlgInit() {
  KVAlgorithm* alg = AlgoCreate();
  if (!alg) {
    dbgprintf("LmAlgInit():  Unable to create algorithm.\n");
  } else {
    static const SIGSELECT kApiOnly[] = {1, ALG_SIG_API_EXCHANGE};
    union SIGNAL* sig = receive(kApiOnly);
    try {
      ApiExchange(alg, sig);
    } catch (const HostException& e) {
      // The host's raise reached the host already; keep serving.
      dbgprintf("LmAlgInit():  error %u at %s line %u: %s\n", (unsigned)e.code, e.file.c_str(), (unsigned)e.line,
                e.message.c_str());
    }
    free_buf(&sig);
  }
  static const SIGSELECT kAny[] = {0};
  for (;;) {
    union SIGNAL* sig = receive(kAny);
    if (sig->sig_no == ALG_SIG_DESTRUCT) {
      if (alg) {
        try {
          KVAlgorithm::AlgorithmDestruct(alg);
        } catch (const HostException& e) {
          dbgprintf("LmAlgInit():  error %u at %s line %u: %s\n", (unsigned)e.code, e.file.c_str(),
                    (unsigned)e.line, e.message.c_str());
        }
        alg = nullptr;
      }
      union SIGNAL* reply = alloc(sizeof(AlgDestructSignal), ALG_SIG_DESTRUCT);
      send(&reply, sender(&sig));
    } else {
      dbgprintf("LmAlgInit(): Received unknown signal\n");
    }
    free_buf(&sig);
  }
}

void lm_alg_main() { LmAlgInit(); }

const LmProcessEntry lm_process_table[1] = {{"lm_alg_main", lm_alg_main, 4000, 13, 0}};

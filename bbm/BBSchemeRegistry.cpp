// The scheme registry: listing and selection by identifier.
#include <cstdio>
#include <cstring>
#include <vector>

#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define REG_FILE "BBSchemeRegistry"

BadBlockMgr::BB_QUERY_FN BadBlockMgr::BBQ_Ptrs[BB_MAX_SCHEMES] = {};
int BadBlockMgr::iNumBBQEntries = 0;
const char* BadBlockMgr::ErrMsgQueryBBScheme = "Error querying BadBlocking Scheme";
const char* BadBlockMgr::ErrMsgConBBScheme = "Error constructing BadBlocking Scheme";

namespace {
void RegistryRaise(FlashProgAPI* api, u32 code, u32 line, const char* message) {
  if (api) api->ExceptionThrow(code, line, REG_FILE, message);
  ExcErrorMsg(code, (unsigned short)line, REG_FILE, message);
}
}  // namespace

int BadBlockMgr::AddBBScheme(BB_QUERY_FN query) {
  if (iNumBBQEntries >= BB_MAX_SCHEMES) {
    dbgprintf("BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #%d\n", iNumBBQEntries);
    return -1;
  }
  BBQ_Ptrs[iNumBBQEntries] = query;
  return ++iNumBBQEntries;
}

int BadBlockMgr::GetAllBBSchemes() {
  const size_t kBufLen = 2048;
  std::vector<char> buffer(kBufLen);  // released also when a raise unwinds
  char* text = buffer.data();
  std::snprintf(text, kBufLen, "Registered Bad Blocking schemes are:\n");
  for (int i = 0; i < iNumBBQEntries; ++i) {
    BB_QUERY_FN query = BBQ_Ptrs[i];
    if (query == nullptr) {
      ExcErrorMsg(EXC_ASSERT, __LINE__, REG_FILE, "assert failed: fpQuery!=NULL");
      continue;
    }
    void* name = nullptr;
    void* id = nullptr;
    void* file = nullptr;
    void* ctor = nullptr;
    char line[256];
    if (query(BB_QUERY_NAME, &name) && query(BB_QUERY_UNIQUE_ID, &id) && query(BB_QUERY_FILE_NAME, &file) &&
        query(BB_QUERY_CONSTRUCT, &ctor)) {
      std::snprintf(line, sizeof line, "    %-30s\tID=0x%2X  FileName=%-20s\n", name ? (const char*)name : "",
                    (unsigned)BBSchemeIdOf(id), file ? (const char*)file : "");
    } else {
      std::snprintf(line, sizeof line, "%s\n", ErrMsgQueryBBScheme);
    }
    size_t len = std::strlen(text);
    std::snprintf(text + len, kBufLen - len, "%s", line);
    if (std::strlen(text) >= 1024) {
      DbgPortWrite(text);
      text[0] = '\0';
    }
  }
  if (text[0] != '\0') DbgPortWrite(text);
  return iNumBBQEntries;
}

bool BadBlockMgr::GetBBSchemeCallBack(u32 id, BB_QUERY_FN* query) {
  if (!query) return false;
  *query = nullptr;
  for (int i = 0; i < iNumBBQEntries; ++i) {
    BB_QUERY_FN q = BBQ_Ptrs[i];
    if (!q) continue;
    void* value = nullptr;
    if (q(BB_QUERY_UNIQUE_ID, &value) && BBSchemeIdOf(value) == id) {
      *query = q;
      return true;
    }
  }
  return false;
}

bool BadBlockMgr::BBSchemeGetName(BB_QUERY_FN query, const char** name) {
  if (!name) return false;
  *name = nullptr;
  if (!query) return false;
  void* value = nullptr;
  if (!query(BB_QUERY_NAME, &value)) return false;
  *name = (const char*)value;
  return *name != nullptr;
}

bool BadBlockMgr::BBSchemeContruct(BB_QUERY_FN query, BB_SCHEME_PARAMS* params, BadBlockMgr** scheme) {
  if (!query || !scheme) return false;
  void* value = nullptr;
  if (!query(BB_QUERY_CONSTRUCT, &value) || !value) return false;
  *scheme = BBSchemeCtorOf(value)(params);
  return true;
}

BadBlockMgr* BadBlockMgr::Construct(BB_SCHEME_PARAMS* params, const char* sf_name) {
  char name[100];
  std::snprintf(name, sizeof name, "%s", sf_name ? sf_name : m_spec_func_BB_type);
  FlashProgAPI* api = params ? params->api_p : nullptr;
  char msg[200];

  u32 value = 0;
  if (!api || !api->SFValueGet(name, &value)) {
    std::snprintf(msg, sizeof msg, "Missing parameter: %s", name);
    RegistryRaise(api, EXC_CONFIG, __LINE__, msg);
    return nullptr;
  }
  BB_QUERY_FN query = nullptr;
  if (!GetBBSchemeCallBack(value, &query)) {
    std::snprintf(msg, sizeof msg, "Unsupported %s ID=0x%2X", name, (unsigned)value);
    RegistryRaise(api, EXC_CONFIG, __LINE__, msg);
    return nullptr;
  }
  const char* scheme_name = nullptr;
  if (!BBSchemeGetName(query, &scheme_name)) {
    RegistryRaise(api, EXC_CONFIG, __LINE__, ErrMsgQueryBBScheme);
    return nullptr;
  }
  std::snprintf(msg, sizeof msg, "Bad blocking scheme = %s", scheme_name);
  api->Post2EvtLog(msg);

  BadBlockMgr* scheme = nullptr;
  if (!BBSchemeContruct(query, params, &scheme)) {
    RegistryRaise(api, EXC_CONFIG, __LINE__, ErrMsgConBBScheme);
    return nullptr;
  }
  return scheme;
}

// Registration units of the scheme registry.
//
// A unit is one line at namespace scope of the scheme's source file:
//   BB_SCHEME_UNIT(BBMgr_Skip, "Skip Bad Blocks", 0x1, "..\\BBMgr_Skip");
// It defines the unit's query function, its record (_BBSchemeName, _BBFileName,
// _BBUniqueID, _fpBBSchemeCtr, _BBDummy) and the static initialiser that adds the
// query function to the registry. The class needs a static
// `BadBlockMgr* Construct(BadBlockMgr::BB_SCHEME_PARAMS*)`.
#pragma once
#include "BadBlockMgr.h"

// Answers one registry question from a unit's record.
inline bool BBSchemeAnswer(BadBlockMgr::BB_SUPPORT_QUERY_E kind, void** out, const char* name, u32 id,
                           const char* file, BadBlockMgr::BB_CONSTRUCT_FN ctor) {
  if (!out) return false;
  switch (kind) {
    case BadBlockMgr::BB_QUERY_NAME:
      *out = const_cast<char*>(name);
      return true;
    case BadBlockMgr::BB_QUERY_UNIQUE_ID:
      *out = reinterpret_cast<void*>((uptr)id);
      return true;
    case BadBlockMgr::BB_QUERY_FILE_NAME:
      *out = const_cast<char*>(file);
      return true;
    case BadBlockMgr::BB_QUERY_CONSTRUCT:
      *out = reinterpret_cast<void*>(ctor);
      return true;
  }
  return false;
}

// The identifier an answer to BB_QUERY_UNIQUE_ID holds.
inline u32 BBSchemeIdOf(void* answer) { return (u32)(uptr)answer; }
// The constructor an answer to BB_QUERY_CONSTRUCT holds.
inline BadBlockMgr::BB_CONSTRUCT_FN BBSchemeCtorOf(void* answer) {
  return reinterpret_cast<BadBlockMgr::BB_CONSTRUCT_FN>(answer);
}

#define BB_UNIT_CAT_(a, b) a##b
#define BB_UNIT_CAT(a, b) BB_UNIT_CAT_(a, b)

#define BB_SCHEME_UNIT(Class, Name, Id, File) BB_SCHEME_UNIT_AS(BB_UNIT_CAT(bb_unit_, __LINE__), Class, Name, Id, File)

#define BB_SCHEME_UNIT_AS(Unit, Class, Name, Id, File)                                                    \
  namespace {                                                                                             \
  namespace Unit {                                                                                        \
  const char* const _BBSchemeName = Name;                                                                 \
  const char* const _BBFileName = File;                                                                   \
  const u32 _BBUniqueID = Id;                                                                             \
  const BadBlockMgr::BB_CONSTRUCT_FN _fpBBSchemeCtr = &Class::Construct;                                  \
  bool QueryBBScheme(BadBlockMgr::BB_SUPPORT_QUERY_E kind, void** out) {                                  \
    return BBSchemeAnswer(kind, out, _BBSchemeName, _BBUniqueID, _BBFileName, _fpBBSchemeCtr);            \
  }                                                                                                       \
  [[maybe_unused]] const int _BBDummy = BadBlockMgr::AddBBScheme(&QueryBBScheme);                         \
  }                                                                                                       \
  }                                                                                                       \
  static_assert(true, "")

// The scheme registry: what is registered, the listing and the selection.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "BBMgr_Qualcomm.h"
#include "BBMgr_Skip.h"
#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "SchemeKit.h"
#include "dbgport.h"

namespace {

struct TsvEntry {
  std::string name, cls;
};

// The environment variable takes precedence over the path built into the test, so another copy of
// the list can be used without building again.
std::string SharedRegistryPath() {
  if (const char* env = std::getenv("BB_REGISTRY_TSV")) return env;
  return REGISTRY_TSV;
}

// Reads tab-separated lines of hexadecimal identifier, name and class, skipping the header. A file
// that cannot be opened gives an empty map, and a repeated identifier replaces the earlier entry;
// the size check in the test catches both.
std::map<u32, TsvEntry> LoadShared() {
  std::map<u32, TsvEntry> out;
  std::ifstream in(SharedRegistryPath());
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream cols(line);
    std::string id, name, cls;
    std::getline(cols, id, '\t');
    std::getline(cols, name, '\t');
    std::getline(cols, cls, '\t');
    // Lines ending in carriage return and newline leave the return on the last column, where it
    // would make each class comparison fail.
    if (!cls.empty() && cls.back() == '\r') cls.pop_back();
    out[(u32)std::strtoul(id.c_str(), nullptr, 16)] = {name, cls};
  }
  return out;
}

struct Registered {
  u32 id;
  std::string name, file;
  BadBlockMgr::BB_CONSTRUCT_FN ctor;
};

// Asks each registered query for its four answers. A failed answer is recorded as a test failure
// but the entry is still added, with empty text for a null name or file, so one bad entry does not
// hide the rest.
std::vector<Registered> RegisteredEntries() {
  std::vector<Registered> out;
  for (int i = 0; i < BadBlockMgr::iNumBBQEntries; ++i) {
    BadBlockMgr::BB_QUERY_FN q = BadBlockMgr::BBQ_Ptrs[i];
    void *name = nullptr, *id = nullptr, *file = nullptr, *ctor = nullptr;
    EXPECT_TRUE(q(BadBlockMgr::BB_QUERY_NAME, &name) && q(BadBlockMgr::BB_QUERY_UNIQUE_ID, &id) &&
                q(BadBlockMgr::BB_QUERY_FILE_NAME, &file) && q(BadBlockMgr::BB_QUERY_CONSTRUCT, &ctor))
        << "entry " << i;
    out.push_back({BBSchemeIdOf(id), name ? (const char*)name : "", file ? (const char*)file : "",
                   BBSchemeCtorOf(ctor)});
  }
  return out;
}

// Takes the dynamic type, so a pointer to the base yields the class really built; the pointer must
// not be null. The demangled text is allocated by the library and must go back through std::free.
// If demangling fails, the raw type name is returned.
std::string ClassOf(const BadBlockMgr* s) {
  int status = 0;
  char* d = abi::__cxa_demangle(typeid(*s).name(), nullptr, nullptr, &status);
  std::string r = status == 0 && d ? d : typeid(*s).name();
  std::free(d);
  return r;
}

// Restores the registry when a test has added entries of its own.
struct RegistrySnapshot {
  int count = BadBlockMgr::iNumBBQEntries;
  BadBlockMgr::BB_QUERY_FN ptrs[BB_MAX_SCHEMES];
  RegistrySnapshot() { std::memcpy(ptrs, BadBlockMgr::BBQ_Ptrs, sizeof ptrs); }
  // Runs on each way out of a test, including an early return from a failed ASSERT. Pointers and
  // count go back together, as the count says how much of the array is valid.
  ~RegistrySnapshot() {
    std::memcpy(BadBlockMgr::BBQ_Ptrs, ptrs, sizeof ptrs);
    BadBlockMgr::iNumBBQEntries = count;
  }
};

// Every piece the debug port receives, one element per write.
std::vector<std::string> g_pieces;
// The text is copied into a string, so the caller may reuse its buffer for the next piece.
void PieceSink(const char* text) { g_pieces.push_back(text); }

// Answers its identifier but nothing else. Selection by 0xFEED01 therefore finds the entry and
// fails at the next question, which separates that error from an unknown identifier.
bool QueryFailsName(BadBlockMgr::BB_SUPPORT_QUERY_E kind, void** out) {
  if (kind == BadBlockMgr::BB_QUERY_UNIQUE_ID) {
    *out = reinterpret_cast<void*>((uptr)0xFEED01u);
    return true;
  }
  return false;
}
// Each of the four questions succeeds, but the constructor given is null. This reaches the step
// after the query, where success alone does not mean that an object can be built.
bool QueryNullCtor(BadBlockMgr::BB_SUPPORT_QUERY_E kind, void** out) {
  switch (kind) {
    case BadBlockMgr::BB_QUERY_NAME: *out = const_cast<char*>("No Constructor"); return true;
    case BadBlockMgr::BB_QUERY_UNIQUE_ID: *out = reinterpret_cast<void*>((uptr)0xFEED02u); return true;
    case BadBlockMgr::BB_QUERY_FILE_NAME: *out = const_cast<char*>("..\\none"); return true;
    case BadBlockMgr::BB_QUERY_CONSTRUCT: *out = nullptr; return true;
  }
  return false;
}
// The name is wider than the padded name column, which shows that the listing lets long names run
// on instead of cutting them.
bool QueryLongName(BadBlockMgr::BB_SUPPORT_QUERY_E kind, void** out) {
  return BBSchemeAnswer(kind, out, "A registry entry with a rather long name", 0xFEED03u, "..\\BBMgr_Long_File_Name",
                        &BBMgr_Skip::Construct);
}

}  // namespace

// What is built so far agrees with the shared list: no identifier twice, each under
// its own name, and entries of one class share one constructor that builds that class.
TEST(Registry, AgreesWithSharedList) {
  const std::map<u32, TsvEntry> shared = LoadShared();
  // With an unreadable or incomplete list each later comparison would fail for the wrong reason,
  // so the test ends here.
  ASSERT_EQ(shared.size(), 154u) << "cannot read " << SharedRegistryPath();
  const std::vector<Registered> reg = RegisteredEntries();

  std::set<u32> seen;
  std::map<std::string, BadBlockMgr::BB_CONSTRUCT_FN> ctor_of_class;
  std::map<BadBlockMgr::BB_CONSTRUCT_FN, std::string> class_of_ctor;
  SchemeKit kit(SchemeKit::DeviceGeometry());
  int checked_class = 0;
  for (const Registered& r : reg) {
    SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << r.id << " \"" << r.name << "\"");
    EXPECT_TRUE(seen.insert(r.id).second) << "identifier registered twice";
    auto it = shared.find(r.id);
    if (it == shared.end()) {
      ADD_FAILURE() << "identifier not in the shared list";
      continue;
    }
    EXPECT_EQ(r.name, it->second.name);
    EXPECT_EQ(r.file.compare(0, 3, "..\\"), 0) << r.file;
    ASSERT_NE(r.ctor, nullptr);
    const std::string& cls = it->second.cls;
    // emplace keeps the first constructor seen for a class, so a later entry of that class is
    // compared with it. The second map checks the opposite direction; together they demand a
    // one-to-one match of class and constructor.
    auto c = ctor_of_class.emplace(cls, r.ctor).first;
    EXPECT_EQ(c->second, r.ctor) << "two constructors for class " << cls;
    auto k = class_of_ctor.emplace(r.ctor, cls).first;
    EXPECT_EQ(k->second, cls) << "one constructor registered for two classes";

    // Where the class builds without settings, it is the listed class.
    if (SchemeKit::RaiseCode([&] { kit.Construct(r.id); }) == 0 && kit.scheme) {
      EXPECT_EQ(ClassOf(kit.scheme), cls);
      ++checked_class;
    }
    // Called in each round, also when nothing was built, so that the next scheme starts without a
    // predecessor in the pool.
    kit.Destroy();
  }
  for (u32 id : {0x0u, 0x1u, 0x6u, 0xb5u, 0x116u}) EXPECT_TRUE(seen.count(id)) << std::hex << id;
  std::cout << "[ registry ] " << reg.size() << " of " << shared.size() << " entries built, " << checked_class
            << " classes checked by construction\n";
}

TEST(Registry, ListingFormatAndPieces) {
  RegistrySnapshot keep;
  const int base = BadBlockMgr::iNumBBQEntries;
  // A line of this entry has about 90 characters, so forty give some 3600 and force the listing to
  // be written in several pieces.
  for (int i = 0; i < 40; ++i) BadBlockMgr::AddBBScheme(&QueryLongName);
  BadBlockMgr::AddBBScheme(&QueryFailsName);
  // This entry stands behind the failing one, so finding it after the error line proves that the
  // listing carried on.
  BadBlockMgr::AddBBScheme(&QueryLongName);

  g_pieces.clear();
  DbgPortBind(&PieceSink);
  const int n = BadBlockMgr::GetAllBBSchemes();
  DbgPortBind(nullptr);
  // The return value counts the failing entry too: 40 + 1 + 1 = 42 on top of what was registered
  // before.
  EXPECT_EQ(n, base + 42);

  ASSERT_GE(g_pieces.size(), 2u);
  // The last piece is left out because it holds whatever remains and may be shorter than 1024
  // characters.
  for (size_t i = 0; i + 1 < g_pieces.size(); ++i) EXPECT_GE(g_pieces[i].size(), 1024u) << "piece " << i;
  // A piece is flushed once it reaches 1024 characters, so none holds more than one line beyond.
  for (auto& p : g_pieces) EXPECT_LT(p.size(), 1024u + 256u);
  std::string all;
  for (auto& p : g_pieces) all += p;
  EXPECT_EQ(all.find("Registered Bad Blocking schemes are:\n"), 0u);
  EXPECT_NE(all.find("    Skip Bad Blocks               \tID=0x 1  FileName=..\\BBMgr_Skip       \n"),
            std::string::npos);
  EXPECT_NE(all.find("    Skip With 3 ByteECC           \tID=0x116  FileName=..\\BBMgr_Skip_With_3ByteECC\n"),
            std::string::npos);
  EXPECT_NE(all.find("    A registry entry with a rather long name\tID=0xFEED03  FileName=..\\BBMgr_Long_File_Name\n"),
            std::string::npos);
  // The failing entry has its own line and the listing goes on after it.
  const size_t err = all.find("Error querying BadBlocking Scheme\n");
  ASSERT_NE(err, std::string::npos);
  EXPECT_NE(all.find("FEED03", err), std::string::npos);
}

TEST(Registry, ListingRaisesOnNullEntry) {
  RegistrySnapshot keep;
  SchemeKit kit;
  BadBlockMgr::AddBBScheme(nullptr);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([] { BadBlockMgr::GetAllBBSchemes(); }, &msg), 32u);
  EXPECT_EQ(msg, "assert failed: fpQuery!=NULL");
}

TEST(Registry, RefusesThe257thRegistration) {
  RegistrySnapshot keep;
  DebugCapture debug;
  while (BadBlockMgr::iNumBBQEntries < BB_MAX_SCHEMES) BadBlockMgr::AddBBScheme(&QueryLongName);
  // Remembers the last slot so that the refused call can be shown to change neither it nor the
  // count. The call answers -1 and leaves one debug line.
  BadBlockMgr::BB_QUERY_FN last = BadBlockMgr::BBQ_Ptrs[BB_MAX_SCHEMES - 1];
  EXPECT_EQ(BadBlockMgr::AddBBScheme(&QueryFailsName), -1);
  EXPECT_EQ(BadBlockMgr::iNumBBQEntries, 256);
  EXPECT_EQ(BadBlockMgr::BBQ_Ptrs[BB_MAX_SCHEMES - 1], last);
  EXPECT_EQ(debug.Text(), "BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #256\n");
}

TEST(Registry, QueryAnswersOnlyTheFourKinds) {
  BadBlockMgr::BB_QUERY_FN q = nullptr;
  ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(0x116, &q));
  void* out = reinterpret_cast<void*>((uptr)0x1234);
  EXPECT_FALSE(q((BadBlockMgr::BB_SUPPORT_QUERY_E)4, &out));
  // For an unknown kind the query returns false and leaves the output as it was, so a caller has
  // to test the result before using the value.
  EXPECT_EQ(out, reinterpret_cast<void*>((uptr)0x1234));
  const char* name = nullptr;
  EXPECT_TRUE(BadBlockMgr::BBSchemeGetName(q, &name));
  EXPECT_STREQ(name, "Skip With 3 ByteECC");
  // The variable still holds the query found for 0x116. A failed search has to overwrite it with
  // null, or a caller could go on with the wrong scheme.
  EXPECT_FALSE(BadBlockMgr::GetBBSchemeCallBack(0x2, &q));
  EXPECT_EQ(q, nullptr);
}

// Selection by the setting: messages and raises.
TEST(Registry, SelectionMessages) {
  RegistrySnapshot keep;
  BadBlockMgr::AddBBScheme(&QueryFailsName);
  BadBlockMgr::AddBBScheme(&QueryNullCtor);
  struct Case {
    const char* setting;  // null: the default name
    bool set;
    u32 value;
    const char* message;
  } cases[] = {
      {nullptr, false, 0, "Missing parameter: Bad block handling type"},
      {nullptr, true, 0x2, "Unsupported Bad block handling type ID=0x 2"},
      {nullptr, true, 0x7E, "Unsupported Bad block handling type ID=0x7E"},  // no entry has this id
      {"Scheme for job", false, 0, "Missing parameter: Scheme for job"},
      {"Scheme for job", true, 0x102, "Unsupported Scheme for job ID=0x102"},
      {"100%s scheme %d", true, 0x2, "Unsupported 100%s scheme %d ID=0x 2"},
      {nullptr, true, 0xFEED01, "Error querying BadBlocking Scheme"},
      {nullptr, true, 0xFEED02, "Error constructing BadBlocking Scheme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SchemeKit kit;
    const std::string name = c.setting ? c.setting : "Bad block handling type";
    if (c.set) kit.Set(name, c.value);
    std::string msg;
    const int pool = LM_Phapi::AlignedBufCount();
    EXPECT_EQ(SchemeKit::RaiseCode([&] { BadBlockMgr::Construct(kit.Params(), c.setting); }, &msg), 553u);
    // The identifier is printed in hexadecimal, padded with a space to two places: 0x2 gives "0x
    // 2" and 0x102 keeps its three digits. The setting name with percent signs must appear
    // unchanged, so it must not be used as a format.
    EXPECT_EQ(msg, c.message);
    // Each case fails before or at construction, so no pool block may stay taken, and the host
    // must see exactly one raise.
    EXPECT_EQ(LM_Phapi::AlignedBufCount(), pool);
    ASSERT_EQ(kit.host.raises.size(), 1u);
    EXPECT_EQ(kit.host.raises[0].file, "BBSchemeRegistry");
  }
}

TEST(Registry, SelectsByIdentifierAndPostsTheName) {
  struct Case {
    u32 id;
    const char* post;
    bool qualcomm;
  } cases[] = {
      {0x0, "Bad blocking scheme = None", false},
      {0x1, "Bad blocking scheme = Skip Bad Blocks", false},
      {0x6, "Bad blocking scheme = Qualcomm MSM6100 style", true},
      {0xb5, "Bad blocking scheme = Skip with Atmel BBM Largepage", false},
      {0x116, "Bad blocking scheme = Skip With 3 ByteECC", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.post);
    SchemeKit kit;
    ASSERT_NE(kit.Construct(c.id), nullptr);
    EXPECT_EQ(kit.host.evt_log, std::vector<std::string>{c.post});
    EXPECT_EQ(kit.As<BBMgr_Qualcomm>() != nullptr, c.qualcomm);
    // Apart from 0x0, the schemes listed here derive from BBMgr_Skip, including the Qualcomm one.
    if (c.id != 0) {
      EXPECT_NE(kit.As<BBMgr_Skip>(), nullptr);
    }
  }
  // An engine-supplied setting name replaces the default one.
  SchemeKit kit;
  // The default setting asks for 0x0, which is no skip scheme. Getting one therefore proves that
  // the name passed to Construct decided.
  kit.Set("Bad block handling type", 0x0);
  kit.Set("Other BB type", 0x116);
  BadBlockMgr* s = BadBlockMgr::Construct(kit.Params(), "Other BB type");
  kit.Adopt(s, false);
  EXPECT_NE(kit.As<BBMgr_Skip>(), nullptr);
}

TEST(Registry, CompositeHelpersConstructThroughAQuery) {
  SchemeKit kit;
  BadBlockMgr::BB_QUERY_FN q = nullptr;
  ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(0x6, &q));
  BadBlockMgr* s = nullptr;
  ASSERT_TRUE(BadBlockMgr::BBSchemeContruct(q, kit.Params(), &s));
  kit.Adopt(s, false);
  EXPECT_NE(kit.As<BBMgr_Qualcomm>(), nullptr);
  // An object built through the helper is connected to the same host interface as one selected by
  // a setting.
  EXPECT_EQ(s->m_api_p, &kit.host);
  BadBlockMgr* untouched = reinterpret_cast<BadBlockMgr*>((uptr)0x10);
  EXPECT_FALSE(BadBlockMgr::BBSchemeContruct(&QueryNullCtor, kit.Params(), &untouched));
  // When no constructor is available the helper returns false and does not write its output.
  // BBSchemeGetName below behaves differently: on failure it sets the name to null.
  EXPECT_EQ(untouched, reinterpret_cast<BadBlockMgr*>((uptr)0x10));
  const char* name = "x";
  EXPECT_FALSE(BadBlockMgr::BBSchemeGetName(&QueryFailsName, &name));
  EXPECT_EQ(name, nullptr);
}

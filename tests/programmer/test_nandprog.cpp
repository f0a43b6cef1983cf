// nandprog run as a user runs it: the real binary, files and exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
const unsigned kPage = 2112, kPagesPerBlock = 64;

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string TempDir() {
  char tmpl[] = "/tmp/nandprogXXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "/tmp";
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

Outcome RunNandprog(const std::string& args, const std::string& dir) {
  Outcome r;
  std::string cmd = std::string(NANDPROG_PATH) + " " + args + " >" + dir + "/out.txt 2>" + dir + "/err.txt";
  int st = std::system(cmd.c_str());
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = ReadFile(dir + "/out.txt");
  r.err = ReadFile(dir + "/err.txt");
  return r;
}

// An image of `blocks` blocks: each page's main bytes from its index, spare area erased
// but for a spare byte that names the page.
std::vector<unsigned char> MakeImage(unsigned blocks) {
  std::vector<unsigned char> img((size_t)blocks * kPagesPerBlock * kPage, 0xFF);
  for (size_t p = 0; p < (size_t)blocks * kPagesPerBlock; ++p) {
    unsigned char* page = img.data() + p * kPage;
    for (unsigned i = 0; i < 2048; ++i) page[i] = (unsigned char)(p * 7 + i * 13 + (i >> 8));
    page[2048 + 4] = (unsigned char)p;
    page[2048 + 5] = (unsigned char)(p >> 8);
  }
  return img;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), (std::streamsize)data.size());
}

struct Nandprog : ::testing::Test {
  std::string dir = TempDir();
  std::string image = dir + "/image.bin";
  std::string dump = dir + "/dump";
  void SetUp() override { mkdir(dump.c_str(), 0755); }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
};
}  // namespace

TEST_F(Nandprog, ProgramsFourSocketsWithTheirOwnBadBlocksAndDumpsWhatTheSchemeLaidOut) {
  const unsigned blocks = 6;
  std::vector<unsigned char> img = MakeImage(blocks);
  WriteFile(image, img);
  Outcome r = RunNandprog("run " + image + " --feature \"Bad block handling type=1\" --op erase --op program --op verify" +
                       " --bad 1:2 --bad 2:3 --bad 2:4 --bad 4:5 --dump-dir " + dump,
                   dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<unsigned> bad[4] = {{2}, {3, 4}, {}, {5}};
  for (unsigned s = 1; s <= 4; ++s) {
    std::string flash = ReadFile(dump + "/socket" + std::to_string(s) + ".bin");
    ASSERT_EQ(flash.size(), (size_t)1024 * kPagesPerBlock * kPage) << s;
    unsigned phys = 0;
    for (unsigned b = 0; b < blocks; ++b, ++phys) {
      while (std::find(bad[s - 1].begin(), bad[s - 1].end(), phys) != bad[s - 1].end()) ++phys;
      size_t bytes = (size_t)kPagesPerBlock * kPage;
      ASSERT_EQ(0, std::memcmp(flash.data() + phys * bytes, img.data() + b * bytes, bytes))
          << "socket " << s << " logical block " << b << " at physical " << phys;
    }
  }
}

TEST_F(Nandprog, AProgramFailureFailsThatSocketAndTheJob) {
  WriteFile(image, MakeImage(2));
  Outcome r = RunNandprog("run " + image + " --feature \"Bad block handling type=1\" --prog-fail 3:1:5", dir);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("socket 3: FAIL"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("socket 1: pass"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("block 1, page 6"), std::string::npos) << r.out;
}

TEST_F(Nandprog, BadInputGivesOneClearLineAndWritesNothing) {
  std::vector<unsigned char> odd(kPage * 3 + 1, 0xFF);
  WriteFile(image, odd);
  std::string good = dir + "/good.bin";
  WriteFile(good, MakeImage(1));
  struct Case {
    std::string args, expect;
  } cases[] = {
      {"run " + dir + "/missing.bin", "cannot read the image file"},
      {"run " + image, "is not a whole number of 2112-byte pages"},
      {"run " + good + " --frobnicate", "frobnicate"},
      {"run " + good + " --feature \"Bad block handling type=x1\"", "\"x1\" is not a number"},
      {"run " + good + " --op flash", "unknown operation"},
      {"run " + good + " --feature \"Bad block handling type=0x7777\"", "Unsupported"},
  };
  for (auto& c : cases) {
    Outcome r = RunNandprog(c.args + " --dump-dir " + dump, dir);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE((r.err + r.out).find(c.expect), std::string::npos) << c.args << "\n" << r.out << r.err;
    EXPECT_EQ(ReadFile(dump + "/socket1.bin").size(), 0u) << c.args;
  }
}

TEST_F(Nandprog, ListsTheRegistry) {
  Outcome r = RunNandprog("schemes", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("0x1    Skip Bad Blocks"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0x0    None"), std::string::npos);
}

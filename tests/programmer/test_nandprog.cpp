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
  // A "Skip Bad Blocks" job on the image file.
  Outcome Skip(const std::string& args) {
    return RunNandprog("run " + image + " --feature \"Bad block handling type=1\" " + args, dir);
  }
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
  const std::string skip = " --feature \"Bad block handling type=1\"";
  const std::string fast = " --op erase --op program --op verify";
  struct Case {
    std::string args, expect;
    int status;
  } cases[] = {
      {"run " + dir + "/missing.bin", "cannot read the image file", 2},
      {"run " + dir + skip, "cannot read the image file \"" + dir + "\": not a file", 2},
      {"run " + image, "is not a whole number of 2112-byte pages", 2},
      {"run " + good + " --frobnicate", "frobnicate", 2},
      {"run " + good + " --sockets 5", "--sockets", 2},
      {"", "A subcommand is required", 2},
      {"run " + good + " --feature \"Bad block handling type=x1\"", "\"x1\" is not a number", 2},
      {"run " + good + " --op flash", "unknown operation", 2},
      // Fault positions outside the device (1024 blocks, 64 pages, 1056 words) and masks beyond 16 bits.
      {"run " + good + skip + " --prog-fail 1:2000:0", "--prog-fail \"1:2000:0\": BLOCK 2000 is outside the device", 2},
      {"run " + good + skip + " --prog-fail 1:5:64", "--prog-fail \"1:5:64\": PAGE 64 is outside the device", 2},
      {"run " + good + skip + " --prog-fail 1:5:070", "PAGE 070 is outside the device", 2},  // decimal, not octal
      {"run " + good + skip + " --erase-fail 1:1024", "--erase-fail \"1:1024\": BLOCK 1024 is outside the device", 2},
      {"run " + good + skip + " --bad 2:1024", "--bad \"2:1024\": BLOCK 1024 is outside the device", 2},
      {"run " + good + skip + " --bit-flip 1:5:0:1056:1", "--bit-flip \"1:5:0:1056:1\": WORD 1056 is outside", 2},
      {"run " + good + skip + " --bit-flip 1:5:0:3:0x10000", "--bit-flip \"1:5:0:3:0x10000\": MASK must be a 16-bit", 2},
      {"run " + good + skip + " --bit-flip 1:5:0:3:0", "MASK must be a 16-bit mask", 2},
      {"run " + good + skip + " --bit-flip 5:5:0:3:1", "expected S:BLOCK:PAGE:WORD:MASK (socket 1..4)", 2},
      {"run " + good + skip + " --prog-fail 1:5", "expected S:BLOCK:PAGE", 2},
      {"run " + good + skip + " --wrong-id 9", "--wrong-id 9: socket must be 1..4", 2},
      // Jobs the module refuses before any device operation.
      {"run " + good, "the job cannot run: the module raised error 553 (BBSchemeRegistry line 109): Missing parameter: "
                      "Bad block handling type", 2},
      {"run " + good + " --feature \"Bad block handling type=0x7777\"", "the job cannot run: the module raised error 553",
       2},
      {"run " + good + skip + " --feature \"Verify After Programming=2\"", "the job cannot run: the module raised", 2},
      {"run " + good + skip + " --feature \"Verify Level=75\"", "Unexpected setting for Verify Level", 2},
      {"run " + good + skip + " --feature \"Error bits allowed in one page=15\"", "exceeds maximum of 14", 2},
      // Reads: one a job, into files the user names.
      {"run " + good + skip + " --op read", "--op read needs --read-to FILE", 2},
      {"run " + good + skip + " --read-to " + dir + "/r.bin", "--read-to needs --op read", 2},
      {"run " + good + skip + " --op read --op read --read-to " + dir + "/r.bin", "one read a job", 2},
      {"run " + good + skip + fast + " --op read --read-to " + dir + "/no/r.bin",
       "cannot write " + dir + "/no/r-socket1.bin", 2},
  };
  for (auto& c : cases) {
    Outcome r = RunNandprog(c.args + " --dump-dir " + dump, dir);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    // One line on the error stream, no socket verdicts.
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << "\n" << r.out << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1 + (r.err.find("Run with --help") != std::string::npos))
        << c.args << "\n" << r.err;
    EXPECT_EQ(r.out.find("socket 1:"), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_EQ(ReadFile(dump + "/socket1.bin").size(), 0u) << c.args;
  }
}

TEST_F(Nandprog, ADumpFolderThatCannotBeWrittenIsFoundBeforeTheJob) {
  WriteFile(image, MakeImage(1));
  mkdir((dump + "/socket2.bin").c_str(), 0755);  // the dump of socket 2 cannot be made
  Outcome r = Skip("--op erase --op program --dump-dir " + dump);
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.err, "nandprog: cannot write " + dump + "/socket2.bin\n");
  EXPECT_EQ(r.out, "");  // no job ran
  EXPECT_EQ(ReadFile(dump + "/socket1.bin").size(), 0u);
}

TEST_F(Nandprog, OperationAndSocketLinesAgreeAndStrayInputIsWarned) {
  WriteFile(image, MakeImage(2));
  // Socket 3 fails program on block 1, page 5 (reported at the page after it, when its status is read); socket 4 is left out, so its fault and a misspelt setting are warned.
  Outcome r = Skip("--feature \"Verfy Level=1\" --op erase --op program --op verify --sockets 3 --prog-fail 3:1:5"
                   " --bad 4:7");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("  program      fail (socket 3) "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  erase        pass "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("socket 3: FAIL\n    failed operation 3 at address 0x00001006 (block 1, page 6)"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("socket 4:"), std::string::npos) << r.out;
  const std::string warnings = "  socket 3: FAIL\n    failed operation 3 at address 0x00001006 (block 1, page 6), value "
                               "0xC0\nWarning: --bad 4:7: socket 4 does not take part (--sockets 3)\n"
                               "Warning: the module never asked for the setting \"Verfy Level\"\n";
  EXPECT_NE(r.out.find(warnings), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

// Scheme "None" erases and programs every block: the factory-bad block of
// socket 2 is warned as damage after the socket lines; socket 1 has none.
TEST_F(Nandprog, DamageToTheDevicesIsWarnedPerSocket) {
  WriteFile(image, MakeImage(2));
  Outcome r = RunNandprog("run " + image + " --feature \"Bad block handling type=0\" --op erase --op program --bad 2:1",
                          dir);
  EXPECT_NE(r.out.find("  socket 4: pass\nWarning: socket 2: erase of factory-bad block 1\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Warning: socket 2: program of factory-bad block 1, page 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Warning: socket 1:"), std::string::npos) << r.out;
}

// The mark word (spare word 0) of page 1, a mark page, reads bad in the image: the module stops the program.
TEST_F(Nandprog, AModuleErrorDuringTheJobStopsItWithOneLineAndStatus2) {
  std::vector<unsigned char> img = MakeImage(2);
  img[kPage + 2048] = 0x00;
  WriteFile(image, img);
  Outcome r = Skip("--op erase --op program --op verify");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("  erase        pass "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  program      error 553 "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("  verify "), std::string::npos) << r.out;
  for (unsigned s = 1; s <= 4; ++s)
    EXPECT_NE(r.out.find("  socket " + std::to_string(s) + ": not finished\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.rfind("nandprog: the job stopped: the module raised error 553 (stdnand line ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(Nandprog, AFlipInTheHighByteOfTheLastSpareWordFailsTheVerify) {
  WriteFile(image, MakeImage(2));
  // Word 1055 of page 63 of block 1 reads 0x7FFF instead of 0xFFFF on socket 2.
  Outcome r = Skip("--op erase --op program --op verify --bit-flip 2:1:63:1055:0x8000");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("  verify       fail (socket 2) "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("socket 2: FAIL"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("socket 1: pass"), std::string::npos) << r.out;
}

// A read hands each socket's device back in the image layout, through the scheme's block order.
TEST_F(Nandprog, AReadAfterProgramReturnsTheImageOnEverySocket) {
  const unsigned blocks = 3;
  std::vector<unsigned char> img = MakeImage(blocks);
  WriteFile(image, img);
  const std::string back = dir + "/back.bin";
  for (const char* fpga : {"standard", "quillfast"}) {
    for (const char* ops : {"--op erase --op program --op read --op verify", "--op erase --op read --op program --op verify"}) {
      for (unsigned s = 1; s <= 4; ++s) std::remove((dir + "/back-socket" + std::to_string(s) + ".bin").c_str());
      Outcome r = Skip(std::string("--fpga ") + fpga + " " + ops + " --bad 2:1 --bad 4:2 --read-to " + back);
      ASSERT_EQ(r.status, 0) << fpga << " " << ops << "\n" << r.out << r.err;
      const bool after = std::string(ops).find("program --op read") != std::string::npos;
      for (unsigned s = 1; s <= 4; ++s) {
        std::string data = ReadFile(dir + "/back-socket" + std::to_string(s) + ".bin");
        ASSERT_EQ(data.size(), img.size()) << fpga << " socket " << s;
        if (after)
          EXPECT_EQ(0, std::memcmp(data.data(), img.data(), img.size())) << fpga << " socket " << s;
        else
          EXPECT_EQ(data, std::string(img.size(), '\xFF')) << fpga << " socket " << s;
      }
    }
  }
}

// A full-device image with an erased tail past the 1004 blocks "Skip Bad Blocks" places: the fast pipeline
// draws the tail through the window memory, and the verify still compares with the image as given.
TEST_F(Nandprog, TheFastPipelineTailLeavesTheImageForTheVerify) {
  std::vector<unsigned char> img = MakeImage(1004);
  img.resize((size_t)1024 * kPagesPerBlock * kPage, 0xFF);
  WriteFile(image, img);
  img.clear();
  Outcome r = Skip("--fpga quillfast --op erase --op program --op verify");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
}

// An image of whole pages but not whole blocks: the last block is completed with erased pages.
TEST_F(Nandprog, AnImageEndingInsideABlockIsPaddedWithErasedPages) {
  std::vector<unsigned char> img = MakeImage(2);
  img.resize((size_t)(kPagesPerBlock + 1) * kPage);  // block 0 and page 0 of block 1
  WriteFile(image, img);
  Outcome r = Skip("--op erase --op program --op verify --bad 1:1 --dump-dir " + dump);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Note: the image ends inside block 1 (1 of 64 pages); 63 erased pages complete it\n"),
            std::string::npos)
      << r.out;
  std::string flash = ReadFile(dump + "/socket1.bin");
  const size_t block = (size_t)kPagesPerBlock * kPage;
  ASSERT_EQ(flash.size(), 1024 * block);
  EXPECT_EQ(flash.substr(0, block), std::string(img.begin(), img.begin() + block));  // block 1 is bad: block 2 next
  EXPECT_EQ(flash.substr(2 * block, kPage), std::string(img.begin() + block, img.end()));
  EXPECT_EQ(flash.substr(2 * block + kPage, block - kPage), std::string(block - kPage, '\xFF'));
}

TEST_F(Nandprog, ListsTheRegistry) {
  Outcome r = RunNandprog("schemes", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("0x1    Skip Bad Blocks"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0x0    None"), std::string::npos);
}

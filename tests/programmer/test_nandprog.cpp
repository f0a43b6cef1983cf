// nandprog run as a user runs it: the real binary, files and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
  EXPECT_NE(r.out.find("program failed: block 1, page 5 (reported at page 6)"), std::string::npos) << r.out;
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
      // A setting given twice, and faults that cannot both hold on one socket.
      {"run " + good + skip + " --feature \"Bad block handling type=0\"",
       "--feature \"Bad block handling type\": given twice (a setting takes one value)", 2},
      {"run " + good + skip + " --feature \"Verify Level=1\" --feature \"Verify Level=1\"",
       "--feature \"Verify Level\": given twice", 2},
      {"run " + good + skip + " --text-feature \"Bad block handling type=1\"",
       "--text-feature \"Bad block handling type\": given twice", 2},
      {"run " + good + skip + " --empty 1 --wrong-id 1",
       "--empty 1 and --wrong-id on socket 1: a socket without a device has no other fault", 2},
      {"run " + good + skip + " --bad 3:7 --empty 3", "--empty 3 and --bad on socket 3", 2},
      {"run " + good + skip + " --empty 2 --bit-flip 2:0:0:0:1", "--empty 2 and --bit-flip on socket 2", 2},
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
  EXPECT_EQ(r.out.find("socket 4:"), std::string::npos) << r.out;
  const std::string warnings =
      "  socket 3: FAIL\n    program failed: block 1, page 5 (reported at page 6): the status read did not show ready "
      "without failure (status compare 0xC0) [operation 3, address 0x00001006, value 0xC0]\n"
      "Summary (image blocks of 2):\n  socket 1: 2 programmed, 2 verified\n  socket 2: 2 programmed, 2 verified\n"
      "  socket 3: 1 programmed, 0 verified\n"
      "Warning: --bad 4:7: socket 4 does not take part (--sockets 3)\n"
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
  EXPECT_NE(r.out.find("  socket 2: 2 programmed, 0 verified\n  socket 3: 2 programmed, 0 verified\n"
                       "  socket 4: 2 programmed, 0 verified\nWarning: socket 2: erase of factory-bad block 1\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Warning: socket 2: program of factory-bad block 1, page 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Warning: socket 1:"), std::string::npos) << r.out;
}

// What can be known before a device is changed is checked then: the image's mark words (spare word 0 of the
// mark pages 0 and 1) and its size against the blocks the scheme programs. The error line gives the module's
// message; no operation runs.
TEST_F(Nandprog, TheImageIsCheckedBeforeAnyOperation) {
  std::vector<unsigned char> img = MakeImage(3);
  const size_t block = (size_t)kPagesPerBlock * kPage;
  std::vector<unsigned char> page1 = img, block1 = img, erased_tail = img;
  page1[kPage + 2048] = 0x00;                  // block 0, page 1
  block1[block + 2048 + 1] = 0x7F;             // block 1, page 0, low byte
  std::fill(erased_tail.begin() + 2 * block, erased_tail.end(), 0xFF);
  WriteFile(dir + "/page1.bin", page1);
  WriteFile(dir + "/block1.bin", block1);
  WriteFile(dir + "/tail.bin", erased_tail);
  WriteFile(image, img);
  const std::string two_blocks = " --feature \"BB: max allowed=1022\"";  // the scheme places 2 blocks
  struct Case {
    std::string args, expect;
    int status;
    std::string code = "";  // the module's error code, before the source line it gives
  } cases[] = {
      {dir + "/page1.bin", "): Datafile has invalid bad block mark: blk=0, page=1 "
                           "(m_DataWidth = 16, ",
       2, "error 553 ("},
      {dir + "/block1.bin", "Datafile has invalid bad block mark: blk=1, page=0 (", 2},
      {dir + "/block1.bin --feature \"Check BB Marker In DataFile=0\"", "", 0},  // the module's check is off
      {image + two_blocks, "): User data image size exceeds maximum available size "
                           "(405504 bytes provided, 270336 bytes max)",
       2, "error 41 ("},
      {dir + "/tail.bin" + two_blocks, "", 0},  // erased pages past the scheme's blocks do not count
  };
  for (auto& c : cases) {
    Outcome r = RunNandprog("run " + c.args + " --feature \"Bad block handling type=1\" --sockets 2 --op erase --op program",
                    dir);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    if (c.status == 0) continue;
    EXPECT_EQ(r.err.rfind("nandprog: the job cannot run: the module raised error ", 0), 0u) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.code), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out.find("  erase "), std::string::npos) << c.args << "\n" << r.out;  // no device operation
    EXPECT_EQ(r.out.find("socket 1:"), std::string::npos) << c.args << "\n" << r.out;
  }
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

namespace {
// nandprog started with its output on `out_fd` (a pipe or a terminal) and its error stream in a file.
pid_t Spawn(const std::vector<std::string>& args, int out_fd, const std::string& err_path, bool new_session) {
  pid_t pid = fork();
  if (pid == 0) {
    if (new_session) setsid();
    dup2(out_fd, 1);
    int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(e, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(NANDPROG_PATH));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(NANDPROG_PATH, argv.data());
    _exit(127);
  }
  return pid;
}

// Reads `fd` until `until` appears (empty: to its end); returns what was read.
std::string ReadUntil(int fd, const std::string& until, std::string so_far = "") {
  char buf[4096];
  while (until.empty() || so_far.find(until) == std::string::npos) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    so_far.append(buf, (size_t)n);
  }
  return so_far;
}

int ExitStatus(pid_t pid) {
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}
}  // namespace

// Each failure line names the operation in words and decodes the address as the module reports it for
// that operation and path. Faults are on physical blocks; "Skip Bad Blocks" without bad blocks places
// logical block n on physical block n.
TEST_F(Nandprog, FailureLinesNameTheOperationAndDecodeTheAddressPerPath) {
  WriteFile(image, MakeImage(2));
  const std::string status = ": the status read did not show ready without failure (status compare 0xC0)";
  struct Case {
    std::string args, socket_lines;
    int status;
  } cases[] = {
      // Blank check: the standard path adds the word's index to the page; the state machine compares pages.
      {"--op blank --bit-flip 2:1:10:1000:1",
       "  socket 2: FAIL\n    blank check failed: block 1, page + word 1010 (the page number plus the index of its "
       "first word that is not 0xFFFF) [operation 1, address 0x000013F2, value 0xFFFF]\n",
       1},
      {"--fpga accelerated --op blank --bit-flip 2:1:10:1000:1",
       "  socket 2: FAIL\n    blank check failed: block 1, page 10 holds a word that is not 0xFFFF [operation 1, "
       "address 0x0000100A, value 0xFFFF]\n",
       1},
      // Program on the standard path: at the next page, at the next block's page 0, at address 0 for the
      // pass's last page.
      {"--op erase --op program --prog-fail 3:1:5",
       "  socket 3: FAIL\n    program failed: block 1, page 5 (reported at page 6)" + status +
           " [operation 3, address 0x00001006, value 0xC0]\n",
       1},
      {"--op erase --op program --prog-fail 3:0:63",
       "  socket 3: FAIL\n    program failed: the last page of the block programmed before block 1 (reported at "
       "block 1, page 0)" + status + " [operation 3, address 0x00001000, value 0xC0]\n",
       1},
      {"--op erase --op program --prog-fail 3:1:63",
       "  socket 3: FAIL\n    program failed: the last page the pass programmed (reported at address 0)" + status +
           " [operation 3, address 0x00000000, value 0xC0]\n",
       1},
      // The state machine: at the next page of the same block, its last page as page 64.
      {"--fpga accelerated --op erase --op program --prog-fail 3:1:5",
       "  socket 3: FAIL\n    program failed: block 1, page 5 (reported at page 6)" + status, 1},
      {"--fpga accelerated --op erase --op program --prog-fail 1:0:63",
       "  socket 1: FAIL\n    program failed: block 0, page 63 (the block's last page, reported as page 64)" + status +
           " [operation 3, address 0x00000040, value 0xC0]\n",
       1},
      // The fast pipeline reports the page itself.
      {"--fpga quillfast --op erase --op program --prog-fail 4:1:5",
       "  socket 4: FAIL\n    program failed: block 1, page 5: the state machine's status showed a failure [operation "
       "3, address 0x00001005, value 0x0]\n",
       1},
      {"--op erase --op program --op verify --bit-flip 2:1:63:1055:0x8000",
       "  socket 2: FAIL\n    verify failed: block 1, page 63 does not read back as the image [operation 5, address "
       "0x0000103F, value 0xFFFF]\n",
       1},
      // A full-device erase reports the device block: socket 2's logical block 2 is physical block 3.
      {"--op erase --bad 2:1 --erase-fail 2:3",
       "  socket 2: FAIL\n    erase failed: device block 3" + status + " [operation 2, address 0x00003000, value 0xC0]\n",
       1},
      {"--op erase --wrong-id 4",
       "  socket 4: FAIL\n    ID check failed: the device answered an ID other than the expected 0x", 1},
  };
  for (auto& c : cases) {
    Outcome r = Skip(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.socket_lines), std::string::npos) << c.args << "\n" << r.out;
  }
}

// Scheme "None" erases the factory-bad block 1023 of socket 1: the power-down scan finds its mark gone and
// says so for that socket only, naming the block.
TEST_F(Nandprog, APowerDownScanFailureNamesTheScanAndTheBlocksThatChanged) {
  WriteFile(image, MakeImage(2));
  Outcome r = RunNandprog("run " + image + " --feature \"Bad block handling type=0\" --sockets 2 --bad 1:1023", dir);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("  verify       pass "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  power-down   fail (socket 1)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  socket 1: FAIL\n    power-down scan failed: the bad-block marks differ from the power-up "
                       "scan: block 1023 was bad, now reads good [operation 6, address 0x00000000, value 0x0]\n"
                       "  socket 2: pass\n"),
            std::string::npos)
      << r.out;
}

// Files a production script can trust: a job first removes every file of a previous one it could have
// written, writes each under a temporary name and renames it when complete, and makes a missing dump folder.
TEST_F(Nandprog, OutputFilesAreCompleteOrAbsent) {
  WriteFile(image, MakeImage(1));
  const std::string folder = dir + "/new/dumps";
  const std::string back = dir + "/back.bin";
  mkdir((dir + "/new").c_str(), 0755);
  mkdir(folder.c_str(), 0755);
  for (unsigned s = 1; s <= 4; ++s) {
    WriteFile(folder + "/socket" + std::to_string(s) + ".bin", {1, 2, 3});
    WriteFile(dir + "/back-socket" + std::to_string(s) + ".bin", {1, 2, 3});
  }
  Outcome r = Skip("--op erase --op program --op read --read-to " + back + " --empty 3 --sockets 3 --dump-dir " + folder);
  ASSERT_EQ(r.status, 1) << r.out << r.err;  // socket 3 has no device
  for (unsigned s : {1u, 2u}) {
    EXPECT_EQ(ReadFile(folder + "/socket" + std::to_string(s) + ".bin").size(), (size_t)1024 * kPagesPerBlock * kPage);
    EXPECT_EQ(ReadFile(dir + "/back-socket" + std::to_string(s) + ".bin").size(), (size_t)kPagesPerBlock * kPage);
  }
  struct stat st;
  for (unsigned s : {3u, 4u}) {  // no device, and not in the job: the old files are gone
    EXPECT_NE(stat((folder + "/socket" + std::to_string(s) + ".bin").c_str(), &st), 0) << s;
    EXPECT_NE(stat((dir + "/back-socket" + std::to_string(s) + ".bin").c_str(), &st), 0) << s;
  }
  EXPECT_NE(stat((folder + "/socket1.bin.part").c_str(), &st), 0);

  // A dump folder that does not exist is made, with the folders above it.
  const std::string fresh = dir + "/a/b";
  r = Skip("--op erase --op program --sockets 1 --dump-dir " + fresh);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(ReadFile(fresh + "/socket1.bin").size(), (size_t)1024 * kPagesPerBlock * kPage);
  WriteFile(dir + "/plain", {0});
  r = Skip("--op erase --sockets 1 --dump-dir " + dir + "/plain");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "nandprog: --dump-dir \"" + dir + "/plain\": not a folder\n");
}

// Ctrl-C during a long operation: the host's stop request ends it through the module, the lines of the
// operations done are out already, and no dump or read file is left, not even an old one.
TEST_F(Nandprog, ASignalStopsTheJobThroughTheModuleAndLeavesNoFile) {
  WriteFile(image, MakeImage(1));
  WriteFile(dump + "/socket1.bin", {1, 2, 3});
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // Each blank check reads the 1004 blocks "Skip Bad Blocks" places: the signal comes in one of them.
  pid_t pid = Spawn({"run", image, "--feature", "Bad block handling type=1", "--op", "erase", "--op", "blank", "--op",
                     "blank", "--op", "blank", "--op", "blank", "--dump-dir", dump},
                    p[1], dir + "/err.txt", false);
  close(p[1]);
  std::string out = ReadUntil(p[0], "  erase ");
  ASSERT_NE(out.find("  power-up     pass\n  erase "), std::string::npos) << out;  // printed as it ended
  usleep(200 * 1000);  // well inside the first blank check
  kill(pid, SIGINT);
  out = ReadUntil(p[0], "", out);
  close(p[0]);
  EXPECT_EQ(ExitStatus(pid), 2) << out;
  const std::string err = ReadFile(dir + "/err.txt");
  EXPECT_EQ(err.rfind("nandprog: the job was stopped by SIGINT during blank check at block ", 0), 0u) << err;
  EXPECT_NE(err.find(" of 1004; no dump or read file written\n"), std::string::npos) << err;
  EXPECT_NE(out.find("  blank check  stopped at block "), std::string::npos) << out;
  EXPECT_NE(out.find("  power-down   pass (no bad-block scan: the job was stopped)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  socket 1: not finished\n"), std::string::npos) << out;
  struct stat st;
  EXPECT_NE(stat((dump + "/socket1.bin").c_str(), &st), 0);
  EXPECT_NE(stat((dump + "/socket1.bin.part").c_str(), &st), 0);
}

// A progress line only when the output is a terminal: redrawn in place, cleared by the operation's line.
TEST_F(Nandprog, AProgressLineOnATerminalOnly) {
  WriteFile(image, MakeImage(1));
  const std::vector<std::string> args = {"run", image, "--feature", "Bad block handling type=1", "--op", "blank",
                                         "--sockets", "1"};
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  pid_t pid = Spawn(args, slave, dir + "/err.txt", true);
  close(slave);
  std::string tty = ReadUntil(master, "");
  close(master);
  EXPECT_EQ(ExitStatus(pid), 0) << tty;
  EXPECT_NE(tty.find("\r  blank check  block "), std::string::npos) << tty;
  EXPECT_NE(tty.find(" of 1004\r\033[K  blank check  pass "), std::string::npos) << tty;
  Outcome r = Skip("--op blank --sockets 1");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

// The closing summary per socket, and a job that programmed nothing names the scheme's settings it never got.
TEST_F(Nandprog, EachSocketIsSummedUpAndAJobThatProgrammedNothingIsWarned) {
  WriteFile(image, MakeImage(3));
  struct Case {
    std::string args, expect;
    int status;
  } cases[] = {
      {"--feature \"Bad block handling type=1\" --sockets 3 --prog-fail 2:2:0 --bit-flip 3:1:0:0:1 --op erase --op "
       "program --op verify",
       "Summary (image blocks of 3):\n  socket 1: 3 programmed, 3 verified\n  socket 2: 2 programmed, 0 verified\n"
       "  socket 3: 3 programmed, 1 verified\n",
       1},
      {"--feature \"Bad block handling type=1\" --sockets 2 --empty 2 --op erase --op program",
       "Summary (image blocks of 3):\n  socket 1: 3 programmed, 0 verified\n  socket 2: no device\n", 1},
      {"--feature \"Bad block handling type=0xf3\" --sockets 1",
       "  socket 1: 0 programmed, 0 verified\nWarning: the program wrote no page on any socket; the scheme asked for "
       "settings the job does not give: \"ALG_MBBS: Partition N Start\" (N = 0 to 15), \"ALG_MBBS: BBS N partition\" "
       "(N = 0 to 1), \"Special BB Mark Valid\", \"Bad Block Marker Offset\", \"Bad Block Mark Masks\"\n",
       0},
      {"--feature \"Bad block handling type=0xd5\" --sockets 1",
       "Warning: the program wrote no page on any socket; the scheme asked for settings the job does not give: "
       "\"Partition N Physical Start\" (N = 0 to 31), \"Partition N Data Size\" (N = 0 to 31)\n",
       0},
  };
  for (auto& c : cases) {
    Outcome r = RunNandprog("run " + image + " " + c.args, dir);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.args << "\n" << r.out;
  }
  Outcome r = RunNandprog("run " + image + " --feature \"Bad block handling type=1\" --sockets 1", dir);
  EXPECT_EQ(r.out.find("wrote no page"), std::string::npos) << r.out;
}

// "None_IgnoreBB" drops a bad block from the image and translates it to block 0: the read follows, so the
// read file holds a copy of block 0 where the dropped block stands.
TEST_F(Nandprog, AReadOfASchemeThatDropsBadBlocksHoldsBlock0WhereOneWasDropped) {
  std::vector<unsigned char> img = MakeImage(3);
  WriteFile(image, img);
  const std::string back = dir + "/back.bin";
  Outcome r = RunNandprog("run " + image + " --feature \"Bad block handling type=0x111\" --sockets 1 --bad 1:1"
                          " --op erase --op program --op read --read-to " + back, dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string data = ReadFile(dir + "/back-socket1.bin");
  const size_t block = (size_t)kPagesPerBlock * kPage;
  ASSERT_EQ(data.size(), 3 * block);
  const std::string b0(img.begin(), img.begin() + block), b2(img.begin() + 2 * block, img.end());
  EXPECT_EQ(data.substr(0, block), b0);
  EXPECT_EQ(data.substr(block, block), b0);
  EXPECT_EQ(data.substr(2 * block), b2);
}

// What a production engineer relies on besides the devices' contents: a job never passes while
// image data is left out, the summary line and the exit status tell the same story, a parameter
// that had no effect is named, a text where the module reads a number stops the job, the dump
// directory holds this job's dumps only, and the figures count what succeeded.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "e2e/e2e_support.h"

namespace {

using nandprog::Op;

// The line of `text` that starts with `head`, or "".
std::string LineStarting(const std::string& text, const std::string& head) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind(head, 0) == 0) return line;
  return "";
}

// ---- image data the scheme leaves out ----------------------------------------------------------

struct FitCase {
  const char* name;
  u32 scheme;       // "Bad block handling type"
  u32 data_blocks;  // the image's blocks; the last holds data
  u32 blank_tail;   // all-0xFF blocks after them (padding, not data)
  bool stops;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class ImageFitTest : public ::testing::TestWithParam<FitCase> {};

// The shrunk device has 96 blocks and an allowance of 16: Skip lays out 80 image blocks, Mode4
// and Mode5 80 as well (their table block comes on top). Data in a block beyond stops the job
// before any operation runs, with both counts; 0xFF padding beyond is no data.
TEST_P(ImageFitTest, DataBeyondTheSchemesBlocksStopsTheJob) {
  const FitCase& c = GetParam();
  const nandprog::Geometry g = e2e::ShrinkDevice();
  nandprog::JobConfig cfg = e2e::Config(g, c.data_blocks, {{2, {5}}, {3, {1, 2}}});
  cfg.image.resize(cfg.image.size() + c.blank_tail * g.block_bytes(), 0xFF);
  cfg.params.push_back({"Bad block handling type", c.scheme, ""});
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  EXPECT_EQ(r.scheme_blocks, 80u);
  if (!c.stops) {
    EXPECT_EQ(r.exit_status(), 0) << r.stop_reason;
    return;
  }
  EXPECT_EQ(r.exit_status(), 2);
  EXPECT_EQ(r.stop_reason, "the image holds data in " + std::to_string(c.data_blocks) +
                               " blocks, but the scheme lays out 80 image blocks: image blocks "
                               "80-" +
                               std::to_string(c.data_blocks - 1) + " would be on no device");
  std::vector<std::string> steps;
  for (const auto& s : r.steps) steps.push_back(s.name);
  EXPECT_EQ(steps, (std::vector<std::string>{"initialize", "power-up", "power-down"}));
  for (u32 s = 1; s <= 4; ++s)
    EXPECT_EQ(job.board().dut(nandprog::Dut(s)).count_commands(0x80), 0u);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ImageFitTest,
                         ::testing::Values(FitCase{"SkipOneBlockOver", 1, 81, 0, true},
                                           FitCase{"SkipWholeArea", 1, 96, 0, true},
                                           FitCase{"Mode4OneBlockOver", 53, 81, 0, true},
                                           FitCase{"Mode5OneBlockOver", 72, 90, 0, true},
                                           FitCase{"SkipExactlyFull", 1, 80, 0, false},
                                           FitCase{"SkipPaddedToTheArea", 1, 80, 16, false},
                                           FitCase{"Mode4ExactlyFull", 53, 80, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- summary and exit status -------------------------------------------------------------------

// A dump or read-back file that cannot be written stops the job: exit 2, and the summary says
// STOPPED with the reason, never PASSED.
TEST(OutputFailureTest, SummaryAndExitStatusAgree) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  e2e::TempDir dir("nandprog_output_failure");
  std::ofstream(dir.path / "a-file") << "not a directory";
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const Case cases[] = {
      {{"-d", (dir.path / "a-file" / "dump").string()}, "cannot make dump directory"},
      {{"-o", "id,read", "--read-out", "/dev/full"}, "cannot write read-back file '/dev/full'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"-s", "2"});
    const e2e::CliRun r = e2e::Cli(args);
    EXPECT_EQ(r.status, nandprog::kExitStopped) << r.out << r.err;
    const std::string summary = LineStarting(r.out, "nandprog: ");
    EXPECT_EQ(summary.rfind("nandprog: STOPPED: " + c.reason, 0), 0u) << summary;
    EXPECT_NE(summary.find(", exit 2)"), std::string::npos) << summary;
    EXPECT_NE(r.err.find("the job stopped: " + c.reason), std::string::npos) << r.err;
  }
}

// ---- parameters --------------------------------------------------------------------------------

// A parameter the module never asked for is named after the job, with the known name it is
// closest to; a text where the module asks for a number stops the job at once, naming both;
// quoted input is cut to a line and its control bytes escaped; the module's own error text,
// which ends in a line feed, stays on the summary's line.
TEST(ParameterTest, UnaskedNamesWarnAndTextValuesStop) {
  e2e::ShrinkDevice();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // a line of the error output
  };
  const std::string huge(1 << 20, 'x');
  const Case cases[] = {
      {{"-p", "bad block handling type=53"},
       0,
       "nandprog: warning: parameter 'bad block handling type' was never asked for by the "
       "module; did you mean 'Bad block handling type'?"},
      {{"-p", "BB: mark positon=3"},
       0,
       "nandprog: warning: parameter 'BB: mark positon' was never asked for by the module; "
       "did you mean 'BB: mark position'?"},
      {{"-p", "Frobnicate=1"},
       0,
       "nandprog: warning: parameter 'Frobnicate' was never asked for by the module"},
      {{"-p", "Bad block handling type=abc"},
       2,
       "nandprog: the job stopped: initialize: parameter 'Bad block handling type' is 'abc', "
       "not a number"},
      {{"-p", "Bad block handling type=-1"}, 2, "'Bad block handling type' is '-1', not a number"},
      {{"-p", "SFSPCFY: reserved2=0x"}, 2, "'SFSPCFY: reserved2' is '0x', not a number"},
      {{"-p", "Bad block handling type=" + huge},
       2,
       "'Bad block handling type' is '" + huge.substr(0, 52) + "..." + huge.substr(0, 24) +
           "' (1048576 bytes), not a number"},
      {{"-p", std::string("Bad block handling type=a\x01\nb")},
       2,
       "'Bad block handling type' is 'a\\x01\\x0Ab', not a number"},
      {{"--fpga", "0xF110", "-p", "Error bits allowed per sector=1"},
       2,
       "DISABLED IT!!!!! (..\\NANDHardwareAPI line "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back().substr(0, 60));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-s", "1", "-o", "id,erase,program,verify"});
    const e2e::CliRun r = e2e::Cli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // Every message is one line of readable length.
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 400u) << line;
    if (c.status == 2) {
      EXPECT_NE(LineStarting(r.out, "nandprog: STOPPED: ").find(", exit 2)"), std::string::npos)
          << r.out;
    }
  }
}

// ---- the dump directory ------------------------------------------------------------------------

// The dump directory holds this job's dumps only: the socket files of sockets not in use (and an
// OTP dump of a device without OTP pages) go, every other file stays.
TEST(DumpDirectoryTest, HoldsOnlyThisJobsDumps) {
  e2e::ShrinkDevice();
  e2e::TempDir dir("nandprog_dump_directory");
  const auto dump = dir.path / "dump";
  std::filesystem::create_directories(dump);
  for (const char* f : {"socket1.bin", "socket2.bin", "socket3.otp.bin", "socket4.bin",
                        "socket2.bin.old", "notes.txt"})
    std::ofstream(dump / f) << "an earlier job";
  const e2e::CliRun r = e2e::Cli({"-s", "1,3", "-o", "id", "-d", dump.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dump))
    files.insert(e.path().filename().string());
  EXPECT_EQ(files,
            (std::set<std::string>{"socket1.bin", "socket3.bin", "socket2.bin.old", "notes.txt"}));
  EXPECT_EQ(std::filesystem::file_size(dump / "socket1.bin"), e2e::ShrinkDevice().device_bytes());
}

// ---- figures and progress ----------------------------------------------------------------------

// Pages programmed count every page the scheme programmed, padding too; the pages with data are
// those that hold data afterwards (a factory mark was there before). Progress totals are the
// scheme's blocks, not the image area's.
TEST(FiguresTest, DataPagesAndProgressFollowTheScheme) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {4}}, {3, {9, 10}}, {4, {60}}};
  // Blocks 3 and 7 blank, and the first page of every fourth block: the rest holds data.
  nandprog::JobConfig cfg = e2e::Config(g, 20, bad);
  const std::size_t pb = g.page_bytes();
  for (u32 b : {3u, 7u})
    std::fill_n(cfg.image.begin() + b * g.block_bytes(), g.block_bytes(), u8{0xFF});
  for (u32 b = 0; b < 20; b += 4)
    std::fill_n(cfg.image.begin() + b * g.block_bytes(), pb, u8{0xFF});
  u64 with_data = 0;
  for (std::size_t at = 0; at < cfg.image.size(); at += pb)
    with_data += std::any_of(cfg.image.begin() + at, cfg.image.begin() + at + pb,
                             [](u8 v) { return v != 0xFF; });
  std::map<Op, std::vector<std::pair<u32, u32>>> progress;
  cfg.progress = [&](const nandprog::Progress& p) {
    if (p.total_blocks) progress[p.op].push_back({p.done_blocks, p.total_blocks});
  };
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, u64{e2e::SkipBlocks(g)} * g.pages_per_block);
    EXPECT_EQ(r.sockets[s - 1].data_pages, with_data);
  }
  for (Op op : {Op::Program, Op::Verify}) {
    SCOPED_TRACE(nandprog::OpName(op));
    const auto& p = progress[op];
    ASSERT_FALSE(p.empty());
    for (const auto& [done, total] : p) EXPECT_EQ(total, e2e::SkipBlocks(g));
    EXPECT_EQ(p.back().first, e2e::SkipBlocks(g));
  }
}

}  // namespace

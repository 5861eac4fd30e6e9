// Whole jobs through the driver library: bit-error allowances, the host's stop answer, and the
// full default job of the README on the built-in device.
#include <gtest/gtest.h>

#include "e2e/e2e_support.h"

namespace {

using nandprog::Fault;
using nandprog::Op;

class BitErrorTest : public ::testing::TestWithParam<bool> {};

// Within the page allowance a page passes and its bit errors are counted for its socket; over
// it, verify fails that socket at the page.
TEST_P(BitErrorTest, AllowancePassesAndCountsOrFailsTheSocket) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  nandprog::JobConfig cfg = e2e::Config(g, 16, {{3, {2, 6}}});
  if (GetParam()) cfg.params.push_back({"SFSPCFY: reserved4", 0x4, ""});
  cfg.params.push_back({"Error bits allowed in one page", 2, ""});
  for (const char* f : {"flip:4:3:5:2", "flip:4:8:0:1", "flip:1:9:7:1", "flip:2:9:1:3"})
    cfg.faults.push_back(nandprog::ParseFault(f, g));

  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  EXPECT_EQ(r.exit_status(), 1) << r.stop_reason;
  const auto& s = r.sockets;
  EXPECT_FALSE(s[3].failed);
  EXPECT_EQ(s[3].bit_errors, 3u);
  EXPECT_EQ(s[3].pages_with_bit_errors, 2u);
  EXPECT_FALSE(s[0].failed);
  EXPECT_EQ(s[0].bit_errors, 1u);
  EXPECT_FALSE(s[2].failed);
  EXPECT_EQ(s[2].bit_errors, 0u);
  ASSERT_TRUE(s[1].failed);
  EXPECT_EQ(nandprog::DescribeFailure(*s[1].first_failure),
            "verify at device block 9 page 1 (image block 9)");
  EXPECT_GE(s[1].bit_errors, 3u);
  // The passing sockets were verified to the end, the failing one up to the page it failed.
  EXPECT_EQ(s[0].pages_verified, u64{e2e::SkipBlocks(g)} * g.pages_per_block);
  EXPECT_EQ(s[1].pages_verified, u64{9} * g.pages_per_block + 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, BitErrorTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Standard" : "Engine"; });

// OTP pages through the command line's description: the data after the image area lands in
// each device's OTP area from its column on, verifies, and reads back with the image.
class OtpJobTest : public ::testing::TestWithParam<bool> {};

TEST_P(OtpJobTest, OtpPagesProgramVerifyAndReadBack) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  nandprog::JobConfig cfg = e2e::Config(g, 10, {{2, {3}}, {4, {1, 7}}});
  if (GetParam()) cfg.params.push_back({"SFSPCFY: reserved4", 0x4, ""});
  cfg.otp = nandprog::ParseOtpText(
      "# the OTP area opens with two commands\n"
      "commands=0x29,0x17\npost-address=0x30\npost-data=0x10\n"
      "page=0:2\npage=0:3:16\npage=1:0:16\n",
      "otp", g);
  // The image area, then the three OTP sectors.
  cfg.image.resize(static_cast<std::size_t>(g.image_area_bytes()), 0xFF);
  std::vector<u8> otp_data = nandprog::SampleImage(g, 1, 11);
  otp_data.resize(static_cast<std::size_t>(cfg.otp->Bytes(g)));
  cfg.image.insert(cfg.image.end(), otp_data.begin(), otp_data.end());
  cfg.ops = {Op::Id, Op::Erase, Op::Blank, Op::Program, Op::Verify, Op::Read};
  cfg.read_socket = 2;
  std::vector<u8> read_back;
  cfg.read_sink = [&](const u8* d, std::size_t n) { read_back.insert(read_back.end(), d, d + n); };

  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  const u32 pb = g.page_bytes();
  struct Expected {
    u32 otp_page;  // block x pages per block + page
    u32 column_bytes;
    std::size_t data_at;  // in otp_data
  };
  const Expected expected[] = {{2, 0, 0}, {3, 16, pb}, {8, 16, 2 * pb - 16}};
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    for (const Expected& e : expected) {
      std::vector<u8> want(pb, 0xFF);
      std::copy_n(otp_data.begin() + static_cast<std::ptrdiff_t>(e.data_at), pb - e.column_bytes,
                  want.begin() + e.column_bytes);
      EXPECT_TRUE(dev.otp_page(e.otp_page) == want) << "OTP page " << e.otp_page;
    }
    EXPECT_TRUE(dev.otp_page(4) == std::vector<u8>(pb, 0xFF));  // not listed, left alone
    EXPECT_EQ(e2e::SkipLayoutMismatch(
                  g, job.factory_bad(s),
                  std::vector<u8>(cfg.image.begin(), cfg.image.begin() + 10 * g.block_bytes()),
                  e2e::DevicePages(dev)),
              "");
  }
  EXPECT_TRUE(read_back == cfg.image);
}

INSTANTIATE_TEST_SUITE_P(Paths, OtpJobTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Standard" : "Engine"; });

// A host that answers "stop" to a socket failure stops the job: exit 2, yet the devices are
// powered down and the module unloaded.
TEST(HostAnswerTest, StopAnswerStopsTheJob) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  nandprog::JobConfig cfg = e2e::Config(g, 24);
  cfg.faults.push_back(nandprog::ParseFault("program:2:17:3", g));
  cfg.socket_fail_answer = false;

  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  EXPECT_EQ(r.exit_status(), 2);
  EXPECT_NE(r.stop_reason.find("program"), std::string::npos) << r.stop_reason;
  EXPECT_TRUE(r.sockets[1].failed);
  EXPECT_FALSE(r.sockets[0].failed || r.sockets[2].failed || r.sockets[3].failed);
  ASSERT_FALSE(r.steps.empty());
  EXPECT_EQ(r.steps.back().name, "power-down");
  EXPECT_TRUE(r.steps.back().passed);
  EXPECT_EQ(job.board().supply_level(host::HostHardware::Supply::Vcc), 0u);
  // Verify never ran.
  for (const auto& step : r.steps) EXPECT_NE(step.name, "verify");
}

// The job's host offers the work space the job asks for to the module (schemes that need scratch
// memory beyond host memory take it through WorkSpaceGet).
TEST(HostAnswerTest, WorkSpaceOfTheConfiguredSize) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  nandprog::JobConfig cfg = e2e::Config(g, 4);
  cfg.ops = {nandprog::Op::Id};
  cfg.work_space_bytes = 33792;
  nandprog::Job job(cfg);
  ASSERT_EQ(job.Run().exit_status(), 0);
  u8* where = nullptr;
  EXPECT_EQ(job.host().WorkSpaceGet(&where), 33792u);
  EXPECT_NE(where, nullptr);
  EXPECT_EQ(nandprog::JobConfig{}.work_space_bytes, 2u * 1024 * 1024);
}

// The README's job: `scripts/job.sh` runs nandprog with 20 random bad blocks in each socket and
// the sample image on the built-in device.
TEST(DefaultJobTest, ReadmeCommandPassesOnEverySocket) {
  const nandprog::Geometry g = e2e::BuiltInDevice();
  e2e::TempDir dir("nandprog_readme_job");
  e2e::WriteFile(dir.path / "sample.img", nandprog::SampleImage(g, 64, 1));
  const e2e::CliRun r = e2e::Cli({"--random-bad", "20", (dir.path / "sample.img").string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (u32 s = 1; s <= 4; ++s) {
    const std::string row = r.Row(s);
    EXPECT_NE(row.find("passed"), std::string::npos) << row;
    EXPECT_NE(row.find("  20  "), std::string::npos) << row;  // its bad blocks
  }
  EXPECT_NE(r.out.find("--- event log ---\nFlashAlg:Initialize()"), std::string::npos);
  EXPECT_NE(r.out.find("Bad blocking scheme = Skip Bad Blocks"), std::string::npos);
  EXPECT_NE(r.out.find("\nnandprog: PASSED; socket(s) 1, 2, 3, 4 passed"), std::string::npos)
      << r.out;
}

// The full default job on the built-in device, every byte of every socket checked.
TEST(DefaultJobTest, FullJobLaysTheImageIntoEverySocket) {
  const nandprog::Geometry g = e2e::BuiltInDevice();
  nandprog::JobConfig cfg = e2e::Config(g, 64);
  cfg.random_bad = {20, 9};
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  std::vector<std::string> steps;
  for (const auto& s : r.steps) steps.push_back(s.name);
  EXPECT_EQ(steps, (std::vector<std::string>{"initialize", "power-up", "id", "erase", "blank",
                                             "program", "verify", "power-down"}));
  std::set<std::set<u32>> distinct;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const std::set<u32>& bad = job.factory_bad(s);
    EXPECT_EQ(bad.size(), 20u);
    EXPECT_EQ(bad.count(0), 0u);
    distinct.insert(bad);
    EXPECT_EQ(e2e::SkipLayoutMismatch(g, bad, cfg.image,
                                      e2e::DevicePages(job.board().dut(nandprog::Dut(s)))),
              "");
    EXPECT_EQ(r.sockets[s - 1].pages_programmed, u64{2008} * 64);
  }
  EXPECT_EQ(distinct.size(), 4u);  // each socket has bad blocks of its own
}

}  // namespace

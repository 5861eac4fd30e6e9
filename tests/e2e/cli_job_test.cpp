// nandprog's command line running whole jobs on a small device: an injected fault fails only its
// socket, at the place the module reports (the device block, and the image block where the
// module numbers by image), while the other sockets complete and pass; --dump writes what every
// device holds, checked against the Skip scheme's rule.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "e2e/e2e_support.h"

namespace {

struct FaultCase {
  const char* name;
  std::vector<std::string> args;  // besides the image and the dump directory
  u32 socket;                     // the socket that fails
  const char* where;              // its row's "where it failed"
  u64 pages_landed;               // image pages its device holds: pages that programmed
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class CliFaultTest : public ::testing::TestWithParam<FaultCase> {};

const u64 kAll = ~u64{0};

// Each socket has bad blocks of its own, the failing one too, so a block the module numbers as
// an image block lies elsewhere on the device: the row gives both, and the device block is the
// one the fault named.
TEST_P(CliFaultTest, FailsOnlyItsSocketAndDumpsWhatTheDevicesHold) {
  const FaultCase& c = GetParam();
  const nandprog::Geometry g = e2e::ShrinkDevice();
  e2e::TempDir dir(std::string("nandprog_cli_fault_") + c.name);
  const std::vector<u8> image = nandprog::SampleImage(g, 24, 3);
  e2e::WriteFile(dir.path / "job.img", image);
  std::map<u32, std::set<u32>> bad = {{1, {4, 9}}, {2, {1}}, {3, {30, 31}}, {4, {12}}};

  std::vector<u32> used = {1, 2, 3, 4};
  if (std::find(c.args.begin(), c.args.end(), "-s") != c.args.end()) used = {2, 3};
  for (u32 s = 1; s <= 4; ++s)
    if (std::find(used.begin(), used.end(), s) == used.end()) bad.erase(s);

  std::vector<std::string> args = c.args;
  for (const auto& [s, blocks] : bad) {
    std::string list;
    for (u32 b : blocks) list += (list.empty() ? "" : ",") + std::to_string(b);
    if (!list.empty()) args.insert(args.end(), {"-b", std::to_string(s) + ":" + list});
  }
  args.insert(args.end(),
              {"--dump", (dir.path / "dump").string(), (dir.path / "job.img").string()});
  const e2e::CliRun r = e2e::Cli(args);

  EXPECT_EQ(r.status, nandprog::kExitSocketFailed) << r.out << r.err;
  const u64 all_pages = u64{e2e::SkipBlocks(g)} * g.pages_per_block;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const bool in_use = std::find(used.begin(), used.end(), s) != used.end();
    const std::string row = r.Row(s);
    const auto dump = dir.path / "dump" / ("socket" + std::to_string(s) + ".bin");
    if (!in_use) {
      EXPECT_EQ(row, "");
      EXPECT_FALSE(std::filesystem::exists(dump));
      continue;
    }
    const u64 landed = s == c.socket ? c.pages_landed : kAll;
    if (s == c.socket) {
      EXPECT_NE(row.find("FAILED"), std::string::npos) << row;
      EXPECT_NE(row.find(std::string("  ") + c.where), std::string::npos) << row;
    } else {
      EXPECT_NE(row.find("passed"), std::string::npos) << row;
    }
    // The pages programmed are those that passed, the failing one not among them.
    const u64 programmed = std::min(landed, all_pages);
    EXPECT_NE(r.out.find("Socket " + std::to_string(s) + ": " + std::to_string(bad[s].size()) +
                         " factory bad blocks"),
              std::string::npos);
    EXPECT_NE(r.out.find("; " + std::to_string(programmed) + " pages programmed"),
              std::string::npos)
        << r.out;
    if (s == c.socket && std::string(c.name) == "EmptySocket") {
      EXPECT_FALSE(std::filesystem::exists(dump));  // no device, nothing to dump
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(dump));
    EXPECT_EQ(std::filesystem::file_size(dump), g.device_bytes());
    EXPECT_EQ(e2e::SkipLayoutMismatch(g, bad[s], image, e2e::DumpPages(dump, g), landed), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CliFaultTest,
    ::testing::Values(
        // Socket 2 (bad block 1) holds everything before the failing page: device block 17 is
        // image block 16. The other sockets hold the whole image.
        FaultCase{"ProgramFailure",
                  {"--fault", "program:2:17:3"},
                  2,
                  "program at device block 17 page 3 (image block 16)",
                  16 * 8 + 3},
        // The whole-device erase goes by device block; nothing is programmed after it.
        FaultCase{"EraseFailure", {"-f", "erase:1:7"}, 1, "erase at device block 7", 0},
        // The erase through the scheme (option word 4 bit 0) goes by image block: device block
        // 11 of socket 1 (bad blocks 4 and 9) is image block 9.
        FaultCase{"SchemeEraseFailure",
                  {"-p", "SFSPCFY: reserved4=0x1", "-f", "erase:1:11"},
                  1,
                  "erase at device block 11 (image block 9)",
                  0},
        FaultCase{
            "WrongId", {"-f", "id:3:0x00"}, 3, "identification, device ID (expected 0xAC)", 0},
        FaultCase{"WrongIdTwoSockets",
                  {"-s", "2,3", "-f", "id:3:0xDC"},
                  3,
                  "identification, device ID (expected 0xAC)",
                  0},
        FaultCase{"EmptySocket",
                  {"-f", "empty:1"},
                  1,
                  "identification, manufacturer ID (expected 0x98)",
                  0},
        FaultCase{"StuckBusy",
                  {"-f", "busy:4"},
                  4,
                  "busy time-out in power-up at device block 0 page 0",
                  0},
        // Write protect: the erase sees the protection in the status and fails the socket at
        // its first block; the device keeps what it held (nothing but its factory marks).
        FaultCase{"WriteProtect", {"-f", "wp:3"}, 3, "erase at device block 0", 0},
        // Without the erase, the program sees it at the first page.
        FaultCase{"WriteProtectProgram",
                  {"-o", "id,program,verify", "-f", "wp:4"},
                  4,
                  "program at device block 0 page 0 (image block 0)",
                  0},
        // Bit errors show on reading; the device holds the whole image. Device block 13 of
        // socket 4 (bad block 12) is image block 12.
        FaultCase{"BitErrorsWithoutAllowance",
                  {"-f", "flip:4:13:5:2"},
                  4,
                  "verify at device block 13 page 5 (image block 12)",
                  kAll}),
    [](const auto& info) { return std::string(info.param.name); });

// The streamed job with OTP pages, as the command line describes them: every socket passes,
// the dumps hold the image and the OTP data, the read-back file the whole image area.
TEST(CliJobTest, StreamedJobWithOtpPagesDumpsAndReadsBack) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  e2e::TempDir dir("nandprog_cli_otp");
  std::ofstream(dir.path / "otp.txt") << "commands=0x29,0x17\npost-address=0x30\n"
                                         "post-data=0x10\npage=0:2\npage=0:6\n";
  std::vector<u8> image = nandprog::SampleImage(g, 12, 5);
  image.resize(static_cast<std::size_t>(g.image_area_bytes()), 0xFF);
  const std::vector<u8> otp = nandprog::SampleImage(g, 1, 6);
  image.insert(image.end(), otp.begin(), otp.begin() + 2 * g.page_bytes());
  e2e::WriteFile(dir.path / "job.img", image);

  const e2e::CliRun r = e2e::Cli(
      {"--stream", "--fpga", "0xF117", "--otp", (dir.path / "otp.txt").string(), "-b", "3:2", "-o",
       "id,erase,blank,program,verify,read", "--read-out", (dir.path / "back.bin").string(), "-d",
       (dir.path / "dump").string(), (dir.path / "job.img").string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("and 2 OTP pages, 16 blocks a call, streamed"), std::string::npos) << r.out;
  const auto dump3 = e2e::DumpPages(dir.path / "dump" / "socket3.bin", g);
  EXPECT_EQ(
      e2e::SkipLayoutMismatch(
          g, {2}, std::vector<u8>(image.begin(), image.begin() + 12 * g.block_bytes()), dump3),
      "");
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const auto pages =
        e2e::DumpPages(dir.path / "dump" / ("socket" + std::to_string(s) + ".otp.bin"), g);
    // OTP pages 2 and 6 hold the two sectors; the rest of the area stays blank.
    const std::vector<u8> blank(g.page_bytes(), 0xFF);
    EXPECT_TRUE(pages(0, 2) == std::vector<u8>(otp.begin(), otp.begin() + g.page_bytes()));
    EXPECT_TRUE(pages(0, 6) ==
                std::vector<u8>(otp.begin() + g.page_bytes(), otp.begin() + 2 * g.page_bytes()));
    EXPECT_TRUE(pages(0, 3) == blank);
  }
  // The read-back file is the image area with the OTP sectors after it: the file as given.
  std::ifstream in(dir.path / "back.bin", std::ios::binary);
  const std::vector<u8> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(got == image);
}

}  // namespace

// The nandprog command line: help, the scheme listing and usage errors. Jobs themselves run in
// the end-to-end tests.
#include "tools/nandprog/cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bbm/scheme_registration.h"
#include "bbm/scheme_registry.h"
#include "tools/nandprog/geometry.h"

namespace {

// Both streams are kept apart so that a test can check that an error leaves standard output empty.
struct CliRun {
  int status;
  std::string out, err;
};

// Runs the command line inside the test process, with string streams in place of the console. The
// arguments start at the first option; no program name goes in front.
CliRun Cli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = nandprog::RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(CliTest, HelpListsEveryOptionWithItsDefault) {
  const CliRun r = Cli({"--help"});
  EXPECT_EQ(r.status, 0);
  const char* options[] = {
      "-p,--param", "-P,--params", "-s,--sockets", "-b,--bad",   "--random-bad",   "-f,--fault",
      "--fpga",     "-o,--ops",    "-d,--dump",    "--read-out", "--list-schemes", "-v,--verbose",
      "-q,--quiet", "--stream",    "--otp",        "--device",   "--load",         "IMAGE"};
  for (const char* o : options) {
    SCOPED_TRACE(o);
    // The two leading spaces tie the match to an indented entry, so an option named in running
    // text after a single space does not count.
    const auto at = r.out.find(std::string("  ") + o);
    ASSERT_NE(at, std::string::npos) << r.out;
    // Each option's entry carries its default before the next entry starts.
    const auto next = r.out.find("\n  -", at + 1);
    // For the last entry `next` is npos; the length is then huge and substr stops at the end of
    // the text.
    EXPECT_NE(r.out.substr(at, next - at).find("(default: "), std::string::npos);
  }
  EXPECT_NE(r.out.find("(default: id,erase,blank,program,verify)"), std::string::npos);
  EXPECT_NE(r.out.find("(default: 0xF116)"), std::string::npos);
  EXPECT_NE(r.out.find(nandprog::DefaultParamsFile()), std::string::npos);
}

TEST(CliTest, ListSchemesShowsEveryRegisteredScheme) {
  const CliRun r = Cli({"--list-schemes"});
  EXPECT_EQ(r.status, 0);
  // One line per registered scheme after the heading, with name, ID and file name.
  const bbm::SchemeRegistry& reg = bbm::g_scheme_registry;
  std::istringstream lines(r.out);
  std::string line;
  // Drops the heading, so the loop below counts scheme rows alone. A blank or closing line in the
  // listing would break the count.
  std::getline(lines, line);
  int rows = 0;
  while (std::getline(lines, line)) ++rows;
  EXPECT_EQ(rows, reg.Count());
  for (int i = 0; i < reg.Count(); ++i) {
    void *name = nullptr, *id = nullptr, *file = nullptr;
    ASSERT_TRUE(reg.Entry(i)(BadBlockMgr::BB_QUERY_NAME, &name));
    ASSERT_TRUE(reg.Entry(i)(BadBlockMgr::BB_QUERY_UNIQUE_ID, &id));
    ASSERT_TRUE(reg.Entry(i)(BadBlockMgr::BB_QUERY_FILE_NAME, &file));
    // The scheme's row: its name, then its ID in decimal and hex, then its file name. Several
    // schemes may share a name: the row is the one with the scheme's ID.
    const std::string n = static_cast<const char*>(name);
    char ids[32];
    // The spaces on both sides keep one ID from matching inside another: ID 53 gives " 53 (0x35)
    // ", which a row for ID 153 does not contain.
    std::snprintf(ids, sizeof ids, " %d (0x%X)  ", bbm::QueryItemToId(id),
                  static_cast<unsigned>(bbm::QueryItemToId(id)));
    std::string row;
    // The newline ties the name to the start of a row, but a name that begins a longer one still
    // matches, so the ID decides. If no row has the ID, `row` keeps the last candidate and the ID
    // check after the loop fails showing it; it stays empty only when the name is not found at
    // all.
    for (auto at = r.out.find("\n" + n + " "); at != std::string::npos;
         at = r.out.find("\n" + n + " ", at + 1)) {
      row = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
      if (row.find(ids) != std::string::npos) break;
    }
    ASSERT_FALSE(row.empty()) << n;
    EXPECT_NE(row.find(ids), std::string::npos) << row;
    // Compares the tail of the row, so the file name must be the last thing on it, with no
    // trailing spaces.
    EXPECT_EQ(row.substr(row.size() - std::strlen(static_cast<const char*>(file))),
              static_cast<const char*>(file));
  }
  EXPECT_NE(r.out.find("Skip Bad Blocks"), std::string::npos);
}

// Bad options exit 64 with a message naming the value, before anything runs.
TEST(CliTest, BadOptionsAreUsageErrors) {
  // The process ID keeps test processes running at the same time out of each other's files.
  const auto dir = std::filesystem::path(::testing::TempDir()) /
                   ("nandprog_cli_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // An image one byte larger than the image area (sparse: no disk space used).
  const auto big = dir / "big.img";
  // resize_file needs an existing file, so an empty one is created first.
  std::ofstream(big).close();
  std::filesystem::resize_file(big, nandprog::DeviceGeometry().image_area_bytes() + 1);
  const auto bad_params = dir / "bad.params";
  // The temporary stream closes at the end of the statement, so the file is complete before a case
  // reads it.
  std::ofstream(bad_params) << "Verify Level\n";
  const auto bad_device = dir / "wide.device";
  std::ofstream(bad_device) << "blocks=64\npages per block=8\nmain words=2048\nspare words=64\n"
                               "bus width=12\nbad blocks allowed=4\naddress style=6\n"
                               "manufacturer ID=0x98\ndevice ID=0xAC\nmark position=0\n";
  const auto twice_otp = dir / "twice.otp";
  // Both lines name page 0:2; the extra field on the second does not make it a different page.
  std::ofstream(twice_otp) << "commands=0x29\npage=0:2\npage=0:2:16\n";
  // A dump of the wrong size for socket 1, none for socket 2.
  std::filesystem::create_directories(dir / "dumps");
  // Five bytes, the size the socket 1 case expects in its message.
  std::ofstream(dir / "dumps" / "socket1.bin") << "short";
  // 1 << 20 is the 1048576 that the `-p` case expects in its message.
  const std::string huge(1 << 20, 'y');

  // `named` is a part of the error text that must appear, not the whole message.
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const Case cases[] = {
      {{"-s", "5"}, "'5'"},
      {{"-s", "1,2", "-b", "3:7"}, "socket 3 is not in use"},
      {{"-b", "2:5000"}, "'5000'"},
      {{"-f", "melt:2"}, "'melt'"},
      {{"-s", "1,2", "-f", "busy:4"}, "socket 4 is not in use"},
      {{"-f", "program:2:17:99"}, "'99'"},
      {{"--random-bad", "many"}, "'many'"},
      {{"--fpga", "0x1F116"}, "'0x1F116'"},
      {{"-o", "id,format"}, "'format'"},
      {{"-p", "Verify Level"}, "'Verify Level'"},
      {{"-P", (dir / "missing.params").string()}, "missing.params"},
      {{"-P", bad_params.string()}, "bad.params:1"},
      {{"--read-out", (dir / "out.bin").string()}, "--read-out needs the read operation"},
      {{"--otp", (dir / "missing.otp").string()}, "missing.otp"},
      {{"--otp", bad_params.string()}, "'Verify Level'"},
      {{(dir / "missing.img").string()}, "missing.img"},
      {{big.string()}, "larger than the image area"},
      {{"--bogus"}, "--bogus"},
      {{"-s"}, "--sockets"},
      {{"-v", "-q"}, "--quiet"},
      {{"image1", "image2"}, "image2"},
      {{"--device", (dir / "missing.device").string()}, "missing.device"},
      {{"--device", bad_device.string()}, "bus width '12' is not 8 or 16"},
      {{"--otp", twice_otp.string()}, "is listed twice"},
      {{"-f", "wp:2:1"}, "wp:S"},
      {{"-s", "1", "--load", (dir / "dumps").string()}, "is 5 bytes, not the"},
      {{"-s", "2", "--load", (dir / "dumps").string()}, "socket2.bin"},
      {{"-p", huge}, "(1048576 bytes) is not NAME=VALUE"},
      {{"--" + huge}, "--yyyy"},
  };
  for (const auto& c : cases) {
    // The last argument may be the megabyte string, so the trace takes its first 60 characters.
    SCOPED_TRACE(c.args.back().substr(0, 60));
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.status, nandprog::kExitUsage);
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err.substr(0, 600);
    EXPECT_EQ(r.out, "");
    // Holds for the megabyte arguments too: a message that echoed one whole would fail here.
    EXPECT_LT(r.err.size(), 600u);
  }
  // The loop uses EXPECT rather than ASSERT, so a failed case neither hides the later ones nor
  // skips this removal.
  std::filesystem::remove_all(dir);
}

}  // namespace

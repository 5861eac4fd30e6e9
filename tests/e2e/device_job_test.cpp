// Jobs on other devices than the built-in one, and jobs on devices that start from an earlier
// job's dump: the shipped device descriptions (512-, 2048- and 8192-byte pages, 8- and 16-bit
// buses) run the whole job, and a second job on the dumps of a first reads back what the first
// wrote, factory marks included.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/e2e_support.h"
#include "tools/nandprog/dump.h"

namespace {

using nandprog::Op;

std::filesystem::path DeviceFile(const std::string& name) {
  return std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() / "devices" /
         (name + ".device");
}

struct DeviceCase {
  const char* file;
  u32 blocks;  // 0: as the file has it; else fewer blocks (and an allowance of 16), for speed
  bool standard;
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
  *os << c.file << (c.standard ? " standard" : " engine");
}

class DeviceFileTest : public ::testing::TestWithParam<DeviceCase> {};

// The whole job on each shipped device, on both paths: every socket holds the image in its good
// blocks, with its factory marks at the device's mark position, and reads it back.
TEST_P(DeviceFileTest, WholeJobLaysTheImageOut) {
  const DeviceCase& c = GetParam();
  nandprog::Geometry g = nandprog::ReadDeviceFile(DeviceFile(c.file));
  if (c.blocks) {
    g.blocks = g.image_blocks = c.blocks;
    g.max_bad = 16;
  }
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {1, 2}}, {3, {7}}, {4, {3, 30, 31}}};
  nandprog::JobConfig cfg = e2e::Config(g, 12, bad);
  if (c.standard) cfg.params.push_back({"SFSPCFY: reserved4", 0x4, ""});
  cfg.ops = {Op::Id, Op::Erase, Op::Blank, Op::Program, Op::Verify, Op::Read};
  cfg.read_socket = 4;
  std::vector<u8> read_back;
  cfg.read_sink = [&](const u8* d, std::size_t n) { read_back.insert(read_back.end(), d, d + n); };
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  EXPECT_EQ(r.scheme_blocks, g.blocks - g.max_bad);
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_EQ(e2e::SkipLayoutMismatch(g, bad.at(s), cfg.image,
                                      e2e::DevicePages(job.board().dut(nandprog::Dut(s)))),
              "");
    EXPECT_EQ(r.sockets[s - 1].bad_blocks, bad.at(s).size());
    EXPECT_EQ(r.sockets[s - 1].pages_verified, u64{r.scheme_blocks} * g.pages_per_block);
  }
  std::vector<u8> expected = cfg.image;
  expected.resize(static_cast<std::size_t>(g.image_area_bytes()), 0xFF);
  EXPECT_TRUE(read_back == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, DeviceFileTest,
    ::testing::Values(DeviceCase{"sp512x8", 0, false}, DeviceCase{"sp512x8", 128, true},
                      DeviceCase{"lp2048x8", 0, false}, DeviceCase{"lp2048x16", 128, false},
                      DeviceCase{"lp2048x16", 128, true}, DeviceCase{"lp8192x8", 96, false},
                      DeviceCase{"lp8192x8", 96, true}),
    [](const auto& info) {
      return std::string(info.param.file) + (info.param.standard ? "Standard" : "Engine");
    });

// The built-in device's description is the device the module is built for; --device takes
// any of them on the command line.
TEST(DeviceFileTest, BuiltInDescriptionIsTheBuiltInDevice) {
  EXPECT_TRUE(
      nandprog::ReadDeviceFile(DeviceFile("xt61m4g8d2ta")).same_device(e2e::BuiltInDevice()));
  const e2e::CliRun r =
      e2e::Cli({"--device", DeviceFile("lp2048x16").string(), "-o", "id", "-s", "3"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Device LP2048X16: 1024 blocks of 64 pages of 2048 + 64 bytes, x16"),
            std::string::npos)
      << r.out;
}

// ---- starting from a dump --------------------------------------------------------------------

struct LoadCase {
  const char* name;
  const char* file;  // a shipped device, cut to 64 blocks; "" the shrunk built-in device
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadTest : public ::testing::TestWithParam<LoadCase> {};

// A first job programs and dumps; a second, started from the dumps with no bad blocks of its
// own, finds the first one's factory bad blocks, verifies and reads back the image, and leaves
// the devices as it found them. A byte changed in a dump fails that socket's verify at its page.
TEST_P(LoadTest, SecondJobReadsBackWhatTheFirstWrote) {
  const LoadCase& c = GetParam();
  nandprog::Geometry g;
  if (*c.file) {
    g = nandprog::ReadDeviceFile(DeviceFile(c.file));
    g.blocks = g.image_blocks = 64;
    g.max_bad = 8;
  } else {
    g = e2e::ShrinkDevice();
  }
  e2e::TempDir dir(std::string("nandprog_load_") + c.name);
  const std::map<u32, std::set<u32>> bad = {{1, {9}}, {2, {2}}, {3, {4, 5}}, {4, {}}};
  nandprog::JobConfig first_cfg = e2e::Config(g, 10, bad);
  const std::vector<u8> image = first_cfg.image;
  nandprog::Job first(first_cfg);
  ASSERT_EQ(first.Run().exit_status(), 0);
  ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");

  auto second_cfg = [&] {
    nandprog::JobConfig cfg = e2e::Config(g, 10, {});
    cfg.load_dir = dir.path;
    cfg.ops = {Op::Verify, Op::Read};
    cfg.read_socket = 3;
    return cfg;
  };
  nandprog::JobConfig cfg = second_cfg();
  nandprog::ValidateConfig(cfg);
  std::vector<u8> read_back;
  cfg.read_sink = [&](const u8* d, std::size_t n) { read_back.insert(read_back.end(), d, d + n); };
  nandprog::Job second(cfg);
  const nandprog::JobResult r = second.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_EQ(second.factory_bad(s), bad.at(s));
    EXPECT_EQ(r.sockets[s - 1].bad_blocks, bad.at(s).size());
    const sim::NandDevice& a = first.board().dut(nandprog::Dut(s));
    const sim::NandDevice& b = second.board().dut(nandprog::Dut(s));
    for (u32 block = 0; block < g.blocks; ++block)
      for (u32 p = 0; p < g.pages_per_block; ++p)
        ASSERT_TRUE(a.page(block, p) == b.page(block, p)) << "block " << block << " page " << p;
  }
  std::vector<u8> expected = image;
  expected.resize(static_cast<std::size_t>(g.image_area_bytes()), 0xFF);
  EXPECT_TRUE(read_back == expected);

  // Image block 2 of socket 3 lies in device block 2 (bad blocks 4 and 5 come after it); one
  // byte of its page 1 changed in the dump.
  {
    std::fstream f(nandprog::DumpFile(dir.path, 3),
                   std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>((2 * g.pages_per_block + 1) * g.page_bytes() + 9));
    f.put(0x5A);
  }
  nandprog::Job third(second_cfg());
  const nandprog::JobResult t = third.Run();
  EXPECT_EQ(t.exit_status(), 1) << t.stop_reason;
  ASSERT_TRUE(t.sockets[2].failed);
  EXPECT_EQ(nandprog::DescribeFailure(*t.sockets[2].first_failure).substr(0, 40),
            "verify at device block 2 page 1 (image b");
  EXPECT_FALSE(t.sockets[0].failed || t.sockets[1].failed || t.sockets[3].failed);
}

INSTANTIATE_TEST_SUITE_P(Devices, LoadTest,
                         ::testing::Values(LoadCase{"LargePageX8", ""},
                                           LoadCase{"LargePageX16", "lp2048x16"},
                                           LoadCase{"SmallPageX8", "sp512x8"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

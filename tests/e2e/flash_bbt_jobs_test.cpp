// Whole jobs through the "Bbt0"/"1tbB" flash-table schemes, four sockets with different bad
// blocks each.
//
// "Generic MPF NFC IMX25 BBT": a first job programs the devices (erased, so the factory marks
// give the bad blocks); each device's main and mirror table pages are checked byte for byte
// against the format with their sector codes checked by syndromes, and every page against the
// harness. A second job powers the same devices up with their factory marks gone and one of
// them erased again: the tables give the programmed sockets their bad blocks and they verify;
// the fresh device among them is failed.
//
// The i.MX27, Xilinx, MPC8313 and BCH24_45 schemes: one job each, every device against the
// harness, on the page size the scheme is made for.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "bbm/ecc/rs9_reference.h"
#include "bbm/schemes/flash_bbt_cases.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

using flashbbt::Bytes;
using nandprog::Op;

nandprog::Geometry Device(const char* file, u32 blocks) {
  nandprog::Geometry g = nandprog::ReadDeviceFile(
      std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() / "devices" / file);
  g.blocks = g.image_blocks = blocks;
  g.pages_per_block = 4;
  g.max_bad = 16;
  return g;
}

std::vector<nandprog::Param> QmpParams(const std::vector<imxcases::Part>& parts,
                                       std::vector<nandprog::Param> p) {
  for (u32 i = 0; i < 16; ++i) {
    const imxcases::Part w =
        i < parts.size() ? parts[i] : imxcases::Part{imxcases::kNone, imxcases::kNone, 0};
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", w.start, ""});
    p.push_back({n + "End", w.end, ""});
    p.push_back({n + "Length", w.length, ""});
  }
  return p;
}

// The i.MX25 table page: the format outside the code bytes, sector 0's code valid.
void ExpectImx25Page(const Bytes& got, bool mirror, const std::set<u32>& bad) {
  const std::vector<u32> list(bad.begin(), bad.end());
  Bytes m(got.begin(), got.begin() + 520);
  m[519] = 0xFF;
  EXPECT_TRUE(rs9_ref::Valid(m.data(), &got[519]));
  Bytes without = got;
  std::fill(without.begin() + 519, without.begin() + 528, 0xFF);
  EXPECT_EQ(without, flashbbt::Page(static_cast<u32>(got.size()), 512, mirror, list, 512, 16));
}

TEST(FlashBbtJob, Imx25TablesWrittenThenReadBackWithAFreshDevice) {
  const nandprog::Geometry g = Device("lp2048x8.device", 128);
  const std::vector<nandprog::Param> params =
      QmpParams({{0, 99, 90}, {100, 119, 16}, {120, 127, 4}}, {{"bad block detection", 2, ""}});
  // Host socket 1: none; 2: data blocks; 3: a data block and the top block; 4: the two blocks
  // under the top, so the mirror moves down past them.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5, 40}}, {3, {101, 127}}, {4, {125, 126}}};
  // Where the main and mirror tables land (image blocks 127 and 126, from the top down).
  const std::map<u32, std::pair<u32, u32>> tables = {
      {1, {127, 126}}, {2, {127, 126}}, {3, {126, 125}}, {4, {127, 124}}};
  e2e::TempDir dir("nandprog_imx25");
  const nandprog::JobConfig first_cfg = e2e::SchemeJob(252, g, 128, bad, params);
  {
    nandprog::Job first(first_cfg);
    const nandprog::JobResult r = first.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    for (const auto& [s, at] : tables) {
      SCOPED_TRACE("socket " + std::to_string(s));
      const sim::NandDevice& dev = first.board().dut(nandprog::Dut(s));
      ExpectImx25Page(dev.page(at.first, 0), false, bad.at(s));
      ExpectImx25Page(dev.page(at.second, 0), true, bad.at(s));
    }
    ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");
  }
  e2e::ExpectJobLayout(first_cfg);

  // The factory marks go; host socket 3's device is erased again: a fresh device.
  e2e::ClearFactoryMarks(dir.path, g, bad);
  {
    std::ofstream fresh(nandprog::DumpFile(dir.path, 3), std::ios::binary | std::ios::trunc);
    const std::string erased(g.device_bytes(), '\xFF');
    fresh.write(erased.data(), static_cast<std::streamsize>(erased.size()));
  }
  nandprog::JobConfig cfg = e2e::SchemeJob(252, g, 128, {}, params);
  cfg.load_dir = dir.path;
  cfg.ops = {Op::Verify};
  nandprog::Job second(cfg);
  const nandprog::JobResult r = second.Run();
  EXPECT_EQ(r.exit_status(), 1) << r.stop_reason;
  EXPECT_TRUE(e2e::AnyLineContains(r.log, "Fresh and Reprogram devices are mixed 3"));
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_EQ(r.sockets[s - 1].failed, s == 3);
    if (s == 3) continue;
    EXPECT_GT(r.sockets[s - 1].pages_verified, 0u);
    std::string line = "Skt" + std::to_string(s) + " bad blocks= <";
    char count[8];
    std::snprintf(count, sizeof count, "%2u>", static_cast<unsigned>(bad.at(s).size()));
    line += count;
    for (u32 b : bad.at(s)) line += " " + std::to_string(b) + ",";
    EXPECT_TRUE(e2e::AnyLineContains(r.log, line)) << line;
  }
}

TEST(FlashBbtJob, EveryFlashTableSchemeOnFourSockets) {
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5, 40}}, {3, {101, 127}}, {4, {3, 125, 126}}};
  const struct {
    u32 id;
    const char* device;
    std::vector<imxcases::Part> parts;
    std::vector<nandprog::Param> extra;
  } kCases[] = {
      {270, "lp2048x8.device", {{0, 99, 90}, {100, 123, 20}}, {}},
      {289,
       "lp2048x8.device",
       {{0, 99, 90}, {100, 119, 16}, {120, 127, 2}},
       {{"BBT Enabled", 0, ""}}},
      {291,
       "sp512x8.device",
       {{0, 99, 90}, {100, 119, 16}, {120, 127, 2}},
       {{"BBT Enabled", 0, ""}}},
      {304,
       "lp2048x8.device",
       {{0, 99, 90}, {100, 119, 16}, {120, 127, 2}},
       {{"BBT Enabled", 0, ""}}},
      {304,
       "lp2048x16.device",
       {{0, 99, 90}, {100, 119, 16}, {120, 127, 2}},
       {{"BBT Enabled", 0, ""}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.device);
    const nandprog::Geometry g = Device(c.device, 128);
    const nandprog::JobConfig cfg = e2e::SchemeJob(c.id, g, 128, bad, QmpParams(c.parts, c.extra));
    const nandprog::JobResult r = e2e::ExpectJobLayout(cfg);
    EXPECT_EQ(r.exit_status(), 0) << r.stop_reason;
  }
}

}  // namespace

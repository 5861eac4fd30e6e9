// Whole jobs through "NewSTO MP With BBT", four sockets with different bad blocks: a forward
// partition and a backward one at the top of the device. The first job programs erased
// devices (the factory marks give the bad blocks); each device's main and mirror table pages
// are checked byte for byte against the format, their sector codes from the parity definition,
// and every page against the harness. A second job powers the same devices up with their
// factory marks gone: the tables give each socket its bad blocks and every device verifies. A
// third, with one device erased again, fails that fresh device among the programmed ones.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "bbm/schemes/newsto_cases.h"
#include "e2e/table_jobs.h"
#include "tools/nandprog/dump.h"

namespace {

using nandprog::Op;
using Bytes = std::vector<u8>;

constexpr u32 kId = 0x139;
constexpr u8 kVersion = 3;

std::vector<nandprog::Param> Params() {
  const std::vector<u32> attrs = {tablejobs::kNone, 1};
  return tablejobs::QmpParams({{0, 99, 90}, {100, 127, 4}},
                              {{"bad block detection", 2, ""}, {"Version Number", kVersion, ""}},
                              &attrs);
}

Bytes TablePage(const std::set<u32>& bad, bool mirror) {
  return newsto::TablePage(bad, mirror, kVersion);
}

TEST(NewStoJob, TablesWrittenThenReadBack) {
  const nandprog::Geometry g = tablejobs::Lp2048(128);
  // Host socket 1: none; 2: forward data blocks; 3: a block of each area and the top one, so
  // both tables move down; 4: the two blocks under the top.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5, 40}}, {3, {3, 101, 127}}, {4, {125, 126}}};
  // Where the main and mirror tables land (image blocks 127 and 126, from the top down).
  const std::map<u32, std::pair<u32, u32>> tables = {
      {1, {127, 126}}, {2, {127, 126}}, {3, {126, 125}}, {4, {127, 124}}};
  e2e::TempDir dir("nandprog_newsto");
  const nandprog::JobConfig first_cfg = e2e::SchemeJob(kId, g, 128, bad, Params());
  {
    nandprog::Job first(first_cfg);
    const nandprog::JobResult r = first.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    for (const auto& [s, at] : tables) {
      SCOPED_TRACE("socket " + std::to_string(s));
      const sim::NandDevice& dev = first.board().dut(nandprog::Dut(s));
      EXPECT_EQ(dev.page(at.first, 0), TablePage(bad.at(s), false));
      EXPECT_EQ(dev.page(at.second, 0), TablePage(bad.at(s), true));
    }
    ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");
  }
  e2e::ExpectJobLayout(first_cfg);

  // The factory marks go: the tables alone give the bad blocks, and every device verifies.
  e2e::ClearFactoryMarks(dir.path, g, bad);
  nandprog::JobConfig cfg = e2e::SchemeJob(kId, g, 128, {}, Params());
  cfg.load_dir = dir.path;
  cfg.ops = {Op::Verify};
  {
    nandprog::Job second(cfg);
    const nandprog::JobResult r = second.Run();
    EXPECT_EQ(r.exit_status(), 0) << r.stop_reason;
    for (u32 s = 1; s <= 4; ++s) {
      SCOPED_TRACE("socket " + std::to_string(s));
      EXPECT_FALSE(r.sockets[s - 1].failed);
      EXPECT_GT(r.sockets[s - 1].pages_verified, 0u);
      std::string line = "Skt" + std::to_string(s) + " bad blocks= <";
      char count[8];
      std::snprintf(count, sizeof count, "%2u>", static_cast<unsigned>(bad.at(s).size()));
      line += count;
      for (u32 b : bad.at(s)) line += " " + std::to_string(b) + ",";
      EXPECT_TRUE(e2e::AnyLineContains(r.log, line)) << line;
    }
  }

  // Host socket 2's device erased again: a fresh device among programmed ones is failed.
  {
    std::ofstream fresh(nandprog::DumpFile(dir.path, 2), std::ios::binary | std::ios::trunc);
    const std::string erased(g.device_bytes(), '\xFF');
    fresh.write(erased.data(), static_cast<std::streamsize>(erased.size()));
  }
  nandprog::Job third(cfg);
  const nandprog::JobResult r = third.Run();
  EXPECT_EQ(r.exit_status(), 1) << r.stop_reason;
  EXPECT_TRUE(e2e::AnyLineContains(r.log, "Fresh and Reprogram devices are mixed"));
  for (u32 s = 1; s <= 4; ++s) EXPECT_EQ(r.sockets[s - 1].failed, s == 2) << s;
}

}  // namespace

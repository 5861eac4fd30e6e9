// Whole jobs through "Samsung GBBM2 XSR" on a 16-bit device with 1024-word pages: four sockets
// with bad blocks below the UBA, in the locked and unlocked areas and in the RBA. Every device
// holds the harness's layout, and the pages of the three control blocks (the five control pages
// composed into sectors, with their spare bytes and sector codes) are checked against the format
// written out here, the codes from their parity definitions.
#include <gtest/gtest.h>

#include "bbm/schemes/xsr_cases.h"
#include "e2e/layout_check.h"

namespace {

using gbbmcases::Bytes;

TEST(XsrJob, ControlPagesOfFourSockets) {
  nandprog::Geometry g =
      nandprog::ReadDeviceFile(std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() /
                               "devices" / "lp2048x16.device");
  g.blocks = g.image_blocks = 128;
  g.pages_per_block = 4;
  // Locked area 2..39, unlocked area 40..103, RBA 104..127: 102 image blocks.
  const gbbmcases::Areas a{2, 40, 104, 24};
  const std::vector<xsrcases::Partition> parts = {{1, 0, 0, 40}, {2, 1, 40, 64}};
  std::vector<nandprog::Param> params = {{"UBA area: Start block", a.uba, ""},
                                         {"Unlocked area: Start block", a.unlocked, ""},
                                         {"RBA area: Start block", a.rbaStart, ""},
                                         {"RBA area: Number of blocks", a.rbaAmount, ""},
                                         {"Partition Table Format start size", 0, ""}};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string n = "Partition " + std::to_string(i + 1) + " ";
    params.push_back({n + "ID", parts[i].id, ""});
    params.push_back({n + "Attribute", parts[i].attribute, ""});
    params.push_back({n + "Start", parts[i].start, ""});
    params.push_back({n + "Length", parts[i].length, ""});
  }
  struct Socket {
    std::set<u32> bad;
    xsrcases::Socket x;
  };
  const std::map<u32, Socket> sockets = {
      {1, {{}, {104, 105, 127, {}, {}}}},
      // A locked and an unlocked bad block; the RBA start is bad.
      {2, {{5, 50, 104}, {105, 106, 127, {{50, 107}}, {{5, 126}}}}},
      // Below the UBA (no image block reaches it) and the last block of the device.
      {3, {{1, 110, 127}, {104, 105, 126, {}, {{1, 125}}}}},
      // Replacements step over bad RBA blocks.
      {4, {{20, 60, 106, 125}, {104, 105, 127, {{60, 107}}, {{20, 126}}}}},
  };
  std::map<u32, std::set<u32>> bad;
  for (const auto& [s, x] : sockets) bad[s] = x.bad;
  const nandprog::JobConfig cfg = e2e::SchemeJob(262, g, 102, bad, params);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  std::array<std::set<u32>, 4> factory;
  for (u32 s = 1; s <= 4; ++s) factory[s - 1] = job.factory_bad(s);
  const auto h = e2e::HarnessFor(cfg, factory);
  const bbmtest::Devices written = h->Program();

  const xsrcases::Format f{2048, 64, 1024, 16, 4, 128, a};
  const Bytes blank(g.page_bytes(), 0xFF);
  for (const auto& [s, x] : sockets) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    EXPECT_EQ(e2e::DeviceMismatch(g, x.bad, {}, written[nandprog::Dut(s)], e2e::DevicePages(dev)),
              "");
    EXPECT_FALSE(r.sockets[s - 1].failed);
    const xsrcases::Pages p = xsrcases::ControlPages(f, x.x, parts);
    for (u32 page = 0; page < 4; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      EXPECT_EQ(dev.page(x.x.ulock, page), page < 2 ? xsrcases::LargeServed(p, 0, page) : blank);
      EXPECT_EQ(dev.page(x.x.next, page), blank);
      EXPECT_EQ(dev.page(x.x.lock, page), page < 2 ? xsrcases::LargeServed(p, 2, page) : blank);
    }
  }
}

}  // namespace

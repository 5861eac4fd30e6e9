// Whole jobs through the i.MX6 DBBT schemes whose boot tables use other raw layouts: the BCH-16
// scheme on 4096 + 224-byte pages and the BCH-4 scheme on 2048 + 64-byte pages, four sockets
// with different bad blocks. Each socket's DBBT and list pages are checked byte for byte in
// their raw layout (parity from the textbook codes), every device against the scheme's whole
// layout (the data partition by partition).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "bbm/schemes/imx_pages.h"
#include "e2e/e2e_support.h"
#include "e2e/imx_job_parts.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/job.h"

namespace {

using imxpages::Bytes;

// Per host socket: none; a DBBT block and one in partition 3; two adjacent in partition 3; a
// DBBT block and partition 3's last block.
const std::map<u32, std::set<u32>> kBad = {{1, {}}, {2, {5, 40}}, {3, {60, 61}}, {4, {7, 95}}};

Bytes ImagePage(const nandprog::JobConfig& cfg, const nandprog::Geometry& g, u32 b, u32 p) {
  const u32 pb = g.page_bytes();
  const std::size_t at = (std::size_t{b} * g.pages_per_block + p) * pb;
  return Bytes(cfg.image.begin() + static_cast<long>(at),
               cfg.image.begin() + static_cast<long>(at + pb));
}

void PutPage(nandprog::JobConfig& cfg, const nandprog::Geometry& g, u32 b, u32 p,
             const Bytes& page) {
  const std::size_t at = (std::size_t{b} * g.pages_per_block + p) * g.page_bytes();
  std::copy(page.begin(), page.end(), cfg.image.begin() + static_cast<long>(at));
}

// Runs the job, hands each socket's device to `tables`, then checks every device against the
// layout the scheme harness gives for the same job.
void RunAndCheck(const nandprog::JobConfig& cfg,
                 const std::function<void(u32 socket, const sim::NandDevice&)>& tables) {
  const nandprog::Geometry& g = cfg.geometry;
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    tables(s, job.board().dut(nandprog::Dut(s)));
  }
  std::array<std::set<u32>, 4> factory;
  for (u32 s = 1; s <= 4; ++s) factory[s - 1] = job.factory_bad(s);
  const auto h = e2e::HarnessFor(cfg, factory);
  const bbmtest::Devices written = h->Program();
  for (u32 s = 1; s <= 4; ++s)
    EXPECT_EQ(e2e::DeviceMismatch(g, factory[s - 1], {}, written[nandprog::Dut(s)],
                                  e2e::DevicePages(job.board().dut(nandprog::Dut(s)))),
              "")
        << "socket " << s;
}

TEST(ImxBch16Job, TablesInTheBch16LayoutOnFourSockets) {
  nandprog::Geometry g = e2e::ShrinkDevice();
  g.main_words = 4096;
  g.spare_words = 224;
  nandprog::JobConfig cfg = e2e::SchemeJob(0x14D, g, 72, kBad, {{"iMX DBBT Create?", 1, ""}});
  e2e::AddImxParts(cfg, {{0, 15, 16}, {16, 31, 16}, {32, 95, 40}}, false);
  Bytes fcb = ImagePage(cfg, g, 0, 0);
  imxpages::MakeFcb(fcb);
  PutPage(cfg, g, 0, 0, fcb);
  std::memcpy(&cfg.image[4 * g.pages_per_block * g.page_bytes() + 14], "DBBT", 4);
  const Bytes image_dbbt = ImagePage(cfg, g, 4, 0);
  RunAndCheck(cfg, [&](u32 s, const sim::NandDevice& dev) {
    const std::vector<u32> listed(kBad.at(s).begin(), kBad.at(s).end());
    const u32 n = static_cast<u32>(listed.size());
    const Bytes dbbt = imxpages::Dbbt28(image_dbbt, n, 4096, false, &imxpages::kRawBch16);
    const Bytes list = imxpages::List28(4320, 4096, listed, false, &imxpages::kRawBch16);
    for (u32 b = 4; b < 8; ++b) {
      if (kBad.at(s).count(b)) continue;
      EXPECT_EQ(dev.page(b, 0), dbbt) << "block " << b;
      EXPECT_EQ(dev.page(b, 4), list) << "block " << b;
    }
  });
}

TEST(ImxBch4Job, TablesInTheBch4LayoutOnFourSockets) {
  const nandprog::Geometry g = e2e::ShrinkDevice();
  ASSERT_EQ(g.main_bytes(), 2048u);
  nandprog::JobConfig cfg = e2e::SchemeJob(0x152, g, 80, kBad);
  e2e::AddImxParts(cfg, {{0, 7, 8}, {8, 39, 30}, {40, 95, 40}}, false);
  Bytes page0 = ImagePage(cfg, g, 0, 0);
  page0[156] = 0xE2;  // the marker position 2018
  page0[157] = 0x07;
  imxpages::MakeFcb(page0);
  PutPage(cfg, g, 0, 0, page0);
  RunAndCheck(cfg, [&](u32 s, const sim::NandDevice& dev) {
    const std::vector<u32> listed(kBad.at(s).begin(), kBad.at(s).end());
    const Bytes dbbt = imxpages::Bch4Dbbt(static_cast<u32>(listed.size()), 2048, 2112, 2018);
    const Bytes list = imxpages::Bch4List(listed, 2048, 2112, 2018);
    for (u32 b = 4; b < 8; ++b) {
      if (kBad.at(s).count(b)) continue;
      EXPECT_EQ(dev.page(b, 0), dbbt) << "block " << b;
      EXPECT_EQ(dev.page(b, 4), list) << "block " << b;
    }
  });
}

}  // namespace

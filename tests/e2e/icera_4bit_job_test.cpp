// A whole job through "BBM ICERA 4bit ECC": four sockets with different bad blocks, every device
// as the harness lays it, the header and bitmap pages of every header block of every socket byte
// for byte (the 4-bit BCH code by long division); then a second job powers the same devices up
// with "bad block detection" 2 and their factory marks gone, reads the bitmaps back and verifies
// with the bad blocks they give.
#include <gtest/gtest.h>

#include <string>

#include "bbm/schemes/icera_cases.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

using nandprog::Op;

TEST(Icera4BitJob, HeaderAndBitmapPagesThenTheSecondPowerUp) {
  const nandprog::Geometry g = e2e::LargePageDevice(256);
  // Host socket 1: none; 2: a boot-copy block; 3: file-system blocks; 4: a boot-reserve block,
  // a file-system block and a block past the image.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5}}, {3, {20, 21, 60}}, {4, {9, 33, 250}}};
  // The first block of each boot copy and the last block of copy 3 per host socket.
  const std::map<u32, std::vector<u32>> boot = {
      {1, {4, 5, 6, 7, 7}}, {2, {4, 6, 7, 8, 8}}, {3, {4, 5, 6, 7, 7}}, {4, {4, 5, 6, 7, 7}}};
  const std::vector<nandprog::Param> detection = {{"bad block detection", 2, ""}};
  e2e::TempDir dir("nandprog_icera4");
  const nandprog::JobConfig first_cfg = e2e::SchemeJob(240, g, 40, bad, detection);
  const bbmtest::Geometry hg = e2e::HarnessGeometry(g, g.max_bad);
  {
    nandprog::Job first(first_cfg);
    const nandprog::JobResult r = first.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    const u32 pb = g.page_bytes();
    for (u32 s = 1; s <= 4; ++s) {
      SCOPED_TRACE("socket " + std::to_string(s));
      const sim::NandDevice& dev = first.board().dut(nandprog::Dut(s));
      const std::vector<u32>& b = boot.at(s);
      for (u32 hb = 0; hb < 4; ++hb) {
        const iceracases::Bytes image(first_cfg.image.begin() + hb * g.pages_per_block * pb,
                                      first_cfg.image.begin() + (hb * g.pages_per_block + 1) * pb);
        EXPECT_EQ(dev.page(hb, 0),
                  iceracases::Swapped(hg, iceracases::With4BitCodes(
                                              hg, iceracases::HeaderView(hg, image, hb, b, b[4]))))
            << hb;
        EXPECT_EQ(dev.page(hb, 1),
                  iceracases::Swapped(
                      hg, iceracases::With4BitCodes(hg, iceracases::BitmapView(hg, bad.at(s)))))
            << hb;
      }
    }
    ASSERT_EQ(nandprog::WriteDumps(first, dir.path), "");
  }
  e2e::ExpectJobLayout(first_cfg);

  e2e::ClearFactoryMarks(dir.path, g, bad);
  nandprog::JobConfig cfg = e2e::SchemeJob(240, g, 40, {}, detection);
  cfg.load_dir = dir.path;
  cfg.ops = {Op::Verify};
  e2e::ExpectVerifyFromTables(cfg, bad);
}

}  // namespace

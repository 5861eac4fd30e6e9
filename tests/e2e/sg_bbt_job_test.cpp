// A whole job through "Skip_SG_BBT" with the software code: four sockets with different bad
// blocks, both table copies of every device byte for byte on its two highest good blocks (codes
// from the bit-by-bit reference), and every other page as the scheme lays it. The scheme's mark
// offset 48 falls inside the sample image's spare bytes, so the image mark check is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bbm/schemes/sg_bbt_cases.h"
#include "e2e/layout_check.h"
#include "tools/nandprog/dump.h"

namespace {

TEST(SgBbtJob, BothTableCopiesOfEverySocket) {
  nandprog::Geometry g = e2e::LargePageDevice(128);
  // The devices this scheme serves carry their factory marks on spare byte 48, where its scan
  // looks.
  g.mark_offset = 48;
  // Host socket 1: none; 2: data blocks; 3: the top block; 4: the two top blocks and a data block.
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {5, 40}}, {3, {127}}, {4, {3, 126, 127}}};
  const std::map<u32, std::pair<u32, u32>> tables = {
      {1, {127, 126}}, {2, {127, 126}}, {3, {126, 125}}, {4, {125, 124}}};
  nandprog::JobConfig cfg = e2e::SchemeJob(
      227, g, 128, bad, {{"Hardware ECC", 0, ""}, {"Check BB Marker In DataFile", 0, ""}});
  // Image blocks 112-125 go to no block (the skip keeps them for 16 bad blocks): the image
  // leaves them blank.
  const u64 block = g.block_bytes();
  std::fill(cfg.image.begin() + static_cast<std::ptrdiff_t>(112 * block),
            cfg.image.begin() + static_cast<std::ptrdiff_t>(126 * block), u8{0xFF});
  {
    nandprog::Job job(cfg);
    const nandprog::JobResult r = job.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    for (const auto& [s, at] : tables) {
      SCOPED_TRACE("socket " + std::to_string(s));
      const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
      const std::vector<u32> list(bad.at(s).begin(), bad.at(s).end());
      const u32 count = static_cast<u32>(list.size());
      EXPECT_EQ(dev.page(at.first, 0), sgbbt_cases::Header(0, count, true));
      EXPECT_EQ(dev.page(at.first, 1), sgbbt_cases::States(list, true));
      EXPECT_EQ(dev.page(at.second, 0), sgbbt_cases::Header(1, count, true));
      EXPECT_EQ(dev.page(at.second, 1), sgbbt_cases::States(list, true));
    }
  }
  e2e::ExpectJobLayout(cfg);
}

}  // namespace

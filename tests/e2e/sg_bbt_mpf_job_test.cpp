// A whole job through "Skip_SG_BBT_MPF" with the software code: two partitions each skipping its
// own bad blocks, four sockets with different bad blocks, both table copies of every device byte
// for byte on its two highest good blocks (codes from the bit-by-bit reference), and every other
// page as the scheme lays it. The devices carry their factory marks on spare byte 48, where the
// scheme's scan looks; the sample image has data there, so the image mark check is off.
#include <gtest/gtest.h>

#include <string>

#include "bbm/schemes/sg_bbt_cases.h"
#include "e2e/layout_check.h"

namespace {

TEST(SgBbtMpfJob, PartitionsAndBothTableCopiesOfEverySocket) {
  nandprog::Geometry g = e2e::LargePageDevice(128);
  g.mark_offset = 48;
  // Partitions 0-59 and 60-119, 50 blocks of data each; the tables on the top two good blocks.
  std::vector<nandprog::Param> params = {{"Hardware ECC", 0, ""},
                                         {"Check BB Marker In DataFile", 0, ""}};
  for (const auto& p : e2e::QmpPartitionParams({{0, 59, 50}, {60, 119, 50}})) params.push_back(p);
  for (u32 i = 1; i <= 16; ++i)
    params.push_back({"QMP Partition " + std::to_string(i) + " Attribute", 0, ""});
  // Host socket 1: none; 2: a block in each partition; 3: the top block; 4: the two top blocks
  // and the first block of partition 2.
  const std::map<u32, std::set<u32>> bad = {{1, {}}, {2, {5, 70}}, {3, {127}}, {4, {60, 126, 127}}};
  const std::map<u32, std::pair<u32, u32>> tables = {
      {1, {127, 126}}, {2, {127, 126}}, {3, {126, 125}}, {4, {125, 124}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(244, g, 128, bad, params);
  {
    nandprog::Job job(cfg);
    const nandprog::JobResult r = job.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
    for (const auto& [s, at] : tables) {
      SCOPED_TRACE("socket " + std::to_string(s));
      EXPECT_FALSE(r.sockets[s - 1].failed);
      const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
      const std::vector<u32> list(bad.at(s).begin(), bad.at(s).end());
      const u32 count = static_cast<u32>(list.size());
      for (u32 copy = 0; copy < 2; ++copy) {
        const u32 block = copy == 0 ? at.first : at.second;
        EXPECT_EQ(dev.page(block, 0), sgbbt_cases::Header(copy, count, true));
        EXPECT_EQ(dev.page(block, 1), sgbbt_cases::States(list, true));
      }
    }
  }
  e2e::ExpectJobLayout(cfg);
}

}  // namespace

// A whole job with "Skip PalmOne" on a device of 16 pages per block: every device holds the skip
// layout with its own bad-block table in page 15 of image block 0, checked byte for byte with
// its CRC computed here by long division.
#include "bbm/schemes/palmone_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "e2e/layout_check.h"

namespace {

TEST(PalmOneJob, EachSocketCarriesItsOwnTable) {
  const nandprog::Geometry g = e2e::ShrinkDevice(48, 16, 8);
  ASSERT_EQ(g.main_words, 2048u);
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {1, 2}}, {3, {5, 30, 31}}, {4, {9, 20, 21, 40, 47}}};
  nandprog::JobConfig cfg = e2e::SchemeJob(39, g, 40, bad);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  const u32 pb = g.page_bytes();
  for (u32 s = 1; s <= 4; ++s) {
    SCOPED_TRACE("socket " + std::to_string(s));
    EXPECT_FALSE(r.sockets[s - 1].failed);
    // The image with the socket's table in place of image block 0's page 15 (the CRC from spare
    // byte 1 of a 2048-byte page), laid by the skip rule.
    const std::vector<u32> list(bad.at(s).begin(), bad.at(s).end());
    const std::vector<u8> table = palmone::TablePage(list, 2048, pb, 2049);
    std::vector<u8> expected = cfg.image;
    std::copy(table.begin(), table.end(), expected.begin() + std::ptrdiff_t{15} * pb);
    EXPECT_EQ(e2e::SkipLayoutMismatch(g, bad.at(s), expected,
                                      e2e::DevicePages(job.board().dut(nandprog::Dut(s)))),
              "");
  }
}

}  // namespace

// A scheme's special mark list decides which factory marks the power-up scan sees: "Magellan
// Navigation large blocks" tests spare byte 5 of a block's mark pages. A device that marks its
// bad blocks there has them skipped; one that marks them in spare byte 0 has them taken for good
// blocks, erased and programmed, and the layout check follows what the scan saw.
#include <gtest/gtest.h>

#include "e2e/layout_check.h"

namespace {

constexpr u32 kMagellan = 150;

TEST(SpecialMarkJob, MagellanSkipsOnlyTheMarksItsListTests) {
  for (const u32 mark : {5u, 0u}) {
    SCOPED_TRACE("factory marks in spare byte " + std::to_string(mark));
    nandprog::Geometry g = e2e::ShrinkDevice();
    g.mark_offset = mark;
    const std::map<u32, std::set<u32>> bad = {{1, {1, 3}}, {2, {}}, {3, {7}}, {4, {2, 9}}};
    // The sample image carries data where the list looks for marks.
    nandprog::JobConfig cfg =
        e2e::SchemeJob(kMagellan, g, 16, bad, {{"Check BB Marker In DataFile", 0, ""}});
    cfg.ops = {nandprog::Op::Id, nandprog::Op::Erase, nandprog::Op::Program, nandprog::Op::Verify};
    nandprog::Job job(cfg);
    const nandprog::JobResult r = job.Run();
    ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;

    const std::array<std::set<u32>, 4> seen = e2e::ExpectScannedLayout(cfg, job);
    for (u32 s = 1; s <= 4; ++s)
      EXPECT_EQ(seen[s - 1], mark == 5 ? job.factory_bad(s) : std::set<u32>{}) << "socket " << s;
    // Socket 1's image block 1: in block 2 past the marked block 1, or in block 1 itself.
    const auto block1 = cfg.image.begin() + g.block_bytes();
    EXPECT_EQ(job.board().dut(nandprog::Dut(1)).page(mark == 5 ? 2 : 1, 0),
              std::vector<u8>(block1, block1 + g.page_bytes()));
  }
}

// The check still finds a mark page that differs from both a kept and an erased mark.
TEST(SpecialMarkJob, AnUnseenMarkPageHoldsTheMarkOrIsErased) {
  nandprog::Geometry g = e2e::ShrinkDevice(16, 2, 4);
  const std::vector<u8> mark = e2e::FactoryMarkPage(g);
  std::vector<u8> blank(g.page_bytes(), 0xFF), other = blank;
  other[g.main_bytes() + 1] = 0x00;
  for (const auto& [held, fits] :
       std::vector<std::pair<std::vector<u8>, bool>>{{mark, true}, {blank, true}, {other, false}}) {
    const e2e::PageSource pages = [&, &held = held](u32 b, u32 p) {
      return b == 3 && p == 0 ? held : b == 3 && p == 1 ? mark : blank;
    };
    const std::string diff = e2e::DeviceMismatch(g, {3}, {}, {}, pages, {3});
    EXPECT_EQ(diff.empty(), fits) << diff;
    // A block the scan saw keeps its mark.
    EXPECT_EQ(e2e::DeviceMismatch(g, {3}, {}, {}, pages).empty(), held == mark);
  }
}

}  // namespace

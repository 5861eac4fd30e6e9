// Whole jobs whose image ends before the table block that the scheme has the algorithm
// pre-program: the pre-program step writes the block before the main pass, and the main pass
// must not write it again. Four sockets with different bad blocks; each device must have been
// asked to program every page at most once, and hold what the scheme harness says it writes
// (the ST tables also byte for byte from their format).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "e2e/st_skip_bbt_tables.h"
#include "e2e/table_jobs.h"
#include "support/sim/programmed_rows.h"

namespace {

struct ShortImageJob {
  const char* name;
  u32 id;
  std::function<nandprog::Geometry()> device;  // built after the built-in definition is back
  u32 image_blocks;  // the image file's blocks; the image area is the whole device
  std::vector<nandprog::Param> params;
  std::map<u32, std::set<u32>> bad;
  // Checks of the job's devices beyond the harness's layout.
  std::function<void(nandprog::Job&)> check;
};

// Two partitions on the 96-block device, the second ending at `end`.
std::vector<nandprog::Param> QmpTwoPartitions(u32 end) {
  return tablejobs::QmpParams({{0, 47, 30}, {48, end, 30}}, {});
}

TEST(PreProgramJob, TableBlocksPastAShortImageAreProgrammedOnce) {
  const std::map<u32, std::set<u32>> stBad = {{1, {}}, {2, {5, 40}}, {3, {127}}, {4, {3, 125}}};
  const std::map<u32, std::set<u32>> spread = {{1, {}}, {2, {1, 2, 3}}, {3, {20, 94}}, {4, {95}}};
  const std::vector<ShortImageJob> jobs = {
      {"ST Skip Bad Blocks",
       285,
       [] { return tablejobs::Lp2048(128); },
       40,
       {{"bad block detection", 2, ""}, {"Check BB Marker In DataFile", 0, ""}},
       stBad,
       [&](nandprog::Job& job) {
         // Main table (image block 113, past the image) and mirror (112) in the top good blocks.
         e2e::ExpectStSkipBbtTables(
             job, {{1, {127, 126}}, {2, {127, 126}}, {3, {126, 125}}, {4, {127, 126}}}, stBad);
       }},
      {"Generic MPF NFC IMX25 BBT",
       252,
       [] { return e2e::ShrinkDevice(); },
       40,
       QmpTwoPartitions(95),
       spread,
       {}},
      // Its table area, the last four blocks, lies above the partitions.
      {"Generic MPF IMX27 BBT",
       270,
       [] { return e2e::ShrinkDevice(); },
       40,
       QmpTwoPartitions(91),
       spread,
       {}},
  };
  for (const ShortImageJob& c : jobs) {
    SCOPED_TRACE(c.name);
    e2e::BuiltInDevice();
    const nandprog::Geometry g = c.device();
    const nandprog::JobConfig cfg = e2e::SchemeJob(c.id, g, c.image_blocks, c.bad, c.params);
    {
      // Program alone, so that each device's trace holds the whole pass.
      nandprog::JobConfig program = cfg;
      program.ops = {nandprog::Op::Id, nandprog::Op::Program};
      nandprog::Job job(program);
      const nandprog::JobResult r = job.Run();
      ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
      for (u32 s = 1; s <= 4; ++s) {
        const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
        ASSERT_EQ(dev.trace_dropped(), 0u);
        std::set<u32> rows;
        for (u32 row : testing_support::ProgrammedRows(dev))
          EXPECT_TRUE(rows.insert(row).second)
              << "socket " << s << ": block " << row / g.pages_per_block << " page "
              << row % g.pages_per_block << " programmed twice";
      }
      if (c.check) c.check(job);
    }
    e2e::ExpectJobLayout(cfg);
  }
}

}  // namespace

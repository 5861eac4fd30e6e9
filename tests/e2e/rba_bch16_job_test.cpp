// A whole job through "RBA BBT BCH16" on a 1024-block device in four sockets with bad blocks in
// the boot, program, table and reserve regions: every device against the harness, and each
// socket's table pages (pages 0 and 1 of both table blocks) byte for byte against the raw page
// built from the format, its BCH-16 codes by long division.
#include <gtest/gtest.h>

#include <string>

#include "bbm/schemes/rba_bch16_page.h"
#include "e2e/table_jobs.h"

namespace {

using rba_bch16::Bytes;
using rba_bch16::Links;

TEST(RbaBch16Job, TablePagesOnFourSockets) {
  const nandprog::Geometry g = tablejobs::Lp2048(1024);
  const std::map<u32, std::set<u32>> bad = {{1, {}},
                                            {2, {3, 40, 500, 1022, 1023}},
                                            {3, {5, 6, 7, 8, 9, 10, 11, 12, 100, 1002}},
                                            {4, {31, 33, 999, 1004, 1023}}};
  const struct {
    Links links;
    std::vector<u32> boot;
    u32 tables[2];
  } want[] = {
      {{}, {}, {1002, 1003}},
      {{{40, 1023}, {1023, 1022}, {1022, 1021}, {500, 1020}}, {3}, {1002, 1003}},
      {{{100, 1023}}, {5, 6, 7, 8, 9, 10, 11, 12}, {1003, 1004}},
      {{{33, 1023}, {1023, 1022}, {999, 1021}}, {31}, {1002, 1003}},
  };
  const nandprog::JobConfig cfg = e2e::SchemeJob(0x15E, g, 1004, bad);
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;
  for (u32 host = 1; host <= 4; ++host) {
    SCOPED_TRACE("host socket " + std::to_string(host));
    const auto& w = want[host - 1];
    const Bytes page = rba_bch16::RawPage(w.links, w.boot);
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(host));
    for (u32 t : w.tables)
      for (u32 p = 0; p < 2; ++p) EXPECT_EQ(dev.page(t, p), page) << t << ":" << p;
  }
  e2e::ExpectJobLayout(cfg);
}

}  // namespace

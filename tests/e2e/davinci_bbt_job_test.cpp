// A whole job through "MPF DavinCi with Bbt" on four sockets with different bad blocks: every
// device against the harness, and each socket's two table pages byte for byte (the image page
// with the socket's bad blocks cleared, each row's Reed-Solomon code from a reference register).
#include <gtest/gtest.h>

#include <string>

#include "bbm/ecc/rs10_reference.h"
#include "e2e/table_jobs.h"

namespace {

using Bytes = std::vector<u8>;

TEST(DaVinciBbtJob, TablePagesOnFourSockets) {
  const nandprog::Geometry g = tablejobs::Lp2048(128);
  const std::vector<nandprog::Param> params =
      tablejobs::QmpParams({{0, 99, 90}, {100, 119, 16}, {120, 127, 2}}, {{"BBT Enabled", 0, ""}});
  // Host socket 1: none; 2: data blocks; 3: the top block; 4: the two top blocks.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5, 40, 101}}, {3, {3, 127}}, {4, {126, 127}}};
  // Where image blocks 127 and 126 land, from the top down over the good blocks.
  const std::map<u32, std::pair<u32, u32>> tables = {
      {1, {127, 126}}, {2, {127, 126}}, {3, {126, 125}}, {4, {125, 124}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(0x13E, g, 128, bad, params);
  tablejobs::RunAndCheckTables(cfg, tables, [&](u32 s, const Bytes& main, const Bytes& mirror) {
    for (const Bytes* got : {&main, &mirror}) {
      ASSERT_EQ(got->size(), 2112u);
      // Pairs 00 for the socket's bad blocks, the rest as the image has it (the test image).
      for (u32 b : bad.at(s)) EXPECT_EQ(((*got)[b / 4] >> (2 * (b % 4))) & 3u, 0u) << b;
      for (u32 row = 0; row < 4; ++row)
        EXPECT_EQ(Bytes(got->begin() + 2054 + 16 * row, got->begin() + 2064 + 16 * row),
                  rs10_ref::Plain(&(*got)[512 * row]))
            << "row " << row;
    }
  });
  e2e::ExpectJobLayout(cfg);
}

}  // namespace

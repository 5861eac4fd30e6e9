// A whole job through "SONY Multiple Partition style" on four sockets with different bad
// blocks: every device against the harness, and each socket's main and mirror table pages byte
// for byte, their sector codes from a reference register.
#include <gtest/gtest.h>

#include <string>

#include "bbm/ecc/rs10_reference.h"
#include "e2e/table_jobs.h"

namespace {

using Bytes = std::vector<u8>;

Bytes TablePage(const std::set<u32>& bad, bool mirror) {
  Bytes p(2112, 0xFF);
  const char* m = mirror ? "1tbB" : "Bbt0";
  p[522] = 0x01;
  std::copy(m, m + 4, p.begin() + 523);
  const Bytes mc = rs10_ref::Complemented(&p[522], 8);
  std::copy(mc.begin(), mc.end(), p.begin() + 530);
  for (u32 b : bad) p[b / 4] &= static_cast<u8>(~(3u << (2 * (b % 4))));
  if (!bad.empty()) {
    const Bytes c = rs10_ref::Complemented(&p[0], 512);
    std::copy(c.begin(), c.end(), p.begin() + 512);
  }
  return p;
}

TEST(SonyBbtJob, TablesOnFourSockets) {
  const nandprog::Geometry g = tablejobs::Lp2048(128);
  const std::vector<nandprog::Param> params =
      tablejobs::QmpParams({{0, 99, 90}, {100, 119, 16}}, {});
  // Host socket 1: none; 2: data blocks; 3: the top block; 4: the top and the third.
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {5, 40, 101}}, {3, {3, 127}}, {4, {125, 127}}};
  const std::map<u32, std::pair<u32, u32>> tables = {
      {1, {127, 126}}, {2, {127, 126}}, {3, {126, 125}}, {4, {126, 124}}};
  const nandprog::JobConfig cfg = e2e::SchemeJob(0x134, g, 128, bad, params);
  tablejobs::RunAndCheckTables(cfg, tables, [&](u32 s, const Bytes& main, const Bytes& mirror) {
    EXPECT_EQ(main, TablePage(bad.at(s), false));
    EXPECT_EQ(mirror, TablePage(bad.at(s), true));
  });
  e2e::ExpectJobLayout(cfg);
}

}  // namespace

// The Qualcomm MSM6280 EFS scheme: the EFS layout with its own checks after the scan.
#include "bbm/schemes/BBMgr_Qualcomm6280EFS.h"

#include <gtest/gtest.h>

#include "efs_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;

constexpr u32 k6280 = 56;

std::vector<u32> FirstBlocks(u32 n) { return efscases::Blocks(1, n + 1); }

TEST(Qualcomm6280EfsScheme, BadBlocksMustFitAllowanceAndPadding) {
  struct Case {
    u32 allowance, boot;
    std::vector<u32> bad;  // socket 0's
    std::string line;      // "" when the socket passes
  };
  // The padding is 1023 - boot. (A count above the allowance never reaches these checks: the
  // framework's own check reports it and cuts the list to the allowance.)
  const std::vector<Case> cases = {
      {100, 950, FirstBlocks(74), "Reserved block array too small, need:74 blocks on DUT4 \n"},
      {200, 900, FirstBlocks(124), "Reserved block array too small, need:124 blocks on DUT4 \n"},
      {200, 900, FirstBlocks(50), ""},
      {200, 900, {5, 1023}, ""},  // a bad file-system start block is not refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad.size());
    SchemeHarness h(
        {.dev_blocks = 2048, .img_blocks = 2048, .pages_per_block = 1, .max_bad = c.allowance});
    h.host().set_param("EFS: Boot/Code Partition Size", c.boot);
    h.Create(k6280);
    efscases::ExpectSocket0Check(h, c.bad, c.line);
  }
}

TEST(Qualcomm6280EfsScheme, TheFileSystemStepsOverABadStartBlock) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 6});
  const efscases::Efs efs{20, 30, 32};
  efscases::SetEfs(h, efs);
  h.Create(k6280);
  const bbmtest::SocketLists bad = {{{32}, {3, 32, 33}, {}, {}}};
  h.ExpectLayout({bad, efscases::ExpectedMaps(efs, 58, bad, false)});
  EXPECT_TRUE(h.host().socket_fails().empty());
  EXPECT_EQ(h.Translation()[1][30], 34u);
  // The host's stop answer ends the power-up.
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{efscases::Blocks(1, 14), {}, {}, {}}}));
}

}  // namespace

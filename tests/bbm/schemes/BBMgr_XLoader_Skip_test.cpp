// X-Loader Skip: the generic multiple-partition scheme under its own name and ID.
#include "bbm/schemes/BBMgr_XLoader_Skip.h"

#include <gtest/gtest.h>

#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::Part;

struct Outcome {
  std::vector<std::string> log, selections;
  bbmtest::SocketLists maps;
  std::vector<u16> record;
  std::vector<host::SocketFailRecord> fails;
};

Outcome RunScheme(u32 id) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .max_bad = 8});
  partcases::SetParts(h, {{2, 20, 15}, {45, 63, 10}, {21, 40, 16}}, 16);
  BadBlockMgr& x = h.Create(id);
  EXPECT_FALSE(h.Scan({{{2}, {21, 22, 23, 24, 25}, {30}, {}}}));
  Outcome r;
  r.log = {h.host().log().begin() + 1, h.host().log().end()};  // after "Bad blocking scheme = "
  r.selections = h.BlockSelectLog();
  r.maps = h.Translation();
  r.record.assign(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 7);
  r.fails = h.host().socket_fails();
  return r;
}

TEST(XLoaderSkipScheme, BehavesAsTheGenericScheme) {
  const Outcome x = RunScheme(114);
  const Outcome g = RunScheme(116);
  EXPECT_EQ(x.log, g.log);
  EXPECT_EQ(x.selections, g.selections);
  EXPECT_EQ(x.maps, g.maps);
  EXPECT_EQ(x.record, g.record);
  EXPECT_EQ(x.fails, g.fails);
  EXPECT_EQ(x.fails.size(), 1u);  // socket 1's partition 3 is one block short
  static_assert(sizeof(BBMgr_XLoader_Skip) == sizeof(BBMgr_GenericMPF));
}

}  // namespace

// The all-schemes job rows of the schemes whose expected rows are in expected/group2_1.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

namespace {

constexpr u32 kBlock = 2048 * 8;  // bytes of data in a block of the default device

}  // namespace

const SchemeGroup& RowsGroup2_1() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipHCCEFFS", 166));
    g.rows.push_back(
        Row("PANNoMapConfigStyle", 169)
            .Device([] { return e2e::ShrinkDevice(512, 64, 32); })
            .Image(20)
            .Bad({{1, {}}, {2, {1, 2, 511}}, {3, {7, 500, 510}}, {4, {3, 4, 5, 6, 19, 490}}}));
    g.rows.push_back(Row("SkipWithAtmelBBMLargepage", 181));
    g.rows.push_back(Row("SkipWithMonahansECC", 192));
    g.rows.push_back(Row("MixedStyleMultiplePartition", 203)
                         .Image(60)
                         .Params({{"Phoenix FileSystem Partition Length", 60, ""}}));
    g.rows.push_back(Row("Block0Only", 209).Device([] {
      nandprog::Geometry g = e2e::LargePageDevice(96, 8, 16);
      g.image_blocks = 40;
      return g;
    }));
    g.rows.push_back(Row("MTKMTDMP", 213)
                         .Device([] {
                           nandprog::Geometry g = e2e::LargePageDevice(96, 8, 16);
                           g.image_blocks = 50;
                           return g;
                         })
                         .Image(50)
                         .Params({{"Partition 0 Physical Start", 0, ""},
                                  {"Partition 0 Data Size", 30 * kBlock, ""},
                                  {"Partition 1 Physical Start", 40 * kBlock, ""},
                                  {"Partition 1 Data Size", 20 * kBlock, ""}}));
    g.rows.push_back(
        Row("MTKAndroidNandWriter6516", 238)
            .Image(60)
            .Params({{"BB: mark position", 0, ""}, {"Check BB Marker In DataFile", 0, ""}})
            .MostBad(15)
            .Setup([](bbmtest::SchemeHarness& h) {
              h.AllowBadTarget("the mark block goes to the last block, bad or not");
            }));
    g.rows.push_back(Row("SkipWithReedSolomonECC", 242));
    g.rows.push_back(Row("SkipBBT", 247));
    g.rows.push_back(Row("SkipBCH24EC", 251));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes

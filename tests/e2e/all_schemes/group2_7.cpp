// The all-schemes job rows of the schemes whose expected rows are in expected/group2_7.cpp.
#include <string>

#include "e2e/all_schemes/rows.h"

namespace allschemes {

namespace {

// The devices of the SG BBT schemes carry their factory marks on spare byte 48, where their scan
// looks.
nandprog::Geometry MarkAt48() {
  nandprog::Geometry g = e2e::LargePageDevice(128);
  g.mark_offset = 48;
  return g;
}

// Partitions 0-59 and 60-119 with 50 data blocks each, the software code; the sample image has
// data on the mark byte.
std::vector<nandprog::Param> SgBbtMpf() {
  std::vector<nandprog::Param> p = {{"Hardware ECC", 0, ""},
                                    {"Check BB Marker In DataFile", 0, ""}};
  for (const auto& q : e2e::QmpPartitionParams({{0, 59, 50}, {60, 119, 50}})) p.push_back(q);
  for (u32 i = 1; i <= 16; ++i)
    p.push_back({"QMP Partition " + std::to_string(i) + " Attribute", 0, ""});
  return p;
}

// "BBT Enabled" 0 with a data partition 0-47 (30 blocks) and the table partition 48-95, which
// programs only the table and its mirror: they move down past bad top blocks.
std::vector<nandprog::Param> MeccTables() {
  std::vector<nandprog::Param> p = {{"BBT Enabled", 0, ""}};
  for (const auto& q : e2e::QmpPartitionParams({{0, 47, 30}, {48, 95, 2}})) p.push_back(q);
  return p;
}

}  // namespace

const SchemeGroup& RowsGroup2_7() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // Image blocks 112-125 go to no block (the skip keeps them for 16 bad blocks): blank.
    g.rows.push_back(Row("SkipSGBBT", 227)
                         .Device(MarkAt48)
                         .Image(128)
                         .Edit([](nandprog::JobConfig& c) { BlankBlocks(c, 112, 125); })
                         .Params({{"Hardware ECC", 0, ""}, {"Check BB Marker In DataFile", 0, ""}})
                         .Bad({{1, {}}, {2, {5, 40}}, {3, {127}}, {4, {3, 126, 127}}}));
    g.rows.push_back(Row("SkipSGBBTMPF", 244)
                         .Device(MarkAt48)
                         .Image(128)
                         .Params(SgBbtMpf())
                         .Bad({{1, {}}, {2, {5, 70}}, {3, {127}}, {4, {7, 60, 126, 127}}}));
    // Blocks 0-8 in three groups of three, then 80 blocks of data over 9-108; the tables in the
    // top four blocks.
    g.rows.push_back(Row("MultiBadBlockSchemeBCH4", 249)
                         .Device([] { return e2e::LargePageDevice(128); })
                         .Image(128)
                         .Params(MbbsPartitions({{0, 9, 9}, {9, 80, 100}}))
                         .Bad({{1, {}}, {2, {1, 40}}, {3, {4, 127}}, {4, {7, 60, 126, 127}}}));
    g.rows.push_back(Row("MPFMECC", 234).Image(96).Params(MeccTables()));
    g.rows.push_back(Row("BBMICERA4bitECC", 240)
                         .Device([] { return e2e::LargePageDevice(256); })
                         .Params({{"bad block detection", 2, ""}})
                         .Bad({{1, {}}, {2, {5}}, {3, {20, 21, 60}}, {4, {9, 33, 250}}}));
    g.rows.push_back(Row("PantechBadBlockManagement", 118)
                         .Device([] { return e2e::LargePageDevice(2048, 8, 20); })
                         .Params({{"Pantech_Skip: Boot and DMSS Size (in blocks)", 40, ""},
                                  {"Pantech_Skip: Data 1 Size (in blocks)", 0, ""},
                                  {"Pantech_Skip: Data 2 Size (in blocks)", 0, ""}})
                         .Bad({{1, {}}, {2, {5}}, {3, {10, 20}}, {4, {1, 30}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes

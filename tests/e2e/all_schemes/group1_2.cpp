// The all-schemes job rows of the schemes whose expected rows are in expected/group1_2.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup1_2() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // Its own test's small device: 48 blocks of 16 pages, the table in each socket.
    g.rows.push_back(Row("SkipPalmOne", 39)
                         .Device([] { return e2e::ShrinkDevice(48, 16, 8); })
                         .Bad({{1, {}}, {2, {1, 2}}, {3, {5, 30, 31}}, {4, {9, 20, 21, 40, 47}}}));
    g.rows.push_back(Row("SkipBadBlocksForMLC", 98));
    g.rows.push_back(Row("SkipBadBlocksMLC2", 138));
    g.rows.push_back(Row("SkipBadBlocksMLC4", 176));
    g.rows.push_back(Row("SkipBadBlocksMLC5", 186));
    g.rows.push_back(Row("SkipBadBlocksMLC3", 139));
    g.rows.push_back(Row("ThalesNavigationSkip", 23));
    // Its mark list tests spare byte 5 only: the devices mark their bad blocks there.
    g.rows.push_back(Row("MagellanNavigationLargeBlocks", 150)
                         .Device([] {
                           nandprog::Geometry g = e2e::ShrinkDevice();
                           g.mark_offset = 5;
                           return g;
                         })
                         .Params({{"Check BB Marker In DataFile", 0, ""}}));
    // The private area caps the blocks programmed; the image fills it.
    g.rows.push_back(Row("SkipBadBlocksWithinPrivateArea", 107)
                         .Image(36)
                         .Params({{"Blocks of Private Area", 36, ""}}));
    // Its list ANDs spare bytes 0, 5 and the offset's: whole-spare factory marks.
    g.rows.push_back(Row("SkipWithSpecailBadBlockMark", 60)
                         .Device([] { return WholeSpareMarks(e2e::ShrinkDevice()); })
                         .Params({{"Bad Block Marker Offset", 2, ""}}));
    // Blocks 0-9 must be good; the bad blocks lie above them.
    g.rows.push_back(Row("SkipInventec", 88)
                         .Bad({{1, {}},
                               {2, {10, 11, 12, 17}},
                               {3, {40, 79, 80, 95}},
                               {4, {13, 22, 37, 52, 67}}}));
    // Zones of 1024 blocks: a device of one zone, at most 22 bad blocks in it.
    g.rows.push_back(Row("LogicalBlockSkip1000", 21)
                         .Device([] { return e2e::ShrinkDevice(1024, 2, 24); })
                         .MostBad(20));
    g.rows.push_back(Row("LogicalBlockSkip1000V2", 54)
                         .Device([] { return e2e::ShrinkDevice(1024, 2, 24); })
                         .MostBad(20));
    // Boot code 0-23, tokens 24-47, OS image from 48, each with at most 4 bad blocks below the
    // OS image; the reserves (4 blocks each) are not programmed.
    g.rows.push_back(Row("PalmMultiPartition", 93)
                         .Image(88)
                         .Params({{"PMP: BootCode Parition MaxBB", 4, ""},
                                  {"PMP: Tokens Parition MaxBB", 4, ""},
                                  {"PMP: Tokens Parition Physical Block starts", 24, ""},
                                  {"PMP: OS Image Parition Physical Block starts", 48, ""}})
                         .Bad({{1, {}},
                               {2, {1, 2, 3, 17}},
                               {3, {40, 79, 80, 95}},
                               {4, {5, 20, 30, 45, 50, 70}}}));
    // Blocks 20-29 must be good; bad blocks on both sides of them.
    g.rows.push_back(Row("SkipWithRequiredGoodBlocks", 94)
                         .Params({{"Required good block area: Start block", 20, ""},
                                  {"Required good block area: Number of blocks", 10, ""}})
                         .Bad({{1, {}},
                               {2, {1, 2, 3, 17}},
                               {3, {40, 79, 80, 95}},
                               {4, {5, 12, 19, 30, 45, 60}}}));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes

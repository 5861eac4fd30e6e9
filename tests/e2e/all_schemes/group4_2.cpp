// The all-schemes job rows of the schemes whose expected rows are in expected/group4_2.cpp.
#include <cstring>

#include "bbm/schemes/imx_pages.h"
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup4_2() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipDBBTMPFBCH16IMX6", 0x14D).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("SkipDBBTMPFBCH16IMX6B", 0x15D).Image(96).Params(QmpPartitions()));
    // The first partitions keep their bad blocks in place; the boot ROM learns them from the
    // DBBT.
    const auto in_place = [](bbmtest::SchemeHarness& h) {
      h.AllowBadTarget(
          "the first partitions keep their bad blocks in place; the boot ROM learns them from "
          "the DBBT");
    };
    // 64 blocks: the FCB copies 0-7, the DBBT copies 8-15 (its image page with the fingerprint
    // at byte 16), firmware from 16. Bad blocks in the DBBT copies and in each partition.
    g.rows.push_back(Row("SkipDBBTMPFIMX6D3", 0x156)
                         .Device([] { return e2e::ShrinkDevice(64, 8, 16); })
                         .Image(64)
                         .Params(Partitions({{"iMX DBBT Create?", 1, ""}},
                                            {{0, 15, 16}, {16, 31, 14}, {32, 63, 28}}))
                         .Bad({{1, {}}, {2, {20, 40}}, {3, {9}}, {4, {12, 33, 50}}})
                         .Setup(in_place)
                         .Edit([](nandprog::JobConfig& cfg) {
                           const u32 pb = cfg.geometry.page_bytes();
                           std::vector<u8> fcb(cfg.image.begin(), cfg.image.begin() + pb);
                           imxpages::MakeFcb(fcb);
                           std::copy(fcb.begin(), fcb.end(), cfg.image.begin());
                           std::memcpy(&cfg.image[std::size_t{8} * 8 * pb + 16], "DBBT", 4);
                         }));
    // Partition 0 (2-5) holds at most one bad block; the blocks outside the partitions' data
    // are deselected.
    g.rows.push_back(Row("SkipDBBTMPFIMX6D3EB", 0x161)
                         .Device([] { return e2e::ShrinkDevice(64, 8, 16); })
                         .Image(64)
                         .Params(Partitions({}, {{2, 5, 3}, {6, 31, 20}, {32, 63, 24}}, 16,
                                            [](u32) { return 0u; }))
                         .Bad({{1, {}}, {2, {3}}, {3, {1, 10, 40}}, {4, {5, 31, 32, 63}}})
                         .Setup(in_place));
    // The marker position (2016) from bytes 136-137 of image page 0.
    g.rows.push_back(Row("MixedDBBTMPFBCH4IMX6", 0x15a)
                         .Device([] { return e2e::ShrinkDevice(64, 8, 16); })
                         .Image(64)
                         .Params(Partitions({}, {{0, 7, 8}, {8, 39, 30}, {40, 63, 20}}))
                         .Bad({{1, {}}, {2, {5, 45}}, {3, {4, 20, 21}}, {4, {7, 39, 63}}})
                         .Setup(in_place)
                         .Edit([](nandprog::JobConfig& cfg) {
                           const u32 pb = cfg.geometry.page_bytes();
                           std::vector<u8> page(cfg.image.begin(), cfg.image.begin() + pb);
                           page[136] = 0xE0;
                           page[137] = 0x07;
                           page[156] = 0xFF;
                           page[157] = 0xFF;
                           imxpages::MakeFcb(page);
                           std::copy(page.begin(), page.end(), cfg.image.begin());
                         }));
    // Boot partition 0-7 (DBBT 4-7), then 8-39 and 40-95; the image's FCB page carries the
    // marker position 2018. Bad blocks in the DBBT blocks and in partition 3 (its last block).
    g.rows.push_back(Row("SkipDBBTMPFBCH4IMX6", 0x152)
                         .Image(80)
                         .Params(Partitions({}, {{0, 7, 8}, {8, 39, 30}, {40, 95, 40}}))
                         .Bad({{1, {}}, {2, {5, 40}}, {3, {60, 61}}, {4, {7, 95}}})
                         .Edit([](nandprog::JobConfig& cfg) {
                           const u32 pb = cfg.geometry.page_bytes();
                           std::vector<u8> page0(cfg.image.begin(), cfg.image.begin() + pb);
                           page0[156] = 0xE2;
                           page0[157] = 0x07;
                           imxpages::MakeFcb(page0);
                           std::copy(page0.begin(), page0.end(), cfg.image.begin());
                         }));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes

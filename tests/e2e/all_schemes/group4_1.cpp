// The all-schemes job rows of the schemes whose expected rows are in expected/group4_1.cpp.
#include <cstring>

#include "bbm/schemes/imx_pages.h"
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup4_1() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // Partition 1 the boot blocks (FCB 0-3, DBBT 4-7) and firmware, partition 2 one to one with
    // the DBBT pages, partition 3 skipping, with the chip-ID block 90 behind the image's 72
    // blocks. Bad blocks in the DBBT and FCB blocks, in partition 3 and at its end.
    const std::vector<u8> sig = [] {
      std::vector<u8> v(32);
      for (u32 i = 0; i < 32; ++i) v[i] = static_cast<u8>(0xC0 + i);
      return v;
    }();
    g.rows.push_back(Row("SkipDBBTMPFBCH8IMX6", 0x145)
                         .Image(72)
                         .Params(Partitions({{"iMX DBBT Create?", 1, ""},
                                             {"ChipID-Programming", 1, ""},
                                             {"ChipID-Sector", 90, ""},
                                             {"bad block detection", 2, ""}},
                                            {{0, 15, 16}, {16, 31, 16}, {32, 95, 40}}, 16,
                                            [](u32) { return 0u; }))
                         .Bad({{1, {}}, {2, {5, 40}}, {3, {2, 33, 34}}, {4, {7, 60, 95}}})
                         .Edit([sig](nandprog::JobConfig& cfg) {
                           // Block 0 page 0 a valid FCB page, block 4 page 0 the image's DBBT page.
                           const u32 pb = cfg.geometry.page_bytes();
                           std::vector<u8> fcb(cfg.image.begin(), cfg.image.begin() + pb);
                           imxpages::MakeFcb(fcb);
                           std::copy(fcb.begin(), fcb.end(), cfg.image.begin());
                           std::memcpy(&cfg.image[4 * cfg.geometry.pages_per_block * pb + 14],
                                       "DBBT", 4);
                           cfg.before_load = [sig](sim::Board&, host::SimHost& host) {
                             host.set_param_data("SIGNATURE", sig);
                           };
                         })
                         .Setup([sig](bbmtest::SchemeHarness& h) {
                           h.host().set_param_data("SIGNATURE", sig);
                         }));
    g.rows.push_back(Row("GenericMPFNFCIMX6BBT", 0x146).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("SkipBCH8IMX6", 0x162).Image(96).Params(QmpPartitions()));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes

// The all-schemes job rows of the schemes whose expected rows are in expected/group3_1.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

const SchemeGroup& RowsGroup3_1() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    g.rows.push_back(Row("SkipWithCheckImageECC", 254));
    g.rows.push_back(Row("MPFIECC", 257).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("SkipWithMixedECC", 259).Image(96).Params(QmpPartitions()));
    // Two boot partitions keep their blocks (below "Kernel Block #" 50), then two that skip;
    // the image's block 1 page 0 carries the boot loader's signature at bytes 1-4. Bad blocks
    // in both boot partitions, on partition 3's Start and behind it.
    g.rows.push_back(
        Row("MPFDavinci", 284)
            .Device([] { return e2e::ShrinkDevice(64, 8, 10); })
            .Image(64)
            .Params(Partitions({}, {{0, 9, 6}, {10, 19, 10}, {20, 29, 6}, {30, 63, 20}}))
            .Bad({{1, {}}, {2, {3}}, {3, {12, 20, 21}}, {4, {9, 10, 25, 31}}})
            .Edit([](nandprog::JobConfig& cfg) {
              const std::size_t at =
                  std::size_t{cfg.geometry.pages_per_block} * cfg.geometry.page_bytes();
              const u8 sig[4] = {0xED, 0xAC, 0xA1, 0x55};
              std::copy(sig, sig + 4, cfg.image.begin() + static_cast<std::ptrdiff_t>(at + 1));
            }));
    g.rows.push_back(Row("MarvellMultiplePartitionStyle", 283)
                         .Image(96)
                         .Params(NamedPartitions("MMP Partition ")));
    g.rows.push_back(Row("SKIPOMAP4FX7500", 228));
    g.rows.push_back(Row("HumaxMultiplePartitionStyle", 154).Image(96).Params(QmpPartitions()));
    g.rows.push_back(
        Row("BBMVisteon", 265).Image(96).Params(NamedPartitions("QMP Partition ", 256)));
    g.rows.push_back(Row("NoneIgnoreBB", 273));
    g.rows.push_back(
        Row("BBMVisteonUBI", 276).Image(96).Params(NamedPartitions("QMP Partition ", 256)));
    g.rows.push_back(Row("QMPV21Enhance", 266).Image(96).Params(Qmp21Partitions()));
    g.rows.push_back(Row("SkipWith3ByteECC", 278));
    g.rows.push_back(Row("HarmanMultiplePartitionV3Qoros", 256).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("HarmanMultiplePartitionV21", 167).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("HarmanMultiplePartitionV4", 292).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("QMPWithPartialOOBRegion", 293).Image(96).Params(Qmp21Partitions()));
    g.rows.push_back(Row("HarmanMultiplePartitionV41", 294).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("MPWithMX6BCHECC", 296).Image(96).Params(QmpPartitions()));
    g.rows.push_back(Row("SkipBadBlocksWithECC", 299));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes

// The all-schemes job rows of the schemes whose expected rows are in expected/group2_3.cpp.
#include <cstring>
#include <vector>

#include "e2e/all_schemes/rows.h"

namespace allschemes {

namespace {

// Data partitions 0-99 and 100-123, the table partition 124-127.
std::vector<nandprog::Param> Imx35Table() {
  std::vector<nandprog::Param> p = {{"BBT Enabled", 0, ""}, {"bad block detection", 2, ""}};
  for (const auto& q : e2e::QmpPartitionParams({{0, 99, 90}, {100, 123, 20}, {124, 127, 2}}))
    p.push_back(q);
  return p;
}

// The default device with pages of `main` + `spare` bytes.
nandprog::Geometry WidePages(u32 blocks, u32 pages_per_block, u32 max_bad, u32 main, u32 spare) {
  nandprog::Geometry g = e2e::ShrinkDevice(blocks, pages_per_block, max_bad);
  g.main_words = main;
  g.spare_words = spare;
  return g;
}

void PutLe32(std::vector<u8>& img, u64 at, u32 v) {
  for (u32 i = 0; i < 4; ++i) img[at + i] = static_cast<u8>(v >> (8 * i));
}

// What the i.MX51 skip scheme reads from the image: the DPS block four blocks from the top (its
// signature and the (tag, block) entries, entry 9 behind the first chunk's code) and the
// signature of the table block 40 the entries name.
void Mx51Image(std::vector<u8>& img, const nandprog::Geometry& g) {
  const u64 dps = u64{g.blocks - 4} * g.block_bytes();
  PutLe32(img, dps, 0x400DB1B1u);
  const u32 entries[10][2] = {{1, 10},  {255, 20}, {3, 0},   {4, 30},  {255, 0},
                              {255, 0}, {255, 0},  {255, 0}, {255, 0}, {5, 40}};
  for (u32 i = 0; i < 16; ++i) {
    const u64 at = dps + 96 + 48 * i + (i >= 9 ? 26 : 0);
    PutLe32(img, at + 4, i < 10 ? entries[i][0] : 255);
    PutLe32(img, at + 8, i < 10 ? entries[i][1] : 0);
  }
  std::memcpy(&img[u64{40} * g.block_bytes()], "BADT", 4);
}

}  // namespace

const SchemeGroup& RowsGroup2_3() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // The last partition (48-95, data 48-77) keeps its blocks on their own numbers, so its data
    // blocks stay good; the table block moves to 94 and 93.
    g.rows.push_back(
        Row("GenericMPFNFCIMXECCBBT", 173)
            .Image(96)
            .Params(QmpPartitions())
            .Bad({{1, {}}, {2, {1, 2, 3, 17}}, {3, {40, 79, 80, 95}}, {4, {7, 12, 30, 94, 95}}}));
    g.rows.push_back(Row("GenericMPFNFCBBTECC", 220)
                         .Device([] { return e2e::LargePageDevice(128); })
                         .Image(128)
                         .Params(Imx35Table())
                         .Bad({{1, {}}, {2, {5, 40}}, {3, {101, 127}}, {4, {126, 127}}}));
    g.rows.push_back(Row("MultiplePartitionUboot", 184)
                         .Device([] { return e2e::LargePageDevice(128); })
                         .Image(128)
                         .Params(e2e::QmpPartitionParams({{0, 99, 90}, {100, 123, 20}}))
                         .Bad({{1, {}}, {2, {5, 40}}, {3, {101, 123}}, {4, {10, 20, 110}}}));
    g.rows.push_back(Row("SkipMX51", 177)
                         .Device([] { return WidePages(64, 8, 8, 4096, 224); })
                         .Image(64)
                         .Edit([](nandprog::JobConfig& c) { Mx51Image(c.image, c.geometry); })
                         .Bad({{1, {}}, {2, {5}}, {3, {7, 30, 50}}, {4, {62, 63}}}));
    g.rows.push_back(Row("SkipInPartitionsWithTable", 183)
                         .Device([] { return WidePages(384, 8, 16, 4096, 128); })
                         .Image(120)
                         .Params({{"SPWT:Table Partition Block Number", 304, ""},
                                  {"SPWT:Free Block Numer", 16, ""}})
                         .Bad({{1, {}}, {2, {70}}, {3, {71, 72, 380}}, {4, {10, 130, 131, 367}}}));
    g.rows.push_back(Row("SkipIMX512Kpage", 197).Image(96).Params(SmpPartitions()));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes

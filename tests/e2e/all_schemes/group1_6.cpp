// The all-schemes job rows of the schemes whose expected rows are in expected/group1_6.cpp.
#include "e2e/all_schemes/rows.h"

namespace allschemes {

namespace {

// Skip partition 0-59 (50 blocks of data), none-style 60-79, table partition 88-95 with its two
// table blocks at the top; the scan takes the tables' word.
std::vector<nandprog::Param> MixedPartitions() {
  std::vector<nandprog::Param> p;
  const u32 parts[3][4] = {
      {0, 59, 50, 0xFFFF0001u}, {60, 79, 20, 0xFFFF0000u}, {88, 95, 2, 0xFFFF0002u}};
  for (u32 i = 0; i < 3; ++i) {
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", parts[i][0], ""});
    p.push_back({n + "End", parts[i][1], ""});
    p.push_back({n + "Length", parts[i][2], ""});
    p.push_back({n + "Attribute", parts[i][3], ""});
  }
  p.push_back({"bad block detection", 2, ""});
  return p;
}

// Boot 0-3, a code partition at 4, MR list partitions at 8 and 30, a partition at 20 reserving
// 14 blocks for its 10, the file-system unit from block 48 with 200 data blocks (header in image
// block 248, placement table in image block 249).
std::vector<nandprog::Param> Fdm45Params() {
  // start, size, code flag, MR flag, max blocks
  const u32 parts[6][5] = {{0, 4, 1, 0, 0},    {4, 4, 1, 0, 0},  {8, 12, 1, 1, 0},
                           {20, 10, 1, 2, 14}, {30, 6, 1, 1, 0}, {48, 256, 0, 0, 200}};
  std::vector<nandprog::Param> p;
  for (u32 i = 0; i < 16; ++i) {
    const u32 unused[5] = {0xFFFFFFFFu, 0, 1, 0, 0};
    const u32* v = i < 6 ? parts[i] : unused;
    const std::string n = "MTK Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", v[0], ""});
    p.push_back({n + "Size", v[1], ""});
    p.push_back({n + "CodeFlag", v[2], ""});
    p.push_back({n + "MRFlag", v[3], ""});
    p.push_back({n + "Max blocks", v[4], ""});
  }
  p.push_back({"Version", 1, ""});
  p.push_back({"Feature set", 0, ""});
  return p;
}

// Boot 0-9, ENFB partitions at 10 (20 blocks) and 30 (60 blocks), the file-system partition
// from 100 with 2 regions and 300 logical blocks; its table in image block 402.
std::vector<nandprog::Param> MtkParams() {
  // start, size, code flag, ENFB flag
  const u32 parts[4][4] = {{0, 10, 1, 0}, {10, 20, 1, 1}, {30, 60, 1, 1}, {100, 512, 0, 300}};
  std::vector<nandprog::Param> p;
  for (u32 i = 0; i < 16; ++i) {
    const u32 unused[4] = {0xFFFFFFFFu, 0, 1, 0};
    const u32* v = i < 4 ? parts[i] : unused;
    const std::string n = "MTK Partition " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", v[0], ""});
    p.push_back({n + "Size", v[1], ""});
    p.push_back({n + "CodeFlag", v[2], ""});
    p.push_back({n + "MFlag", v[3], ""});
  }
  return p;
}

// In each bank of 32 blocks: 0-1, table of contents 2-3, pairs 4-9, data 10-15, context 16-19,
// reserve 20-23 (its image blank), data 24-31.
std::vector<nandprog::Param> PocketMoryParams() {
  const u32 parts[7][3] = {{0, 1, 2},   {2, 3, 1},   {4, 9, 4},  {10, 15, 4},
                           {16, 19, 1}, {20, 23, 0}, {24, 31, 6}};
  std::vector<nandprog::Param> p;
  for (u32 i = 0; i < 7; ++i) {
    const std::string n = "PocketMory " + std::to_string(i + 1) + " ";
    p.push_back({n + "Start", parts[i][0], ""});
    p.push_back({n + "End", parts[i][1], ""});
    p.push_back({n + "Length", parts[i][2], ""});
    p.push_back({n + "Option", i == 0 ? 0x01000000u : 0u, ""});
  }
  return p;
}

// Where a Voicemate2 layout sends more than one image block to the same block: the last block
// of each area (the blocks a socket's bad ones push past the area's room go there) and the one
// block the chain space past the runs goes to; and the image blocks that carry address tables.
struct Voicemate2Areas {
  std::vector<u32> ends;
  u32 chain_first = 0, chain_last = 0;
  std::vector<u32> tables;
};

void AddGroups(Voicemate2Areas& a, u32 first, u32 groups) {
  for (u32 g = 0; g < groups; ++g) {
    const u32 start = first + 398 * g;
    a.ends.insert(a.ends.end(), {start + 67, start + 397});
    a.tables.insert(a.tables.end(), {start, start + 1, start + 68});
  }
}

// Three groups from dev - 1524 and the tail of 330 blocks.
Voicemate2Areas ThreeGroups(u32 dev) {
  Voicemate2Areas a{{64, 448, 512, dev - 1525, dev - 1}, 82, 192, {79}};
  AddGroups(a, dev - 1524, 3);
  return a;
}

// `n` language groups ending at the device's end.
Voicemate2Areas LanguageGroups(u32 dev, u32 n) {
  Voicemate2Areas a{{64, 384, 448, dev - 398 * n - 1}, 88, 128, {80, 84}};
  AddGroups(a, dev - 398 * n, n);
  return a;
}

// The image as its user builds it: the last four blocks of each area are its reserve and stay
// blank (no socket has more than three bad blocks in one area), and so does the unused chain
// space, so the blocks programmed once per image block sent there only take 0xFF. Each address
// table is blank but for one address (big-endian, in units of a block's main bytes), inside the
// area after it, which the layout rewrites to the block each socket uses.
void Voicemate2Image(nandprog::JobConfig& cfg, const Voicemate2Areas& a) {
  const nandprog::Geometry& g = cfg.geometry;
  const u32 unit = g.main_bytes() * g.pages_per_block;
  for (const u32 end : a.ends) BlankBlocks(cfg, end - 3, end);
  BlankBlocks(cfg, a.chain_first, a.chain_last);
  for (const u32 t : a.tables) {
    BlankBlocks(cfg, t, t);
    store_be32(&cfg.image[t * g.block_bytes()], (t + 6) * unit + 0x10);
  }
}

nandprog::Geometry Voicemate2Device() { return DeviceFile("sp512x8", 2048, 4, 16); }

void Voicemate2Harness(bbmtest::SchemeHarness& h) {
  h.AllowTwice("the clamped ends of the areas take every image block that does not fit");
}

}  // namespace

const SchemeGroup& RowsGroup1_6() {
  static const SchemeGroup kGroup = [] {
    SchemeGroup g;
    // Bad blocks in the chain's runs, the skip areas, the groups' pairs and walks and the tail;
    // none at an area's last block, which takes the image blocks pushed out of the area.
    g.rows.push_back(
        Row("Voicemate2ThreeGroups", 51)
            .Device(Voicemate2Device)
            .Image(2048)
            .Bad({{1, {}}, {2, {66, 200, 530}}, {3, {30, 1000, 1900}}, {4, {79, 450, 515, 524}}})
            .Setup(Voicemate2Harness)
            .Edit([](nandprog::JobConfig& cfg) {
              Voicemate2Image(cfg, ThreeGroups(cfg.geometry.blocks));
            }));
    g.rows.push_back(
        Row("Voicemate2LanguageGroups", 65)
            .Device(Voicemate2Device)
            .Image(2048)
            .Params({{"Voicemate2 - language cnt", 4, ""}})
            .Bad({{1, {}}, {2, {66, 200, 460}}, {3, {30, 400, 1900}}, {4, {65, 82, 456, 1300}}})
            .Setup(Voicemate2Harness)
            .Edit([](nandprog::JobConfig& cfg) {
              Voicemate2Image(cfg, LanguageGroups(cfg.geometry.blocks, 4));
            }));
    // Image blocks outside the partitions' data are blank: the host programs only the data. The
    // read passes over the blocks in no partition.
    g.rows.push_back(Row("MixedStyleMultiplePartition", 156)
                         .Image(80)
                         .Params(MixedPartitions())
                         .Bad({{1, {}},
                               {2, {3, 4, 5}},
                               {3, {65, 95}},
                               {4, {2, 7, 12, 17, 22, 27, 32, 37, 42, 47}}})
                         .Edit([](nandprog::JobConfig& cfg) {
                           const nandprog::Geometry& g = cfg.geometry;
                           std::vector<u8>& img = cfg.image;
                           std::fill_n(
                               img.begin() + static_cast<std::ptrdiff_t>(50 * g.block_bytes()),
                               10 * g.block_bytes(), u8{0xFF});
                         }));
    g.rows.push_back(Row("SamsungPocketMoryFilesystem", 111)
                         .Device([] { return e2e::ShrinkDevice(64, 4, 16); })
                         .Image(64)
                         .Params(PocketMoryParams())
                         .Bad({{1, {}}, {2, {11}}, {3, {26, 40}}, {4, {12, 44, 60}}})
                         .Edit([](nandprog::JobConfig& cfg) {
                           const nandprog::Geometry& g = cfg.geometry;
                           std::vector<u8>& img = cfg.image;
                           for (const u32 b : {20u, 21u, 22u, 23u, 52u, 53u, 54u, 55u})
                             std::fill_n(
                                 img.begin() + static_cast<std::ptrdiff_t>(b * g.block_bytes()),
                                 g.block_bytes(), u8{0xFF});
                         }));
    g.rows.push_back(
        Row("MTKFileTransFormat", 99)
            .Device([] { return e2e::ShrinkDevice(640, 4, 16); })
            .Image(403)
            .Params(MtkParams())
            .Bad({{1, {}}, {2, {12, 35}}, {3, {150, 300, 639}}, {4, {5, 101, 102, 450}}})
            .Edit([](nandprog::JobConfig& cfg) {
              const nandprog::Geometry& g = cfg.geometry;
              std::vector<u8>& img = cfg.image;
              for (u32 k = 0; k < 300; ++k) store_le32(&img[402 * g.block_bytes() + 4 * k], k);
            }));
    // Its own job test's layout: the image ends with the placement table's block.
    g.rows.push_back(Row("MTKNANDFDM45", 157)
                         .Device([] { return e2e::ShrinkDevice(320, 8, 16); })
                         .Image(249)
                         .Params(Fdm45Params())
                         .Bad({{1, {}}, {2, {22}}, {3, {60, 100}}, {4, {9, 50, 51, 300}}})
                         .Edit([](nandprog::JobConfig& cfg) {
                           const nandprog::Geometry& g = cfg.geometry;
                           std::vector<u8>& img = cfg.image;
                           img.resize(static_cast<std::size_t>(250 * g.block_bytes()), 0xFF);
                           for (u32 k = 0; k < 200; ++k)
                             store_le32(&img[249 * g.block_bytes() + 4 * k], k);
                         }));
    return g;
  }();
  return kGroup;
}

}  // namespace allschemes

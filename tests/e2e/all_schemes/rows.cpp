// What the all-schemes rows share: the sockets' bad blocks and the join of the families' files.
#include "e2e/all_schemes/rows.h"

#include <algorithm>
#include <filesystem>

namespace allschemes {

BadBlocks SpreadBad(const nandprog::Geometry& g, u32 most) {
  const u32 n = g.blocks;
  if (most == 0) most = g.max_bad;
  std::set<u32> spread;
  for (u32 i = 0; i < most && 2 + 5 * i < n * 3 / 4; ++i) spread.insert(2 + 5 * i);
  return {{1, {}}, {2, {1, 2, 3, 17}}, {3, {n * 5 / 12, n - 17, n - 16, n - 1}}, {4, spread}};
}

nandprog::Geometry DeviceFile(const std::string& name, u32 blocks, u32 pages_per_block,
                              u32 max_bad) {
  nandprog::Geometry g =
      nandprog::ReadDeviceFile(std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() /
                               "devices" / (name + ".device"));
  g.blocks = g.image_blocks = blocks;
  g.pages_per_block = pages_per_block;
  g.max_bad = max_bad;
  return g;
}

nandprog::Geometry WholeSpareMarks(nandprog::Geometry g) {
  g.mark_whole_spare = true;
  return g;
}

namespace {

constexpr u32 kParts[2][3] = {{0, 47, 30}, {48, 95, 30}};  // start, end, data blocks

void AddParts(std::vector<nandprog::Param>& p, const std::string& prefix, u32 first, u32 scale) {
  for (u32 i = 0; i < 2; ++i) {
    const std::string n = prefix + std::to_string(first + i) + " ";
    p.push_back({n + "Start", kParts[i][0] * scale, ""});
    p.push_back({n + "End", kParts[i][1] * scale + scale - 1, ""});
    p.push_back({n + "Length", kParts[i][2] * scale, ""});
  }
}

}  // namespace

std::vector<nandprog::Param> QmpPartitions(const std::vector<nandprog::Param>& extra) {
  std::vector<nandprog::Param> p = e2e::QmpPartitionParams(
      {{kParts[0][0], kParts[0][1], kParts[0][2]}, {kParts[1][0], kParts[1][1], kParts[1][2]}});
  p.insert(p.end(), extra.begin(), extra.end());
  return p;
}

std::vector<nandprog::Param> NamedPartitions(const std::string& prefix, u32 slots) {
  std::vector<nandprog::Param> p;
  AddParts(p, prefix, 1, 1);
  for (u32 n = 3; n <= slots; ++n) {
    const std::string name = prefix + std::to_string(n) + " ";
    p.push_back({name + "Start", ~0u, ""});
    p.push_back({name + "End", ~0u, ""});
    p.push_back({name + "Length", 0, ""});
  }
  return p;
}

std::vector<nandprog::Param> Partitions(std::vector<nandprog::Param> p,
                                        const std::vector<std::array<u32, 3>>& parts, u32 count,
                                        const std::function<u32(u32)>& attribute,
                                        const std::string& prefix, u32 first) {
  for (u32 i = 0; i < count; ++i) {
    const std::array<u32, 3> w = i < parts.size() ? parts[i] : std::array<u32, 3>{~0u, ~0u, 0};
    const std::string n = prefix + std::to_string(first + i) + " ";
    p.push_back({n + "Start", w[0], ""});
    p.push_back({n + "End", w[1], ""});
    p.push_back({n + "Length", w[2], ""});
    if (attribute) p.push_back({n + "Attribute", attribute(i), ""});
  }
  return p;
}

std::vector<nandprog::Param> Qmp21Partitions() {
  std::vector<nandprog::Param> p = {{"QMP Max Partitions", 2, ""}, {"QMP Data Offset", 0, ""}};
  AddParts(p, "QMP Partition ", 0, 1);
  return p;
}

std::vector<nandprog::Param> MbbsPartitions(const std::vector<std::array<u32, 3>>& parts) {
  std::vector<nandprog::Param> p;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string k = "ALG_MBBS: Partition " + std::to_string(i) + " ";
    p.push_back({k + "Start", parts[i][0], ""});
    p.push_back({k + "Length", parts[i][1], ""});
    p.push_back({k + "Size", parts[i][2], ""});
  }
  return p;
}

std::vector<nandprog::Param> SmpPartitions() {
  std::vector<nandprog::Param> p = {{"SMP Partition Number", 2, ""}};
  AddParts(p, "SMP Partition ", 1, 8);
  return p;
}

void BlankBlocks(nandprog::JobConfig& cfg, u32 first, u32 last) {
  const u64 b = cfg.geometry.block_bytes();
  std::fill(cfg.image.begin() + static_cast<std::ptrdiff_t>(first * b),
            cfg.image.begin() + static_cast<std::ptrdiff_t>((u64{last} + 1) * b), u8{0xFF});
}

std::vector<const SchemeGroup*> AllGroups() {
  return {&RowsBase(),     &RowsGroup1_1(), &RowsGroup1_2(), &RowsGroup1_3(), &RowsGroup1_4(),
          &RowsGroup1_5(), &RowsGroup1_6(), &RowsGroup2_1(), &RowsGroup2_2(), &RowsGroup2_3(),
          &RowsGroup2_4(), &RowsGroup2_5(), &RowsGroup2_6(), &RowsGroup2_7(), &RowsGroup3_1(),
          &RowsGroup3_2(), &RowsGroup3_3(), &RowsGroup3_4(), &RowsGroup3_5(), &RowsGroup3_6(),
          &RowsGroup3_7(), &RowsGroup4_1(), &RowsGroup4_2(), &RowsGroup4_3(), &RowsGroup4_4(),
          &RowsGroup4_5()};
}

}  // namespace allschemes

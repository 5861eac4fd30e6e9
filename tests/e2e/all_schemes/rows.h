// The rows of the all-schemes job test: for each registered scheme, a job that runs it end to end
// (the device, the image, the parameters it needs, the sockets' factory bad blocks). The rows
// live in one file per scheme family, beside the expected-scheme table's pieces, so adding a
// row for one family never touches another family's file:
//
//   // group2_3.cpp
//   SchemeGroup g;
//   g.rows.push_back(Row("Zoned table", 173).Params({{"ALG: zone count", 2, ""}}));
//   g.uncovered[177] = "row not yet written";
//
// Each family's file also names the schemes of the family that have no row yet, each with a
// one-line reason; the test checks that every registered ID is in one or the other.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/layout_check.h"

namespace allschemes {

using BadBlocks = std::map<u32, std::set<u32>>;  // host socket 1-4 -> factory bad blocks

// Four sockets with different factory bad blocks on `g`: none; a run near the start and one
// block further on; blocks in the middle and at the top; `most` blocks spread over the lower
// part of the device (the device's allowance when 0).
BadBlocks SpreadBad(const nandprog::Geometry& g, u32 most = 0);

// A shipped device definition (tools/nandprog/devices/<name>.device) cut to `blocks` blocks of
// `pages_per_block` pages, with at most `max_bad` bad blocks.
nandprog::Geometry DeviceFile(const std::string& name, u32 blocks, u32 pages_per_block,
                              u32 max_bad);
// `g` with factory marks that clear the whole spare area of the mark pages: the form a scheme
// whose mark list tests several spare words (all of them bad, or the block counts as good) sees.
nandprog::Geometry WholeSpareMarks(nandprog::Geometry g);

// Two partitions over the 96-block device (ShrinkDevice): blocks 0-47 and 48-95 with 30 data
// blocks each, in the three ways the partition schemes take them.
// "QMP Partition <n> Start/End/Length", n = 1 .. 16 (unused ones all ones), then `extra`.
std::vector<nandprog::Param> QmpPartitions(const std::vector<nandprog::Param>& extra = {});
// "QMP Max Partitions" 2, "QMP Data Offset" 0 and "QMP Partition <n> ...", n = 0 .. 1.
std::vector<nandprog::Param> Qmp21Partitions();
// The same two partitions as "<prefix><n> Start/End/Length", n = 1 .. `slots` (unused ones all
// ones, Length 0), for the schemes that name the 16-partition form their own way.
std::vector<nandprog::Param> NamedPartitions(const std::string& prefix, u32 slots = 16);
// `p`, then "<prefix><n> Start/End/Length" for n = first .. first + count - 1: `parts` (start,
// end, length) first, the others unused (Start and End all ones, Length 0); with `attribute`,
// also "<prefix><n> Attribute" = attribute(n - first).
std::vector<nandprog::Param> Partitions(std::vector<nandprog::Param> p,
                                        const std::vector<std::array<u32, 3>>& parts,
                                        u32 count = 16,
                                        const std::function<u32(u32)>& attribute = {},
                                        const std::string& prefix = "QMP Partition ",
                                        u32 first = 1);
// "ALG_MBBS: Partition <n> Start/Length/Size", n = 0, 1, ..., from `parts` (start, length, size).
std::vector<nandprog::Param> MbbsPartitions(const std::vector<std::array<u32, 3>>& parts);
// "SMP Partition Number" 2 and "SMP Partition <n> ...", n = 1 .. 2, in pages of 8-page blocks.
std::vector<nandprog::Param> SmpPartitions();

// Image blocks `first` .. `last` of the job's image all 0xFF: blocks the host leaves blank.
void BlankBlocks(nandprog::JobConfig& cfg, u32 first, u32 last);

struct SchemeRow {
  std::string name;  // the case's name: letters and digits
  u32 id = 0;
  // The device (the simulated definition is shrunk or another device described); the test
  // restores the built-in definition before calling it.
  std::function<nandprog::Geometry()> device = [] { return e2e::ShrinkDevice(); };
  u32 image_blocks = 40;
  std::vector<nandprog::Param> params;
  // The sockets' factory bad blocks on the row's device (SpreadBad when unset).
  std::function<BadBlocks(const nandprog::Geometry&)> bad;
  // Harness settings (opt-outs, options), as e2e::ExpectJobLayout takes them.
  std::function<void(bbmtest::SchemeHarness&)> setup;
  // Changes to the job before it runs: an image with the headers the scheme reads, parameter
  // data from the host.
  std::function<void(nandprog::JobConfig&)> edit;

  // Builder steps, so a row reads as one line.
  SchemeRow& Device(std::function<nandprog::Geometry()> d) { return device = std::move(d), *this; }
  SchemeRow& Image(u32 blocks) { return image_blocks = blocks, *this; }
  SchemeRow& Params(std::vector<nandprog::Param> p) { return params = std::move(p), *this; }
  SchemeRow& Bad(BadBlocks b) {
    bad = [b](const nandprog::Geometry&) { return b; };
    return *this;
  }
  SchemeRow& MostBad(u32 most) {
    bad = [most](const nandprog::Geometry& g) { return SpreadBad(g, most); };
    return *this;
  }
  SchemeRow& Setup(std::function<void(bbmtest::SchemeHarness&)> s) {
    return setup = std::move(s), *this;
  }
  SchemeRow& Edit(std::function<void(nandprog::JobConfig&)> e) {
    return edit = std::move(e), *this;
  }
};

inline SchemeRow Row(std::string name, u32 id) {
  SchemeRow r;
  r.name = std::move(name);
  r.id = id;
  return r;
}

struct SchemeGroup {
  std::vector<SchemeRow> rows;
  std::map<u32, std::string> uncovered;  // ID -> why it has no row
};

const SchemeGroup& RowsBase();
const SchemeGroup& RowsGroup1_1();
const SchemeGroup& RowsGroup1_2();
const SchemeGroup& RowsGroup1_3();
const SchemeGroup& RowsGroup1_4();
const SchemeGroup& RowsGroup1_5();
const SchemeGroup& RowsGroup1_6();
const SchemeGroup& RowsGroup2_1();
const SchemeGroup& RowsGroup2_2();
const SchemeGroup& RowsGroup2_3();
const SchemeGroup& RowsGroup2_4();
const SchemeGroup& RowsGroup2_5();
const SchemeGroup& RowsGroup2_6();
const SchemeGroup& RowsGroup2_7();
const SchemeGroup& RowsGroup3_1();
const SchemeGroup& RowsGroup3_2();
const SchemeGroup& RowsGroup3_3();
const SchemeGroup& RowsGroup3_4();
const SchemeGroup& RowsGroup3_5();
const SchemeGroup& RowsGroup3_6();
const SchemeGroup& RowsGroup3_7();
const SchemeGroup& RowsGroup4_1();
const SchemeGroup& RowsGroup4_2();
const SchemeGroup& RowsGroup4_3();
const SchemeGroup& RowsGroup4_4();
const SchemeGroup& RowsGroup4_5();

// Every family's group, in the order above.
std::vector<const SchemeGroup*> AllGroups();

}  // namespace allschemes

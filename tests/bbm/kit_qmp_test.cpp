// The QMP kit: the key checks' variants, the mark tables' forms, and the maps' rules for the
// partitions that keep their blocks and for blocks two walks would give one physical block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/kit/partition.h"
#include "bbm/kit/qmp_keys.h"
#include "bbm/kit/qmp_marks.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbm::kit::PartitionSet;
using bbm::kit::QmpCheck;
using bbm::kit::QmpChecks;
using bbmtest::CatchHostError;
using bbmtest::SchemeHarness;

constexpr const char* kFile = "..\\KitTest";
constexpr u32 kNone = 0xFFFFFFFFu;

struct P {
  u32 start, end, length;
};

void SetQmp(SchemeHarness& h, const std::vector<P>& parts, u32 total = 16, u32 first = 1) {
  for (u32 i = 0; i < total; ++i) {
    const P p = i < parts.size() ? parts[i] : P{kNone, kNone, 0};
    const std::string n = "QMP Partition " + std::to_string(first + i) + " ";
    h.host().set_param(n + "Start", p.start);
    h.host().set_param(n + "End", p.end);
    h.host().set_param(n + "Length", p.length);
  }
}

std::string ReadError(SchemeHarness& h, const QmpChecks& checks, const std::vector<P>& parts) {
  SetQmp(h, parts);
  PartitionSet set(bbm::kit::kQmpKeys, 16);
  try {
    bbm::kit::ReadQmp(h.scheme(), set, 16, checks, kFile);
  } catch (const host::HostError& e) {
    EXPECT_EQ(e.number, 553u);
    EXPECT_EQ(e.file, kFile);
    return e.text;
  }
  return "";
}

TEST(KitQmpKeys, CheckVariants) {
  SchemeHarness h({.dev_blocks = 64});
  h.Create(1);
  // The End check only: order, length and overlap pass.
  EXPECT_EQ(ReadError(h, QmpChecks::EndOnly(), {{20, 2, 30}, {10, 40, 5}}), "");
  EXPECT_EQ(ReadError(h, QmpChecks::EndOnly(), {{20, 65, 3}}),
            "Partition End Address exceeds device size.");
  // No length check, other texts.
  QmpChecks c;
  c.length = false;
  c.endText = "Partition End Address exceeds device ID.";
  EXPECT_EQ(ReadError(h, c, {{2, 20, 40}}), "");
  EXPECT_EQ(ReadError(h, c, {{2, 70, 4}}), "Partition End Address exceeds device ID.");
  c = QmpChecks::All();
  c.lengthText = "Partition length exceeds part size.";
  EXPECT_EQ(ReadError(h, c, {{2, 20, 40}}), "Partition length exceeds part size.");
  // The overlap check for entries whose Start is set, whatever their End: an entry without an
  // End after a used one.
  c = QmpChecks::All();
  EXPECT_EQ(ReadError(h, c, {{2, 20, 5}, {10, kNone, 5}}), "");
  c.overlapWhenStart = true;
  EXPECT_EQ(ReadError(h, c, {{2, 20, 5}, {10, kNone, 5}}), "Partition overlap.");
  EXPECT_EQ(ReadError(h, c, {{2, 20, 5}, {kNone, kNone, 0}, {30, 40, 5}}), "Partition overlap.");
  // A log line of the scheme's own before each error.
  std::vector<std::pair<QmpCheck, u32>> before;
  c = QmpChecks::All();
  c.before = [&](QmpCheck which, u32 i) { before.emplace_back(which, i); };
  EXPECT_EQ(ReadError(h, c, {{2, 20, 5}, {30, 25, 0}}),
            "Partition Start address exceeds end address.");
  EXPECT_EQ(before, (std::vector<std::pair<QmpCheck, u32>>{{QmpCheck::kOrder, 1}}));
}

TEST(KitQmpKeys, EntriesInUseAndTheirData) {
  SchemeHarness h({.dev_blocks = 64});
  h.Create(1);
  SetQmp(h, {{2, 20, 5}, {kNone, kNone, 0}, {60, 64, 5}});
  PartitionSet set(bbm::kit::kQmpKeys, 16);
  bbm::kit::ReadQmp(h.scheme(), set, 16, QmpChecks::EndOnly(), kFile);
  EXPECT_EQ(bbm::kit::UsedEntries(set), 3u);
  h.host().select_all(1);
  bbm::kit::SelectQmpData(h.scheme().m_api_p, set, 3, 64);
  h.host().BlockSelectDone();
  std::vector<u32> selected;
  for (u32 b = 0; b < 70; ++b)
    if (h.host().BlockSelected(1, b)) selected.push_back(b);
  // The data past the device's end is never named.
  EXPECT_EQ(selected, (std::vector<u32>{2, 3, 4, 5, 6, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69}));
  for (const auto& r : h.host().block_selects()) EXPECT_LT(r.block, 64u);
}

TEST(KitQmpMarks, ADefaultPositionAndOneFromAParameter) {
  struct Case {
    const char* what;
    u32 main_words;
    u8 bus;
    std::optional<u32> position;
    std::vector<std::pair<u32, u16>> marks;
  };
  const std::vector<Case> cases = {
      {"x8 512, none", 512, 8, std::nullopt, {{5, 3}}},
      {"x8 2048 at 5", 2048, 8, 5, {{0, 3}, {5, 3}}},
      {"x16 1024 at 11", 1024, 16, 11, {{0, 1}, {5, 1}}},
      {"x16 256, none", 256, 16, std::nullopt, {{0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.dev_blocks = 16, .main_words = c.main_words, .bus_width = c.bus});
    BadBlockMgr& m = h.Create(1);
    if (c.position) h.host().set_param("BB Mark position", *c.position);
    bbm::kit::MarkList list;
    bbm::kit::BuildPositionMarks(m, list, 64, "BB Mark position", "width", kFile);
    std::vector<u16> want(64, 0);
    for (auto [pos, code] : c.marks) want[pos] = code;
    want[63] = 15;
    EXPECT_EQ(std::vector<u16>(list.get(), list.get() + 64), want);
  }
  SchemeHarness h({.dev_blocks = 16});
  BadBlockMgr& m = h.Create(1);
  h.host().set_param("BB Mark position", 63);
  bbm::kit::MarkList list;
  const auto e = CatchHostError(
      [&] { bbm::kit::BuildPositionMarks(m, list, 64, "BB Mark position", "width", kFile); });
  EXPECT_EQ(e.text,
            "BB Mark position gives entry 63, outside the special bad block mark list of 64 "
            "entries");
}

// Every block selected (as a scheme that programs the whole device has it): a block that bad
// blocks push out of its window onto a block another logical block owns gets none, whether the
// owner is another window's or a preset entry on its own number.
TEST(KitPartitionMaps, NoPhysicalBlockForTwoSelectedLogicalBlocks) {
  SchemeHarness h({.dev_blocks = 32, .max_bad = 8});
  BadBlockMgr& m = h.Create(1);
  SetQmp(h, {{2, 9, 8}, {12, 19, 8}});
  PartitionSet set(bbm::kit::kQmpKeys, 16);
  bbm::kit::ReadQmp(m, set, 16, QmpChecks::EndOnly(), kFile);
  h.Report({{{4, 5}, {14}, {}, {}}});
  bbm::kit::PartitionMaps maps;
  ASSERT_TRUE(maps.Alloc(m.m_api_p, 32));
  bbm::kit::MapRules rules;
  rules.presetIdentity = true;
  EXPECT_FALSE(maps.Build(m, set, rules, {}, kFile));
  u32 phys[4];
  // Socket 0: window 1's last two blocks pushed onto 10 and 11, which preset entries own.
  maps.Translate(7, phys);
  EXPECT_EQ(phys[0], 9u);
  maps.Translate(8, phys);
  EXPECT_EQ(phys[0], kNone);
  maps.Translate(10, phys);
  EXPECT_EQ(phys[0], 10u);
  // Socket 1: window 2's last block pushed onto 20.
  maps.Translate(19, phys);
  EXPECT_EQ(phys[1], kNone);
  maps.Translate(20, phys);
  EXPECT_EQ(phys[1], 20u);
  // With those blocks out of the selection the walk stands as computed.
  for (u32 b : {8u, 9u, 19u}) h.host().select_block(1, b, false);
  EXPECT_FALSE(maps.Build(m, set, rules, {}, kFile));
  maps.Translate(8, phys);
  EXPECT_EQ(phys[0], 10u);
  maps.Translate(19, phys);
  EXPECT_EQ(phys[1], 20u);
}

}  // namespace

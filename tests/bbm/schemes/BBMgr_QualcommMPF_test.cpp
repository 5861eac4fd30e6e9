// The Qualcomm multiple-partition scheme: gap selection, per-socket window maps, the short
// window report, the special mark list and the layout checks.
#include "bbm/schemes/BBMgr_QualcommMPF.h"

#include <gtest/gtest.h>

#include "partition_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using partcases::kNone;
using partcases::Part;

constexpr u32 kQmpf = 26;
const Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 8};
// Windows of 19, 20 and 19 blocks with 4, 4 and 9 blocks to spare, gaps between them.
const std::vector<Part> kParts = {{2, 20, 15}, {21, 40, 16}, {45, 63, 10}};

using partcases::Concat;
using partcases::Dones;

TEST(QualcommMpfScheme, DeselectsWhatLiesOutsideThePartitionsData) {
  SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 1});
  partcases::SetParts(h, {{0, 99, 90}, {100, 199, 80}}, 16);
  h.Create(kQmpf);
  // Index 15 down to 0: nothing for the unused ones after an unused one, everything behind
  // partition 2's data for index 2, partition 1's tail for index 1, nothing below partition 1.
  EXPECT_EQ(h.BlockSelectLog(), Concat({Dones(13),
                                        partcases::DeselectedDown(1023, 180),
                                        {"done"},
                                        partcases::DeselectedDown(99, 90),
                                        Dones(2)}));
  const auto& x = h.as<BBMgr_QualcommMPF>();
  EXPECT_EQ(x.m_part_gap[2], 844u);
  EXPECT_EQ(x.m_part_gap[1], 10u);
  EXPECT_EQ(x.m_part_gap[0], 0u);
  EXPECT_TRUE(x.IsPartitionUsed(1));
  EXPECT_FALSE(x.IsPartitionUsed(2));
  EXPECT_FALSE(x.IsPartitionUsed(16));
}

TEST(QualcommMpfScheme, TheLastPartitionDeselectsItsTailFirst) {
  SchemeHarness h(kGeo);
  std::vector<Part> parts;
  for (u32 i = 0; i < 16; ++i) parts.push_back({4 * i, 4 * i + 3, 2});
  partcases::SetParts(h, parts, 16);
  h.Create(kQmpf);
  const auto& log = h.BlockSelectLog();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
            (std::vector<std::string>{"1:63:0", "1:62:0", "1:59:0", "1:58:0", "done"}));
  std::vector<u32> data;
  for (u32 i = 0; i < 16; ++i) data.insert(data.end(), {4 * i, 4 * i + 1});
  EXPECT_EQ(partcases::Selected(h, 64), data);
}

// Nothing is deselected and nothing is mapped: every image block translates to 0xFFFFFFFF,
// which the algorithm skips.
TEST(QualcommMpfScheme, NoPartitionInUseMapsNothing) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, {}, 16);
  BadBlockMgr& x = h.Create(kQmpf);
  EXPECT_EQ(h.BlockSelectLog(), Dones(16));
  ASSERT_FALSE(h.Scan({{{5}, {}, {9, 10}, {}}}));
  EXPECT_EQ(h.Translation(), bbmtest::Same(std::vector<u32>(64, kNone)));
  u32 phys[4] = {};
  x.BlockNumTranslate(64, phys);  // past the maps: nothing to read there
  EXPECT_EQ(phys[0], kNone);
}

TEST(QualcommMpfScheme, EachWindowSkipsOnlyItsOwnBadBlocks) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  h.Create(kQmpf);
  const std::vector<bbmtest::SocketLists> cases = {
      {},
      // A bad block at Start; two adjacent bad blocks at partition 2's Start; bad blocks below
      // a window and in another partition's window; exactly the spare of partition 1.
      {{{2}, {21, 22}, {1, 30, 44}, {3, 5, 7, 9}}},
      // Bad blocks in the gaps and past the data shift nothing; partition 3 loses 9 blocks.
      {{{41, 42, 43}, {18, 19, 20}, {46, 48, 50, 52, 54, 56, 58, 60}, {}}},
  };
  for (const auto& bad : cases) h.ExpectLayout({bad, partcases::ExpectedMaps(64, kParts, bad)});
  EXPECT_TRUE(h.host().socket_fails().empty());
  // Socket 1: partition 2's first image block lands behind its two bad blocks.
  ASSERT_FALSE(h.Scan({{{2}, {21, 22}, {1, 30, 44}, {3, 5, 7, 9}}}));
  const auto dev2 = h.Program();
  EXPECT_EQ(dev2[1].at({23, 0}), h.ImagePage(21, 0));
  // Socket 3: the last data block of partition 1 fills the window's last block; socket 0's is
  // one block higher than its Start, and nothing lies behind it.
  EXPECT_EQ(dev2[3].at({20, 3}), h.ImagePage(16, 3));
  EXPECT_EQ(dev2[0].at({17, 3}), h.ImagePage(16, 3));
  EXPECT_EQ(dev2[0].count({18, 0}), 0u);
}

TEST(QualcommMpfScheme, AWindowShortOfGoodBlocksFailsItsSocket) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  BadBlockMgr& x = h.Create(kQmpf);
  const bbmtest::SocketLists bad = {{{}, {}, {3, 4, 5, 6, 7}, {}}};
  EXPECT_FALSE(h.Scan(bad));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 0 on SKT 2 \n");
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  // The maps are built all the same; the socket's last window blocks lie past its End.
  EXPECT_EQ(h.Translation(), partcases::ExpectedMaps(64, kParts, bad));
  EXPECT_EQ(h.as<BBMgr_QualcommMPF>().m_block_map_p.bad(2, 0), 5u);

  // The host's answer "stop" ends the power-up.
  h.host().clear_socket_fails();
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan(bad));
  (void)x;
}

TEST(QualcommMpfScheme, SpecialMarkListByBusAndParameters) {
  struct Case {
    const char* what;
    u32 main_words, spare_words;
    u8 bus;
    u32 valid, offset, masks;
    std::vector<std::pair<u32, u16>> marks;  // besides the end code in the last entry
  };
  const std::vector<Case> cases = {
      {"x8 2048", 2048, 64, 8, 0, 2, 0, {{0, 3}}},
      {"x8 2048 offset 2", 2048, 64, 8, 1, 2, 0, {{0, 3}, {2, 3}}},
      {"x8 512", 512, 16, 8, 0, 0, 0, {{0, 3}, {5, 3}}},
      {"x16 256 masks 2", 256, 8, 16, 1, 4, 2, {{0, 5}, {4, 5}, {5, 5}}},
      {"x16 256 masks 1", 256, 8, 16, 1, 9, 1, {{0, 3}, {5, 3}, {9, 3}}},
      {"x16 256 not valid", 256, 8, 16, 0, 4, 2, {{0, 1}, {5, 1}}},
      {"x16 1024 other masks", 1024, 32, 16, 1, 3, 7, {{0, 1}, {3, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.dev_blocks = 16,
                     .img_blocks = 16,
                     .main_words = c.main_words,
                     .spare_words = c.spare_words,
                     .bus_width = c.bus});
    partcases::SetParts(h, {}, 16);
    h.host().set_param("Special BB Mark Valid", c.valid);
    h.host().set_param("Bad Block Marker Offset", c.offset);
    h.host().set_param("Bad Block Mark Masks", c.masks);
    BadBlockMgr& x = h.Create(kQmpf);
    const u32 entries = c.spare_words * c.bus / 8;  // one per spare byte
    std::vector<u16> want(entries, 0);
    for (auto [pos, code] : c.marks) want[pos] = code;
    want.back() = 15;
    ASSERT_TRUE(x.HasSpecialBBmark());
    const u16* got = x.GetSpecialBBmark();
    EXPECT_EQ(std::vector<u16>(got, got + entries), want);
  }
}

TEST(QualcommMpfScheme, AMarkOffsetOutsideTheListIsRefused) {
  for (u32 offset : {63u, 64u, 1000u}) {
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .main_words = 2048, .spare_words = 64});
    partcases::SetParts(h, {}, 16);
    h.host().set_param("Special BB Mark Valid", 1);
    h.host().set_param("Bad Block Marker Offset", offset);
    h.ExpectError([&] { h.Create(kQmpf); }, 553,
                  "Bad Block Marker Offset gives entry " + std::to_string(offset) +
                      ", outside the special bad block mark list of 64 entries");
  }
  // Without the valid flag the offset is not used.
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .main_words = 2048, .spare_words = 64});
  partcases::SetParts(h, {}, 16);
  h.host().set_param("Bad Block Marker Offset", 1000);
  h.Create(kQmpf);
}

// A derived scheme that brings its own list before running this Initialize keeps it; a second
// Initialize keeps the memory too.
class OwnMarks : public BBMgr_QualcommMPF {
 public:
  using BBMgr_QualcommMPF::BBMgr_QualcommMPF;
  u32 Initialize() override {
    if (m_special_mark_p.empty() && m_special_mark_p.Alloc(m_api_p, 2)) {
      m_special_mark_p.Set(0, 1);
      m_special_mark_p.End(1);
    }
    return BBMgr_QualcommMPF::Initialize();
  }
};

TEST(QualcommMpfScheme, ADerivedSchemesOwnListIsKept) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, kParts, 16);
  auto& x = h.CreateLocal<OwnMarks>();
  EXPECT_EQ(x.m_special_mark_p.size(), 2u);
  EXPECT_EQ(x.GetSpecialBBmark()[0], 1u);
  const auto held = h.host().outstanding_allocations();
  x.Initialize();
  EXPECT_EQ(h.host().outstanding_allocations(), held);
  h.Destroy();
  EXPECT_EQ(h.host().outstanding_allocations(), 0u);
}

TEST(QualcommMpfScheme, ParameterAndLayoutErrors) {
  struct Case {
    const char* what;
    Geometry geo;
    std::vector<Part> parts;
    std::function<void(SchemeHarness&)> more;
    std::string text;
  };
  const Geometry x1024{.dev_blocks = 64, .img_blocks = 64, .main_words = 1024};
  const Geometry x32{.dev_blocks = 64, .img_blocks = 64, .bus_width = 32};
  const std::vector<Case> cases = {
      {"missing", kGeo, kParts,
       [](SchemeHarness& h) { h.host().clear_param("QMP Partition 5 End"); },
       "Missing parameter: QMP Partition 5 End"},
      {"end past the device, unused", kGeo, kParts,
       [](SchemeHarness& h) { h.host().set_param("QMP Partition 9 End", 65); },
       "Partition End Address exceeds device size."},
      {"page size", x1024, kParts, nullptr, "Page Size is not supported"},
      {"bus width", x32, kParts, nullptr, "device data width specified niether 16 nor 8!?"},
      {"hole",
       kGeo,
       {{kNone, 0, 0}, {21, 40, 16}},
       nullptr,
       "QMP Partition 2 Start is used, but QMP Partition 1 Start marks its partition not used"},
      {"inverted",
       kGeo,
       {{20, 2, 0}},
       nullptr,
       "QMP Partition 1 End lies below QMP Partition 1 Start"},
      {"length",
       kGeo,
       {{2, 20, 20}},
       nullptr,
       "QMP Partition 1 Length exceeds the 19 blocks of its partition"},
      {"overlap",
       kGeo,
       {{2, 20, 5}, {20, 40, 5}},
       nullptr,
       "QMP Partition 2 Start does not lie above QMP Partition 1 End"},
      {"descending",
       kGeo,
       {{30, 40, 5}, {2, 20, 5}},
       nullptr,
       "QMP Partition 2 Start does not lie above QMP Partition 1 End"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.geo);
    partcases::SetParts(h, c.parts, 16);
    if (c.more) c.more(h);
    h.ExpectError([&] { h.Create(kQmpf); }, 553, c.text);
  }
}

TEST(QualcommMpfScheme, AnEndOnTheDeviceEndStopsTheMaps) {
  SchemeHarness h(kGeo);
  partcases::SetParts(h, {{2, 20, 15}, {21, 64, 16}}, 16);
  h.Create(kQmpf);  // End equal to the device's block count passes here
  h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace

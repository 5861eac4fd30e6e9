// The Qualcomm multiple-partition v2.1 scheme: partition count and numbering, the data offset,
// selection, per-socket window maps and the mark record.
#include "bbm/schemes/BBMgr_QualcommMPF_21.h"

#include <gtest/gtest.h>

#include "partition_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using partcases::ExpectNothingPastTheDevice;
using partcases::FailMasks;
using partcases::kFarAboveLengths;
using partcases::kNone;
using partcases::Part;

constexpr u32 kQmp21 = 115;
// 4 pages of 512 + 16 words: a block is 2112 words.
const Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 8};
constexpr u32 kBlockWords = 4 * 528;

void SetUp21(SchemeHarness& h, const std::vector<Part>& parts, u32 offset_blocks = 0,
             u32 count = 0) {
  const u32 n = count ? count : static_cast<u32>(parts.size());
  h.host().set_param("QMP Max Partitions", n);
  h.host().set_param("QMP Data Offset", offset_blocks * kBlockWords);
  partcases::SetParts(h, parts, n, 0);
}

TEST(QualcommMpf21Scheme, PartitionsNumberedFromZero) {
  SchemeHarness h(kGeo);
  SetUp21(h, {{10, 19, 8}});  // only "QMP Partition 0 ..." exist
  h.Create(kQmp21);
  EXPECT_EQ(h.as<BBMgr_QualcommMPF_21>().m_num_parts, 1u);
  EXPECT_EQ(partcases::Selected(h, 64), partcases::Range(10, 17));
  EXPECT_EQ(h.BlockSelectLog().back(), "done");
  EXPECT_EQ(std::count(h.BlockSelectLog().begin(), h.BlockSelectLog().end(), "done"), 1);

  // Bad blocks 12 and 13 push the data up by two; a third one inside fails the socket.
  h.ExpectLayout({{{{12, 13}, {}, {9, 20}, {}}},
                  partcases::ExpectedMaps(64, {{10, 19, 8}}, {{{12, 13}, {}, {9, 20}, {}}})});
  const auto map = h.Translation();
  EXPECT_EQ((std::vector<u32>{map[0][10], map[0][11], map[0][12]}), (std::vector<u32>{10, 11, 14}));
  EXPECT_FALSE(h.Scan({{{12, 13, 14}, {}, {}, {}}}));
  EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 0 on DUT4 \n");
  EXPECT_EQ(h.host().socket_fails().size(), 1u);
}

// Whatever the Length above the window, every socket fails, also one without a bad block in
// it: the walk maps only Start .. End, and the blocks selected behind End (20 to 63 for the
// window 10 to 19) would never be written. Lengths 2^31 above the window wrap the signed spare
// count. A window at the device end with bad blocks sends nothing past the device.
TEST(QualcommMpf21Scheme, ALengthAboveItsWindowFailsEverySocket) {
  const u32 lengths[] = {12, kFarAboveLengths[0], kFarAboveLengths[1]};
  for (const u32 length : lengths) {
    SCOPED_TRACE(length);
    SchemeHarness h(kGeo);
    SetUp21(h, {{10, 19, length}});
    h.Create(kQmp21);
    EXPECT_FALSE(h.Scan({{{}, {12}, {}, {}}}));
    EXPECT_EQ(FailMasks(h), (std::vector<u32>{1, 2, 4, 8}));
    EXPECT_EQ(h.host().log().back(), "Not enough blocks in partition 0 on DUT1 \n");
    h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
    EXPECT_TRUE(h.Scan({}));

    SchemeHarness end(kGeo);
    SetUp21(end, {{54, 63, length}});
    end.Create(kQmp21);
    EXPECT_FALSE(end.Scan({{{60}, {}, {55, 58}, {}}}));
    EXPECT_EQ(FailMasks(end), (std::vector<u32>{1, 2, 4, 8}));
    ExpectNothingPastTheDevice(end);
  }
}

TEST(QualcommMpf21Scheme, DataOffsetOfWholeBlocks) {
  {
    // 64 pages of 2048 + 64 words: 135168 words are one block.
    SchemeHarness h({.dev_blocks = 16,
                     .img_blocks = 16,
                     .pages_per_block = 64,
                     .main_words = 2048,
                     .spare_words = 64});
    h.host().set_param("QMP Max Partitions", 1);
    h.host().set_param("QMP Data Offset", 135168);
    partcases::SetParts(h, {{2, 9, 4}}, 1, 0);
    h.Create(kQmp21);
    EXPECT_EQ(h.as<BBMgr_QualcommMPF_21>().m_offset_blocks, 1u);
    EXPECT_EQ(h.BlockSelectLog().front(), "1:0:0");
    EXPECT_EQ(partcases::Selected(h, 16), partcases::Range(3, 6));
    h.host().set_param("QMP Data Offset", 135169);
    h.ExpectError([&] { h.Create(kQmp21); }, 553,
                  "This algorithm only supports data beginning at a block offset.");
  }
  // With two offset blocks, partition j's data (image blocks OB + Start ..) lands in the good
  // blocks of its window; the walk's first two steps fall below Start and are not selected.
  SchemeHarness h(kGeo);
  const std::vector<Part> parts = {{5, 20, 10}, {25, 40, 12}};
  SetUp21(h, parts, 2);
  h.Create(kQmp21);
  std::vector<u32> data = partcases::Range(7, 16);
  for (u32 b : partcases::Range(27, 38)) data.push_back(b);
  EXPECT_EQ(partcases::Selected(h, 64), data);
  const bbmtest::SocketLists bad = {{{3, 4}, {5, 6}, {25, 27, 29, 31}, {}}};
  h.ExpectLayout({bad, partcases::ExpectedMaps(64, parts, bad, 2)});
  const auto dev = h.Program();
  EXPECT_EQ(dev[0].at({5, 0}), h.ImagePage(7, 0));
  EXPECT_EQ(dev[1].at({7, 1}), h.ImagePage(7, 1));
  EXPECT_EQ(dev[2].at({40, 2}), h.ImagePage(38, 2));  // four bad blocks: the window is full
  EXPECT_EQ(dev[3].at({36, 2}), h.ImagePage(38, 2));
}

TEST(QualcommMpf21Scheme, MarkRecordWithAMarkPosition) {
  struct Case {
    const char* what;
    u32 main_words;
    u8 bus;
    std::optional<u32> position;
    std::vector<std::pair<u32, u16>> marks;
  };
  const std::vector<Case> cases = {
      {"x8 small page", 512, 8, std::nullopt, {{5, 3}}},
      {"x8 small page, position 6", 512, 8, 6, {{5, 3}, {6, 3}}},
      {"x8 large page", 2048, 8, std::nullopt, {{0, 3}}},
      {"x16, position 6", 256, 16, 6, {{0, 1}, {3, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(
        {.dev_blocks = 16, .img_blocks = 16, .main_words = c.main_words, .bus_width = c.bus});
    SetUp21(h, {{2, 9, 4}});
    if (c.position) h.host().set_param("BB Mark position", *c.position);
    BadBlockMgr& x = h.Create(kQmp21);
    std::vector<u16> want(64, 0);
    for (auto [pos, code] : c.marks) want[pos] = code;
    want[63] = 15;
    ASSERT_TRUE(x.HasSpecialBBmark());
    EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 64), want);
  }
}

TEST(QualcommMpf21Scheme, ParameterAndLayoutErrors) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    u32 offset_blocks;
    u32 count;
    std::string text;
    std::function<void(SchemeHarness&)> more = nullptr;
  };
  const std::vector<Case> cases = {
      {"no partitions", {}, 0, 0, "Image Error: Number of Partitions set to 0."},
      {"more partitions than blocks",
       {},
       0,
       65,
       "QMP Max Partitions = 65 exceeds the device's 64 blocks"},
      {"missing offset",
       {{2, 9, 4}},
       0,
       0,
       "Missing parameter: QMP Data Offset",
       [](SchemeHarness& h) { h.host().clear_param("QMP Data Offset"); }},
      {"missing partition",
       {{2, 9, 4}},
       0,
       2,
       "Missing parameter: QMP Partition 1 End",
       [](SchemeHarness& h) { h.host().clear_param("QMP Partition 1 End"); }},
      {"end past the device", {{2, 65, 4}}, 0, 0, "Partition End Address exceeds device size."},
      {"start below the offset",
       {{10, 19, 2}, {1, 8, 2}},
       2,
       0,
       "QMP Partition 1 Start = 1 lies below the data offset of 2 blocks"},
      {"data past the window",
       {{10, 19, 9}},
       2,
       0,
       "QMP Partition 0 Length with a data offset of 2 blocks exceeds the 10 blocks of its "
       "partition"},
      // No walk would reach the data kept selected, and the size wraps past the shortage test.
      {"a window running downward",
       {{10, 5, 0x7FFFFFFC}},
       0,
       0,
       "QMP Partition 0 End lies below QMP Partition 0 Start"},
      {"overlap",
       {{10, 19, 2}, {30, 40, 2}, {5, 10, 1}},
       0,
       0,
       "QMP Partition 2 Start to QMP Partition 2 End overlaps QMP Partition 0 Start to QMP "
       "Partition 0 End"},
      {"mark position past the record",
       {{2, 9, 4}},
       0,
       0,
       "BB Mark position gives entry 63, outside the special bad block mark list of 64 entries",
       [](SchemeHarness& h) { h.host().set_param("BB Mark position", 63); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    SetUp21(h, c.parts, c.offset_blocks, c.count);
    if (c.parts.empty()) h.host().set_param("QMP Max Partitions", c.count);
    if (c.more) c.more(h);
    h.ExpectError([&] { h.Create(kQmp21); }, 553, c.text);
  }
}

// An unused partition holds no data: its Length keeps no block selected. A data offset past the
// device (70 blocks of 64) with no partition used deselects every block, none past the device.
TEST(QualcommMpf21Scheme, UnusedPartitionsSelectNothing) {
  {
    SchemeHarness h(kGeo);
    SetUp21(h, {{10, 19, 8}, {kNone, 0, 6}}, 1);
    h.Create(kQmp21);
    EXPECT_EQ(partcases::Selected(h, 64), partcases::Range(11, 18));
  }
  SchemeHarness h(kGeo);
  SetUp21(h, {{kNone, kNone, 0}}, 70);
  h.Create(kQmp21);
  EXPECT_EQ(partcases::Selected(h, 64), std::vector<u32>{});
  for (const std::string& e : h.BlockSelectLog()) {
    if (e != "done") {
      EXPECT_LT(std::stoul(e.substr(e.find(':') + 1)), 64u) << e;
    }
  }
}

}  // namespace

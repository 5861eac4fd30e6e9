// The i.MX51 2K-page scheme: the upward skip map with the two table blocks on each socket's
// highest good blocks, the selection from the partitions in image bytes, the main and mirror
// table pages byte for byte (codes by the reference division), and the refused settings.
#include "bbm/schemes/BBMgr_Skip_iMX51_2Kpage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bbm/ecc/bch_mx51_reference.h"
#include "imx_table_cases.h"
#include "partition_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;

constexpr u32 kId = 197;
constexpr u32 kD = 128;
constexpr u32 kB = 2 * 2048;  // data bytes of a block
const bbmtest::Geometry kGeo{.dev_blocks = kD,
                             .img_blocks = kD,
                             .pages_per_block = 2,
                             .max_bad = 8,
                             .main_words = 2048,
                             .spare_words = 64};

struct BytePart {
  u32 start, end, length;
};
// Partition 1: blocks 0-99 with 90 blocks of data; partition 2: blocks 100-119, all data.
const std::vector<BytePart> kParts = {{0, 100 * kB - 1, 90 * kB},
                                      {100 * kB, 120 * kB - 1, 20 * kB}};

void SetParts(SchemeHarness& h, const std::vector<BytePart>& parts) {
  h.host().set_param("SMP Partition Number", static_cast<u32>(parts.size()));
  for (u32 i = 0; i < parts.size(); ++i) {
    const std::string n = "SMP Partition " + std::to_string(i + 1) + " ";
    h.host().set_param(n + "Start", parts[i].start);
    h.host().set_param(n + "End", parts[i].end);
    h.host().set_param(n + "Length", parts[i].length);
  }
}
void Create(SchemeHarness& h, const std::vector<BytePart>& parts = kParts) {
  SetParts(h, parts);
  h.Create(kId);
}

// Upward skip for image blocks below D - 8, the two table blocks down from D - 1.
std::vector<u32> Map(const std::vector<u32>& bad) { return imxcases::UpThenTopMap(kD, 8, 2, bad); }

// The format's table page: the table, the pattern, the reference code, the rest erased.
Bytes TablePage(bool main, const std::vector<u32>& bad) {
  Bytes p(2112, 0xFF);
  for (u32 b : bad) p[b / 4] &= static_cast<u8>(~(3u << (2 * (b % 4))));
  const Bytes pattern = main ? Bytes{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF}
                             : Bytes{0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xFF};
  std::copy(pattern.begin(), pattern.end(), p.begin() + 512);
  const Bytes code = bch_mx51_ref::Reference(Bytes(p.begin(), p.begin() + 520), 4);
  std::copy(code.begin(), code.end(), p.begin() + 520);
  return p;
}

TEST(SkipImx51TwoK, SkipMapWithTheTableBlocksOnTop) {
  const SocketLists bad = {{{}, {5}, {126}, {125, 127}}};
  SchemeHarness h(kGeo);
  Create(h);
  h.ExpectLayout({bad, {Map(bad[0]), Map(bad[1]), Map(bad[2]), Map(bad[3])}});
  EXPECT_TRUE(h.host().socket_fails().empty());
  const auto t = h.Translation();
  EXPECT_EQ(t[2][127], 127u);
  EXPECT_EQ(t[2][126], 125u);
  EXPECT_EQ(t[3][127], 126u);
  EXPECT_EQ(t[3][126], 124u);
}

TEST(SkipImx51TwoK, UpwardDataMeetingTheTableBlocksFailsTheSocket) {
  SchemeHarness h(kGeo);
  Create(h);
  // Seven bad blocks low in the device push image block 119 onto block 126, the mirror's.
  ASSERT_FALSE(h.Scan({{{}, {1, 2, 3, 4, 5, 6, 7}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains("Image block 119 meets the bad block table blocks on SKT3"));
  SchemeHarness stop(kGeo);
  Create(stop);
  stop.host().socket_fail_answer = false;
  EXPECT_TRUE(stop.Scan({{{}, {1, 2, 3, 4, 5, 6, 7}, {}, {}}}));
}

TEST(SkipImx51TwoK, SelectionFromThePartitionsInBytes) {
  const struct {
    const char* what;
    std::vector<BytePart> parts;
    std::vector<u32> selected;
  } kCases[] = {
      {"data, room, the two table blocks", kParts,
       [] {
         auto v = partcases::Range(0, 89);
         const auto second = partcases::Range(100, 119);
         v.insert(v.end(), second.begin(), second.end());
         v.insert(v.end(), {126, 127});
         return v;
       }()},
      // Start 0, End two blocks less one byte, Length one block and a byte: two data blocks.
      {"a Length rounded up", {{0, 2 * kB - 1, kB + 1}}, partcases::Range(0, 1)},
      {"Length 1 byte", {{0, 2 * kB - 1, 1}}, {0}},
      {"Length 0", {{0, 2 * kB - 1, 0}}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    Create(h, c.parts);
    std::vector<u32> want = c.selected;
    if (c.parts.size() == 1) want.insert(want.end(), {126, 127});
    EXPECT_EQ(partcases::Selected(h, kD), want);
  }
  // An End of all ones is an end block of all ones (-1 to the signed flag loop): the
  // partition deselects no room of its own; behind its data only the table blocks stay.
  SchemeHarness open(kGeo);
  Create(open, {{0, 0xFFFFFFFFu, 4 * kB}});
  EXPECT_EQ(partcases::Selected(open, kD), (std::vector<u32>{0, 1, 2, 3, 126, 127}));
  // Blocks no partition flags keep the host's selection, but image blocks D - 8 .. D - 3 go to
  // no block: they leave it (a Start past the device, one above D - 8 with no room).
  const struct {
    const char* what;
    std::vector<BytePart> parts;
    std::vector<u32> selected;
  } kUnflagged[] = {
      {"a Start past the device", {{240 * kB, 0xFFFFFFFFu, 0}}, partcases::Range(0, 119)},
      {"a Start above D - 8, no room",
       {{0, 100 * kB - 1, 90 * kB}, {124 * kB, 0xFFFFFFFFu, 0}},
       [] {
         auto v = partcases::Range(0, 89);
         const auto between = partcases::Range(100, 119);
         v.insert(v.end(), between.begin(), between.end());
         return v;
       }()},
  };
  for (const auto& c : kUnflagged) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    Create(h, c.parts);
    std::vector<u32> want = c.selected;
    want.insert(want.end(), {126, 127});
    EXPECT_EQ(partcases::Selected(h, kD), want);
    h.ExpectLayout({bbmtest::Same({}), bbmtest::Same(Map({}))});
  }
}

TEST(SkipImx51TwoK, TablePagesByteForByte) {
  SchemeHarness h(kGeo);
  Create(h);
  const SocketLists bad = {{{}, {5}, {4, 5, 6, 7}, {3, 100, 126}}};
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  const auto t = h.Translation();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(dev[s].at({t[s][127], 0}), TablePage(true, bad[s]));
    EXPECT_EQ(dev[s].at({t[s][126], 0}), TablePage(false, bad[s]));
    EXPECT_EQ(dev[s].at({t[s][127], 1}), h.ImagePage(127, 1));
  }
  // The format's own values.
  const Bytes& none = dev[0].at({127, 0});
  EXPECT_EQ(Bytes(none.begin() + 520, none.begin() + 528),
            (Bytes{0x53, 0x63, 0xF5, 0x8A, 0xC1, 0x18, 0xFF, 0x8F}));
  const Bytes& mirror = dev[0].at({126, 0});
  EXPECT_EQ(Bytes(mirror.begin() + 520, mirror.begin() + 528),
            (Bytes{0x25, 0x50, 0x13, 0xAD, 0x3D, 0x2D, 0xFF, 0x4F}));
  const Bytes& five = dev[1].at({127, 0});
  EXPECT_EQ(five[1], 0xF3);
  EXPECT_EQ(Bytes(five.begin() + 520, five.begin() + 528),
            (Bytes{0x29, 0x00, 0xD5, 0xC6, 0x23, 0x4D, 0xFF, 0xCF}));
  EXPECT_EQ(dev[2].at({127, 0})[1], 0x00);
  // The next device set's tables hold only its own bad blocks.
  ASSERT_FALSE(h.Scan({}));
  EXPECT_EQ(h.Program()[1].at({127, 0}), TablePage(true, {}));
}

TEST(SkipImx51TwoK, PartitionsBelowTheOneBeforeAreRefused) {
  // Each partition's flags override the earlier ones' and the run behind the last one is left
  // unprogrammed, so a partition starting below the blocks the one before it flags would take
  // back that one's data while every socket passes.
  auto blocks = [](u32 start, u32 end, u32 length) {
    return BytePart{start * kB, (end + 1) * kB - 1, length * kB};
  };
  const struct {
    const char* what;
    std::vector<BytePart> parts;
    const char* text;           // null: accepted
    std::vector<u32> selected;  // accepted: the blocks selected below the table blocks
  } kCases[] = {
      {"second below the first",
       {blocks(50, 99, 10), blocks(0, 49, 10)},
       "SMP Partition 2 Start does not lie above SMP Partition 1 End",
       {}},
      {"second inside the first's data",
       {blocks(0, 59, 60), blocks(30, 100, 10)},
       "SMP Partition 2 Start does not lie above SMP Partition 1 End",
       {}},
      {"third below the second",
       {blocks(0, 19, 10), blocks(20, 39, 10), blocks(30, 60, 5)},
       "SMP Partition 3 Start does not lie above SMP Partition 2 End",
       {}},
      {"data running past End and the next one's data",
       {blocks(0, 9, 20), blocks(10, 30, 5)},
       "SMP Partition 1 Length runs past the end of the data from SMP Partition 2 Start",
       {}},
      {"below a window whose End lies below its Start",
       {blocks(100, 49, 10), blocks(60, 80, 5)},
       "SMP Partition 2 Start lies below SMP Partition 1 Start",
       {}},
      {"an End inside the first block, data into the next",
       {{0, 100, 20 * kB}, blocks(10, 30, 5)},
       "SMP Partition 1 Length runs past the end of the data from SMP Partition 2 Start",
       {}},
      // The image is the whole device's: data blocks two partitions share are the same.
      {"data past End into the next one's data",
       {blocks(0, 9, 15), blocks(10, 30, 5)},
       nullptr,
       partcases::Range(0, 14)},
      {"two partitions inside one block", {{0, 383, 240}, {384, 767, 240}}, nullptr, {0}},
      {"data past End, the next above it",
       {blocks(0, 9, 15), blocks(15, 30, 5)},
       nullptr,
       partcases::Range(0, 19)},
      // No room of its own: the blocks up to the next Start keep the host's selection.
      {"an End of all ones, the next above its data",
       {{0, 0xFFFFFFFFu, 4 * kB}, blocks(10, 30, 5)},
       nullptr,
       partcases::Range(0, 14)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    SetParts(h, c.parts);
    if (c.text) {
      h.ExpectError([&] { h.Create(kId); }, 553, c.text);
      continue;
    }
    h.Create(kId);
    std::vector<u32> want = c.selected;
    want.insert(want.end(), {126, 127});
    EXPECT_EQ(partcases::Selected(h, kD), want);
    ASSERT_FALSE(h.Scan({{{}, {5}, {}, {12}}}));
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
}

TEST(SkipImx51TwoK, DataOnTheBlocksTheSkipNeverPlacesAreRefused) {
  // Image blocks D - max .. D - 3 go to no block on any socket and the tables take page 0 of
  // D - 2 and D - 1: data flagged there would be lost with every socket passing.
  auto blocks = [](u32 start, u32 end, u32 length) {
    return BytePart{start * kB, (end + 1) * kB - 1, length * kB};
  };
  const struct {
    const char* what;
    u32 max_bad;
    std::vector<BytePart> parts;
    std::string text;  // empty: accepted
  } kCases[] = {
      {"data on block D - max",
       8,
       {blocks(0, 127, 121)},
       "SMP Partition 1 Length = 495616 with SMP Partition 1 Start = 0 reaches image block 120: "
       "with 8 bad blocks allowed, image blocks 120 to 125 go to no block"},
      {"the second partition's data on D - 3",
       8,
       {blocks(0, 99, 90), blocks(125, 125, 1)},
       "SMP Partition 2 Length = 4096 with SMP Partition 2 Start = 512000 reaches image block "
       "125: with 8 bad blocks allowed, image blocks 120 to 125 go to no block"},
      {"a Length rounded up into D - max",
       8,
       {{0, 127 * kB, 120 * kB + 1}},
       "SMP Partition 1 Length = 491521 with SMP Partition 1 Start = 0 reaches image block 120: "
       "with 8 bad blocks allowed, image blocks 120 to 125 go to no block"},
      {"two bad blocks allowed, data on the mirror table",
       2,
       {blocks(0, 127, 127)},
       "SMP Partition 1 Length = 520192 with SMP Partition 1 Start = 0 reaches block 126, which "
       "the bad block tables take"},
      {"data up to D - max - 1", 8, {blocks(0, 127, 120)}, ""},
      {"room over the top blocks, no data there", 8, {blocks(0, 127, 10)}, ""},
      {"two bad blocks allowed, data up to D - 5", 2, {blocks(0, 127, 124)}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    bbmtest::Geometry g = kGeo;
    g.max_bad = c.max_bad;
    SchemeHarness h(g);
    SetParts(h, c.parts);
    if (!c.text.empty()) {
      h.ExpectError([&] { h.Create(kId); }, 553, c.text);
      continue;
    }
    h.Create(kId);
    const SocketLists bad = {{{}, {3}, {}, {}}};
    h.ExpectLayout({bad,
                    {imxcases::UpThenTopMap(kD, c.max_bad, 2, bad[0]),
                     imxcases::UpThenTopMap(kD, c.max_bad, 2, bad[1]),
                     imxcases::UpThenTopMap(kD, c.max_bad, 2, bad[2]),
                     imxcases::UpThenTopMap(kD, c.max_bad, 2, bad[3])}});
    EXPECT_TRUE(h.host().socket_fails().empty());
  }
}

TEST(SkipImx51TwoK, RefusedSettings) {
  const struct {
    u32 count;
    std::string text;
  } kCounts[] = {{0, "SMP Partition Number = 0 must be 1 to 16"},
                 {17, "SMP Partition Number = 17 must be 1 to 16"}};
  for (const auto& c : kCounts) {
    SchemeHarness h(kGeo);
    SetParts(h, kParts);
    h.host().set_param("SMP Partition Number", c.count);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  SchemeHarness end(kGeo);
  SetParts(end, {{0, 128 * kB + kB - 1, kB}});
  end.ExpectError([&] { end.Create(kId); }, 553, "Partition End Address exceeds device size.");
  SchemeHarness missing(kGeo);
  missing.host().set_param("SMP Partition Number", 1);
  missing.ExpectError([&] { missing.Create(kId); }, 553,
                      "Missing parameter: SMP Partition 1 Start");
  SchemeHarness small({.dev_blocks = kD, .img_blocks = kD});
  SetParts(small, {{0, 2 * 1024 - 1, 1}});
  small.ExpectError([&] { small.Create(kId); }, 40, "");
  bbmtest::Geometry huge = kGeo;
  huge.dev_blocks = huge.img_blocks = 4096;
  SchemeHarness big(huge);
  SetParts(big, kParts);
  big.ExpectError([&] { big.Create(kId); }, 553,
                  "The bad block table holds 2048 blocks; the device has 4096");
}

TEST(SkipImx51TwoK, MarkOffsetFromTheParameter) {
  SchemeHarness h(kGeo);
  h.host().set_param("Bad Block Marker Offset", 7);
  Create(h);
  EXPECT_EQ(h.scheme().GetBadBlockMarkOffset(), 7u);
}

}  // namespace

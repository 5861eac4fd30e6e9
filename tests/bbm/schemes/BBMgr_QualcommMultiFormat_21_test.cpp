// Qualcomm Multi PartFormat 2.1: the v2.1 partitions behind a header one block shorter than the
// data offset, Lengths modulo 2^31, and the log lines of the values read.
#include "bbm/schemes/BBMgr_QualcommMultiFormat_21.h"

#include <gtest/gtest.h>

#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using partcases::Part;

constexpr u32 kId = 306;
const bbmtest::Geometry kGeo{.dev_blocks = 64, .img_blocks = 64, .max_bad = 8};
constexpr u32 kBlockWords = 4 * 528;

void SetUp21(SchemeHarness& h, const std::vector<Part>& parts, u32 header_blocks) {
  partcases::SetQmp21(h, parts, header_blocks, kBlockWords);
}

TEST(QualcommMultiFormat21Scheme, TheHeaderIsOneBlockShorterThanTheOffset) {
  const std::vector<Part> parts = {{4, 19, 10}, {20, 40, 8}};
  const bbmtest::SocketLists bad = {{{}, {5, 6}, {20}, {3, 19, 24}}};
  for (const auto& [offset, header] : {std::pair<u32, u32>{1, 0}, {3, 2}}) {
    SCOPED_TRACE("offset of " + std::to_string(offset) + " blocks");
    SchemeHarness h(kGeo);
    SetUp21(h, parts, offset);
    h.Create(kId);
    std::vector<u32> sel = partcases::Range(4 + header, 13 + header);
    for (u32 b : partcases::Range(20 + header, 27 + header)) sel.push_back(b);
    EXPECT_EQ(partcases::Selected(h, 64), sel);
    std::vector<std::string> cleared;
    for (u32 b = 0; b < header; ++b) cleared.push_back("1:" + std::to_string(b) + ":0");
    EXPECT_EQ(
        std::vector<std::string>(h.BlockSelectLog().begin(), h.BlockSelectLog().begin() + header),
        cleared);
    h.ExpectLayout({bad, partcases::ExpectedMaps(64, parts, bad, header)});
    // Socket 1's data: image block Start + header on Start, the next behind 5 and 6.
    EXPECT_EQ(h.Translation()[1][4 + header], 4u);
    EXPECT_EQ(h.Translation()[1][5 + header], 7u);
  }
}

TEST(QualcommMultiFormat21Scheme, LengthsLoseTheirTopBitAndValuesAreLogged) {
  SchemeHarness h(kGeo);
  SetUp21(h, {{4, 30, 0x80000010u}, {31, 40, 2}}, 1);
  h.Create(kId);
  EXPECT_EQ((*h.as<BBMgr_QualcommMultiFormat_21>().m_parts)[0].length, 16u);
  EXPECT_EQ(partcases::Selected(h, 64).size(), 18u);
  const std::vector<std::string> want = {
      "m_num_partitions = 2\n", "m_data_offset = " + std::to_string(kBlockWords) + "\n",
      "QMP Partition 0 Length = 0x10\n", "QMP Partition 1 Length = 0x2\n"};
  std::vector<std::string> log;
  for (const std::string& l : h.host().log())
    if (l.rfind("m_", 0) == 0 || l.rfind("QMP", 0) == 0) log.push_back(l);
  EXPECT_EQ(log, want);
}

TEST(QualcommMultiFormat21Scheme, SettingErrors) {
  {
    SchemeHarness h(kGeo);
    SetUp21(h, {}, 1);
    h.ExpectError([&] { h.Create(kId); }, 553, "Image Error: Number of Partitions set to 0.");
    EXPECT_TRUE(h.host().log_contains("m_num_partitions = 0\n"));
  }
  for (u32 offset : {0u, kBlockWords + 1}) {
    SchemeHarness h(kGeo);
    SetUp21(h, {{4, 19, 10}}, 1);
    h.host().set_param("QMP Data Offset", offset);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "This algorithm only supports data beginning at a block offset.");
  }
  SchemeHarness h(kGeo);
  SetUp21(h, {{4, 65, 10}}, 1);
  h.ExpectError([&] { h.Create(kId); }, 553, "Partition End Address exceeds device size.");
  EXPECT_TRUE(h.host().log_contains("QMP Partition 0 Length = 0xa\n"));
}

TEST(QualcommMultiFormat21Scheme, WindowsSharingABlockAreRefused) {
  // Partition 2 inside partition 0 (not its neighbour), and neighbours sharing block 20: the
  // later walk hands out blocks the earlier one already gave to other image blocks. With a
  // header of 5 blocks, partition 0's data (image blocks 7-11) runs past its End into partition
  // 1's window, whose walk gives image block 10 device block 5 even where block 5 is bad.
  const struct {
    std::vector<Part> parts;
    u32 offset;
    std::string text;
  } refused[] = {
      {{{4, 40, 30}, {41, 60, 8}, {8, 20, 3}},
       1,
       "QMP Partition 2 Start to QMP Partition 2 End overlaps QMP Partition 0 Start to QMP "
       "Partition 0 End"},
      {{{4, 20, 5}, {20, 30, 5}},
       1,
       "QMP Partition 1 Start to QMP Partition 1 End overlaps QMP Partition 0 Start to QMP "
       "Partition 0 End"},
      {{{2, 7, 5}, {8, 15, 5}},
       6,
       "QMP Partition 0 Length with a data offset of 5 blocks exceeds the 6 blocks of its "
       "partition"},
      {{{10, 5, 0x7FFFFFFC}}, 1, "QMP Partition 0 End lies below QMP Partition 0 Start"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(kGeo);
    SetUp21(h, c.parts, c.offset);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  // Windows in descending order that share no block are walked as given.
  const std::vector<Part> parts = {{30, 40, 5}, {4, 19, 10}};
  const bbmtest::SocketLists bad = {{{}, {5, 6}, {31}, {}}};
  SchemeHarness h(kGeo);
  SetUp21(h, parts, 1);
  h.Create(kId);
  h.ExpectLayout({bad, partcases::ExpectedMaps(64, parts, bad, 0)});
}

}  // namespace

// Skip Avaya: the skip translation, the partitions' gaps out of the selection with block 0
// always in, the contiguity check, and the per-socket partition header page of block 0 with an
// 8-bit BCH code over GF(2^13) per quarter page.
#include "bbm/schemes/BBMgr_Skip_Avaya.h"

#include <gtest/gtest.h>

#include "partition_cases.h"
#include "ubi_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using partcases::Part;

constexpr u32 kId = 267;

void SetParts(SchemeHarness& h, const std::vector<Part>& parts) {
  for (u32 i = 0; i < 16; ++i) {
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    if (i >= parts.size()) continue;  // absent keys: not defined
    h.host().set_param(n + "Start", parts[i].start);
    h.host().set_param(n + "End", parts[i].end);
    h.host().set_param(n + "Length", parts[i].length);
  }
}

// Nine contiguous partitions of `len` blocks from `first` on.
std::vector<Part> Nine(u32 first, u32 len, u32 lastLen) {
  std::vector<Part> p;
  for (u32 j = 0; j < 9; ++j)
    p.push_back({first + len * j, first + len * j + len - 1, j == 8 ? lastLen : len});
  return p;
}

TEST(SkipAvayaScheme, SelectionAndPartitionChecks) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    std::vector<u32> deselected;  // every block out of the selection afterwards
    u32 error;                    // 0: none
    std::string text;
  };
  std::vector<u32> tail;
  for (u32 b = 100; b < 1024; ++b) tail.push_back(b);
  std::vector<u32> front = {1, 2, 3, 4};  // block 0 selected again
  front.insert(front.end(), tail.begin(), tail.end());
  std::vector<Part> hole = Nine(0, 11, 12);
  hole[2].start += 1;  // partition 3 starts at partition 2's End plus two
  std::vector<Part> eight = Nine(0, 11, 12);
  eight.pop_back();
  const std::vector<Case> cases = {
      {"nine partitions up to block 99", Nine(0, 11, 12), tail, 0, ""},
      {"partition 1 from block 5", Nine(5, 11, 7), front, 0, ""},
      {"a hole after partition 2", hole, {}, 40, ""},
      {"eight partitions",
       eight,
       {},
       553,
       "QMP Partition 9 Start and End must be set: the partition header describes 9 partitions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 16, .main_words = 2048, .spare_words = 64});
    SetParts(h, c.parts);
    if (c.error) {
      h.ExpectError([&] { h.Create(kId); }, c.error, c.text);
      if (c.error == 40) {
        EXPECT_TRUE(h.host().log_contains(
            "BBMgr_Skip_Avaya::Initialize===> Partition table check failed!"));
        EXPECT_TRUE(
            h.host().log_contains("Partition 2 start 23 not contiguous with Parition 1 end 21\n"));
      }
      continue;
    }
    h.Create(kId);
    std::vector<u32> off;
    for (u32 b = 0; b < 1024; ++b)
      if (!h.host().BlockSelected(1, b)) off.push_back(b);
    EXPECT_EQ(off, c.deselected);
  }
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 16, .main_words = 1024, .spare_words = 32});
  SetParts(h, Nine(0, 4, 4));
  h.ExpectError([&] { h.Create(kId); }, 553, "Page Size is not supported");
}

TEST(SkipAvayaScheme, HeaderPagePerSocket) {
  const Geometry g{.dev_blocks = 64, .img_blocks = 48, .main_words = 2048, .spare_words = 64};
  SchemeHarness h(g);
  SetParts(h, Nine(0, 4, 4));
  h.Create(kId);
  // Socket 1 (index) has a bad block inside partition 1.
  const bbmtest::SocketLists bad = {{{}, {2}, {40}, {}}};
  ASSERT_FALSE(h.Scan(bad));
  const bbmtest::Devices dev = h.Program();
  const u32 b = 4 * 2048;  // bytes of main area per block
  const char* names[9] = {"boot1", "boot2", "ctrl",  "nvdata", "k0",
                          "k1",    "root0", "root1", "AvayaFS"};
  for (u32 s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    const std::vector<u8>& p = dev[s].at({0, 0});
    ASSERT_EQ(p.size(), 2112u);
    std::vector<u8> want(428, 0);
    ubicases::PutLe(want, 0, 0xB005F1ADu);
    ubicases::PutLe(want, 4, 9);
    for (u32 j = 0; j < 9; ++j) {
      const u32 shift = s == 1 && j > 0 ? 1 : 0;  // entry 0 one block larger, the rest further
      ubicases::PutLe(want, 8 + 28 * j, (4 * j + shift) * b);
      ubicases::PutLe(want, 12 + 28 * j, 4 * b);
      ubicases::PutLe(want, 16 + 28 * j, (s == 1 && j == 0 ? 5 : 4) * b);
      std::copy(names[j], names[j] + std::strlen(names[j]), want.begin() + 20 + 28 * j);
    }
    EXPECT_EQ(std::vector<u8>(p.begin(), p.begin() + 428), want);
    for (u32 i = 428; i < 2048; ++i) ASSERT_EQ(p[i], 0xFF) << i;
    EXPECT_EQ(p[2048], 0xFF);
    EXPECT_EQ(p[2049], 0x85);
    EXPECT_EQ(p[2050], 0x19);
    for (u32 k = 0; k < 4; ++k) {
      std::vector<u8> bits;
      ubicases::AppendBits(bits, p.data() + 512 * k, 512, true);
      ubicases::AppendBits(bits, p.data() + 2048 + 3 + 16 * k, 13, true);
      EXPECT_TRUE(ubicases::IsBchCodeword(bits, 13, 0x201B, 8)) << "quarter " << k;
      for (u32 i = 0; k > 0 && i < 3; ++i) EXPECT_EQ(p[2048 + 16 * k + i], 0xFF) << k << i;
    }
    // Every other page is the image's, the same for all sockets.
    EXPECT_EQ(dev[s].at({0, 1}), h.ImagePage(0, 1));
  }
  EXPECT_EQ(h.Translation()[1][2], 3u);
  EXPECT_EQ(h.Translation()[0][2], 2u);
}

}  // namespace

// The MM2012 boot image scheme: the boot loader copies with their headers, the sliding RAW
// window, the RSC and instance areas, the descriptor pages byte for byte, the socket checks and
// the settings it refuses.
#include "bbm/schemes/BBMgr_Mixed_MM2012.h"

#include <gtest/gtest.h>

#include <string>

#include "mm2012_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using Bytes = std::vector<u8>;

constexpr u32 kId = 287;
constexpr u32 kNone = 0xFFFFFFFFu;
const Geometry kGeo{.dev_blocks = 512,
                    .img_blocks = 512,
                    .pages_per_block = 4,
                    .max_bad = 40,
                    .main_words = 2048,
                    .spare_words = 64};

using P = mm2012::Part;
using mm2012::kParts;

void Settings(SchemeHarness& h, const std::vector<P>& parts = kParts, u32 version = 0) {
  for (const auto& [name, value] : mm2012::Settings(parts, version))
    h.host().set_param(name, value);
}

void Put(Bytes& p, u32 at, std::initializer_list<u32> words) {
  for (u32 w : words) {
    for (u32 i = 0; i < 4; ++i) p[at + i] = static_cast<u8>(w >> (8 * i));
    at += 4;
  }
}

// The descriptor page of a socket whose RAW window is [start, end] and whose RSC and instance
// data start on `rsc` and `inst` (image record on `image`).
Bytes DescPage(u32 start, u32 end, u32 rsc, u32 inst, u32 image) {
  Bytes p(kGeo.page_bytes(), 0xFF);
  Put(p, 400, {start, end, 280, 511});
  Put(p, 416, {1});
  Put(p, 420, {0x123, 7, 1, 99, rsc, 0, 8, 16384});
  Put(p, 0, {inst, 12, 3 * 8192, 0xCAFE});
  Put(p, 100, {image, 0, 4, 8192, 1, 1});
  p[2044] = 0x34, p[2045] = 0x12, p[2046] = 0x55, p[2047] = 0xAA;
  return p;
}

TEST(MixedMm2012Scheme, BootCopiesRawWindowAreasAndDescriptorPages) {
  SchemeHarness h(kGeo);
  Settings(h);
  BadBlockMgr& x = h.Create(kId);
  EXPECT_EQ(x.NumBlocksProgGet(), 482u);
  EXPECT_TRUE(x.BBMDisturbBlankCheck());
  // Socket 0: 11 and 12 push the RAW window to 13-15; 1: boot block 2 bad; 2: RSC block 101
  // bad; 3: instance block 200 bad.
  ASSERT_FALSE(h.Scan({{{11, 12}, {2}, {101}, {200}}}));
  const auto map = h.Translation(300);
  EXPECT_EQ(std::vector<u32>(map[0].begin() + 10, map[0].begin() + 17),
            (std::vector<u32>{13, 14, 15, kNone, kNone, kNone, 16}));
  EXPECT_EQ(map[1][2], kNone);
  EXPECT_EQ(map[1][3], 3u);
  EXPECT_EQ(std::vector<u32>(map[2].begin() + 99, map[2].begin() + 103),
            (std::vector<u32>{99, 100, 102, 103}));
  EXPECT_EQ(map[2][123], 124u);
  EXPECT_EQ(map[2][124], kNone);  // pushed past the 25-block area
  EXPECT_EQ(map[2][125], 125u);
  EXPECT_EQ(map[3][200], 201u);
  EXPECT_EQ(map[3][279], kNone);

  const auto dev = h.Program();
  // Block 0: only its last page, the descriptor page; page 0 of the RAW start block too.
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const u32 raw = s == 0 ? 13 : 10;
    const Bytes want = DescPage(raw, raw + 2, 100, s == 3 ? 201 : 200, s == 3 ? 211 : 210);
    EXPECT_EQ(dev[s].at({0, 3}), want);
    EXPECT_EQ(dev[s].at({raw, 0}), want);
    EXPECT_EQ(dev[s].count({0, 0}) + dev[s].count({raw, 1}), 0u);
  }
  // Boot loader 0's header: the version-0 words, then zeros, then 0xFF; page p of the copy is
  // the image's page p - 1.
  const Bytes header = dev[0].at({1, 0});
  EXPECT_EQ(Bytes(header.begin(), header.begin() + 32),
            (Bytes{0x00, 0xED, 0xAC, 0xA1, 0x00, 0x01, 0x00, 0x80, 0x05, 0x00, 0x00,
                   0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                   0x90, 0x40, 0x78, 0x56, 0x34, 0x12, 0xEF, 0xED, 0xAC, 0xA1}));
  EXPECT_EQ(Bytes(header.begin() + 80, header.begin() + 512), Bytes(432, 0));
  EXPECT_EQ(Bytes(header.begin() + 512, header.end()), Bytes(kGeo.page_bytes() - 512, 0xFF));
  EXPECT_EQ(load_le32(&header[4 * 14]), 0x1F20011Fu);
  EXPECT_EQ(load_le32(&header[4 * 19]), 0x90005u);
  EXPECT_EQ(dev[0].at({2, 2}), h.ImagePage(2, 1));
  EXPECT_EQ(dev[1].count({2, 0}) + dev[1].count({2, 1}), 0u);
  EXPECT_EQ(load_le32(&dev[1].at({3, 0})[12]), 3u);  // boot loader 2 starts on block 3
  EXPECT_EQ(dev[2].at({102, 1}), h.ImagePage(101, 1));
  EXPECT_EQ(dev[0].at({14, 1}), h.ImagePage(11, 1));
}

TEST(MixedMm2012Scheme, HeaderVersions) {
  for (u32 version : {1u, 2u}) {
    SchemeHarness h(kGeo);
    Settings(h, kParts, version);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({}));
    const Bytes header = h.Program()[0].at({1, 0});
    const std::vector<u32> want = version == 1
                                      ? std::vector<u32>{0x0104886C, 0x700, 0x1F300016, 0x03F27F13,
                                                         0x1C621,    0x7DF, 0x10912A0A, 0x90005}
                                      : std::vector<u32>{0x01080840, 0x200, 0x1F200119, 0x02F24F22,
                                                         0xC621,     0x759, 0x0A492189, 0x70004};
    const u32 at[8] = {8, 9, 14, 15, 16, 17, 18, 19};
    for (u32 i = 0; i < 8; ++i) EXPECT_EQ(load_le32(&header[4 * at[i]]), want[i]) << version;
  }
  SchemeHarness h(kGeo);
  Settings(h, kParts, 3);
  h.Create(kId);
  h.ExpectError([&] { h.Scan({}); }, 553, "Not valid bootloader header version \n");
}

TEST(MixedMm2012Scheme, SocketChecksAndWindowsThatRunOut) {
  {
    SchemeHarness h(kGeo);
    Settings(h);
    h.Create(kId);
    EXPECT_FALSE(h.Scan({{{}, {1, 2, 3}, {}, {}}}));
    EXPECT_TRUE(h.host().log_contains("All three bootloader block are bad. Bad device \n"));
    EXPECT_EQ(h.host().socket_fails().size(), 1u);
    h.SetActiveSockets(0xF);
    h.host().socket_fail_answer = false;
    EXPECT_TRUE(h.Scan({{{}, {1, 2, 3}, {}, {}}}));
  }
  std::vector<u32> rsc(23);
  for (u32 i = 0; i < 23; ++i) rsc[i] = 100 + i;
  std::vector<P> rawNearRsc = kParts;
  rawNearRsc[4].start = 15;
  struct Case {
    std::vector<P> parts;
    std::vector<u32> bad;
    const char* text;
  };
  const Case cases[] = {
      {kParts, rsc, "Too many bad blocks in RSC Partition\n"},
      {kParts,
       {200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214,
        215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229},
       nullptr},
      {rawNearRsc, {11, 12}, "Too many bad blocks in RAW Persitence Partition\n"},
  };
  for (const Case& c : cases) {
    SchemeHarness h(kGeo);
    Settings(h, c.parts);
    h.Create(kId);
    if (c.text) {
      h.ExpectError([&] { h.Scan({{c.bad, {}, {}, {}}}); }, 553, c.text);
    } else {
      // 30 bad blocks from 200 push the image record's end (211) to 241: still inside the area.
      EXPECT_FALSE(h.Scan({{c.bad, {}, {}, {}}}));
    }
  }
}

TEST(MixedMm2012Scheme, SettingsItRefuses) {
  std::vector<P> four = kParts;
  four.insert(four.begin(), P{0x23000000, 4, 0, 2048});
  std::vector<P> past = kParts;
  past[1].attr = 0x25000000;
  std::vector<P> noRaw = kParts;
  noRaw[3].attr = 0;
  std::vector<P> noImage = kParts;
  noImage[7].attr = 0;
  std::vector<P> beyond = kParts;
  beyond[4].start = 513;
  // Areas that share blocks: two RSC areas (20-44 and 30-54: a bad block 21 would push image
  // block 29 onto block 30, which the second area gives image block 30), two instance areas,
  // an RSC area in the room the RAW window slides in (10 to the first RSC partition), and
  // windows over blocks 0-3.
  auto with = [](std::vector<P> parts, u32 at, std::initializer_list<P> more) {
    parts.insert(parts.begin() + at, more);
    return parts;
  };
  std::vector<P> rscs = with(kParts, 5, {{0x41000000, 30, 0, 16384}});
  rscs[4].start = 20;
  const std::vector<P> instances =
      with(kParts, 8, {{0xA1000000, 279, 0, 8192}, {0xB1000000, 279, 0, 8192}});
  const std::vector<P> inRaw = with(kParts, 5, {{0x41000000, 12, 0, 16384}});
  const std::vector<P> rscOnBoot = with(kParts, 5, {{0x41000000, 2, 0, 16384}});
  std::vector<P> rawOnBoot = kParts;
  rawOnBoot[3].start = 3;
  struct Case {
    std::vector<P> parts;
    const char* text;
  };
  const Case cases[] = {
      {four, "MM2012 Partition Attributes: more than three boot loader partitions"},
      {past, "MM2012 Partition 2 Attribute: type index past the partitions of its type"},
      {noRaw, "MM2012 Partition Attributes: no RAW persistence partition"},
      {noImage, "MM2012 Partition Attributes: fewer instance image records than instances"},
      {beyond, "Partition RSC start block over the device size\n"},
      {rscs, "MM2012 Partition 6 Attribute: blocks 30 to 54 overlap partition 5's blocks 20 to 44"},
      {instances,
       "MM2012 Partition 9 Attribute: blocks 279 to 358 overlap partition 7's blocks 200 to 279"},
      {inRaw,
       "MM2012 Partition 6 Attribute: blocks 12 to 36 overlap partition 4's blocks 10 to 99"},
      {rscOnBoot, "MM2012 Partition 6 Attribute: blocks 2 to 26 overlap blocks 0 to 3"},
      {rawOnBoot, "MM2012 Partition 4 Attribute: blocks 3 to 99 overlap blocks 0 to 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(kGeo);
    Settings(h, c.parts);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  for (const char* key : {"bootHeaderVersion", "StartBootAddr", "ARMDSP Checksum 0 "}) {
    SCOPED_TRACE(key);
    SchemeHarness h(kGeo);
    Settings(h);
    h.host().clear_param(key);
    h.ExpectError([&] { h.Create(kId); }, 553, std::string("Missing parameter: ") + key);
  }
  // Areas next to each other share no block.
  {
    std::vector<P> next = with(kParts, 5, {{0x41000000, 125, 0, 16384}});
    next[3].start = 4;
    SchemeHarness h(kGeo);
    Settings(h, next);
    EXPECT_NO_THROW(h.Create(kId));
  }
  // After the terminator the partitions' keys are not read (their attributes still are).
  SchemeHarness h(kGeo);
  Settings(h);
  h.host().clear_param("MM2012 Partition 10 StartBlk");
  EXPECT_NO_THROW(h.Create(kId));
  h.host().clear_param("MM2012 Partition 10 Attribute");
  h.ExpectError([&] { h.Create(kId); }, 553, "Missing parameter: MM2012 Partition 10 Attribute");
}

}  // namespace

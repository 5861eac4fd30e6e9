// The MP BBT scheme: its reserve, boot and managed partition maps, the table page with its
// BCH-12 chunks (parity by long division here), the block selection, the socket checks, the
// page check with the table signature, and the settings and device checks.
#include "bbm/schemes/BBMgr_MP_BBT_with_12BitECC.h"

#include <gtest/gtest.h>

#include <string>

#include "mp_bbt_cases.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::Devices;
using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using Bytes = std::vector<u8>;

constexpr u32 kId = 302;
const Geometry kGeo{.dev_blocks = 1024,
                    .img_blocks = 1024,
                    .pages_per_block = 2,
                    .max_bad = 60,
                    .main_words = 2048,
                    .spare_words = 128};
constexpr u32 kNone = 0xFFFFFFFFu;

struct Part {
  u32 start, end, length;
};
// Boot partition 0 .. 20 (16 used), managed 100 .. 200 (90 used), one more steering the
// selection.
const std::vector<Part> kParts = {{20, 100, 10}, {0, 20, 16}, {100, 200, 90}};

// The settings of `parts` (records 1, 2, ...), and an image that holds data only in the blocks
// the layout places: the boot walk's 0 .. End - 1 and the managed partition.
void SetParts(SchemeHarness& h, const std::vector<Part>& parts) {
  h.host().set_param("MP BBT Totoal Partition:", static_cast<u32>(parts.size() + 2));
  for (u32 i = 0; i < parts.size(); ++i) {
    const std::string n = "MP BBT Partition " + std::to_string(i + 2) + " ";
    h.host().set_param(n + "Attribute", 0x1000 + i);
    h.host().set_param(n + "Start", parts[i].start);
    h.host().set_param(n + "End", parts[i].end);
    h.host().set_param(n + "Length", parts[i].length);
  }
  if (parts.size() < 3) return;
  std::vector<u8> img = h.image();
  const size_t block = size_t{h.geometry().page_bytes()} * h.geometry().pages_per_block;
  for (u32 b = 0; b < h.geometry().img_blocks; ++b)
    if (b >= parts[1].end && (b < parts[2].start || b >= parts[2].end))
      std::fill_n(img.begin() + b * block, block, u8{0xFF});
  h.SetImage(img);
}

using mpbbt::Reserve;

// The expected map: boot entries given, managed blocks in place or on the reserve in order.
std::vector<u32> Map(const std::vector<u32>& boot, const std::vector<u32>& bad) {
  std::vector<u32> m(973, kNone);
  std::copy(boot.begin(), boot.end(), m.begin());
  const std::vector<u32> reserve = Reserve(bad, 1024, 51);
  u32 next = 0;
  for (u32 b = 100; b < 200; ++b) {
    const bool isBad = std::find(bad.begin(), bad.end(), b) != bad.end();
    m[b] = isBad ? reserve[next++] : b;
  }
  return m;
}

std::vector<u32> Iota(u32 from, u32 n) {
  std::vector<u32> v(n);
  for (u32 i = 0; i < n; ++i) v[i] = from + i;
  return v;
}

Bytes TablePage(const std::vector<u32>& bad) { return mpbbt::TablePage(bad, 1024, 100, 200); }

TEST(MpBbt12Scheme, ReserveBootPairsAndManagedReplacements) {
  SchemeHarness h(kGeo);
  SetParts(h, kParts);
  BadBlockMgr& x = h.Create(kId);
  EXPECT_EQ(x.NumBlocksProgGet(), 973u);
  // Socket 0 clean; socket 1: 8 bad, so pair 7-8 moves to 9-10; socket 2: 150 and 160 replaced
  // by 1023 and 1022; socket 3: a bad top block and a pair whose first two candidates are bad.
  const std::vector<u32> b1 = {8}, b2 = {150, 160}, b3 = {5, 12, 14, 15, 199, 1020, 1023};
  h.ExpectLayout(
      {{{{}, b1, b2, b3}},
       {{Map(Iota(0, 20), {}),
         Map({0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, b1),
         Map(Iota(0, 20), b2),
         // 0-4, then 6-11 (5 is bad); logical 11 lands on 13 with 14 bad after
         // it, and 15 is bad too: the pair 11-12 moves to 16-17.
         Map({0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20, 21, 22, 23, 24}, b3)}}});
  const auto dev = h.Program();
  EXPECT_EQ(Reserve(b3, 1024, 4), (std::vector<u32>{1022, 1021, 1019, 1018}));
  const std::vector<std::vector<u32>> bad = {{}, b1, b2, b3};
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(dev[s].at({1, 0}), TablePage(bad[s]));
    EXPECT_EQ(dev[s].at({2, 0}), TablePage(bad[s]));
    EXPECT_EQ(dev[s].count({1, 1}) + dev[s].count({2, 1}), 0u);
  }
  // The entries of socket 2, low byte first.
  EXPECT_EQ(Bytes(dev[2].at({1, 0}).begin(), dev[2].at({1, 0}).begin() + 24),
            (Bytes{0, 0, 150,  0, 0,    0,    0xFF, 3,    0, 0, 160,  0,
                   0, 0, 0xFE, 3, 0xEE, 0xEE, 0xFE, 0xFF, 0, 0, 0xFD, 3}));
}

TEST(MpBbt12Scheme, SelectionOfTailsAndTableBlocks) {
  SchemeHarness h(kGeo);
  SetParts(h, kParts);
  for (u32 b = 0; b < 1024; ++b) h.host().BlockSelect(1, b, b != 2);
  h.host().select_log.clear();
  h.Create(kId);
  std::vector<std::string> want;
  auto tail = [&](u32 from, u32 to) {
    for (u32 b = from; b < to; ++b) want.push_back("1:" + std::to_string(b) + ":0");
    want.push_back("done");
  };
  tail(190, 200);
  tail(16, 20);
  tail(30, 100);
  want.push_back("1:2:1");
  want.push_back("done");
  // The blocks that get no block and that the image leaves erased: partition 2's data and
  // everything programmed after the managed partition.
  for (u32 b = 20; b < 30; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  tail(200, 973);
  EXPECT_EQ(h.BlockSelectLog(), want);
}

TEST(MpBbt12Scheme, ImageDataWithoutABlockIsRefused) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    u32 data_at;       // an image block given a data byte, past the erased ones
    const char* text;  // error 553, or null: the job goes on
  };
  const Case cases[] = {
      {"partition 2's data", kParts, 25,
       "Image block 25 holds data outside MP BBT Partition 3 (End 20) and MP BBT Partition 4 "
       "(Start 100, End 200)"},
      {"the last programmed block", kParts, 972,
       "Image block 972 holds data outside MP BBT Partition 3 (End 20) and MP BBT Partition 4 "
       "(Start 100, End 200)"},
      {"above the programmed blocks", kParts, 973, nullptr},
      {"in partition 2's tail, never programmed", kParts, 35, nullptr},
      {"a boot partition short of the table blocks",
       {{20, 100, 10}, {0, 2, 1}, {100, 200, 90}},
       973,
       "MP BBT Partition 3 End 2 leaves table block 2 without a block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    SetParts(h, c.parts);
    std::vector<u8> img = h.image();
    img[size_t{c.data_at} * kGeo.page_bytes() * kGeo.pages_per_block + 7] = 0;
    h.SetImage(img);
    if (c.text) {
      h.ExpectError([&] { h.Create(kId); }, 553, c.text);
      continue;
    }
    h.Create(kId);
    EXPECT_FALSE(h.host().BlockSelected(1, 25));
    ASSERT_FALSE(h.Scan({{{}, {150}, {}, {}}}));
    h.Program();
  }
}

TEST(MpBbt12Scheme, SocketChecksAndShortages) {
  struct Case {
    const char* what;
    bbmtest::SocketLists bad;
    bool answer;  // the host's answer to a socket failure
    bool stops;
    size_t fails;
    const char* log;  // the scheme's event-log line, or null
  };
  std::vector<u32> boot6 = {3, 4, 5, 6, 7, 9};
  std::vector<u32> many, managed;
  for (u32 b = 300; b < 352; ++b) many.push_back(b);
  for (u32 b = 100; b < 152; ++b) managed.push_back(b);
  // A socket short of blocks for its boot data is failed, and the power-up stops (no table
  // page is built) whatever the host answers.
  const Case cases[] = {
      {"block 2 bad, go on", {{{2}, {}, {}, {}}}, true, false, 1, nullptr},
      {"block 1 bad, stop", {{{}, {1}, {}, {}}}, false, true, 1, nullptr},
      {"six bad blocks in the boot data",
       {{{}, {}, boot6, {}}},
       true,
       true,
       1,
       "Too many bad blocks in the boot partition: 6, on DUT2, max allowed is 5 \n"},
      {"52 bad blocks for a reserve of 51",
       {{{}, {}, {}, many}},
       true,
       false,
       1,
       "Found too many bad blocks: 52, on DUT1, max allowed is 51 \n"},
      {"the same, stop", {{{}, {}, {}, many}}, false, true, 1, nullptr},
      // Failed for its reserve already, the socket's managed shortage stops nothing.
      {"52 bad blocks in the managed data, go on",
       {{{}, {}, {}, managed}},
       true,
       false,
       1,
       "Found too many bad blocks: 52, on DUT1, max allowed is 51 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    SetParts(h, kParts);
    h.host().socket_fail_answer = c.answer;
    h.Create(kId);
    EXPECT_EQ(h.Scan(c.bad), c.stops);
    EXPECT_EQ(h.host().socket_fails().size(), c.fails);
    for (const auto& f : h.host().socket_fails()) {
      EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_MISC);
      EXPECT_EQ(f.mask, c.bad[0].size() ? 1u : c.bad[1].size() ? 2u : c.bad[2].size() ? 4u : 8u);
    }
    if (c.log) {
      EXPECT_TRUE(h.host().log_contains(c.log));
    }
  }
}

TEST(MpBbt12Scheme, ImageBlocksThatWouldShareABlockStopThePowerUp) {
  // The boot partition's padding admits one bad block more than it has room for: with five bad
  // blocks in 0 .. 15, logical 15 lands on 20, the managed partition's first block. The socket
  // is failed and the power-up stops.
  SchemeHarness h(kGeo);
  SetParts(h, {{0xFFFFFFFFu, 0, 0}, {0, 20, 16}, {20, 200, 90}});
  h.Create(kId);
  EXPECT_TRUE(h.Scan({{{}, {3, 4, 5, 6, 9}, {}, {}}}));
  ASSERT_EQ(h.host().socket_fails().size(), 1u);
  EXPECT_EQ(h.host().socket_fails()[0].mask, 2u);
  EXPECT_TRUE(h.host().log_contains("Image block 20 has no block of its own on DUT3 \n"));
  EXPECT_FALSE(h.Scan({{{}, {3, 4, 5, 6}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails().size(), 1u);
}

TEST(MpBbt12Scheme, PageCheckAndTheTableSignature) {
  SchemeHarness h(kGeo);
  SetParts(h, kParts);
  BadBlockMgr& x = h.Create(kId);
  EXPECT_EQ(x.BB_QueryStyle(), BadBlockMgr::BBMARK_PAGECHECK);
  Bytes signed_page(2176, 0xFF);
  signed_page[512] = signed_page[513] = 0xBB;
  Bytes marked(2176, 0xFF);
  marked[512] = 0;
  Devices dev;
  for (u32 s = 0; s < 4; ++s) dev[s][{1, 0}] = dev[s][{2, 0}] = signed_page;
  dev[1][{40, 1}] = marked;
  Bytes byte513(2176, 0xFF);
  byte513[513] = 0;
  dev[2][{41, 0}] = byte513;  // byte 513 is not looked at outside the table blocks
  x.BB_InitialHandleBBMark();
  h.MarkScan(dev);
  EXPECT_EQ(h.BadBlockInfo(), (bbmtest::SocketLists{{{}, {40}, {}, {}}}));
  // Socket 3's block 2 lacks the second signature byte: the answer is withdrawn.
  dev[3][{2, 0}][513] = 0xFF;
  x.BB_InitialHandleBBMark();
  h.MarkScan(dev);
  EXPECT_FALSE(h.BadBlockInfo().has_value());
  // A new scan of signed devices gives the marks again.
  dev[3][{2, 0}][513] = 0xBB;
  x.BB_InitialHandleBBMark();
  h.MarkScan(dev);
  EXPECT_TRUE(h.BadBlockInfo().has_value());
}

TEST(MpBbt12Scheme, SettingsAndDeviceChecks) {
  EXPECT_EQ(SchemeHarness(
                {.dev_blocks = 2048, .img_blocks = 2048, .main_words = 2048, .spare_words = 128})
                .Construct(kId)
                .NumBlocksProgGet(),
            1946u);
  struct Case {
    Geometry g;
    u32 parts;  // 0: the usual three
    const char* text;
  };
  Geometry g16 = kGeo;
  g16.bus_width = 16, g16.main_words = 1024, g16.spare_words = 64;
  Geometry g64 = kGeo;
  g64.spare_words = 64;
  Geometry big = kGeo;
  big.dev_blocks = big.img_blocks = 4097;
  Geometry top = kGeo;
  top.dev_blocks = top.img_blocks = 4096;
  const Case cases[] = {
      {g16, 0, "Current only support 8 bit device."},
      {g64, 0, "Current only support 2048+128 8bit."},
      {big, 0, "Unsupport dev_block.currently only support <= 4096: page buff should change in SW"},
      {kGeo, 2, "MP BBT Totoal Partition: 4 is outside 5 .. 1026"},
      {top, 1, "Missing parameter: MP BBT Partition 3 Attribute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SchemeHarness h(c.g);
    SetParts(h, c.parts ? std::vector<Part>(kParts.begin(), kParts.begin() + c.parts) : kParts);
    if (c.parts == 1) h.host().set_param("MP BBT Totoal Partition:", 5);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  SchemeHarness h(top);
  SetParts(h, kParts);
  EXPECT_EQ(h.Create(kId).NumBlocksProgGet(), 4096u - 204u);
}

}  // namespace

// The DaVinci table scheme: the row code against an independent Reed-Solomon reference and by
// its syndromes, the selection of the data blocks, the skip maps with the table partition laid
// from the top down, the two table pages byte for byte, "BBT Enabled", and the errors.
#include "bbm/schemes/BBMgr_MPF_DaVinci_BBT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>

#include "../ecc/rs10_reference.h"
#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using partcases::kNone;
using partcases::Part;
using Bytes = std::vector<u8>;

constexpr u32 kId = 0x13E;
const bbmtest::Geometry kGeo{.dev_blocks = 1024,
                             .img_blocks = 1024,
                             .pages_per_block = 2,
                             .max_bad = 24,
                             .main_words = 2048,
                             .spare_words = 64};
Bytes Reference(const u8* row) { return rs10_ref::Plain(row); }

// The code word (data then r7 .. r0) vanishes at alpha^1 .. alpha^8.
bool SyndromesZero(const u8* row, const Bytes& ecc) {
  return rs10_ref::SyndromesZero(std::vector<u32>(row, row + 512), rs10_ref::Unpack(ecc));
}

Bytes Code(const Bytes& row) {
  Bytes ecc(10);
  BBMgr_MPF_DaVinci_BBT::Compute512_ReedSolomon(row.data(), ecc.data());
  return ecc;
}

TEST(MpfDaVinciBbt, RowCode) {
  Bytes counting(512);
  for (u32 i = 0; i < 512; ++i) counting[i] = static_cast<u8>(i);
  const struct {
    Bytes row;
    Bytes ecc;
  } cases[] = {
      {Bytes(512, 0x00), Bytes(10, 0x00)},
      {Bytes(512, 0xFF), {0x3F, 0x27, 0x56, 0xF5, 0x29, 0xD8, 0x61, 0xD9, 0x9D, 0x14}},
      {counting, {0xAC, 0x00, 0xF4, 0x5E, 0x75, 0x52, 0x52, 0xB5, 0xBC, 0x78}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Code(c.row), c.ecc);
    EXPECT_EQ(Reference(c.row.data()), c.ecc);
  }
  for (u32 seed = 1; seed <= 8; ++seed) {
    const Bytes row = ecc_ref::random_bytes(512, seed);
    const Bytes ecc = Code(row);
    EXPECT_EQ(ecc, Reference(row.data())) << seed;
    EXPECT_TRUE(SyndromesZero(row.data(), ecc)) << seed;
  }
}

// Unused partitions with Start and End all ones (an End of 0 would fail the order check).
void SetTable(SchemeHarness& h, const std::vector<Part>& parts, std::optional<u32> enabled) {
  partcases::SetParts(h, parts, 16);
  for (u32 i = static_cast<u32>(parts.size()); i < 16; ++i)
    h.host().set_param("QMP Partition " + std::to_string(i + 1) + " End", kNone);
  if (enabled) h.host().set_param("BBT Enabled", *enabled);
}

std::vector<std::string> Selection(const std::vector<std::pair<u32, u32>>& runs) {
  std::vector<std::string> want;
  for (u32 b = 0; b < 1024; ++b) want.push_back("1:" + std::to_string(b) + ":0");
  for (const auto& [from, to] : runs) {
    if (from <= to)
      for (u32 b = from; b <= to; ++b) want.push_back("1:" + std::to_string(b) + ":1");
    else
      for (u32 b = from + 1; b-- > to;) want.push_back("1:" + std::to_string(b) + ":1");
  }
  want.push_back("done");
  return want;
}

// The table page: the image page with the socket's pairs 00, each row's code at 2054 + 16 r.
Bytes TablePage(Bytes page, const std::vector<u32>& bad) {
  for (u32 b : bad) page[b / 4] = static_cast<u8>(page[b / 4] & ~(3u << (2 * (b % 4))));
  for (u32 r = 0; r < 4; ++r) {
    const Bytes code = Reference(&page[512 * r]);
    std::copy(code.begin(), code.end(), page.begin() + 2054 + 16 * r);
  }
  return page;
}

TEST(MpfDaVinciBbt, TablePartitionFromTheTopDown) {
  const std::vector<Part> parts = {{0, 999, 900}, {1000, 1023, 2}};
  SchemeHarness h(kGeo);
  SetTable(h, parts, std::nullopt);  // "BBT Enabled" absent: 0
  BadBlockMgr& x = h.Create(kId);
  EXPECT_EQ(h.BlockSelectLog(), Selection({{0, 899}, {1023, 1022}}));
  EXPECT_TRUE(x.HasSpecialBBmark());
  std::vector<u16> marks(64, 0);
  marks[0] = 3;
  marks[63] = 15;
  EXPECT_EQ(h.SpecialMarks(), marks);

  // Socket 0: the Part's blocks; 1: the two top blocks, so both tables move down; 2: none.
  const SocketLists bad = {{{5, 1023}, {40, 1022, 1023}, {}, {999, 1022}}};
  SocketLists want;
  for (u32 s = 0; s < 4; ++s) {
    want[s].resize(1024);
    for (u32 l = 0; l < 1024; ++l) want[s][l] = l;
    const std::vector<u32> walk = partcases::ExpectedMap(1024, {parts[0]}, bad[s]);
    for (u32 l = 0; l <= 999; ++l) want[s][l] = walk[l];
  }
  want[0][1023] = 1022, want[0][1022] = 1021;
  want[1][1023] = 1021, want[1][1022] = 1020;
  want[3][1022] = 1021;
  h.ExpectLayout({bad, want});
  const auto& log = h.host().log();
  EXPECT_NE(std::find(log.begin(), log.end(), "Mapped socket: 4  BB/PP-table blocks to: 1022 "),
            log.end());

  const bbmtest::Devices dev = h.Program();
  for (u32 s = 0; s < 4; ++s)
    for (u32 l : {1022u, 1023u}) {
      ASSERT_TRUE(dev[s].count({want[s][l], 0})) << s << " " << l;
      EXPECT_EQ(dev[s].at({want[s][l], 0}), TablePage(h.ImagePage(l, 0), bad[s])) << s << " " << l;
      EXPECT_EQ(dev[s].at({want[s][l], 1}), h.ImagePage(l, 1));
    }
  // The Part's figures for socket 0: byte 1 & F3, byte 255 & 3F.
  const Bytes image = h.ImagePage(1023, 0);
  const Bytes& t = dev[0].at({1022, 0});
  EXPECT_EQ(t[1], image[1] & 0xF3);
  EXPECT_EQ(t[255], image[255] & 0x3F);
  // The scan reads one page and hands nothing over.
  EXPECT_EQ(h.TableScan(dev), (std::vector<bbmtest::TableRead>{{0, 1020, 0}}));
  EXPECT_FALSE(h.BadBlockInfo());
}

TEST(MpfDaVinciBbt, EnabledSkipsEveryPartitionAndKeepsTheImagePages) {
  const std::vector<Part> parts = {{0, 999, 900}, {1000, 1023, 2}};
  SchemeHarness h(kGeo);
  SetTable(h, parts, 5);  // any non-zero value counts as 1
  BadBlockMgr& x = h.Create(kId);
  EXPECT_EQ(h.as<BBMgr_MPF_DaVinci_BBT>().m_bbt_enabled, 1u);
  EXPECT_EQ(h.BlockSelectLog(), Selection({{0, 899}, {1000, 1001}}));
  const SocketLists bad = {{{5, 1000}, {}, {}, {}}};
  SocketLists want;
  for (u32 s = 0; s < 4; ++s) {
    want[s].resize(1024);
    for (u32 l = 0; l < 1024; ++l) want[s][l] = l;
    const std::vector<u32> walk = partcases::ExpectedMap(1024, parts, bad[s]);
    for (u32 l = 0; l < 1024; ++l) want[s][l] = walk[l];
  }
  h.ExpectLayout({bad, want});
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
  u8* data[4] = {};
  ImagePageInfo info = h.Window();
  x.PageDataGet(1023, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
  EXPECT_EQ(Bytes(data[0], data[0] + kGeo.page_bytes()), h.ImagePage(1023, 0));
}

TEST(MpfDaVinciBbt, FailuresAndErrors) {
  {
    // A one-block table partition fails every socket, even without bad blocks.
    SchemeHarness h(kGeo);
    SetTable(h, {{0, 999, 900}, {1023, 1023, 1}}, 0);
    h.Create(kId);
    h.Scan({});
    std::vector<host::SocketFailRecord> fails;
    for (u32 s = 0; s < 4; ++s) fails.push_back({AlgorithmTypes::DEV_OP_MISC, 1u << s, 0, 0x4444});
    EXPECT_EQ(h.host().socket_fails(), fails);
    const auto& log = h.host().log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Too many bad (0) blocks in partition 1 on DUT4"),
              log.end());
    u32 phys[4];
    h.ExpectError([&] { h.scheme().BlockNumTranslate(1024, phys); }, 552,
                  "Wrong Block # Passed In");
  }
  {
    // A short ordinary partition fails its socket alone.
    SchemeHarness h(kGeo);
    SetTable(h, {{0, 99, 98}, {100, 1023, 2}}, 0);
    h.Create(kId);
    h.Scan({{{}, {1, 2, 3}, {}, {}}});
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 2, 0, 1}}));
  }
  bbmtest::Geometry small = kGeo, large = kGeo;
  small.main_words = 512, small.spare_words = 16;
  large.dev_blocks = large.img_blocks = 16384, large.pages_per_block = 1;
  const struct {
    const char* what;
    bbmtest::Geometry geo;
    std::vector<Part> parts;
    std::string text;
  } cases[] = {
      {"hole", kGeo, {{kNone, kNone, 0}, {100, 1023, 2}}, "Partition overlap."},
      {"inverted", kGeo, {{50, 10, 2}}, "Partition Start address exceeds end address."},
      {"length", kGeo, {{0, 9, 11}}, "Partition length exceeds partition size."},
      {"end", kGeo, {{0, 1025, 11}}, "Partition End Address exceeds device size."},
      {"page",
       small,
       {{0, 1023, 2}},
       "The bad block table page needs 2048 main and 64 spare bytes; the page has 512 and 16"},
      {"device",
       large,
       {{0, 16383, 2}},
       "The bad block table holds 8192 blocks; the device has 16384"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(c.geo);
    SetTable(h, c.parts, 0);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  {
    // A table partition far above the device with an End of all ones: its walk covers only the
    // blocks the map holds (none here) and ends at once; no block beyond the device is named.
    SchemeHarness h(kGeo);
    SetTable(h, {{0, 999, 900}, {0x80000000u, kNone, 0x7FFFFFFFu}}, 0);
    h.Create(kId);
    const auto t0 = std::chrono::steady_clock::now();
    h.Scan({});
    // The walk over every u32 block took seconds; over the map it takes microseconds.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    for (const auto& map : h.Translation(1024))
      for (u32 p : map) EXPECT_TRUE(p < 1024 || p == kNone) << p;
  }
  // An End on the device's end passes Initialize; the walk of an ordinary partition stops.
  SchemeHarness h(kGeo);
  SetTable(h, {{0, 1024, 10}}, 1);
  h.Create(kId);
  h.ExpectError([&] { h.Scan({}); }, 32, "assert failed: endPart<m_dev_blocks");
}

}  // namespace

// Datalight FlashFX Tera: blocks on their own number, bad blocks replaced from the top, and the
// table of the reserved area in the highest good block, its pages with marks and sector codes.
#include "bbm/schemes/BBMgr_Datalight_FlashFX_Tera.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bbm/ecc/ecc_reference.h"
#include "partition_cases.h"

namespace {

using bbmtest::SchemeHarness;

constexpr u32 kId = 263;
const bbmtest::Geometry kGeo{.dev_blocks = 1024,
                             .img_blocks = 1024,
                             .pages_per_block = 2,
                             .max_bad = 20,
                             .main_words = 2048,
                             .spare_words = 64};

SchemeHarness& Make(SchemeHarness& h) {
  h.host().set_param("ECC store from", 8);
  h.Create(kId);
  return h;
}

// The CRC-32 of IEEE 802.3 bit by bit (reflected polynomial, preset and final complement).
u32 RefCrc(const std::vector<u8>& d) {
  u32 r = 0xFFFFFFFFu;
  for (u8 b : d) {
    r ^= b;
    for (int k = 0; k < 8; ++k) r = (r >> 1) ^ ((r & 1u) ? 0xEDB88320u : 0u);
  }
  return ~r;
}

u32 Le(const std::vector<u8>& p, u32 at, u32 n = 4) {
  u32 v = 0;
  for (u32 i = 0; i < n; ++i) v |= u32{p[at + i]} << (8 * i);
  return v;
}

// The table of socket s as it lands in page 0 of the header block (main area).
std::vector<u8> Table(SchemeHarness& h, u32 s, u32 bytes) {
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  ImagePageInfo info = h.Window();
  h.scheme().PageDataGet(h.geometry().img_blocks - 1, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
  return std::vector<u8>(data[s], data[s] + bytes);
}

TEST(FlashFxTeraScheme, ReservedAreaHeaderAndReplacements) {
  struct Case {
    const char* what;
    std::vector<u32> bad;
    u32 header, next;
    std::vector<std::pair<u32, u32>> entries;  // table offset, entry (others 0xFFFFFFFF)
    std::vector<std::pair<u32, u32>> maps;     // logical, physical
  };
  const std::vector<Case> cases = {
      {"no bad blocks",
       {},
       1023,
       1022,
       {{48, 0x100003FF}, {52, 0x100003FE}},
       {{1023, 1023}, {5, 5}}},
      {"a bad block low and the last block",
       {5, 1023},
       1022,
       1021,
       {{48, 0x3FF}, {52, 0x100003FE}, {56, 0x100003FD}, {60, 5}},
       {{1023, 1022}, {5, 1020}, {6, 6}}},
      {"the next block passed over",
       {1022},
       1023,
       1021,
       {{48, 0x100003FF}, {52, 0x3FE}, {56, 0x100003FD}},
       {{1022, 1022}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(kGeo);
    Make(h);
    ASSERT_FALSE(h.Scan({{{}, c.bad, {}, {}}}));
    const auto& x = h.as<BBMgr_Datalight_FlashFX_Tera>();
    EXPECT_EQ(x.m_HeaderPhyBlock[1], c.header);
    EXPECT_EQ(x.m_HeaderPhyBlockNext[1], c.next);
    ASSERT_EQ(x.m_dwBBMTableBytes, 136u);
    std::vector<u8> t = Table(h, 1, 136);
    const char head[] = "dBBM5.00";
    EXPECT_EQ(std::string(t.begin(), t.begin() + 8), std::string(head, 8));
    EXPECT_EQ(Le(t, 12), 12u);
    EXPECT_EQ(Le(t, 16, 2), 2u);
    EXPECT_EQ(t[18], 11);
    EXPECT_EQ(Le(t, 20, 2), 22u);
    EXPECT_EQ(Le(t, 24), 1002u);
    EXPECT_EQ(Le(t, 28), 22u);
    EXPECT_EQ(Le(t, 32), 1u);
    EXPECT_EQ(Le(t, 36, 3), c.next);
    for (u32 at = 48; at < 136; at += 4) {
      u32 want = 0xFFFFFFFFu;
      for (auto [o, v] : c.entries)
        if (o == at) want = v;
      EXPECT_EQ(Le(t, at), want) << at;
    }
    const u32 crc = Le(t, 44);
    std::fill(t.begin() + 44, t.begin() + 48, 0);
    EXPECT_EQ(crc, RefCrc(t));
    const auto map = h.Translation();
    for (auto [l, p] : c.maps) EXPECT_EQ(map[1][l], p) << l;
    EXPECT_EQ(map[0][1023], 1023u);
  }
}

TEST(FlashFxTeraScheme, SelectionNotesAndTheLimit) {
  {
    SchemeHarness h(kGeo);
    Make(h);
    EXPECT_EQ(h.as<BBMgr_Datalight_FlashFX_Tera>().m_ReservedAreaBlocks, 22u);
    std::vector<u32> sel = partcases::Range(0, 1003);
    sel.push_back(1023);
    EXPECT_EQ(partcases::Selected(h, 1024), sel);
    EXPECT_TRUE(
        h.host().log_contains("Please note the blocks from #1004 to #1023 of data file "
                              "will be truncated as this is bad block reserved area!\n"));
    EXPECT_TRUE(h.host().log_contains(
        "Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n"));
  }
  for (const auto& [allowed, ra] : {std::pair<u32, u32>{50, 52}, {1024, 22}}) {
    SchemeHarness h(kGeo);
    h.host().set_param("BB: max allowed", allowed);
    Make(h);
    EXPECT_EQ(h.as<BBMgr_Datalight_FlashFX_Tera>().m_ReservedAreaBlocks, ra);
  }
  {
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1000, .max_bad = 20});
    Make(h);
    EXPECT_TRUE(
        h.host().log_contains("WARNNING!!!!Only #1000 blocks had been supported by the "
                              "algo while this chips has #1024 blocks, Please note the "
                              "block#999th within your data file have to be empty, "
                              "otherwise this BBM CANNOT work properly!\n"));
  }
  {
    // No good block for the header above the limit (max 2: the header must lie above 1022).
    SchemeHarness h(kGeo);
    h.host().set_param("BB: max allowed", 2);
    Make(h);
    EXPECT_FALSE(h.Scan({{{}, {}, {1023}, {}}}));
    EXPECT_TRUE(h.host().log_contains("FAILED to found m_HeaderPhyBlockNext at dut2"));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
    h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
    EXPECT_TRUE(h.Scan({{{}, {}, {1023}, {}}}));
  }
  {
    // Max 3: replacements below 1021 would fall on blocks the image programs itself.
    SchemeHarness h(kGeo);
    h.host().set_param("BB: max allowed", 3);
    Make(h);
    EXPECT_FALSE(h.Scan({{{5, 6, 7}, {}, {}, {}}}));
    EXPECT_TRUE(
        h.host().log_contains("No free block in the reserved area for bad block 6 at dut0\n"));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x1, 0, 1}}));
    const auto map = h.Translation();
    EXPECT_EQ(map[0][5], 1021u);
    EXPECT_EQ(map[0][6], 0xFFFFFFFFu);
    EXPECT_EQ(map[0][7], 0xFFFFFFFFu);
  }
}

TEST(FlashFxTeraScheme, TablePagesMarksAndCodes) {
  // On a 16-bit bus the page is handed out with its byte pairs exchanged once more: the table
  // (exchanged when it was built) lands in its own order, the marks and codes exchanged.
  for (const bbmtest::Geometry& g :
       {kGeo,
        bbmtest::Geometry{
            .dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 2, .max_bad = 20},
        bbmtest::Geometry{.dev_blocks = 1024,
        .img_blocks = 1024,
        .pages_per_block = 2,
        .max_bad = 20,
        .main_words = 1024,
        .spare_words = 32,
        .bus_width = 16}}) {
    SchemeHarness h(g);
    Make(h);
    ASSERT_FALSE(h.Scan({}));
    const u32 main = g.main_words * g.word_bytes();
    const bbmtest::Devices dev = h.Program();
    std::vector<u8> p = dev[2].at({1023, 0});
    if (g.bus_width == 16) {
      EXPECT_EQ(std::string(p.begin(), p.begin() + 8), "dBBM5.00");
      for (size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
    }
    EXPECT_EQ(dev[2].at({1023, 1}), h.ImagePage(1023, 1));  // 136 / main = 0: page 0 only
    std::vector<u8> spare(p.begin() + main, p.end());
    // The image page's spare bytes, with the marks and the codes written over them.
    const std::vector<u8> image = h.ImagePage(1023, 0);
    std::vector<u8> want_spare(image.begin() + main, image.end());
    ASSERT_EQ(want_spare.size(), g.spare_words * g.word_bytes());
    if (main == 2048) {
      const u8 m[6] = {0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12};
      std::copy(m, m + 6, want_spare.begin());
      want_spare[44] = want_spare[45] = 0xC2;
    } else {
      const u8 m[6] = {0x42, 0x64, 0xD9, 0x12, 0x0F, 0xFF};
      std::copy(m, m + 6, want_spare.begin());
      want_spare[11] = want_spare[12] = 0xC2;
    }
    for (u32 j = 0; j < main / 512; ++j) {
      // Bits 0-2 and 12-14: the column parities of the odd and even bit positions; 3 + m and
      // 15 + m: the line parities of the bytes with index bit m set and clear.
      const auto hp = ecc_ref::hamming_parities(&p[512 * j], 512);
      u32 v = hp.cp[1] | hp.cp[3] << 1 | hp.cp[5] << 2 | hp.cp[0] << 12 | hp.cp[2] << 13 |
              hp.cp[4] << 14;
      for (u32 m = 0; m < 9; ++m)
        v |= u32{hp.lp[2 * m + 1]} << (3 + m) | u32{hp.lp[2 * m]} << (15 + m);
      for (u32 k = 0; k < 3; ++k) want_spare[8 + 3 * j + k] = static_cast<u8>(~(v >> (8 * k)));
    }
    EXPECT_EQ(spare, want_spare) << main;
    EXPECT_EQ(std::count(p.begin() + 136, p.begin() + main, 0xFF), static_cast<long>(main - 136));
  }
}

TEST(FlashFxTeraScheme, SettingErrors) {
  {
    SchemeHarness h(kGeo);
    h.ExpectError([&] { h.Create(kId); }, 545, "<<ECC store from>> missed, check Database !!!");
  }
  {
    SchemeHarness h(kGeo);
    h.host().set_param("ECC store from", 53);  // four codes end past the 64 spare bytes
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "ECC store from = 53: the codes of 4 sectors do not fit 64 spare bytes");
  }
  {
    SchemeHarness h({.dev_blocks = 20000,
                     .img_blocks = 20000,
                     .pages_per_block = 2,
                     .max_bad = 20,
                     .main_words = 2048,
                     .spare_words = 64});
    h.host().set_param("BB: max allowed", 16370);
    h.host().set_param("ECC store from", 8);
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "BB: max allowed = 16370 makes a table of 64 KiB or more");
  }
}

}  // namespace

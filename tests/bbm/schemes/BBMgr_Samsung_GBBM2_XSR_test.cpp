// Samsung GBBM2 XSR: the partition keys and area checks, replacements from both ends of the
// reserved area, the three control blocks, the five control pages with their spare bytes, and
// the pages served per page size (as they stand, doubled, composed with sector codes).
#include "bbm/schemes/BBMgr_Samsung_GBBM2_XSR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "platform/ose/ose.h"
#include "xsr_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using gbbmcases::Bytes;
using xsrcases::Partition;

constexpr u32 kXsr = 262;
// 1024 blocks; UBA from 10, unlocked area from 100, RBA 1000..1023: 990 image blocks.
const Geometry kDevice{.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 6, .max_bad = 8};
// In order: UBA start, start of the second (unlocked) partition, RBA start and RBA length. The
// last two must add up to the device size, here 1000 + 24 = 1024, because the scheme refuses an
// RBA that ends before or after the device end.
const gbbmcases::Areas kAreas{10, 100, 1000, 24};
// Each row is ID, attribute, start and length. The first row starts at 0, which matters: a list
// without such a row needs one more entry in the partition table.
const std::vector<Partition> kParts = {
    {1, 0, 0, 0x100}, {2, 0, 0x100, 0x300}, {3, 0, 0x400, 0x200}};

// The keys count from 1 while the vector counts from 0. An empty list writes only the start size
// key. With bytes = 1 the scheme takes Start and Length as bytes, with 0 as blocks.
void SetParts(SchemeHarness& h, const std::vector<Partition>& parts, u32 bytes = 0) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string n = "Partition " + std::to_string(i + 1) + " ";
    h.host().set_param(n + "ID", parts[i].id);
    h.host().set_param(n + "Attribute", parts[i].attribute);
    h.host().set_param(n + "Start", parts[i].start);
    h.host().set_param(n + "Length", parts[i].length);
  }
  h.host().set_param("Partition Table Format start size", bytes);
}

// The parameters must reach the host before the scheme is created, because creation reads them and
// raises the area and partition errors. Tests that expect such an error call h.Create themselves
// inside ExpectError.
void Create(SchemeHarness& h, const gbbmcases::Areas& a = kAreas,
            const std::vector<Partition>& parts = kParts) {
  gbbmcases::SetAreas(h, a);
  SetParts(h, parts);
  h.Create(kXsr);
}

// Compares whole log entries, so the column padding, the trailing blank and the newline of an
// expected line all count.
bool Logged(SchemeHarness& h, const std::string& line) {
  const auto& log = h.host().log();
  return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(XsrScheme, InitializeReadsPartitionsAndAreas) {
  SchemeHarness h(kDevice);
  Create(h);
  auto& x = h.as<BBMgr_Samsung_GBBM2_XSR>();
  EXPECT_TRUE(Logged(h, "Partition info number is 3 \n"));
  // Start and length are logged in hexadecimal: 0x400 shows as 400 and 0x200 as 200.
  EXPECT_TRUE(Logged(h,
                     "Last partition info = 3, ID =    3, Attribute =    0, Start =  400, "
                     "m_Length =  200, \n"));
  EXPECT_TRUE(Logged(h, "m_usRBAStartNo=1000, m_usRBABlkAmount=24"));
  EXPECT_EQ(x.m_partition_num, 3);
  EXPECT_EQ(x.m_blk_bad_max, 21u);  // three RBA blocks are the control blocks
  EXPECT_EQ(x.NumBlocksReadGet(), 990u);
  // The 990 image blocks plus the three control blocks, which take the logical numbers 990 to 992
  // right behind the image.
  EXPECT_EQ(x.NumBlocksProgGet(), 993u);
  EXPECT_EQ(h.BlockSelectLog(),
            (std::vector<std::string>{"1:990:1", "0:990:1", "1:991:1", "0:991:1", "1:992:1",
                                      "0:992:1", "done"}));
  // No partition at all: the last one shown as zeros, one table entry.
  SchemeHarness h0(kDevice);
  Create(h0, kAreas, {});
  EXPECT_TRUE(Logged(h0,
                     "Last partition info = 0, ID =    0, Attribute =    0, Start =    0, "
                     "m_Length =    0, \n"));
  EXPECT_EQ(h0.as<BBMgr_Samsung_GBBM2_XSR>().m_partition_num, 1);
  // An empty locked area and an RBA of exactly the three control blocks are accepted.
  SchemeHarness h3(kDevice);
  Create(h3, {10, 10, 1021, 3});
  EXPECT_EQ(h3.scheme().m_blk_bad_max, 0u);
}

TEST(XsrScheme, AreaAndPartitionErrors) {
  struct Row {
    gbbmcases::Areas a;
    u32 img;
    std::string text;
  };
  // Where a row breaks two rules, its text also fixes which check comes first. A UBA start of 1024
  // lies past the device and past the RBA start, and the device size is reported; 1001 puts the
  // UBA and the second partition into the RBA, and the UBA is reported. In the last row 10 + 24 =
  // 34 blocks are more than the 30 of the image.
  const Row rows[] = {
      {kAreas, 1025, "Image blks exceed device blks"},
      {{1024, 1024, 1000, 24}, 1024, "UBA area exceeds device size."},
      {{10, 100, 1000, 25}, 1024, "RBA area exceeds device size."},
      {{10, 100, 1000, 23}, 1024, "RBA area is not at the end of the device"},
      {{1001, 1001, 1000, 24}, 1024, "UBA start block is in RBA area."},
      {{10, 5, 1000, 24}, 1024, "Start of second partition is below UBA start"},
      {{10, 1000, 1000, 24}, 1024, "Start of second partition overlaps with RBA area"},
      // The replacement reserve and the image block count would wrap around.
      {{10, 100, 1022, 2},
       1024,
       "RBA area: Number of blocks = 2 leaves no room for the 3 control blocks"},
      {kAreas, 30, "Image blks fewer than UBA start plus RBA blks"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    Geometry g = kDevice;
    g.img_blocks = r.img;
    SchemeHarness h(g);
    gbbmcases::SetAreas(h, r.a);
    h.ExpectError([&] { h.Create(kXsr); }, 553, r.text);
  }
  // 31 partitions none of which starts at 0 would need a 32nd table entry.
  std::vector<Partition> parts;
  // The starts run from 0x10 to 0x1F0 and so never hit 0. The first test shows the same additional
  // entry with no partitions at all, where the count is 1.
  for (u32 i = 0; i < 31; ++i) parts.push_back({i, 0, 0x10 * (i + 1), 0x10});
  SchemeHarness h(kDevice);
  gbbmcases::SetAreas(h, kAreas);
  SetParts(h, parts);
  h.ExpectError([&] { h.Create(kXsr); }, 553,
                "Partition 1 Start .. Partition 31 Start: none is 0, the partition table needs "
                "32 entries and holds 31");
}

// Per socket: the bad blocks, the moved image blocks and the control blocks.
struct Case {
  std::vector<u32> bad;
  xsrcases::Socket s;
};
// The index of a case is the socket it is used on. Replacements for blocks from 100 up are taken
// upwards from behind the next block and listed in ubmp; those for lower blocks are taken
// downwards from below the lock block and listed in lbmp.
std::vector<Case> Cases() {
  Case full;
  // 21 bad blocks below the RBA: both runs fit and end on adjacent blocks (1012, 1013).
  for (u32 b = 11; b <= 20; ++b) full.bad.push_back(b);
  // 10 + 11 = 21 bad blocks, exactly the limit of 24 - 3, so together with the control blocks
  // every RBA block is in use.
  for (u32 b = 100; b <= 110; ++b) full.bad.push_back(b);
  full.s = {1000, 1001, 1023, {}, {}};
  // Block 11 goes to 1022 and block 20 to 1013; in the next loop block 100 goes to 1002 and block
  // 110 to 1012.
  for (u32 i = 0; i < 10; ++i) full.s.lbmp.push_back({11 + i, 1022 - i});
  for (u32 i = 0; i < 11; ++i) full.s.ubmp.push_back({100 + i, 1002 + i});
  // On socket 1 the bad block 1023 pushes the lock block to 1022 and the downward run to 1021. The
  // bad block 1005 lies in the RBA beyond the one block the upward run uses, so it appears in
  // neither map.
  return {
      {{}, {1000, 1001, 1023, {}, {}}},
      {{50, 200, 1005, 1023}, {1000, 1001, 1022, {{200, 1002}}, {{50, 1021}}}},
      // A bad RBA start moves the control blocks up; a block below the UBA takes a replacement.
      {{5, 1000}, {1001, 1002, 1023, {}, {{5, 1022}}}},
      full,
  };
}

// Image block i sits on device block 10 + i unless that block was replaced. Replacements of blocks
// below 10 are left out, since no image block lies there and b - 10 would wrap around.
std::vector<u32> Map(const xsrcases::Socket& s) {
  std::vector<u32> m(990);
  std::iota(m.begin(), m.end(), 10u);
  for (const auto& rows : {s.ubmp, s.lbmp})
    for (auto [b, repl] : rows)
      if (b >= 10) m[b - 10] = repl;
  // This order gives the logical numbers: 990 is the ulock block, 991 the next block and 992 the
  // lock block. The PageDataGet calls in the later tests rely on it.
  m.insert(m.end(), {s.ulock, s.next, s.lock});
  return m;
}

TEST(XsrScheme, LayoutPerSocket) {
  SchemeHarness h(kDevice);
  Create(h);
  const auto cases = Cases();
  SocketLists bad, map;
  for (u32 s = 0; s < 4; ++s) {
    bad[s] = cases[s].bad;
    map[s] = Map(cases[s].s);
  }
  h.ExpectLayout({bad, map, Layout::kError40});
  // Device block 50 is image block 50 - 10 = 40, and block 200 is image block 190.
  EXPECT_EQ(map[1][40], 1021u);
  EXPECT_EQ(map[1][190], 1002u);
}

TEST(XsrScheme, SmallPagesByteForByte) {
  SchemeHarness h(kDevice);
  Create(h);
  const auto cases = Cases();
  SocketLists bad;
  for (u32 s = 0; s < 4; ++s) bad[s] = cases[s].bad;
  ASSERT_FALSE(h.Scan(bad));
  const auto dev = h.Program();
  const xsrcases::Format f{512, 16, 512, 8, 6, 1024, kAreas};
  const Bytes blank(528, 0xFF);
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const xsrcases::Socket& x = cases[s].s;
    const xsrcases::Pages p = xsrcases::ControlPages(f, x, kParts);
    for (u32 page = 0; page < 6; ++page) {
      SCOPED_TRACE(page);
      // Each control page is written twice in a row, and the map fills the block from page 4 to
      // its end. The next block is programmed too, but with blank pages.
      EXPECT_EQ(dev[s].at({x.ulock, page}), page < 2 ? p.ulock : page < 4 ? blank : p.ubmp);
      EXPECT_EQ(dev[s].at({x.next, page}), blank);
      EXPECT_EQ(dev[s].at({x.lock, page}), page < 2 ? p.lock : page < 4 ? p.parti : p.lbmp);
    }
  }
  // The stated maps of socket 1 and the PARTI header.
  const Bytes& ubmp = dev[1].at({1000, 4});
  // A map entry is two 16-bit numbers, low byte first: the bad block, then its replacement counted
  // from the RBA start. Block 200 on 1002 gives C8 00 02 00, and block 50 on 1021 gives 32 00 15
  // 00, as 1021 - 1000 = 21.
  const Bytes& lbmp = dev[1].at({1022, 4});
  EXPECT_EQ(Bytes(ubmp.begin(), ubmp.begin() + 9),
            (Bytes{0xFE, 0xFC, 0x01, 0x00, 0xC8, 0x00, 0x02, 0x00, 0xFF}));
  EXPECT_EQ(Bytes(lbmp.begin(), lbmp.begin() + 9),
            (Bytes{0xFE, 0xFC, 0x00, 0x00, 0x32, 0x00, 0x15, 0x00, 0xFF}));
  const Bytes& parti = dev[0].at({1023, 2});
  EXPECT_EQ(Bytes(parti.begin(), parti.begin() + 16),
            (Bytes{0x50, 0x41, 0x52, 0x54, 0x49, 0, 0, 0, 0x00, 0x10, 0x01, 0x00, 3, 0, 0, 0}));
}

TEST(XsrScheme, RowAddressesAndStartsInBytes) {
  // 64 pages per block: the ULOCKPCH page carries row address 64000; Start and Length as bytes
  // become blocks of 64 x 512 bytes.
  SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 64});
  gbbmcases::SetAreas(h, kAreas);
  // One block is 64 x 512 = 0x8000 bytes, so 0x80000 becomes 16 blocks, 0x100000 becomes 32,
  // 0x180000 becomes 48 and 0x8000 becomes 1.
  SetParts(h, {{1, 0, 0, 0x80000}, {2, 0, 0x80000, 0x100000}, {3, 0, 0x180000, 0x8000}}, 1);
  h.Create(kXsr);
  // The control blocks are placed by the scan. With no bad blocks they are 1000, 1001 and 1023,
  // which the pages below carry.
  ASSERT_FALSE(h.Scan({}));
  ImagePageInfo w = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  h.scheme().PageDataGet(990, 0, mode, data, w);
  // E9 03 is 1001, the number of the next block, low byte first.
  EXPECT_EQ(Bytes(data[0], data[0] + 20),
            (Bytes{0x55, 0x4C, 0x4F, 0x43, 0x4B, 0x50, 0x43, 0x48, 0x01, 0x00,
                   0xE9, 0x03, 0,    0,    0,    0,    0,    0,    0,    0}));
  // The row address is block 1000 x 64 pages = 64000 = 0xFA00, stored as 00 FA 00. Bytes 518 to
  // 520 are compared with themselves, so this check says nothing about them.
  EXPECT_EQ(Bytes(data[0] + 512, data[0] + 528),
            (Bytes{0x00, 0xFA, 0x00, 0xFE, 0xFF, 0xFF, data[0][518], data[0][519], data[0][520],
                   0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  h.scheme().PageDataGet(992, 2, mode, data, w);
  const xsrcases::Format f{512, 16, 512, 8, 64, 1024, kAreas};
  const std::vector<Partition> blocks = {{1, 0, 0, 16}, {2, 0, 16, 32}, {3, 0, 48, 1}};
  EXPECT_EQ(Bytes(data[0], data[0] + 528),
            xsrcases::ControlPages(f, {1000, 1001, 1023, {}, {}}, blocks).parti);
}

TEST(XsrScheme, SixteenBitPagesDoubledAndExchanged) {
  Geometry g = kDevice;
  g.bus_width = 16;
  SchemeHarness h(g);
  Create(h);
  const auto cases = Cases();
  ASSERT_FALSE(h.Scan({cases[0].bad, cases[1].bad, cases[2].bad, cases[3].bad}));
  const auto dev = h.Program();
  // The sizes are in bytes: 512 words of 16 bits make 1024 main bytes, and 16 spare words make 32.
  const xsrcases::Format f{1024, 32, 512, 16, 6, 1024, kAreas};
  const Bytes blank(1056, 0xFF);
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const xsrcases::Socket& x = cases[s].s;
    const xsrcases::Pages p = xsrcases::ControlPages(f, x, kParts);
    // One doubled page takes the place of a pair of small pages, so the partition page moves from
    // page 2 to page 1 and the maps from page 4 to page 2.
    const Bytes ulock[6] = {xsrcases::Doubled(p.ulock), blank, xsrcases::Doubled(p.ubmp),
                            xsrcases::Doubled(p.ubmp),  blank, blank};
    const Bytes lock[6] = {xsrcases::Doubled(p.lock),
                           xsrcases::Doubled(p.parti),
                           xsrcases::Doubled(p.lbmp),
                           xsrcases::Doubled(p.lbmp),
                           blank,
                           blank};
    for (u32 page = 0; page < 6; ++page) {
      SCOPED_TRACE(page);
      EXPECT_EQ(dev[s].at({x.ulock, page}), ulock[page]);
      EXPECT_EQ(dev[s].at({x.lock, page}), lock[page]);
    }
  }
  // The marker starts 55 4C 4F 43 on an 8-bit device; here the two bytes of each word are
  // exchanged.
  EXPECT_EQ(Bytes(dev[0].at({1000, 0}).begin(), dev[0].at({1000, 0}).begin() + 4),
            (Bytes{0x4C, 0x55, 0x43, 0x4F}));
  // Page 4 goes out once for all sockets, page 1 per socket.
  ImagePageInfo w = h.Window();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  h.scheme().PageDataGet(990, 4, mode, data, w);
  EXPECT_EQ(mode, BadBlockMgr::common);
  // Page 1 of this block is blank on all sockets and is still handed out per socket.
  h.scheme().PageDataGet(990, 1, mode, data, w);
  EXPECT_EQ(mode, BadBlockMgr::per_socket);
}

TEST(XsrScheme, LargePagesComposedWithSectorCodes) {
  SchemeHarness h(gbbmcases::gbbm2::kLarge);
  // The RBA is 52 to 63. On socket 1 block 30 lies above the limit of 20 and goes up to 54, while
  // block 5 goes down to 62.
  const gbbmcases::Areas a{2, 20, 52, 12};
  Create(h, a);
  ASSERT_FALSE(h.Scan({{{}, {5, 30}, {52}, {63}}}));
  const auto dev = h.Program();
  const xsrcases::Format f{2048, 64, 1024, 16, 4, 64, a};
  const xsrcases::Socket sockets[4] = {{52, 53, 63, {}, {}},
                                       {52, 53, 63, {{30, 54}}, {{5, 62}}},
                                       {53, 54, 63, {}, {}},
                                       {52, 53, 62, {}, {}}};
  const Bytes blank(2112, 0xFF);
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const xsrcases::Socket& x = sockets[s];
    const xsrcases::Pages p = xsrcases::ControlPages(f, x, kParts);
    for (u32 page = 0; page < 4; ++page) {
      SCOPED_TRACE(page);
      EXPECT_EQ(dev[s].at({x.ulock, page}), page < 2 ? xsrcases::LargeServed(p, 0, page) : blank);
      EXPECT_EQ(dev[s].at({x.next, page}), blank);
      EXPECT_EQ(dev[s].at({x.lock, page}), page < 2 ? xsrcases::LargeServed(p, 2, page) : blank);
    }
  }
  // The marker sector's code in segments 2 and 3 of page 0.
  const Bytes& p0 = dev[0].at({52, 0});
  // The spare area starts at 2048 with 16 bytes per segment, so + 32 reaches segment 2 and + 8 its
  // bytes 8 to 11.
  EXPECT_EQ(Bytes(p0.begin() + 2048 + 32 + 8, p0.begin() + 2048 + 32 + 12),
            (Bytes{0xFF, 0xFF, 0xFF, 0x30}));
}

TEST(XsrScheme, MapsTooLargeAndUnsupportedPages) {
  {
    // 128 bad blocks do not fit a map page: the socket fails, the host's stop is honoured.
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .pages_per_block = 2});
    // The RBA leaves 224 - 3 = 221 replacements, enough for 128 bad blocks, so only the size of
    // the map page can fail the socket. Blocks 200 to 327 all lie above 100 and so share one map.
    Create(h, {10, 100, 800, 224});
    std::vector<u32> many;
    for (u32 b = 200; b < 328; ++b) many.push_back(b);
    h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
    EXPECT_TRUE(h.Scan({{{}, many, {}, {}}}));
    EXPECT_TRUE(Logged(h, "Map table is too small for 128 blocks on DUT2 \n"));
  }
  {
    Geometry g = kDevice;
    g.main_words = 2048;
    g.spare_words = 64;
    SchemeHarness h(g);
    Create(h);
    ASSERT_FALSE(h.Scan({}));
    ImagePageInfo w = h.Window();
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
    u8* data[4] = {};
    // This page size passes creation and the scan; the error comes only when a control page is
    // asked for.
    h.ExpectError([&] { h.scheme().PageDataGet(990, 0, mode, data, w); }, 552,
                  "Under development.");
  }
  {
    // A 1024-word page of 8-bit words cannot hold the composed pages.
    Geometry g = kDevice;
    // With 16-bit words the same geometry has 2048 + 64 bytes and is accepted. With 8-bit words it
    // is refused at creation already.
    g.main_words = 1024;
    g.spare_words = 32;
    SchemeHarness h(g);
    gbbmcases::SetAreas(h, kAreas);
    h.ExpectError([&] { h.Create(kXsr); }, 553,
                  "A page of 1024 main and 32 spare bytes does not hold the large page "
                  "composition (2048 main and 64 spare bytes)");
  }
}

}  // namespace

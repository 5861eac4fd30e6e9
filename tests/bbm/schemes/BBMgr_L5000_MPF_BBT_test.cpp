// L5000 Multiple Partition style: the QMP template under the SMP keys, the refusal of four bad
// blocks in a row, and the table area in the highest good block of the last four: a signature
// page and each socket's table page, every sector with its BCH parity.
#include "bbm/schemes/BBMgr_L5000_MPF_BBT.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "l5000_pages.h"
#include "qmp_cases.h"

namespace {

using bbmtest::SchemeHarness;
using l5000::RefTablePage;
using l5000::SignaturePage;
using qmpcases::Part;

constexpr u32 kId = 117;
constexpr const char* kPrefix = "SMP Partition";
// Four pages per block leave pages 2 and 3 behind the signature and the table, so a test can see
// that the rest of the table block still comes from the image.
const bbmtest::Geometry kLarge{.dev_blocks = 64,
                               .img_blocks = 64,
                               .pages_per_block = 4,
                               .max_bad = 8,
                               .main_words = 2048,
                               .spare_words = 64};

// Works on its own copy and exchanges the two bytes of each pair; an odd last byte would stay in
// place. Applying it twice gives the input back, which is why a page swapped twice by the scheme
// would show up as unswapped.
std::vector<u8> Swapped(std::vector<u8> p) {
  for (size_t i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
  return p;
}

// The page the scheme hands out for (block, page) on socket s, and the mode.
std::pair<std::vector<u8>, BadBlockMgr::DATA_MODE_E> Served(SchemeHarness& h, u32 block, u32 page,
                                                            u32 s) {
  // The mode has to be read after PageDataGet, which decides it: a common page is taken from entry
  // 0 for every socket, a per-socket page from entry s. The bytes are copied out, so a page kept
  // by a test does not change with a later call.
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
  u8* data[4] = {};
  ImagePageInfo info = h.Window();
  h.scheme().PageDataGet(block, page, mode, data, info);
  const u8* d = data[mode == BadBlockMgr::common ? 0 : s];
  return {std::vector<u8>(d, d + h.geometry().page_bytes()), mode};
}

TEST(L5000Scheme, TheTableAreaOnEverySocket) {
  SchemeHarness h(kLarge);
  // Both windows end below block 60, so no bad block can push partition data into the last four
  // blocks, where the table goes.
  const std::vector<Part> parts = {{0, 29, 20}, {30, 57, 20}};
  qmpcases::SetQmp(h, parts, 16, kPrefix);
  h.Create(kId);
  // The table block: 63; 62 behind a bad 63; 60 behind 61 to 63; 63 with bad blocks lower down.
  const bbmtest::SocketLists bad = {{{}, {1, 10, 63}, {31, 61, 62, 63}, {5, 6, 7, 40, 59}}};
  ASSERT_FALSE(h.Scan(bad));
  const u32 table[4] = {63, 62, 60, 63};
  const auto map = h.Translation();
  const auto want = partcases::ExpectedMaps(64, parts, bad);
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    // The partition walk gives the expected map for the image blocks, and only entry 63 is
    // replaced. Image block 63 stands for the table on every socket, wherever it lands: on socket
    // 2 the blocks 63, 62 and 61 are bad, so it maps to 60.
    std::vector<u32> m = want[s];
    m[63] = table[s];
    EXPECT_EQ(map[s], m);
  }
  EXPECT_TRUE(h.host().socket_fails().empty()) << h.host().log().back();
  const bbmtest::Devices dev = h.Program();  // strict: nothing into a bad block or twice
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(dev[s].at({table[s], 0}), SignaturePage());
    EXPECT_EQ(dev[s].at({table[s], 1}), RefTablePage(bad[s]));
    // Only pages 0 and 1 are replaced; page 2 of the table block still holds the image's data for
    // block 63.
    EXPECT_EQ(dev[s].at({table[s], 2}), h.ImagePage(63, 2));
  }
  // The signature is the same for all sockets and the table is not, hence the two modes.
  // PageDataGet goes by the image block: 63 gives the table pages even where a socket keeps them
  // in 62 or 60, and image block 62 stays plain data.
  EXPECT_EQ(Served(h, 63, 0, 0).second, BadBlockMgr::common);
  EXPECT_EQ(Served(h, 63, 1, 0).second, BadBlockMgr::per_socket);
  EXPECT_EQ(Served(h, 63, 2, 0).second, BadBlockMgr::common);
  EXPECT_EQ(Served(h, 62, 1, 0).first, h.ImagePage(62, 1));
}

TEST(L5000Scheme, TheTablePageCoversBlocks0To1023) {
  SchemeHarness h({.dev_blocks = 1024,
                   .img_blocks = 1024,
                   .pages_per_block = 2,
                   .max_bad = 20,
                   .main_words = 2048,
                   .spare_words = 64});
  qmpcases::SetQmp(h, {{0, 99, 10}}, 16, kPrefix);
  h.Create(kId);
  // Before the scan: the mark and the tail's parity only.
  std::vector<u8> fresh(2112, 0xFF);
  // The four sectors of the table fill bytes 0 to 2075, so this mark lies in the tail behind them,
  // and the seven parity bytes at 2105 close the page at 2112.
  std::fill(fresh.begin() + 2084, fresh.begin() + 2086, 0xBB);
  std::fill(fresh.begin() + 2086, fresh.begin() + 2088, 0xAC);
  const std::vector<u8> tail = {0x80, 0x1E, 0x86, 0xEC, 0x1F, 0x84, 0x90};
  std::copy(tail.begin(), tail.end(), fresh.begin() + 2105);
  EXPECT_EQ(Served(h, 1023, 1, 2).first, fresh);
  const std::vector<u32> bad = {0, 255, 256, 1023};
  ASSERT_FALSE(h.Scan({{bad, {}, {}, {}}}));
  const std::vector<u8> page = Served(h, 1023, 1, 0).first;
  EXPECT_EQ(page, RefTablePage(bad));
  // A sector is 512 bytes of table and 7 of parity, with two bytes for each of its 256 blocks.
  // Block b is marked at 519 * (b / 256) + 2 * (b % 256) + 1: block 255 at 511, block 256 at 519 +
  // 1 = 520, block 1023 at 3 * 519 + 511 = 2068. The count below shows that no other block is
  // marked.
  for (u32 at : {1u, 511u, 520u, 2068u}) EXPECT_EQ(page[at], 0x3F) << at;
  EXPECT_EQ(std::count(page.begin(), page.begin() + 2076, 0x3F), 4);
  EXPECT_EQ(h.Translation()[0][1023], 1022u);
  EXPECT_EQ(h.Translation()[1][1023], 1023u);
}

TEST(L5000Scheme, RunsOfBadBlocksAndTheTableBlockWalk) {
  // `straight` and `no_block` count the messages expected for the run check and for the table
  // block walk. Each message also leaves one socket failure record, so the records must number
  // their sum.
  struct Case {
    const char* what;
    std::vector<u32> bad;
    u32 table;
    int straight, no_block;
  };
  // A run is reported once even if it is longer than four, as with 59 to 63. There the walk has to
  // leave the last four blocks and ends at 58, two below block 60, and its message is expected
  // twice. The scan still goes on, because the host does not ask for a stop.
  const std::vector<Case> cases = {
      {"four in a row", {10, 11, 12, 13}, 63, 1, 0},
      {"four in a row after others", {2, 10, 11, 12, 13, 20}, 63, 1, 0},
      {"three and a gap", {10, 11, 12, 14}, 63, 0, 0},
      {"the last two", {62, 63}, 61, 0, 0},
      {"the last five", {59, 60, 61, 62, 63}, 58, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(
        {.dev_blocks = 64, .img_blocks = 64, .max_bad = 8, .main_words = 2048, .spare_words = 64});
    qmpcases::SetQmp(h, {{0, 29, 10}}, 16, kPrefix);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({{{}, c.bad, {}, {}}}));
    EXPECT_EQ(h.Translation()[1][63], c.table);
    const auto& log = h.host().log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "There are 4 bad blocks straight on SKT 3 \n"),
              c.straight);
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "There is no block for the bad block table on SKT 3. \n"),
              c.no_block);
    EXPECT_EQ(h.host().socket_fails(),
              std::vector<host::SocketFailRecord>(c.straight + c.no_block,
                                                  {AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}));
  }
  // A stop at the run check: no socket is mapped. A stop at the table block: the scan fails.
  for (const std::vector<u32>& bad : {std::vector<u32>{10, 11, 12, 13}, {59, 60, 61, 62, 63}}) {
    SchemeHarness h(
        {.dev_blocks = 64, .img_blocks = 64, .max_bad = 8, .main_words = 2048, .spare_words = 64});
    qmpcases::SetQmp(h, {{0, 29, 10}}, 16, kPrefix);
    h.Create(kId);
    h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
    EXPECT_TRUE(h.Scan({{{}, {}, bad, {}}}));
    // Socket 0 has no bad blocks and would map without trouble, yet its entries stay unset: the
    // run on socket 2 has to be found before the first socket is mapped.
    if (bad[0] == 10) {
      EXPECT_EQ(h.Translation()[0][0], partcases::kNone);
    }
  }
}

// One partition over the whole device, socket 1 with bad blocks: a table block that the walk
// also maps image data to fails the socket instead of losing those data.
TEST(L5000Scheme, TheTableBlockNeverTakesPartitionData) {
  // `length` image blocks start at block 0, so the last one is length - 1, and each bad block
  // below it moves it up by one.
  struct Case {
    const char* what;
    u32 length;
    std::vector<u32> bad;
    u32 table;
    bool fails;
  };
  // With length 62 and no bad block among the data, image block 61 stays at 61, just below the
  // table in 62. With length 61 the last image block is 60, which bad block 10 moves to 61, so
  // that fits too.
  const std::vector<Case> cases = {
      // Image block 61 goes to 62 past bad 10, and the table to 62 below bad 63.
      {"data pushed onto the table block", 62, {10, 63}, 62, true},
      {"data below the table block", 62, {63}, 62, false},
      {"data pushed up to below the table block", 61, {10, 63}, 62, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeHarness h(
        {.dev_blocks = 64, .img_blocks = 64, .max_bad = 8, .main_words = 2048, .spare_words = 64});
    qmpcases::SetQmp(h, {{0, 63, c.length}}, 16, kPrefix);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({{{}, c.bad, {}, {}}}));
    EXPECT_EQ(h.Translation()[1][63], c.table);
    const auto& log = h.host().log();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "No good block for the bad block table above the partitions on SKT 3. \n"),
              c.fails ? 1 : 0);
    EXPECT_EQ(h.host().socket_fails(),
              std::vector<host::SocketFailRecord>(c.fails ? 1 : 0,
                                                  {AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}));
    const bbmtest::Devices dev = h.Program();  // strict: nothing into a bad block or twice
    // A failed socket is left out of programming altogether, while the scan goes on for the
    // others. Its map still names the table block, so the map alone does not tell that the socket
    // failed.
    EXPECT_EQ(dev[1].empty(), c.fails);
    if (!c.fails) {
      EXPECT_EQ(dev[1].at({c.table, 1}), RefTablePage(c.bad));
    }
  }
  // The host's stop answer ends the power-up.
  SchemeHarness h(
      {.dev_blocks = 64, .img_blocks = 64, .max_bad = 8, .main_words = 2048, .spare_words = 64});
  qmpcases::SetQmp(h, {{0, 63, 62}}, 16, kPrefix);
  h.Create(kId);
  h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  EXPECT_TRUE(h.Scan({{{}, {10, 63}, {}, {}}}));
}

TEST(L5000Scheme, SixteenBitDevicesSwapThePagesOnce) {
  SchemeHarness h({.dev_blocks = 64,
                   .img_blocks = 64,
                   .max_bad = 8,
                   .main_words = 1024,
                   .spare_words = 32,
                   .bus_width = 16});
  qmpcases::SetQmp(h, {{0, 29, 10}}, 16, kPrefix);
  h.Create(kId);
  ASSERT_FALSE(h.Scan({{{}, {3, 63}, {}, {}}}));
  // The reference pages are built in byte order, and on the 16-bit bus the scheme must hand them
  // out with the bytes of each word exchanged. The table is asked for on socket 1, whose bad block
  // 63 puts it in 62.
  EXPECT_EQ(Served(h, 63, 0, 0).first, Swapped(SignaturePage()));
  EXPECT_EQ(Served(h, 63, 1, 1).first, Swapped(RefTablePage({3, 63})));
  // A second Initialize on the same object must build the pages afresh: swapping the ones already
  // swapped would bring back the plain byte order and fail the same comparisons.
  h.scheme().Initialize();
  ASSERT_FALSE(h.Scan({{{}, {3, 63}, {}, {}}}));
  EXPECT_EQ(Served(h, 63, 0, 0).first, Swapped(SignaturePage()));
  EXPECT_EQ(Served(h, 63, 1, 1).first, Swapped(RefTablePage({3, 63})));
}

TEST(L5000Scheme, SelectionKeysMarksAndGeometry) {
  {
    SchemeHarness h(kLarge);
    qmpcases::SetQmp(h, {{0, 29, 20}, {30, 57, 20}}, 16, kPrefix);
    h.Create(kId);
    // Only the blocks that hold partition data are selected, 20 from each window start, not the
    // whole windows; block 63 is added for the table.
    std::vector<u32> sel = partcases::Range(0, 19);
    for (u32 b : partcases::Range(30, 49)) sel.push_back(b);
    sel.push_back(63);
    EXPECT_EQ(partcases::Selected(h, 64), sel);
    const auto& log = h.BlockSelectLog();
    // Without two entries the iterators below would start before the log's beginning, so the test
    // has to stop here.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"1:63:1", "done"}));
  }
  // The end value may equal the device size, 64, but not pass it. For the data it is start +
  // length that counts, and it may be 63 at most: 2 + 61 passes, 2 + 62 takes block 63 and is
  // refused. The end plays no part in this, so the window from 58 back to 56 is refused for 58 + 6
  // = 64. The missing key belongs to partition 3, although the case sets up only partition 1.
  for (const qmpcases::KeyCase& c :
       {qmpcases::KeyCase{"missing",
                          {{2, 20, 15}},
                          [](SchemeHarness& h) { h.host().clear_param("SMP Partition 3 Length"); },
                          "Missing parameter: SMP Partition 3 Length"},
        qmpcases::KeyCase{"end on the device end", {{2, 64, 15}}, nullptr, ""},
        qmpcases::KeyCase{"end past the device",
                          {{2, 65, 15}},
                          nullptr,
                          "Partition End Address exceeds device size."},
        qmpcases::KeyCase{"overlap accepted", {{2, 20, 15}, {10, 30, 5}}, nullptr, ""},
        // Image block 63's first pages are the table area's on every socket: data there would
        // be replaced. A window up to the device end whose data stop below it is taken.
        qmpcases::KeyCase{"data below the table block", {{2, 64, 61}}, nullptr, ""},
        qmpcases::KeyCase{"data on the table block",
                          {{0, 63, 64}},
                          nullptr,
                          "SMP Partition 1 Length = 64 with SMP Partition 1 Start = 0 reaches "
                          "block 63, which the bad block tables take"},
        qmpcases::KeyCase{"data on the table block from the device end",
                          {{2, 64, 62}},
                          nullptr,
                          "SMP Partition 1 Length = 62 with SMP Partition 1 Start = 2 reaches "
                          "block 63, which the bad block tables take"},
        qmpcases::KeyCase{"data on the table block from a backwards window",
                          {{0, 29, 10}, {58, 56, 6}},
                          nullptr,
                          "SMP Partition 2 Length = 6 with SMP Partition 2 Start = 58 reaches "
                          "block 63, which the bad block tables take"}})
    qmpcases::ExpectKeyCase(c, kId, kLarge, 16, kPrefix);
  // The record at offset 9 is expected only when the valid flag is 1; the one at position 0 is
  // there either way.
  qmpcases::ExpectMarkLists(kId,
                            {{"x8 offset 9", 2048, 64, 8, 1, 9, 0, {{0, 3}, {9, 3}}},
                             {"x8 not valid", 2048, 64, 8, 0, 9, 0, {{0, 3}}}},
                            std::nullopt, 16, kPrefix);
  // The table page has room for 4 * 256 = 1024 blocks, so a device of 1024 is the largest taken,
  // as tested above, and 2048 is refused at creation. No partition is set, so each refusal comes
  // from the geometry alone.
  for (const auto& [g, text] : std::vector<std::pair<bbmtest::Geometry, std::string>>{
           {{.dev_blocks = 64, .img_blocks = 64}, "Page Size is not supported"},
           {{.dev_blocks = 64, .img_blocks = 64, .main_words = 4096, .spare_words = 128},
            "Page Size is not supported"},
           {{.dev_blocks = 2048, .img_blocks = 2048, .main_words = 2048, .spare_words = 64},
            "Device of 2048 blocks is not supported: the table lists 1024 blocks"}}) {
    SchemeHarness h(g);
    qmpcases::SetQmp(h, {}, 16, kPrefix);
    h.ExpectError([&] { h.Create(kId); }, 553, text);
  }
}

}  // namespace

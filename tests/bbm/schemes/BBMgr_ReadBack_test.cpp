// "BBM_ReadBack" (ID 140): the read window and its fallbacks, chip blocks read in place or moved
// to image block 0, bad blocks withheld on every socket, the optional one-code mark record, and
// the notice lines.
#include "bbm/schemes/BBMgr_ReadBack.h"

#include <gtest/gtest.h>

#include "platform/ose/ose.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbmtest::SchemeHarness;

// Drives the scheme through a harness whose host holds the named parameters. Those must be set
// before Create, which settles the window and the mark record or raises the error. Scan then hands
// in one bad block list per socket, and page reads or translations show what the scheme made of
// both. Devices filled with their own block and page numbers let a read buffer tell which chip
// block each image block came from.
constexpr u32 kReadBack = 140;
// 1024 blocks of two small pages, a 2048-block image.
const bbmtest::Geometry kGeo{.dev_blocks = 1024,
                             .img_blocks = 2048,
                             .pages_per_block = 2,
                             .max_bad = 20,
                             .main_words = 16,
                             .spare_words = 4};

// start is a chip block number and count runs on from it; move says whether those blocks appear
// from image block 0 on or keep their chip numbers.
struct Window {
  u32 start, count;
  bool move;
};

// Reads the scheme's own fields, so h must have created it first; the values are those left after
// the fallbacks, not the raw parameters.
Window WindowOf(SchemeHarness& h) {
  const auto& x = h.as<BBMgr_ReadBack>();
  return {x.m_read_start, x.m_read_count, x.m_move_blocks};
}

TEST(ReadBackScheme, WindowParametersAndTheirFallbacks) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, u32>> params;
    u32 start, count;
    bool move;
    // With move the algorithm is asked for count blocks only. In place it still runs over all
    // 1024, because image numbers equal chip numbers there and the window is cut out while
    // reading.
    u32 prog;  // NumBlocksProgGet
  };
  // A start past the device falls back to 0, and a total that is missing, 0 or too long becomes
  // 1024 - start: from 1000 with 30 blocks, 1030 is past the end, so 24 remain. The totals near
  // 2^32 guard the way that limit is checked: 10 + 0xFFFFFFF8 wraps to 2 in 32 bits and would look
  // in range, yet the count has to be 1014.
  const std::vector<Case> cases = {
      {"none", {}, 0, 1024, false, 1024},
      {"from 100, 50 blocks",
       {{"BBM RB: Read Chip Blocks From", 100}, {"BBM RB: Total Read Blocks", 50}},
       100,
       50,
       false,
       1024},
      {"moved",
       {{"BBM RB: Move Read Blocks", 1},
        {"BBM RB: Read Chip Blocks From", 100},
        {"BBM RB: Total Read Blocks", 50}},
       100,
       50,
       true,
       50},
      {"moved, total 0",
       {{"BBM RB: Move Read Blocks", 1},
        {"BBM RB: Read Chip Blocks From", 100},
        {"BBM RB: Total Read Blocks", 0}},
       100,
       924,
       true,
       924},
      {"moved from near the end, no total: the window stops at the device's end",
       {{"BBM RB: Move Read Blocks", 1}, {"BBM RB: Read Chip Blocks From", 1000}},
       1000,
       24,
       true,
       24},
      {"from past the device", {{"BBM RB: Read Chip Blocks From", 2000}}, 0, 1024, false, 1024},
      {"total past the window",
       {{"BBM RB: Read Chip Blocks From", 1000}, {"BBM RB: Total Read Blocks", 30}},
       1000,
       24,
       false,
       1024},
      {"total near 2^32",
       {{"BBM RB: Read Chip Blocks From", 10}, {"BBM RB: Total Read Blocks", 0xFFFFFFF8u}},
       10,
       1014,
       false,
       1024},
      {"moved, total near 2^32",
       {{"BBM RB: Move Read Blocks", 1},
        {"BBM RB: Read Chip Blocks From", 10},
        {"BBM RB: Total Read Blocks", 0xFFFFFFF8u}},
       10,
       1014,
       true,
       1014},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new harness for each case keeps one case's parameters from reaching the next, where an
    // unset parameter must mean the default.
    SchemeHarness h(kGeo);
    for (const auto& [name, v] : c.params) h.host().set_param(name, v);
    BadBlockMgr& x = h.Create(kReadBack);
    const Window w = WindowOf(h);
    EXPECT_EQ(w.start, c.start);
    EXPECT_EQ(w.count, c.count);
    EXPECT_EQ(w.move, c.move);
    EXPECT_EQ(x.NumBlocksProgGet(), c.prog);
    EXPECT_EQ(x.NumBlocksReadGet(), c.prog);
    EXPECT_FALSE(x.HasSpecialBBmark());
    // Every block the algorithm asks for is read from a chip block of the device.
    for (u32 b = 0; b < c.prog; ++b) {
      // Moved from 1000, the last block asked for is 23 and comes from chip block 1023. In place,
      // blocks outside the window are translated as well and must also stay below 1024.
      u32 phys[4] = {};
      x.BlockNumTranslate(b, phys);
      ASSERT_LT(phys[0], kGeo.dev_blocks) << "image block " << b;
    }
  }
}

TEST(ReadBackScheme, NoticeLines) {
  SchemeHarness h(kGeo);
  h.host().set_param("BBM RB: Read Bad Blocks", 1);
  h.host().set_param("BBM RB: Move Read Blocks", 1);
  h.host().set_param("BBM RB: Read Chip Blocks From", 100);
  h.host().set_param("BBM RB: Total Read Blocks", 50);
  h.Create(kReadBack);
  const std::string bang(58, '!');
  // The whole log is compared, so the order and every line break count. The last block is 100 + 50
  // - 1 = 149, and the moved blocks end at 50 - 1 = 49.
  const std::vector<std::string> want = {
      "BBMgr_ReadBack::Initialize()\n",
      "\n" + bang + "\n",
      "This BBM can only be used for 'Load Master' or 'Read Job'\n",
      "If you machine get dead while read or verify, Please ask Quillmark Algo Engineer\n",
      "wether the algo had handled the NULL return of data_p of PageDataGet() and "
      "PageDataGetRead() properly\n",
      "\nAnd, it's prefered to close the 'partial download' feature\n",
      bang + "\n\n",
      "\nAccording the default settings and/or the special feature settings, \n",
      "This BBM will work as below information: \n",
      "As enabled to read the bad block, Please pay attention to the below settings:\n",
      "___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware ECC';\n",
      "___2nd, Verify may have errors because of the error-bits;\n\n",
      "Only blocks #100th ~ #149th of the chip will be read and other location of the image file "
      "is meaningless\n",
      "#100th ~ #149th blocks of the chip will located from 0th ~ #49th blocks of the image "
      "file.\n",
      "\nPlease Note that this BBM may automatically adjust some parameters if you settings had "
      "been over range!\n",
  };
  // After the registry's line naming the scheme.
  ASSERT_EQ(h.host().log().size(), want.size() + 1);
  EXPECT_EQ(std::vector<std::string>(h.host().log().begin() + 1, h.host().log().end()), want);
}

// Devices whose every page holds its own block and page number in its first bytes.
bbmtest::Devices NumberedDevices(const SchemeHarness& h) {
  // The loop bounds repeat kGeo's 1024 blocks and two pages, so these devices suit only harnesses
  // of that geometry.
  bbmtest::Devices d;
  const u32 pb = h.geometry().page_bytes();
  for (u32 s = 0; s < 4; ++s)
    for (u32 b = 0; b < 1024; ++b)
      for (u32 p = 0; p < 2; ++p) {
        // Bytes from 5 on keep the socket's fill value. Block numbers below 1024 leave bytes 2 and
        // 3 at zero, so no page here is all 0xFF and such a page in a read buffer did not come
        // from a device.
        std::vector<u8> page(pb, static_cast<u8>(0x10 * s));
        store_le32(page.data(), b);
        page[4] = static_cast<u8>(p);
        d[s][{b, p}] = page;
      }
  return d;
}

// The factor 2 is kGeo's pages per block: page 1 of image block 105 is page 211 of the buffer.
u32 BlockIn(const std::vector<u8>& window, u32 pb, u32 imageBlock, u32 page) {
  return load_le32(window.data() + (std::size_t{imageBlock} * 2 + page) * pb);
}

TEST(ReadBackScheme, ReadsTheWindowInPlaceOrMovedAndWithholdsBadBlocks) {
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "moved" : "in place");
    SchemeHarness h(kGeo);
    h.host().set_param("BBM RB: Move Read Blocks", move ? 1 : 0);
    h.host().set_param("BBM RB: Read Chip Blocks From", 100);
    h.host().set_param("BBM RB: Total Read Blocks", 50);
    h.Create(kReadBack);
    // Chip block 105 bad on socket 2 only: withheld for every socket, translated to 0 there.
    ASSERT_FALSE(h.Scan({{{}, {}, {105}, {}}}));
    const auto devices = NumberedDevices(h);
    const u32 pb = h.geometry().page_bytes();
    const u32 first = move ? 0 : 100;  // image block of chip block 100
    // The console text outlives a harness, so it is cleared to keep the in-place run's lines out
    // of the moved run's searches.
    ose::console_clear();
    const std::vector<u8> window = h.ReadBack(1, devices);
    for (u32 k = 0; k < 50; ++k) {
      // Chip block 105 is the withheld one and is checked on its own below.
      if (k == 5) continue;
      // Page 1 is used because its page byte differs from page 0's, so a read that ignored the
      // page number would show up.
      EXPECT_EQ(BlockIn(window, pb, first + k, 1), 100 + k) << k;
      EXPECT_EQ(window[(std::size_t{first + k} * 2 + 1) * pb + 4], 1) << k;
    }
    const std::vector<u8> untouched(pb, 0xFF);
    auto page = [&](u32 b, u32 p) {
      return std::vector<u8>(window.begin() + std::ptrdiff_t{(b * 2 + p) * pb},
                             window.begin() + std::ptrdiff_t{(b * 2 + p + 1) * pb});
    };
    EXPECT_EQ(page(first + 5, 0), untouched);
    // Image block first + 50 is the first one behind the window; with block 99 in place, both
    // edges are covered.
    EXPECT_EQ(page(first + 50, 0), untouched);
    if (!move) {
      EXPECT_EQ(page(99, 1), untouched);
    }
    if (move) {
      // The read ends at NumBlocksReadGet; asked beyond it, the block is outside the window.
      ImagePageInfo info = h.Window();
      // Starts out non-null, so the null seen afterwards must have been set by the call. Block 50
      // still lies within the 2048-block image, which is why the answer is null data and not error
      // 40.
      u8* data = info.data;
      h.scheme().PageDataGetRead(50, 0, data, info);
      EXPECT_EQ(data, nullptr);
    }
    // Taken after the direct call above, because in the moved run that call is what prints the
    // line for block 50.
    const std::string console = ose::console_text();
    EXPECT_NE(console.find(move ? "PageDataGetRead Block #50 over range B\n"
                                : "PageDataGetRead Block #150 over range A\n"),
              std::string::npos);
    if (!move) {
      EXPECT_NE(console.find("PageDataGetRead Block #99 over range A\n"), std::string::npos);
    }
    // Block 105's line comes between those for 99 and 150. Two range lines in a row ending in 150
    // could therefore only mean that page 1 had printed its own.
    EXPECT_EQ(console.find("over range A\nPageDataGetRead Block #150 over range A\n"),
              std::string::npos)
        << "the range line is printed for page 0 only";
    EXPECT_NE(console.find("PageDataGetRead Bad block at dut #2, block #105\n"), std::string::npos);
    // Withholding and translation differ: the page data is held back for all sockets, while only
    // the socket with the bad block gets 0 as its physical number.
    u32 phys[4] = {};
    h.scheme().BlockNumTranslate(first + 5, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{105, 105, 0, 105}));
    h.scheme().BlockNumTranslate(first + 6, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(4, 106));
  }
  // Reading bad blocks: chip block 105 like any other.
  SchemeHarness h(kGeo);
  h.host().set_param("BBM RB: Read Bad Blocks", 1);
  h.Create(kReadBack);
  ASSERT_FALSE(h.Scan({{{}, {}, {105}, {}}}));
  // No window parameters are set here, so the whole chip is read in place and block 105 is found
  // at its own number.
  const std::vector<u8> window = h.ReadBack(2, NumberedDevices(h));
  EXPECT_EQ(BlockIn(window, h.geometry().page_bytes(), 105, 0), 105u);
  u32 phys[4] = {};
  h.scheme().BlockNumTranslate(105, phys);
  EXPECT_EQ(phys[2], 105u);
}

TEST(ReadBackScheme, MarkRecordAndItsErrors) {
  {
    // Style 2 at location 5 with 64 spare words: codes 0 to 4 skip, 5 is the style, 6 to 64 end.
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .spare_words = 64});
    h.host().set_param("BBM RB: BB Mark Style", 2);
    h.host().set_param("BBM RB: BB Mark Location", 5);
    BadBlockMgr& x = h.Create(kReadBack);
    EXPECT_TRUE(x.HasSpecialBBmark());
    // One entry for each code from 0 to 64, which is one more than the 64 spare words.
    std::vector<u16> want(65, 15);
    for (u32 i = 0; i < 5; ++i) want[i] = 0;
    want[5] = 2;
    ASSERT_NE(x.GetSpecialBBmark(), nullptr);
    EXPECT_EQ(std::vector<u16>(x.GetSpecialBBmark(), x.GetSpecialBBmark() + 65), want);
    EXPECT_TRUE(h.host().log_contains("BB mark located at #5th of spare area, style is 0x2\n"));
  }
  {
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16});
    // Style 0 counts as no mark at all, so the missing location is no error here, unlike with
    // style 3 below.
    h.host().set_param("BBM RB: BB Mark Style", 0);
    EXPECT_FALSE(h.Create(kReadBack).HasSpecialBBmark());
  }
  {
    SchemeHarness h({.dev_blocks = 16, .img_blocks = 16});
    h.host().set_param("BBM RB: BB Mark Style", 3);
    h.ExpectError([&] { h.Create(kReadBack); }, 553, "'BBM RB: BB Mark Location' missed");
  }
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .spare_words = 16});
  h.host().set_param("BBM RB: BB Mark Style", 3);
  // Locations count from 0, so 16 is the first value outside 16 spare words.
  h.host().set_param("BBM RB: BB Mark Location", 16);
  h.ExpectError([&] { h.Create(kReadBack); }, 553, "'BBM RB: BB Mark Location' has bad value");
}

TEST(ReadBackScheme, APageOutsideTheHostsWindowIsError40) {
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16});
  BadBlockMgr& x = h.Create(kReadBack);
  ASSERT_FALSE(h.Scan({}));
  ImagePageInfo info = h.Window();
  // Four blocks of four pages are skipped, so block 3 lies just before the buffer's start.
  info.SetImageOffset(u64{4} * 4 * h.geometry().page_bytes());  // the window starts at block 4
  u8* data = nullptr;
  h.ExpectError([&] { x.PageDataGetRead(3, 0, data, info); }, 40, "");
  info = h.Window();
  // With the offset back at its initial value, the other end is tried: 16 is one past the last
  // block of a 16-block image.
  h.ExpectError([&] { x.PageDataGetRead(16, 0, data, info); }, 40, "");
}

}  // namespace

namespace {

// The list holds the allowance's blocks only: a socket with more bad blocks fails, as the ones
// left off could not be withheld (they would be programmed).
TEST(ReadBackScheme, ASocketWithUnlistedBadBlocksFails) {
  bbmtest::Geometry g = kGeo;
  // An allowance of 1 gives a list of two, as the expected text shows, so socket 0's single bad
  // block fits and socket 1's three do not.
  g.max_bad = 1;
  SchemeHarness h(g);
  h.Create(kReadBack);
  h.host().clear_log();
  ASSERT_FALSE(h.Scan({{{4}, {3, 5, 7}, {}, {}}}));
  EXPECT_TRUE(h.host().log_contains("Skt3: 3 bad blocks found, only 2 listed\n"));
  ASSERT_EQ(h.host().socket_fails().size(), 1u);
  // Mask 2 is bit 1, the socket at index 1, which the log line calls Skt3.
  EXPECT_EQ(h.host().socket_fails()[0].mask, 2u);
  SchemeHarness stop(g);
  stop.Create(kReadBack);
  // A false answer from the host makes Scan return true, meaning stop; in the run above the scan
  // carried on despite the failed socket.
  stop.host().socket_fail_answer = false;
  EXPECT_TRUE(stop.Scan({{{}, {3, 5, 7}, {}, {}}}));

  // Reading bad blocks too: nothing is withheld, nothing fails.
  SchemeHarness r(g);
  r.host().set_param("BBM RB: Read Bad Blocks", 1);
  r.Create(kReadBack);
  EXPECT_FALSE(r.Scan({{{}, {3, 5, 7}, {}, {}}}));
  EXPECT_TRUE(r.host().socket_fails().empty());
}

}  // namespace

// The simulated NAND device, driven through its bus cycles the way the module's command
// sequences drive it.
#include "platform/sim/nand_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <numeric>
#include <string>

#include "platform/sim/page_store.h"

namespace {

using sim::NandConfig;
using sim::NandDevice;
using sim::NandTraceEvent;

// A small large-page x8 device: 64 + 8 bytes per page, 4 pages per block, 8 blocks.
NandConfig small_cfg() {
  NandConfig c;
  c.main_words = 64;
  c.spare_words = 8;
  c.pages_per_block = 4;
  c.blocks_per_die = 8;
  c.row_cycles = 2;
  return c;
}

NandConfig x16_cfg() {
  NandConfig c = small_cfg();
  c.bus_width = 16;
  return c;
}

// Command sequences as the module sends them.
class Bus {
 public:
  explicit Bus(NandDevice& d, u32 pin = 8) : d_(d) {
    d_.set_power(true);
    d_.set_chip_enable(pin, true);
  }
  const NandConfig& cfg() const { return d_.config(); }
  u32 row(u32 block, u32 page) const { return block * cfg().pages_per_block + page; }
  u32 bytes_per_word() const { return cfg().bus_width / 8; }

  void cmd(u8 c) { d_.command(c); }
  void addr(u32 col, u32 row) {
    for (u32 i = 0; i < cfg().column_cycles; ++i) d_.address(static_cast<u8>(col >> (8 * i)));
    row_addr(row);
  }
  void row_addr(u32 row) {
    for (u32 i = 0; i < cfg().row_cycles; ++i) d_.address(static_cast<u8>(row >> (8 * i)));
  }
  // Status polls (0x70, then reads) until ready; the number of reads that showed busy.
  u32 wait_ready(u32 limit = 1000) {
    cmd(0x70);
    for (u32 polls = 0; polls < limit; ++polls)
      if (d_.read_data() & cfg().ready_mask) return polls;
    return limit;
  }
  u8 status() {
    cmd(0x70);
    return static_cast<u8>(d_.read_data());
  }
  void reset() {
    cmd(0xFF);
    wait_ready();
  }
  // 0x80, address, data, 0x10, then the status of the program.
  u8 program(u32 block, u32 page, const std::vector<u8>& bytes, u32 col = 0) {
    cmd(0x80);
    addr(col, row(block, page));
    d_.write_data_block(bytes.data(), bytes.size() / bytes_per_word());
    cmd(0x10);
    wait_ready();
    return status();
  }
  u8 erase(u32 block) {
    cmd(0x60);
    row_addr(row(block, 0));
    cmd(0xD0);
    wait_ready();
    return status();
  }
  // 0x00, address, 0x30, status polling, 0x00 back to data output, then n words.
  std::vector<u8> read(u32 block, u32 page, u32 col = 0, u32 n = 0) {
    if (n == 0) n = cfg().main_words + cfg().spare_words - col;
    cmd(0x00);
    addr(col, row(block, page));
    cmd(0x30);
    wait_ready();
    cmd(0x00);
    return data(n);
  }
  std::vector<u8> data(u32 n) {
    std::vector<u8> out(n * bytes_per_word());
    d_.read_data_block(out.data(), n);
    return out;
  }
  std::vector<u16> id(u32 n) {
    cmd(0x90);
    d_.address(0x00);
    std::vector<u16> out;
    for (u32 i = 0; i < n; ++i) out.push_back(d_.read_data());
    return out;
  }

 private:
  NandDevice& d_;
};

std::vector<u8> pattern(std::size_t n, u8 seed) {
  std::vector<u8> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<u8>(seed + i * 37);
  return v;
}

std::size_t bit_diff(const std::vector<u8>& a, const std::vector<u8>& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += std::popcount(static_cast<u8>(a[i] ^ b[i]));
  return n;
}

// What programming b over a leaves.
std::vector<u8> anded(const std::vector<u8>& a, const std::vector<u8>& b) {
  std::vector<u8> both(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) both[i] = a[i] & b[i];
  return both;
}

constexpr u8 kOk = 0x40 | 0x80;  // ready, not write-protected, not failed

// ---- array behaviour ----

TEST(NandArray, ProgramOnlyClearsBitsAndEraseRestoresTheWholeBlock) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  const auto a = pattern(dev.page_bytes(), 1);
  const auto b = pattern(dev.page_bytes(), 90);
  ASSERT_EQ(bus.program(2, 1, a), kOk);
  ASSERT_EQ(bus.program(2, 1, b), kOk);  // a second program without erase
  EXPECT_EQ(dev.page(2, 1), anded(a, b));
  EXPECT_EQ(bus.read(2, 1), anded(a, b));

  // A partial program: the page register starts as 0xFF, so the rest of the page is kept.
  ASSERT_EQ(bus.program(2, 2, {0x12, 0x34, 0x00}, 10), kOk);
  std::vector<u8> partial(dev.page_bytes(), 0xFF);
  partial[10] = 0x12, partial[11] = 0x34, partial[12] = 0x00;
  EXPECT_EQ(dev.page(2, 2), partial);

  ASSERT_EQ(bus.program(3, 0, a), kOk);
  ASSERT_EQ(bus.erase(2), kOk);
  for (u32 p = 0; p < 4; ++p) EXPECT_TRUE(dev.page_is_erased(2, p)) << p;
  EXPECT_EQ(bus.read(2, 1), std::vector<u8>(dev.page_bytes(), 0xFF));  // spare too
  EXPECT_EQ(dev.page(3, 0), a);  // the next block keeps its data
  EXPECT_EQ(dev.stored_bytes(), dev.page_bytes());
}

TEST(NandArray, StorageIsSparse) {
  // A 4 Gbit device: nothing is held until a page with zeros is programmed.
  NandDevice dev;
  Bus bus(dev);
  EXPECT_EQ(dev.page_bytes(), 4352u);
  EXPECT_EQ(dev.stored_bytes(), 0u);
  ASSERT_EQ(bus.program(100, 3, std::vector<u8>(dev.page_bytes(), 0xFF)), kOk);
  EXPECT_EQ(dev.stored_bytes(), 0u);
  EXPECT_TRUE(dev.page_is_erased(100, 3));
  ASSERT_EQ(bus.erase(100), kOk);
  EXPECT_EQ(dev.stored_bytes(), 0u);

  auto data = std::vector<u8>(dev.page_bytes(), 0xFF);
  data[4351] = 0x7F;
  ASSERT_EQ(bus.program(2047, 63, data), kOk);
  EXPECT_EQ(dev.stored_bytes(), 4352u);
  // A word poked back to 0xFF leaves a blank page, which holds nothing again.
  dev.poke(2047, 63, 4351, 0xFF);
  EXPECT_EQ(dev.stored_bytes(), 0u);
  EXPECT_TRUE(dev.page_is_erased(2047, 63));
}

TEST(NandArray, MemoryOfErasedPagesServesLaterPagesAsNew) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  for (u32 p = 0; p < 4; ++p) ASSERT_EQ(bus.program(1, p, pattern(dev.page_bytes(), 50)), kOk);
  ASSERT_EQ(bus.erase(1), kOk);
  dev.poke(2, 0, 3, 0x44);  // takes the memory of a page just erased
  std::vector<u8> want(dev.page_bytes(), 0xFF);
  want[3] = 0x44;
  EXPECT_EQ(dev.page(2, 0), want);
  const auto b = pattern(dev.page_bytes(), 60);
  ASSERT_EQ(bus.program(2, 1, b), kOk);
  EXPECT_EQ(dev.page(2, 1), b);
  EXPECT_EQ(dev.stored_bytes(), 2u * dev.page_bytes());
}

TEST(NandArray, ARegisterWrittenAll0xFFProgramsNothing) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  const auto a = pattern(dev.page_bytes(), 70);
  ASSERT_EQ(bus.program(3, 1, a), kOk);
  const std::vector<u8> blank(dev.page_bytes(), 0xFF);
  for (u32 page : {1u, 2u})  // over data, and into an erased page
    ASSERT_EQ(bus.program(3, page, blank), kOk);
  EXPECT_EQ(dev.page(3, 1), a);
  EXPECT_TRUE(dev.page_is_erased(3, 2));
  EXPECT_EQ(dev.stored_bytes(), dev.page_bytes());
  // Data after a whole blank page, in the same data phase, lands past the page's end (nowhere).
  bus.cmd(0x80);
  bus.addr(0, bus.row(3, 3));
  dev.write_data_block(blank.data(), dev.page_bytes());
  dev.write_data(0x00);
  bus.cmd(0x10);
  bus.wait_ready();
  EXPECT_TRUE(dev.page_is_erased(3, 3));
}

TEST(NandArray, APageProgrammedAgainKeepsItsDataAndLaterProgramsStillClearBits) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  const auto a = pattern(dev.page_bytes(), 80);
  const auto b = pattern(dev.page_bytes(), 81);
  ASSERT_EQ(bus.program(4, 1, a), kOk);
  ASSERT_EQ(bus.program(4, 3, b), kOk);
  ASSERT_EQ(bus.program(4, 1, a), kOk);  // the same data again
  EXPECT_EQ(dev.page(4, 1), a);
  EXPECT_EQ(bus.read(4, 1), a);
  ASSERT_EQ(bus.program(4, 1, b), kOk);
  EXPECT_EQ(dev.page(4, 1), anded(a, b));
  // Programmed again, then the block erased before the next program: nothing of it is left.
  ASSERT_EQ(bus.program(4, 2, a), kOk);
  ASSERT_EQ(bus.program(4, 2, a), kOk);
  ASSERT_EQ(bus.erase(4), kOk);
  ASSERT_EQ(bus.program(4, 2, b), kOk);
  EXPECT_EQ(dev.page(4, 2), b);
  EXPECT_EQ(dev.stored_bytes(), dev.page_bytes());
}

TEST(NandArray, PokedWordsShowInAnErasedBlock) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  dev.poke(5, 3, 70, 0x5A);
  EXPECT_FALSE(dev.page_is_erased(5, 3));
  EXPECT_EQ(bus.read(5, 3, 70, 1), std::vector<u8>{0x5A});
  ASSERT_EQ(bus.erase(5), kOk);
  EXPECT_TRUE(dev.page_is_erased(5, 3));
}

// ---- reads ----

TEST(NandRead, LargePageReadFollowsTheModulesSequences) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  const auto a = pattern(dev.page_bytes(), 3);
  ASSERT_EQ(bus.program(1, 2, a), kOk);

  // The spare read of the bad-block scan: column = main size + offset, 0x30, poll, 0x00.
  bus.cmd(0x00);
  bus.addr(64 + 2, bus.row(1, 2));
  bus.cmd(0x30);
  EXPECT_EQ(bus.wait_ready(), dev.config().busy_read);
  bus.cmd(0x00);
  EXPECT_EQ(bus.data(2), (std::vector<u8>{a[66], a[67]}));
  // 0x00 0x30 with no address reads the same page again from the same column, at once.
  bus.cmd(0x00);
  bus.cmd(0x30);
  EXPECT_EQ(bus.data(1), std::vector<u8>{a[66]});
  // A new address resets the data pointer; past the page end the bus reads 0xFF.
  EXPECT_EQ(bus.read(1, 2, 70), (std::vector<u8>{a[70], a[71]}));
  EXPECT_EQ(bus.data(2), (std::vector<u8>{0xFF, 0xFF}));
  // A read set-up without 0x30 (the die reset's) leaves the device ready; a later 0x00 0x30
  // reads the page that was addressed, not the one still in the register.
  bus.cmd(0x00);
  bus.addr(0, bus.row(0, 0));
  EXPECT_EQ(bus.wait_ready(), 0u);
  bus.cmd(0x00);
  bus.cmd(0x30);
  bus.wait_ready();
  bus.cmd(0x00);
  EXPECT_EQ(bus.data(1), std::vector<u8>{0xFF});
}

TEST(NandRead, ThePageRegisterKeepsWhatItLoadedWhileTheArrayChanges) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  const auto a = pattern(dev.page_bytes(), 7);
  ASSERT_EQ(bus.program(2, 0, a), kOk);
  dev.poke(2, 1, 0, 0x11);
  EXPECT_EQ(bus.read(2, 0, 0, 4), std::vector<u8>(a.begin(), a.begin() + 4));
  ASSERT_EQ(bus.erase(2), kOk);  // frees the page that was read
  bus.cmd(0x00);                 // back to data output of the register
  EXPECT_EQ(bus.data(2), (std::vector<u8>{a[4], a[5]}));

  EXPECT_EQ(bus.read(3, 0, 0, 1), std::vector<u8>{0xFF});  // an erased page
  dev.poke(3, 0, 1, 0x22);
  dev.poke(2, 1, 0, 0x33);
  bus.cmd(0x00);
  EXPECT_EQ(bus.data(1), std::vector<u8>{0xFF});
}

TEST(NandRead, SmallPageLoadsAtTheAddressAnd0x50PointsToTheSpare) {
  NandConfig c = small_cfg();
  c.column_cycles = 1;
  NandDevice dev(c);
  Bus bus(dev);
  const auto a = pattern(dev.page_bytes(), 5);
  ASSERT_EQ(bus.program(3, 1, a), kOk);

  bus.cmd(0x00);
  bus.addr(4, bus.row(3, 1));
  EXPECT_EQ(bus.wait_ready(), c.busy_read);  // loading started with the last address cycle
  bus.cmd(0x00);
  EXPECT_EQ(bus.data(2), (std::vector<u8>{a[4], a[5]}));

  // The scan's mark read: 0x50, column = mark offset, poll, 0x50 back to data output.
  bus.cmd(0x50);
  bus.addr(3, bus.row(3, 1));
  bus.wait_ready();
  bus.cmd(0x50);
  EXPECT_EQ(bus.data(1), std::vector<u8>{a[64 + 3]});
}

// read_data_view drives the same cycles as single read_data cycles: the same bytes, the same
// trace, and the device left in the same state (pointer, once-only bit errors) for what follows.
struct ViewCase {
  const char* name;
  NandConfig cfg;
  u32 words;  // cycles read through the view
  std::function<void(NandDevice&)> setup;
};

TEST(NandRead, ViewsDriveTheSameCyclesAsBlockReads) {
  auto programmed = [](u32 col, u32 flips, bool once, std::vector<u32> pins = {8}) {
    return [=](NandDevice& dev) {
      Bus bus(dev);
      for (u32 pin : pins) dev.set_chip_enable(pin, true);
      ASSERT_EQ(bus.program(1, 2, pattern(dev.page_bytes(), 41)), kOk);
      if (flips) dev.flip_bits(1, 2, flips, !once);
      bus.read(1, 2, col, 1);  // one word read first; the view goes on from there
    };
  };
  NandConfig two_dies = small_cfg();
  two_dies.dies = 2;
  two_dies.die_ce_pins = {8, 5};
  two_dies.die_relative_rows = true;
  const ViewCase cases[] = {
      {"array page", small_cfg(), 71, programmed(0, 0, false)},
      {"erased page", small_cfg(), 20,
       [](NandDevice& dev) {
         Bus bus(dev);
         bus.read(6, 0, 0, 1);
       }},
      {"once-only errors", small_cfg(), 71, programmed(0, 3, true)},
      {"persistent errors", small_cfg(), 30, programmed(0, 2, false)},
      {"past the page end", small_cfg(), 12, programmed(66, 0, false)},
      {"two dies selected", two_dies, 50, programmed(0, 0, false, {8, 5})},
      {"x16 page", x16_cfg(), 71, programmed(0, 1, true)},
      {"status", small_cfg(), 3,
       [](NandDevice& dev) {
         Bus bus(dev);
         bus.cmd(0xFF);
         bus.cmd(0x70);
       }},
      {"no die selected", small_cfg(), 5, [](NandDevice& dev) { dev.set_power(true); }},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    NandDevice viewed(c.cfg), single(c.cfg);
    c.setup(viewed);
    c.setup(single);
    const std::size_t bytes = c.words * (c.cfg.bus_width / 8);
    std::vector<u8> scratch(bytes, 0x5A), want(bytes);
    const u8* got = viewed.read_data_view(scratch.data(), c.words);
    for (u32 i = 0; i < c.words; ++i) {
      const u16 w = single.read_data();
      if (c.cfg.bus_width == 8)
        want[i] = static_cast<u8>(w);
      else
        store_be16(&want[2 * i], w);
    }
    EXPECT_EQ(std::vector<u8>(got, got + bytes), want);
    // What follows reads the same on both: the pointer and the bit errors left as they were.
    std::vector<u8> rest_viewed(bytes), rest_single(bytes);
    viewed.read_data_block(rest_viewed.data(), c.words);
    single.read_data_block(rest_single.data(), c.words);
    EXPECT_EQ(rest_viewed, rest_single);
    EXPECT_EQ(viewed.trace(), single.trace());
    Bus again_viewed(viewed), again_single(single);
    EXPECT_EQ(again_viewed.read(1, 2), again_single.read(1, 2));
  }
}

// address_block is the same as its address cycles one by one, whatever phase takes them and
// however many dies are selected.
TEST(NandRead, AddressBlocksAreTheirSingleCycles) {
  NandConfig two_dies = small_cfg();
  two_dies.dies = 2;
  two_dies.die_ce_pins = {8, 5};
  two_dies.die_relative_rows = true;
  NandConfig small_page = small_cfg();
  small_page.column_cycles = 1;
  struct Case {
    const char* name;
    NandConfig cfg;
    u8 command;
    std::vector<u8> cycles;  // more than the command takes, at times
  };
  const Case cases[] = {
      {"read", small_cfg(), 0x00, {3, 0, 6, 0}},
      {"read on two dies", two_dies, 0x00, {3, 0, 6, 0, 9}},
      {"small-page read loads at the address", small_page, 0x00, {3, 6, 0}},
      {"erase takes the row only", small_cfg(), 0x60, {6, 0, 7}},
      {"id", small_cfg(), 0x90, {0x00, 0x20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NandDevice blocked(c.cfg), single(c.cfg);
    for (NandDevice* dev : {&blocked, &single}) {
      Bus bus(*dev);
      dev->set_chip_enable(5, true);
      ASSERT_EQ(bus.program(1, 2, pattern(dev->page_bytes(), 43)), kOk);
      bus.cmd(c.command);
    }
    blocked.address_block(c.cycles.data(), c.cycles.size());
    for (u8 a : c.cycles) single.address(a);
    for (NandDevice* dev : {&blocked, &single}) {
      dev->command(0x30);
      dev->command(0xD0);
      while (dev->busy()) dev->tick();
      dev->command(0x00);
    }
    std::vector<u8> got(8), want(8);
    blocked.read_data_block(got.data(), 8);
    single.read_data_block(want.data(), 8);
    EXPECT_EQ(got, want);
    EXPECT_EQ(blocked.trace(), single.trace());
    EXPECT_EQ(blocked.page(1, 2), single.page(1, 2));
  }
}

// ---- status and busy ----

TEST(NandStatus, BusyLastsTheConfiguredPollsOfEachOperation) {
  NandConfig c = small_cfg();
  c.busy_reset = 2, c.busy_read = 3, c.busy_program = 5, c.busy_erase = 7;
  NandDevice dev(c);
  Bus bus(dev);
  bus.cmd(0xFF);
  EXPECT_EQ(bus.wait_ready(), 2u);
  bus.cmd(0x00);
  bus.addr(0, 1);
  bus.cmd(0x30);
  EXPECT_EQ(bus.wait_ready(), 3u);
  bus.cmd(0x80);
  bus.addr(0, 1);
  bus.cmd(0x10);
  EXPECT_TRUE(dev.busy());
  dev.tick();
  dev.tick();  // ticks count like polls
  EXPECT_EQ(bus.wait_ready(), 3u);
  bus.cmd(0x60);
  bus.row_addr(4);
  bus.cmd(0xD0);
  EXPECT_EQ(bus.wait_ready(), 7u);
  EXPECT_FALSE(dev.busy());
}

TEST(NandStatus, ReadyBitFollowsTheOptionWord) {
  EXPECT_EQ(sim::nand_ready_mask(0), 0x40);
  EXPECT_EQ(sim::nand_ready_mask(0x00500000), 0x40);  // position without bit 23
  EXPECT_EQ(sim::nand_ready_mask(0x00D00000), 0x20);
  EXPECT_EQ(sim::nand_ready_mask(0x00E00000), 0x40);
  NandConfig c = small_cfg();
  c.ready_mask = 0x20;
  NandDevice dev(c);
  Bus bus(dev);
  EXPECT_EQ(bus.status(), 0x20 | 0x80);
}

// ---- identification ----

TEST(NandId, IdWordsWithExtrasAndAWrongWord) {
  NandConfig c = small_cfg();
  c.id = {0x2C, 0xDA, 0x90, 0x95};
  NandDevice dev(c);
  Bus bus(dev);
  EXPECT_EQ(bus.id(5), (std::vector<u16>{0xFF2C, 0xFFDA, 0xFF90, 0xFF95, 0xFF2C}));
  dev.set_id_word(1, 0xD3);
  EXPECT_EQ(bus.id(2), (std::vector<u16>{0xFF2C, 0xFFD3}));

  NandConfig c16 = x16_cfg();
  c16.id = {0x002C, 0x00CA, 0x1234};
  NandDevice dev16(c16);
  Bus bus16(dev16);
  EXPECT_EQ(bus16.id(3), (std::vector<u16>{0x002C, 0x00CA, 0x1234}));
}

// ---- bad blocks ----

struct MarkCase {
  const char* name;
  u32 bus_width;
  bool mark_8bit;
  bool lane_high;
  std::vector<u8> mark;      // the bytes of the mark word in page() order
  bool whole_spare = false;  // every spare word holds it
};

class NandMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(NandMarks, FactoryMarkSitsAtTheOffsetOnTheMarkPages) {
  const MarkCase& mc = GetParam();
  NandConfig c = small_cfg();
  c.bus_width = mc.bus_width;
  c.mark_8bit = mc.mark_8bit;
  c.mark_lane_high = mc.lane_high;
  c.mark_offset = 5;
  c.mark_whole_spare = mc.whole_spare;
  c.mark_pages = sim::nand_mark_pages(0x50, c.pages_per_block);  // first and last page
  NandDevice dev(c);
  Bus bus(dev);
  dev.add_factory_bad_block(6);
  EXPECT_TRUE(dev.is_bad(6));
  EXPECT_FALSE(dev.is_bad(5));
  const u32 bw = mc.bus_width / 8;
  for (u32 p = 0; p < c.pages_per_block; ++p) {
    std::vector<u8> want(dev.page_bytes(), 0xFF);
    if (p == 0 || p == 3)
      for (u32 w = mc.whole_spare ? 0 : 5; w < (mc.whole_spare ? c.spare_words : 6); ++w)
        std::copy(mc.mark.begin(), mc.mark.end(), want.begin() + (c.main_words + w) * bw);
    EXPECT_EQ(dev.page(6, p), want) << "page " << p;
  }
  // What the scan reads on the bus at column main size + offset.
  EXPECT_EQ(bus.read(6, 3, c.main_words + 5, 1), mc.mark);
}

INSTANTIATE_TEST_SUITE_P(
    Lanes, NandMarks,
    testing::Values(MarkCase{"x8", 8, false, false, {0x00}},
                    MarkCase{"x16_word", 16, false, false, {0x00, 0x00}},
                    MarkCase{"x16_low_lane", 16, true, false, {0xFF, 0x00}},
                    MarkCase{"x16_high_lane", 16, true, true, {0x00, 0xFF}},
                    MarkCase{"x8_whole_spare", 8, false, false, {0x00}, true},
                    MarkCase{"x16_low_lane_whole_spare", 16, true, false, {0xFF, 0x00}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NandMarkPages, OptionWordSelectsThePages) {
  using V = std::vector<u32>;
  EXPECT_EQ(sim::nand_mark_pages(0, 64), (V{0, 1}));
  EXPECT_EQ(sim::nand_mark_pages(0xC0, 64), (V{0}));
  EXPECT_EQ(sim::nand_mark_pages(0x50, 64), (V{0, 63}));
  EXPECT_EQ(sim::nand_mark_pages(0x2030, 64), (V{1, 62, 63}));
}

TEST(NandBadBlocks, RefusingBadBlocksKeepTheirMarks) {
  NandConfig c = small_cfg();
  c.bad_blocks_refuse = true;
  NandDevice dev(c);
  Bus bus(dev);
  dev.add_factory_bad_block(4);
  const auto marked = dev.page(4, 0);
  EXPECT_EQ(bus.erase(4), kOk | 0x01);
  EXPECT_EQ(bus.program(4, 2, std::vector<u8>(dev.page_bytes(), 0)), kOk | 0x01);
  EXPECT_EQ(dev.page(4, 0), marked);
  EXPECT_TRUE(dev.page_is_erased(4, 2));
  EXPECT_EQ(bus.erase(3), kOk);  // a good block erases and clears the fail bit
}

TEST(NandBadBlocks, WithoutRefusalAnEraseClearsTheMark) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  dev.add_factory_bad_block(4);
  EXPECT_FALSE(dev.page_is_erased(4, 1));
  EXPECT_EQ(bus.erase(4), kOk);
  EXPECT_TRUE(dev.page_is_erased(4, 0));
  EXPECT_TRUE(dev.page_is_erased(4, 1));
  EXPECT_TRUE(dev.is_bad(4));  // still known as a factory bad block
}

// ---- fault injection ----

TEST(NandFaults, ProgramFailureShowsInStatusAndCanGrowABadBlock) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  const auto a = pattern(dev.page_bytes(), 9);
  dev.fail_program(2, 3);
  dev.fail_program(5, 1, true);
  EXPECT_EQ(bus.program(2, 3, a), kOk | 0x01);
  EXPECT_TRUE(dev.page_is_erased(2, 3));
  EXPECT_FALSE(dev.is_bad(2));
  EXPECT_EQ(bus.status(), kOk | 0x01);  // the fail bit stays until the next operation
  bus.reset();
  EXPECT_EQ(bus.status(), kOk);  // reset clears it
  EXPECT_EQ(bus.program(2, 2, a), kOk);

  EXPECT_EQ(bus.program(5, 1, a), kOk | 0x01);
  EXPECT_TRUE(dev.is_bad(5));
  EXPECT_EQ(bus.read(5, 0, 64, 1), std::vector<u8>{0x00});  // grown mark on the mark pages
  EXPECT_EQ(bus.read(5, 1, 64, 1), std::vector<u8>{0x00});
  dev.clear_failures();
  EXPECT_EQ(bus.program(2, 3, a), kOk);
}

TEST(NandFaults, EraseFailureKeepsTheBlock) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  const auto a = pattern(dev.page_bytes(), 11);
  ASSERT_EQ(bus.program(1, 2, a), kOk);
  ASSERT_EQ(bus.program(6, 2, a), kOk);
  dev.fail_erase(1);
  dev.fail_erase(6, true);
  EXPECT_EQ(bus.erase(1), kOk | 0x01);
  EXPECT_EQ(dev.page(1, 2), a);
  EXPECT_FALSE(dev.is_bad(1));
  EXPECT_EQ(bus.erase(6), kOk | 0x01);
  EXPECT_TRUE(dev.is_bad(6));
  EXPECT_EQ(dev.page(6, 0)[64], 0x00);
}

TEST(NandFaults, StuckBusyNeverEndsAndTheDieTakesOnlyStatusAndReset) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  dev.set_stuck_busy(true);
  bus.cmd(0xFF);
  EXPECT_EQ(bus.wait_ready(5000), 5000u);
  EXPECT_TRUE(dev.busy());
  EXPECT_EQ(bus.program(0, 0, std::vector<u8>(dev.page_bytes(), 0)) & 0x40, 0);
  EXPECT_TRUE(dev.page_is_erased(0, 0));  // the program was not taken
  dev.set_stuck_busy(false);
  EXPECT_EQ(bus.status(), kOk);
}

TEST(NandFaults, WriteProtectClearsBit7AndBlocksProgramAndErase) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  const auto a = pattern(dev.page_bytes(), 13);
  ASSERT_EQ(bus.program(0, 0, a), kOk);
  dev.set_write_protect(true);
  EXPECT_EQ(bus.status() & 0x80, 0);
  EXPECT_EQ(bus.program(0, 1, a) & 0x80, 0);
  EXPECT_EQ(bus.erase(0) & 0x80, 0);
  EXPECT_EQ(dev.page(0, 0), a);
  EXPECT_TRUE(dev.page_is_erased(0, 1));
}

TEST(NandFaults, BitFlipsOnceOrOnEveryRead) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  const auto a = pattern(dev.page_bytes(), 17);
  ASSERT_EQ(bus.program(3, 1, a), kOk);
  ASSERT_EQ(bus.program(3, 2, a), kOk);
  dev.flip_bits(3, 1, 3, false);
  dev.flip_bits(3, 2, 2, true);

  // A spare-only read (the scan's) does not use up the once-only errors in the main area.
  EXPECT_EQ(bus.read(3, 1, 64), std::vector<u8>(a.begin() + 64, a.end()));
  const auto first = bus.read(3, 1);
  EXPECT_EQ(bit_diff(first, a), 3u);
  EXPECT_EQ(std::vector<u8>(first.begin() + 64, first.end()),
            std::vector<u8>(a.begin() + 64, a.end()));  // all in the main area
  EXPECT_EQ(bus.read(3, 1), a);

  for (int i = 0; i < 3; ++i) EXPECT_EQ(bit_diff(bus.read(3, 2), a), 2u) << i;
  EXPECT_EQ(dev.page(3, 2), a);  // the array keeps its contents

  dev.flip_bits_at(3, 1, {8 * 7 + 6}, false);  // bit 6 of byte 7
  auto want = a;
  want[7] ^= 0x40;
  EXPECT_EQ(bus.read(3, 1), want);
}

TEST(NandFaults, PowerOffKeepsTheArrayAndFaultsButResetsTheBusState) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  const auto a = pattern(dev.page_bytes(), 19);
  dev.fail_program(0, 1);
  ASSERT_EQ(bus.program(0, 0, a), kOk);
  ASSERT_EQ(bus.program(0, 1, a), kOk | 0x01);
  dev.set_power(false);
  EXPECT_FALSE(dev.selected());
  dev.set_power(true);
  EXPECT_EQ(bus.status(), kOk);
  EXPECT_EQ(dev.page(0, 0), a);
  EXPECT_EQ(bus.program(0, 1, a), kOk | 0x01);
}

// ---- OTP ----

TEST(NandOtp, EntrySequenceProgramReadAndResetLeavesOtpMode) {
  NandConfig c = small_cfg();
  c.otp_entry = {0x29, 0x17, 0x04, 0x19};
  c.otp_pages = 8;
  NandDevice dev(c);
  Bus bus(dev);
  const std::vector<u8> data = {1, 2, 3, 4};
  auto enter = [&] {
    bus.reset();
    for (u8 b : c.otp_entry) bus.cmd(b);
  };
  enter();
  bus.cmd(0x80);
  bus.addr(8, 5);  // OTP page 5, column 8
  dev.write_data_block(data.data(), data.size());
  bus.cmd(0x10);  // the post-data byte programs
  EXPECT_EQ(bus.wait_ready(), c.busy_program);
  EXPECT_EQ(dev.stored_bytes(), dev.page_bytes());
  EXPECT_TRUE(dev.page_is_erased(1, 1));  // row 5 of the array is untouched
  std::vector<u8> want(dev.page_bytes(), 0xFF);
  std::copy(data.begin(), data.end(), want.begin() + 8);
  EXPECT_EQ(dev.otp_page(5), want);

  // Read: entry, 0x00, address, the post-address byte, data at once (no status poll).
  enter();
  bus.cmd(0x00);
  bus.addr(8, 5);
  bus.cmd(0x30);
  EXPECT_EQ(bus.data(4), data);
  // Without the post-address byte the page is there at the address already.
  enter();
  bus.cmd(0x00);
  bus.addr(9, 5);
  EXPECT_EQ(bus.data(1), std::vector<u8>{2});

  // A reset leaves OTP mode: the same row reads the array again.
  bus.reset();
  EXPECT_EQ(bus.read(1, 1, 8, 1), std::vector<u8>{0xFF});
  // An interrupted entry sequence does not enter.
  bus.cmd(0x29);
  bus.cmd(0x17);
  bus.cmd(0x70);
  bus.cmd(0x04);
  bus.cmd(0x19);
  EXPECT_EQ(bus.read(1, 1, 8, 1), std::vector<u8>{0xFF});
}

// ---- pins, dies, power ----

TEST(NandPins, CyclesNeedPowerAndChipEnable) {
  NandConfig c = small_cfg();
  c.floating = 0xA5A5;
  NandDevice dev(c);
  dev.command(0xFF);  // unpowered
  dev.set_power(true);
  EXPECT_FALSE(dev.selected());
  dev.command(0x90);
  dev.address(0x00);
  EXPECT_EQ(dev.read_data(), 0xFFA5);  // no die selected: the floating value
  dev.set_chip_enable(9, true);        // another socket's pin
  EXPECT_FALSE(dev.selected());
  EXPECT_EQ(dev.count_commands(0xFF) + dev.count_commands(0x90), 0u);
  EXPECT_EQ(dev.trace(), (std::vector<NandTraceEvent>{{NandTraceEvent::Power, 1}}));
  dev.set_chip_enable(8, true);
  EXPECT_TRUE(dev.selected());
  dev.command(0x90);
  dev.address(0x00);
  EXPECT_EQ(dev.read_data(), 0xFF98);
}

TEST(NandPins, DiesOnTheirOwnChipEnablesWithAbsoluteOrDieRelativeRows) {
  for (bool relative : {false, true}) {
    SCOPED_TRACE(relative ? "die-relative rows" : "device rows");
    NandConfig c = small_cfg();
    c.dies = 2;
    c.die_ce_pins = {8, 5};
    c.die_relative_rows = relative;
    NandDevice dev(c);
    EXPECT_EQ(dev.total_blocks(), 16u);
    Bus bus(dev, 5);  // die 1 only
    const auto a = pattern(dev.page_bytes(), 23);
    const u32 block = relative ? 2 : 8 + 2;  // die 1's third block
    ASSERT_EQ(bus.program(block, 1, a), kOk);
    EXPECT_EQ(dev.page(10, 1), a);
    EXPECT_TRUE(dev.page_is_erased(2, 1));
    // A row outside the selected die fails rather than landing elsewhere.
    if (!relative) {
      EXPECT_EQ(bus.program(2, 1, a), kOk | 0x01);
      EXPECT_TRUE(dev.page_is_erased(2, 1));
    }
    dev.set_chip_enable(5, false);
    dev.set_chip_enable(8, true);
    EXPECT_EQ(bus.read(2, 1, 0, 4), std::vector<u8>(4, 0xFF));  // die 0 holds nothing
  }
}

// ---- trace ----

TEST(NandTrace, APageIsOneDataEventAndCommandsAreCounted) {
  NandDevice dev(small_cfg());
  Bus bus(dev);
  dev.clear_trace();
  const auto a = pattern(dev.page_bytes(), 29);
  bus.cmd(0x80);
  bus.addr(0, bus.row(1, 2));
  dev.write_data_block(a.data(), 40);
  dev.write_data(a[40]);
  dev.write_data_block(a.data() + 41, 31);
  bus.cmd(0x10);
  using E = NandTraceEvent;
  EXPECT_EQ(dev.trace(), (std::vector<E>{{E::Command, 0x80},
                                         {E::Address, 0},
                                         {E::Address, 0},
                                         {E::Address, 6},
                                         {E::Address, 0},
                                         {E::DataIn, 72},
                                         {E::Command, 0x10}}));
  EXPECT_EQ(dev.page(1, 2), a);
  bus.wait_ready();
  bus.reset();
  bus.reset();
  EXPECT_EQ(dev.count_commands(0xFF), 2u);
  EXPECT_EQ(dev.count_commands(0x70), 3u);
  dev.set_chip_enable(8, false);
  EXPECT_EQ(dev.trace().back(), (E{E::ChipEnable, 8}));
}

TEST(NandTrace, ALimitedTraceKeepsCountingCommands) {
  NandConfig c = small_cfg();
  c.trace_limit = 4;
  NandDevice dev(c);
  Bus bus(dev);  // power and chip enable: two events
  for (int i = 0; i < 10; ++i) bus.cmd(0xFF);
  EXPECT_EQ(dev.trace().size(), 4u);
  EXPECT_EQ(dev.trace_dropped(), 8u);
  EXPECT_EQ(dev.count_commands(0xFF), 10u);
}

// ---- shared page storage ----

// Four sockets' devices on one page store, as a board holds them; each powered and selected.
struct Gang {
  explicit Gang(const NandConfig& c = small_cfg())
      : store(std::make_shared<sim::PageStore>(NandDevice(c).page_bytes())) {
    for (auto& d : devs) {
      d = std::make_unique<NandDevice>(c, store);
      buses.push_back(std::make_unique<Bus>(*d));
    }
  }
  NandDevice& dev(int i) { return *devs[static_cast<std::size_t>(i)]; }
  Bus& bus(int i) { return *buses[static_cast<std::size_t>(i)]; }
  std::shared_ptr<sim::PageStore> store;
  std::array<std::unique_ptr<NandDevice>, 4> devs;
  std::vector<std::unique_ptr<Bus>> buses;
};

// A gang program keeps one copy of the page; whatever changes it on one device (a second program,
// an erase, a poke, a failed program that grows a bad block, factory marks) gives that device a
// copy of its own and leaves the other devices, and what the changed device's register loaded,
// as they were. Bit errors change only what is read. Every page goes back to the store when the
// devices go.
TEST(NandSharedPages, APageProgrammedIntoEverySocketIsHeldOnceUntilOneChangesIt) {
  struct Change {
    const char* name;
    std::function<void(NandDevice&, Bus&)> apply;
    std::function<std::vector<u8>(const std::vector<u8>&)>
        page_after;         // device 0's page 1 of block 2
    std::size_t published;  // distinct contents after the change
    bool register_kept;     // the change leaves device 0's page register alone
  };
  const auto b = pattern(72, 90);
  const auto same = [](const std::vector<u8>& a) { return a; };
  const auto blank = [](const std::vector<u8>&) { return std::vector<u8>(72, 0xFF); };
  const auto marked = [](const std::vector<u8>& a) {
    auto m = a;
    m[64] = 0x00;  // the mark at spare offset 0
    return m;
  };
  const Change changes[] = {
      {"second program", [&](NandDevice&, Bus& bus) { ASSERT_EQ(bus.program(2, 1, b), kOk); },
       [&](const std::vector<u8>& a) { return anded(a, b); }, 2, false},
      {"the same data again",
       [](NandDevice& dev, Bus& bus) { ASSERT_EQ(bus.program(2, 1, dev.page(2, 1)), kOk); }, same,
       1, false},
      {"erase", [](NandDevice&, Bus& bus) { ASSERT_EQ(bus.erase(2), kOk); }, blank, 1, true},
      {"poke", [](NandDevice& dev, Bus&) { dev.poke(2, 1, 5, 0x00); },
       [](const std::vector<u8>& a) {
         auto p = a;
         p[5] = 0x00;
         return p;
       },
       2, true},
      {"poked back to the same byte",
       [](NandDevice& dev, Bus&) { dev.poke(2, 1, 5, dev.page(2, 1)[5]); }, same, 1, true},
      {"failed program growing a bad block",
       [](NandDevice& dev, Bus& bus) {
         dev.fail_program(2, 3, true);
         ASSERT_EQ(bus.program(2, 3, pattern(72, 5)), kOk | 0x01);
       },
       marked, 3, false},  // the marks of pages 0 and 1: two new contents, the gang's page kept
      {"factory bad block", [](NandDevice& dev, Bus&) { dev.add_factory_bad_block(2); }, marked, 3,
       true},
      {"bit errors",
       [](NandDevice& dev, Bus& bus) {
         dev.flip_bits(2, 1, 3, true);
         EXPECT_EQ(bit_diff(bus.read(2, 1), dev.page(2, 1)), 3u);
       },
       same, 1, false},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<sim::PageStore> store;
    {
      Gang g;
      store = g.store;
      const auto a = pattern(72, 1);
      for (int s = 0; s < 4; ++s) ASSERT_EQ(g.bus(s).program(2, 1, a), kOk);
      EXPECT_EQ(g.store->published_pages(), 1u);
      for (int s = 0; s < 4; ++s) EXPECT_EQ(g.dev(s).stored_bytes(), 72u) << s;
      // Device 0's register holds the page it loaded through what follows.
      EXPECT_EQ(g.bus(0).read(2, 1, 0, 4), std::vector<u8>(a.begin(), a.begin() + 4));

      c.apply(g.dev(0), g.bus(0));
      EXPECT_EQ(g.dev(0).page(2, 1), c.page_after(a));
      for (int s = 1; s < 4; ++s) {
        EXPECT_EQ(g.dev(s).page(2, 1), a) << s;
        EXPECT_EQ(g.bus(s).read(2, 1), a) << s;
      }
      EXPECT_EQ(g.store->published_pages(), c.published);
      if (c.register_kept) {
        g.bus(0).cmd(0x00);  // back to the register's data output, at the pointer it had
        EXPECT_EQ(g.bus(0).data(4), std::vector<u8>(a.begin() + 4, a.begin() + 8));
      }
    }
    EXPECT_EQ(store->pages_in_use(), 0u);
  }
}

// Pages are shared by contents wherever they lie and whenever they came: pages programmed
// apart, a page that a change makes equal to another, and pages whose contents differ only
// where the store's lookup does not look (each keeps its own bytes). The register of a program
// into an erased page becomes that page, without a copy.
TEST(NandSharedPages, PagesOfEqualContentsShareWhereverAndWheneverTheyCame) {
  NandConfig big;  // 4352-byte pages: the lookup samples only some of their words
  Gang g(big);
  const auto a = pattern(4352, 3), c = pattern(4352, 4);
  ASSERT_EQ(g.bus(0).program(7, 0, a), kOk);
  ASSERT_EQ(g.bus(1).program(9, 5, c), kOk);
  ASSERT_EQ(g.bus(2).program(100, 63, a), kOk);  // not the page programmed last
  ASSERT_EQ(g.bus(0).program(8, 0, a), kOk);     // another page of the same device
  EXPECT_EQ(g.store->published_pages(), 2u);
  // The registers of the first two programs became their pages; the third one's register
  // holds its own copy (what it wrote was not the page the store took last), the fourth one
  // showed the page found by the third.
  EXPECT_EQ(g.store->pages_in_use(), 3u);

  // A page poked until it equals another shares it.
  auto near = a;
  near[100] = 0x00;
  ASSERT_EQ(g.bus(3).program(1, 1, near), kOk);
  EXPECT_EQ(g.store->published_pages(), 3u);
  g.dev(3).poke(1, 1, 100, a[100]);
  EXPECT_EQ(g.dev(3).page(1, 1), a);
  EXPECT_EQ(g.store->published_pages(), 3u);  // the register still holds what it programmed
  g.bus(3).read(0, 0, 0, 1);
  EXPECT_EQ(g.store->published_pages(), 2u);

  // Twenty pages of zeros that differ in one byte that no sampled word covers: every one keeps
  // its own bytes, in every socket.
  for (u32 i = 0; i < 20; ++i) {
    std::vector<u8> z(4352, 0x00);
    z[30] = static_cast<u8>(i + 1);
    for (int s = 0; s < 4; ++s) ASSERT_EQ(g.bus(s).program(200 + i, 0, z), kOk);
  }
  for (u32 i = 0; i < 20; ++i) {
    for (int s = 0; s < 4; ++s) {
      const auto got = g.dev(s).page(200 + i, 0);
      EXPECT_EQ(got[30], i + 1) << s;
      EXPECT_EQ(std::count(got.begin(), got.end(), 0x00), 4351) << s;
    }
  }
  EXPECT_GE(g.store->published_pages(), 2u + 20u);
}

// A whole page written in one block call, which may show a stored page in place of a copy,
// leaves the device as the same data written cycle by cycle does: pages, register output, trace
// and the store's contents.
TEST(NandSharedPages, AWholePageInOneCallIsItsSingleCycles) {
  for (const NandConfig& cfg : {small_cfg(), x16_cfg()}) {
    SCOPED_TRACE(cfg.bus_width);
    const std::size_t bytes = NandDevice(cfg).page_bytes();
    const auto a = pattern(bytes, 60), b = pattern(bytes, 61);
    std::vector<std::vector<u8>> pages[2], out[2];
    std::vector<NandTraceEvent> traces[2];
    std::size_t published[2];
    for (int blocked = 0; blocked < 2; ++blocked) {
      Gang g(cfg);
      ASSERT_EQ(g.bus(0).program(1, 0, a), kOk);  // what the store took last
      ASSERT_EQ(g.bus(1).program(1, 1, b), kOk);  // a page to program again
      g.dev(1).clear_trace();
      const std::vector<u8>* data[] = {&a, &b, &b, &a};
      const u32 page[] = {0, 1, 2, 2};  // the store's last page, the page held, new, over data
      for (int k = 0; k < 4; ++k) {
        Bus& bus = g.bus(1);
        bus.cmd(0x80);
        bus.addr(0, bus.row(1, page[k]));
        const std::vector<u8>& d = *data[k];
        if (blocked) {
          g.dev(1).write_data_block(d.data(), d.size() / (cfg.bus_width / 8));
        } else {
          for (std::size_t i = 0; i < d.size(); i += cfg.bus_width / 8)
            g.dev(1).write_data(cfg.bus_width == 8 ? d[i] : load_be16(&d[i]));
        }
        bus.cmd(0x10);
        bus.wait_ready();
        bus.cmd(0x00);
        out[blocked].push_back(bus.data(static_cast<u32>(d.size() / (cfg.bus_width / 8))));
      }
      for (u32 p = 0; p < 3; ++p) pages[blocked].push_back(g.dev(1).page(1, p));
      traces[blocked] = g.dev(1).trace();
      published[blocked] = g.store->published_pages();
    }
    EXPECT_EQ(pages[0], pages[1]);
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(published[0], published[1]);
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(pages[1][2], anded(b, a));
  }
}

// An OTP page programmed with the page another socket just programmed (which the register
// shows in place of a copy) holds those bytes.
TEST(NandSharedPages, AnOtpPageTakesTheBytesOfThePageShown) {
  NandConfig c = small_cfg();
  c.otp_entry = {0x29, 0x17};
  c.otp_pages = 4;
  Gang g(c);
  const auto a = pattern(72, 33);
  ASSERT_EQ(g.bus(0).program(1, 0, a), kOk);
  for (u8 b : c.otp_entry) g.bus(1).cmd(b);
  ASSERT_EQ(g.bus(1).program(0, 2, a), kOk);
  EXPECT_EQ(g.dev(1).otp_page(2), a);
  EXPECT_TRUE(g.dev(1).page_is_erased(0, 2));
  EXPECT_EQ(g.store->published_pages(), 1u);
}

// ---- x16 ----

TEST(NandX16, WordAndByteBlockFormsAgreeAndPagesDumpHighByteFirst) {
  NandDevice dev(x16_cfg());
  Bus bus(dev);
  EXPECT_EQ(dev.page_bytes(), 144u);
  std::vector<u16> words(72);
  std::iota(words.begin(), words.end(), u16{0x1200});
  bus.cmd(0x80);
  bus.addr(0, bus.row(0, 1));
  dev.write_data_block16(words.data(), words.size());
  bus.cmd(0x10);
  bus.wait_ready();
  const auto dump = dev.page(0, 1);
  EXPECT_EQ(dump[0], 0x12);
  EXPECT_EQ(dump[1], 0x00);
  EXPECT_EQ(dump[143], 0x47);

  // The byte form takes two bytes per cycle, high byte first: the same page.
  ASSERT_EQ(bus.program(0, 2, dump), kOk);
  EXPECT_EQ(dev.page(0, 2), dump);

  // Columns count words: column 70 is spare word 6.
  bus.cmd(0x00);
  bus.addr(70, bus.row(0, 2));
  bus.cmd(0x30);
  bus.wait_ready();
  bus.cmd(0x00);
  std::vector<u16> back(2);
  dev.read_data_block16(back.data(), 2);
  EXPECT_EQ(back, (std::vector<u16>{0x1246, 0x1247}));
  EXPECT_EQ(dev.read_data(), 0xFFFF);  // past the page end
  EXPECT_EQ(bus.status(), kOk);        // status in the low byte, high byte 0
}

TEST(NandConfigCheck, BadConfigurationsAreRefused) {
  auto with = [](auto change) {
    NandConfig c = small_cfg();
    change(c);
    return c;
  };
  EXPECT_THROW(NandDevice(with([](NandConfig& c) { c.bus_width = 12; })), std::invalid_argument);
  EXPECT_THROW(NandDevice(with([](NandConfig& c) { c.dies = 2; })), std::invalid_argument);
  EXPECT_THROW(NandDevice(with([](NandConfig& c) { c.mark_pages = {4}; })), std::invalid_argument);
  NandDevice dev(small_cfg());
  EXPECT_THROW(dev.page(8, 0), std::out_of_range);
  EXPECT_THROW(dev.poke(0, 0, 72, 0), std::out_of_range);
}

}  // namespace

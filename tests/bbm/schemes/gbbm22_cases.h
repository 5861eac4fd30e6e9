// Checks shared by the two GBBM v2.2 schemes (SMD image format and AMAX), which lay the same six
// control blocks and seven control pages. Each scheme's test file runs them with its own row.
#pragma once

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "gbbm_cases.h"
#include "platform/ose/ose.h"

namespace gbbm22cases {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using bbmtest::SocketLists;
using gbbmcases::Bytes;
using gbbmcases::Le;
using gbbmcases::Put;

// One row per scheme under test: `id` goes to the harness's Create, and `name` must equal the text
// that follows "Bad blocking scheme = " in the event log.
struct Scheme {
  u32 id;
  const char* name;  // as the registry lists it
};

// 64 blocks of 8 pages; UBA from 2, unlocked area from 20, RBA 48..63: U = 46.
const Geometry kSmall{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 8};
// In the order of the log lines checked below: UBA start 2, unlocked area start 20, RBA start 48,
// RBA length 16. The user blocks are the device blocks 2 to 47, so U = 48 - 2 = 46.
const gbbmcases::Areas kAreas{2, 20, 48, 16};
constexpr u32 kU = 46;

struct Part {
  u32 id, attr, start, length;
};
// SetParams gives these to the host and ControlPages writes them into the partition page, so both
// sides of the comparison follow a change here.
const std::vector<Part> kParts = {{1, 0x10, 0, 100}, {2, 0x20, 100, 200}, {0x33, 0, 300, 50}};
const std::string kText1 = "Product A";
const std::string kText2(300, 'x');  // longer than its 252 bytes

// Must run before the scheme is created, because Create reads these parameters and raises error
// 553 for a missing one. The partition parameters are numbered from 1 while kParts is indexed from
// 0.
inline void SetParams(SchemeHarness& h, const gbbmcases::Areas& a = kAreas) {
  gbbmcases::SetAreas(h, a);
  h.host().set_param("NumOfPartEntry", static_cast<u32>(kParts.size()));
  for (std::size_t i = 0; i < kParts.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    h.host().set_param("Partition " + n + " ID", kParts[i].id);
    h.host().set_param("Partition " + n + " Attribute", kParts[i].attr);
    h.host().set_param("Partition " + n + " Start", kParts[i].start);
    h.host().set_param("Partition " + n + " Length", kParts[i].length);
  }
  h.host().set_param("EPIAID", 0x12345678);
  h.host().set_param("EPIASize", 0x1000);
  h.host().set_param_text("EPIAInf1", kText1);
  h.host().set_param_text("EPIAInf2", kText2);
}

// Bad blocks of the locked area (below 20), the unlocked area and the RBA.
const SocketLists kBad = {{{}, {5, 30, 49, 63}, {3, 4, 21, 55}, {10, 60, 61}}};
// Per socket: image blocks moved to replacements, the six control blocks (logical U .. U + 5),
// and the map entries.
struct Expect {
  // First the image block, which is the device block less the UBA start of 2, then the device
  // block that replaces it.
  std::vector<std::pair<u32, u32>> moved;
  std::array<u32, 6> control;  // RBA 0, RBA 1, first UPCB, second UPCB, first LPCB, second LPCB
  // Device block numbers on both sides, unlike `moved`: on socket 1 the bad block 30 is {28, 53}
  // there and {30, 53} here. Bad blocks from 20 on go into `ubmp`, those below 20 into `lbmp`.
  std::vector<std::pair<u32, u32>> ubmp, lbmp;
};
// Socket 1 traced: 49 is bad, so RBA 0, RBA 1 and the UPCBs take 48, 50, 51 and 52, and the
// unlocked block 30 gets the next one up, 53. From the top, 63 is bad, so the LPCBs take 62 and
// 61, and the locked block 5 gets the next one down, 60.
const Expect kExpect[4] = {
    {{}, {48, 49, 50, 51, 63, 62}, {}, {}},
    // A bad RBA block moves the blocks above it up; the bad last block the LPCBs down.
    {{{3, 60}, {28, 53}}, {48, 50, 51, 52, 62, 61}, {{30, 53}}, {{5, 60}}},
    {{{1, 61}, {2, 60}, {19, 52}}, {48, 49, 50, 51, 63, 62}, {{21, 52}}, {{3, 61}, {4, 60}}},
    // The locked-area replacement steps over the bad blocks 61 and 60.
    {{{8, 59}}, {48, 49, 50, 51, 63, 62}, {}, {{10, 59}}},
};

// Starts with image block l on device block l + 2, overwrites the moved ones, then appends the
// control blocks as image blocks 46 to 51. The order of `control` is therefore the logical order.
inline std::vector<u32> Map(const Expect& e) {
  std::vector<u32> m(kU);
  std::iota(m.begin(), m.end(), 2u);
  for (auto [blk, repl] : e.moved) m[blk] = repl;
  m.insert(m.end(), e.control.begin(), e.control.end());
  return m;
}

// Selects how ControlPages fills the spare area: kSmall for 512-byte pages on an 8-bit bus,
// kSmall16 for the doubled 16-bit pages with a second mark 16 bytes after the first, kLarge for
// 2048-byte pages.
enum class Spare { kSmall, kSmall16, kLarge };

// The seven control pages of one socket as the format states them.
struct Pages {
  Bytes upcb, part, lpcb, ubmp, lbmp, upcb2, epia;
};
// Builds full pages whose 512-byte parts the checks then compare directly or recombine with Pair.
// Bytes not written stay 0xFF. `option` must equal the host option 8 of the test, and `rbaStart`
// must match its areas, since the map parts are built from it.
inline Pages ControlPages(const Expect& e, const Geometry& g, Spare spare, bool option = true,
                          u32 rbaStart = kAreas.rbaStart) {
  const u32 main = g.main_words * g.word_bytes();
  const u32 parts = std::min<u32>(4, main / 512);
  Pages p;
  for (Bytes* b : {&p.upcb, &p.part, &p.lpcb, &p.ubmp, &p.lbmp, &p.upcb2, &p.epia})
    b->assign(g.page_bytes(), 0xFF);
  // Each UPCB page is given the block of the other copy: the first one control[3], the second one
  // control[2]. The LPCB page is given the second LPCB, control[5].
  gbbmcases::PutPcb(p.upcb, "ULOCKPCH", e.control[3]);
  gbbmcases::PutPcb(p.lpcb, "LOCKPCHD", e.control[5]);
  gbbmcases::PutPcb(p.upcb2, "ULOCKPCH", e.control[2]);
  Put(p.part, 0, Bytes{'X', 'S', 'R', 'P', 'A', 'R', 'T', 'I', 0x00, 0x10, 0x01, 0x00});
  Put(p.part, 12, Le(static_cast<u32>(kParts.size()), 4));
  for (std::size_t i = 0; i < kParts.size(); ++i) {
    // Entries are 16 bytes long and start at byte 16, so entry i = 1 fills bytes 32 to 47. With 31
    // entries the table ends at 16 + 16 x 31 = 512, exactly one part.
    Put(p.part, 16 + 16 * i, Le(kParts[i].id, 4));
    Put(p.part, 20 + 16 * i, Le(kParts[i].attr, 4));
    Put(p.part, 24 + 16 * i, Le(kParts[i].start, 4));
    Put(p.part, 28 + 16 * i, Le(kParts[i].length, 4));
  }
  for (u32 k = 0; k < parts; ++k) {
    // Part k takes the entries 127k to 127k + 126. Both ends are clamped to the list, so a part
    // past the end gets an empty slice instead of an invalid range: 128 entries give 127, 1, 0 and
    // 0 on a 2048-byte page.
    const auto slice = [&](const std::vector<std::pair<u32, u32>>& all) {
      const std::size_t from = std::min<std::size_t>(all.size(), 127 * k);
      const std::size_t to = std::min<std::size_t>(all.size(), 127 * (k + 1));
      return std::vector<std::pair<u32, u32>>(all.begin() + from, all.begin() + to);
    };
    gbbmcases::PutMap(p.ubmp, 512 * k, slice(e.ubmp), rbaStart);
    gbbmcases::PutMap(p.lbmp, 512 * k, slice(e.lbmp), rbaStart);
  }
  Put(p.epia, 0, Le(0x12345678, 4));
  Put(p.epia, 4, Le(0x1000, 4));
  // Text 1 is padded with 00 to 252 bytes; text 2 is cut at 252 with no terminator. With the two
  // 4-byte values in front, 8 + 252 + 252 fills exactly 512 bytes.
  Bytes text1(252, 0x00), text2(kText2.begin(), kText2.begin() + 252);
  Put(text1, 0, Bytes(kText1.begin(), kText1.end()));
  Put(p.epia, 8, text1);
  Put(p.epia, 8 + 252, text2);
  switch (spare) {
    // The numbers come from the ends of the RBA of kAreas at 8 pages per block, not from the
    // socket's own control blocks: they stay 48 and 63 even on socket 1, whose first LPCB lies in
    // block 62. This case therefore fits kSmall with kAreas. The partition page is not listed, so
    // its spare stays 0xFF.
    case Spare::kSmall:
      gbbmcases::PutSmallSpare(p.upcb, main, 48 * 8);
      gbbmcases::PutSmallSpare(p.lpcb, main, 63 * 8);
      gbbmcases::PutSmallSpare(p.ubmp, main, 48 * 8 + 2);
      for (Bytes* b : {&p.lbmp, &p.upcb2, &p.epia})
        gbbmcases::PutSmallSpare(*b, main, std::nullopt);
      break;
    case Spare::kSmall16:
    case Spare::kLarge:
      for (Bytes* b : {&p.upcb, &p.part, &p.lpcb, &p.ubmp, &p.lbmp, &p.upcb2, &p.epia}) {
        (*b)[main + 5] = 0xFE;
        if (spare == Spare::kSmall16) (*b)[main + 21] = 0xFE;
      }
      break;
  }
  // Comes last so that the spare marks set above pass through Swapped together with the main area.
  if (!option && g.bus_width == 16)
    for (Bytes* b : {&p.upcb, &p.part, &p.lpcb, &p.ubmp, &p.lbmp, &p.upcb2, &p.epia})
      *b = gbbmcases::Swapped(*b);
  return p;
}

// A large page's half from 512-byte part `part` of `src`, its spare group carrying the part's
// code and 00 at bytes 8-11.
inline void PutCodedHalf(Bytes& page, u32 half, const Bytes& src, u32 part) {
  // Needs a `src` with 2048 main bytes, as its first spare group is read from there. Both halves
  // of a page start from that same group and differ in the code alone. The code is computed over
  // the bytes as they stand in `src`, so after any exchange for a 16-bit bus.
  Bytes group(src.begin() + 2048, src.begin() + 2064);
  Put(group, 8, gbbmcases::Code(src.data() + 512 * part));
  group[11] = 0x00;
  gbbmcases::PutHalf(page, half, src.data() + 512 * part, group.data());
}
// A large page of 2048 + 64 bytes from part `pa` of `a` and part `pb` of `b`. With a null `b` the
// second half and its spare group stay 0xFF.
inline Bytes Pair(const Bytes& a, u32 pa, const Bytes* b, u32 pb) {
  Bytes v(2112, 0xFF);
  PutCodedHalf(v, 0, a, pa);
  if (b) PutCodedHalf(v, 1, *b, pb);
  return v;
}

inline void Create(SchemeHarness& h, const Scheme& x) {
  SetParams(h);
  h.Create(x.id);
}

// ---- the checks -------------------------------------------------------------------------------

inline void InitializeReadsThePartitionsAndTheAreas(const Scheme& x) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64});
  SetParams(h, {2, 20, 40, 24});
  h.Create(x.id);
  EXPECT_EQ(h.host().log(),
            (std::vector<std::string>{std::string("Bad blocking scheme = ") + x.name,
                                      "m_usRBAStartNo=40, m_usRBABlkAmount=24", "m_usUBAStartNo=2",
                                      "m_UnlockedAreaStartBlk=20"}));
  // 24 RBA blocks less the 6 control blocks.
  EXPECT_EQ(h.scheme().m_blk_bad_max, 18u);  // six RBA blocks hold control pages
  // The user blocks 2 to 39 are read back; programming adds the 6 control blocks, 38 + 6 = 44.
  EXPECT_EQ(h.scheme().NumBlocksReadGet(), 38u);
  EXPECT_EQ(h.scheme().NumBlocksProgGet(), 44u);
  std::vector<std::string> select;
  for (u32 b = 40; b < 46; ++b)
    select.insert(select.end(), {"1:" + std::to_string(b) + ":1", "0:" + std::to_string(b) + ":1"});
  select.push_back("done");
  EXPECT_EQ(h.BlockSelectLog(), select);

  // The entries are read in the order ID, Attribute, Start, Length, one entry after the other.
  SchemeHarness h2(kSmall);
  SetParams(h2);
  // Two parameters are missing on purpose: a scheme that read all IDs first would name "Partition
  // 3 ID", while reading entry by entry meets "Partition 2 Start" first.
  h2.host().clear_param("Partition 2 Start");
  h2.host().clear_param("Partition 3 ID");
  h2.ExpectError([&] { h2.Create(x.id); }, 553, "Missing parameter: Partition 2 Start");
  // More entries than the 31 the page and the arrays hold.
  SchemeHarness h3(kSmall);
  SetParams(h3);
  // Parameters exist for three partitions only, so the expected text also shows that the count is
  // checked before a fourth entry is read.
  h3.host().set_param("NumOfPartEntry", 32);
  h3.ExpectError([&] { h3.Create(x.id); }, 553,
                 "NumOfPartEntry = 32 exceeds the 31 partitions supported");
  // The control blocks come out of the RBA first.
  SchemeHarness h4(kSmall);
  // Blocks 59 to 63 still fit the device, so the size of the area, one short of the six control
  // blocks, is what fails.
  SetParams(h4, {2, 20, 59, 5});
  h4.ExpectError([&] { h4.Create(x.id); }, 553,
                 "RBA area: Number of blocks = 5 leaves no room for the 6 control blocks");
}

inline void LayoutPerSocket(const Scheme& x) {
  SchemeHarness h(kSmall);
  Create(h, x);
  h.ExpectLayout({kBad,
                  {{Map(kExpect[0]), Map(kExpect[1]), Map(kExpect[2]), Map(kExpect[3])}},
                  Layout::kError40});
}

inline void SmallPagesByteForByte(const Scheme& x) {
  SchemeHarness h(kSmall);
  Create(h, x);
  // The control pages depend on the bad blocks found, so the scan has to come before Program.
  ASSERT_FALSE(h.Scan(kBad));
  const auto dev = h.Program();
  const Bytes blank(kSmall.page_bytes(), 0xFF);
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const Expect& e = kExpect[s];
    const Pages p = ControlPages(e, kSmall, Spare::kSmall);
    for (u32 page = 0; page < 8; ++page) {
      SCOPED_TRACE(page);
      // RBA 0, RBA 1 and the second copies are expected blank, yet at() throws for an absent page,
      // so these pages must have been programmed as 0xFF.
      for (u32 k : {0u, 1u, 3u, 5u}) EXPECT_EQ(dev[s].at({e.control[k], page}), blank);
      EXPECT_EQ(dev[s].at({e.control[2], page}), page < 2 ? p.upcb : page < 4 ? blank : p.ubmp);
      EXPECT_EQ(dev[s].at({e.control[4], page}), page < 2 ? p.lpcb : page < 4 ? p.part : p.lbmp);
    }
  }
}

inline void SixteenBitSmallPagesAreDoubled(const Scheme& x) {
  const Geometry g{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 8, .bus_width = 16};
  for (bool option : {false, true}) {
    SCOPED_TRACE(option);
    SchemeHarness h(g);
    h.host().set_option(8, option);
    Create(h, x);
    ASSERT_FALSE(h.Scan(kBad));
    const auto dev = h.Program();
    const Expect& e = kExpect[1];
    const Pages p = ControlPages(e, g, Spare::kSmall16, option);
    // Copies the first 512 bytes over the next 512 and leaves the spare area as ControlPages made
    // it.
    auto doubled = [](Bytes v) {
      std::copy(v.begin(), v.begin() + 512, v.begin() + 512);
      return v;
    };
    const Bytes blank(g.page_bytes(), 0xFF);
    // Same order as on 512-byte pages, two of them to one 1024-byte page: small pages 0-1 become
    // page 0, 2-3 page 1 and 4-7 pages 2 and 3.
    const std::vector<Bytes> upcb = {doubled(p.upcb), blank, doubled(p.ubmp), doubled(p.ubmp)};
    const std::vector<Bytes> lpcb = {doubled(p.lpcb), doubled(p.part), doubled(p.lbmp),
                                     doubled(p.lbmp)};
    for (u32 page = 0; page < 8; ++page) {
      SCOPED_TRACE(page);
      EXPECT_EQ(dev[1].at({e.control[2], page}), page < 4 ? upcb[page] : blank);
      EXPECT_EQ(dev[1].at({e.control[4], page}), page < 4 ? lpcb[page] : blank);
    }
  }
}

inline void LargePagesCarryTheCodeOfEachPart(const Scheme& x) {
  const Geometry g1024{.dev_blocks = 64,
                       .img_blocks = 64,
                       .pages_per_block = 4,
                       .main_words = 1024,
                       .spare_words = 32,
                       .bus_width = 16};
  const Geometry g2048{.dev_blocks = 64,
                       .img_blocks = 64,
                       .pages_per_block = 4,
                       .main_words = 2048,
                       .spare_words = 64};
  for (const Geometry& g : {g1024, g2048}) {
    // Both geometries have 2048 main bytes, but the 8-bit one alone carries the EPIA part and a
    // written second UPCB; on the 16-bit one that half and that block stay blank.
    const bool big = g.main_words == 2048;
    SCOPED_TRACE(g.main_words);
    SchemeHarness h(g);
    h.host().set_option(8, false);
    Create(h, x);
    ASSERT_FALSE(h.Scan(kBad));
    const auto dev = h.Program();
    const Bytes blank(2112, 0xFF);
    for (u32 s = 0; s < 4; ++s) {
      SCOPED_TRACE(s);
      const Expect& e = kExpect[s];
      const Pages p = ControlPages(e, g, Spare::kLarge, false);
      EXPECT_EQ(dev[s].at({e.control[2], 0}), Pair(p.upcb, 0, big ? &p.epia : nullptr, 0));
      EXPECT_EQ(dev[s].at({e.control[2], 1}), Pair(p.ubmp, 0, &p.ubmp, 1));
      EXPECT_EQ(dev[s].at({e.control[3], 0}), big ? Pair(p.upcb2, 0, &p.epia, 0) : blank);
      EXPECT_EQ(dev[s].at({e.control[3], 1}), big ? Pair(p.ubmp, 0, &p.ubmp, 1) : blank);
      EXPECT_EQ(dev[s].at({e.control[4], 0}), Pair(p.lpcb, 0, &p.part, 0));
      EXPECT_EQ(dev[s].at({e.control[4], 1}), Pair(p.lbmp, 0, &p.lbmp, 1));
      for (u32 k : {0u, 1u, 5u}) EXPECT_EQ(dev[s].at({e.control[k], 0}), blank);
      EXPECT_EQ(dev[s].at({e.control[4], 2}), blank);  // the maps fit two parts
    }
  }
}

inline void MapsLongerThanThePagesHoldFailTheSocket(const Scheme& x) {
  // 1024 blocks, RBA 724..1023: a reserve of 294.
  const gbbmcases::Areas a{0, 100, 724, 300};
  // Device blocks 200 to 327, and 200 to 454 in the longer list. Both counts stay below the
  // reserve of 294, so the map size is the limit that is hit, not the supply of replacements.
  std::vector<u32> many(128);
  std::iota(many.begin(), many.end(), 200u);  // all in the unlocked area
  std::vector<u32> most(255);
  std::iota(most.begin(), most.end(), 200u);
  {
    // A small page hands out one part of 127 entries: 128 do not fit.
    SchemeHarness h({.dev_blocks = 1024, .img_blocks = 1024, .max_bad = 8});
    SetParams(h, a);
    h.Create(x.id);
    EXPECT_FALSE(h.Scan({{{}, many, most, {}}}));
    EXPECT_EQ(h.host().socket_fails(),
              (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1},
                                                   {AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
    EXPECT_TRUE(h.host().log_contains("Map table is too small for 128 blocks on DUT2 \n"));
    EXPECT_TRUE(h.host().log_contains("Map table is too small for 255 blocks on DUT3 \n"));
  }
  // A large page holds two parts: the 128th entry goes into part 1.
  const Geometry g{.dev_blocks = 1024,
                   .img_blocks = 1024,
                   .pages_per_block = 4,
                   .max_bad = 8,
                   .main_words = 2048,
                   .spare_words = 64};
  SchemeHarness h(g);
  SetParams(h, a);
  h.Create(x.id);
  EXPECT_FALSE(h.Scan({{{}, many, {}, {}}}));
  EXPECT_TRUE(h.host().socket_fails().empty());
  // The UPCBs end at 727, so replacements start at 728: bad block 200 + j goes to 728 + j. The
  // last pair, 327 to 855, is the one that lands in part 1.
  Expect e{{}, {724, 725, 726, 727, 1023, 1022}, {}, {}};
  for (u32 j = 0; j < 128; ++j) e.ubmp.push_back({200 + j, 728 + j});
  const Pages p = ControlPages(e, g, Spare::kLarge, true, a.rbaStart);
  const auto dev = h.Program();
  EXPECT_EQ(dev[1].at({726, 1}), Pair(p.ubmp, 0, &p.ubmp, 1));
}

inline void UnsupportedPagesAndRanges(const Scheme& x) {
  SchemeHarness h({.dev_blocks = 64, .img_blocks = 64, .main_words = 256, .spare_words = 8});
  Create(h, x);
  // Creating the scheme with a 256-byte page succeeds; the error comes at the scan.
  h.ExpectError([&] { h.Scan({}); }, 552, "Under development.");
  // 1024 words on an 8-bit bus do not fit the large-page composition.
  SchemeHarness h2({.dev_blocks = 64, .img_blocks = 64, .main_words = 1024, .spare_words = 32});
  SetParams(h2);
  h2.ExpectError([&] { h2.Create(x.id); }, 553,
                 "A page of 1024 main and 32 spare bytes does not hold the large page "
                 "composition (2048 main and 64 spare bytes)");
  SchemeHarness h3(kSmall);
  Create(h3, x);
  ASSERT_FALSE(h3.Scan({}));
  ImagePageInfo info = h3.Window();
  // Preset to the other value, so that the check below proves that PageDataGet sets the mode
  // itself.
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::per_socket;
  u8* data[4] = {};
  h3.scheme().PageDataGet(kU + 1, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::common);
  // Image block 46 + 6 = 52 is the first one behind the control blocks 46 to 51.
  h3.ExpectError([&] { h3.scheme().PageDataGet(kU + 6, 0, mode, data, info); }, 40, "");
  u32 phys[4] = {};
  h3.ExpectError([&] { h3.scheme().BlockNumTranslate(kU + 7, phys); }, 40, "");
}

}  // namespace gbbm22cases

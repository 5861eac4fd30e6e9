// The three-group Voicemate2 layout: areas and chain per socket, the management page, the
// rewritten address tables and their codes, the limits.
#include "bbm/schemes/BBMgr_Voicemate2.h"

#include <gtest/gtest.h>

#include "voicemate2_cases.h"

namespace {

using bbmtest::SchemeHarness;
using bbmtest::SocketLists;

constexpr u32 kId = 51;
constexpr u32 kDev = 2048;  // groups at 524, 922 and 1320, the tail from 1718
const bbmtest::Geometry kGeo = vm2cases::Geometry(kDev);
const u32 kUnit = vm2cases::Unit(kGeo);

// Socket 0: the first chain pair broken; 1: a bad block in a skip area and one inside group 0;
// 2: one in the tail; 3: the chain's triple and group 0's first block bad.
const SocketLists kBad = {{{66}, {200, 530}, {1900}, {79, 524}}};

// The entries of a device without bad blocks.
std::map<u32, u32> CleanEntries() {
  std::map<u32, u32> e = {{0, 1},    {1, 65},   {16, 79},  {17, 82},  {18, 82},   {19, 193},
                          {20, 193}, {21, 449}, {22, 449}, {23, 513}, {24, 1718}, {25, 2048}};
  for (u32 j = 0; j < 7; ++j) {
    e[2 * j + 2] = 65 + 2 * j;
    e[2 * j + 3] = 67 + 2 * j;
  }
  for (u32 g = 0; g < 3; ++g) {
    const u32 start = 524 + 398 * g;
    vm2cases::GroupEntries(e, g, start, start, start + 2, start + 68, start + 69);
  }
  return e;
}

// The table blocks of the three groups and block 79.
const std::vector<u32> kTables = {524, 525, 592, 922, 923, 990, 1320, 1321, 1388, 79};

// The image: the pattern, with the tables blank but for a few addresses.
std::vector<u8> TableImage(SchemeHarness& h) {
  std::vector<u8> img = vm2cases::ImageWithBlankBlocks(h, kTables);
  vm2cases::PutWord(img, kGeo, 524, 0, 530 * kUnit + 0x10);  // inside group 0
  vm2cases::PutWord(img, kGeo, 524, 4, 66 * kUnit);          // the chain's second block
  vm2cases::PutWord(img, kGeo, 524, 8, 100 * kUnit);         // unused chain space
  vm2cases::PutWord(img, kGeo, 524, 516, 5 * kUnit);         // a spare-area word, block 5
  vm2cases::PutWord(img, kGeo, 592, 2000, 1400 * kUnit + 3);
  vm2cases::PutWord(img, kGeo, 79, 12, 100 * kUnit + 7);
  vm2cases::PutWord(img, kGeo, 79, 16, 81 * kUnit);
  return img;
}

SchemeHarness& Built(SchemeHarness& h) {
  h.SetImage(TableImage(h));
  h.Create(kId);
  EXPECT_FALSE(h.Scan(kBad));
  return h;
}

TEST(Voicemate2, AreasAndChainPerSocket) {
  SchemeHarness h(kGeo);
  Built(h);
  EXPECT_EQ(h.scheme().NumBlocksProgGet(), kDev);
  EXPECT_EQ(h.scheme().NumBlocksReadGet(), kDev);
  EXPECT_EQ(h.BlockSelectLog(), (std::vector<std::string>{"1:65:1", "done"}));
  struct Case {
    u32 block;
    std::array<u32, 4> phys;
  };
  const std::vector<Case> cases = {
      {0, {0, 0, 0, 0}},
      {64, {64, 64, 64, 64}},
      {65, {67, 65, 65, 65}},  // the first good pair from 65
      {66, {68, 66, 66, 66}},
      {78, {80, 78, 78, 78}},
      {79, {81, 79, 79, 80}},  // the triple
      {81, {83, 81, 81, 82}},
      {82, {192, 192, 192, 192}},  // the rest of the chain space
      {192, {192, 192, 192, 192}},
      {199, {199, 199, 199, 199}},
      {200, {200, 201, 200, 200}},
      {447, {447, 448, 447, 447}},
      {448, {448, 448, 448, 448}},  // clamped to the area's end
      {512, {512, 512, 512, 512}},
      {523, {523, 523, 523, 523}},  // the last block before the groups
      {524, {524, 524, 524, 525}},  // group 0: the first pair
      {527, {527, 527, 527, 528}},  // the second pair
      {528, {528, 528, 528, 529}},  // the walk after the second pair
      {530, {530, 531, 530, 531}},
      {591, {591, 591, 591, 591}},
      {592, {592, 592, 592, 592}},  // the group's second part
      {1717, {1717, 1717, 1717, 1717}},
      {1718, {1718, 1718, 1718, 1718}},  // the tail
      {1900, {1900, 1900, 1901, 1900}},
      {2046, {2046, 2046, 2047, 2046}},
      {2047, {2047, 2047, 2047, 2047}},  // past the device's end: its last block
  };
  const auto map = h.Translation();
  for (const Case& c : cases)
    for (u32 s = 0; s < 4; ++s) EXPECT_EQ(map[s][c.block], c.phys[s]) << c.block << " on " << s;
  for (u32 s = 0; s < 4; ++s) {
    EXPECT_EQ(h.as<BBMgr_Voicemate2>().m_vm.Run(s, 7), map[s][79]);
    EXPECT_EQ(h.as<BBMgr_Voicemate2>().m_vm.GroupPair(s, 0), map[s][524]);
  }
}

TEST(Voicemate2, ManagementPagePerSocket) {
  SchemeHarness h(kGeo);
  Built(h);
  h.AllowTwice("the clamped ends of the areas take every image block that does not fit");
  const auto dev = h.Program();
  std::array<std::map<u32, u32>, 4> e;
  e.fill(CleanEntries());
  // Socket 0: the chain moves up by two from its first pair on.
  for (u32 j = 0; j < 7; ++j) {
    e[0][2 * j + 2] = 67 + 2 * j;
    e[0][2 * j + 3] = 69 + 2 * j;
  }
  e[0][16] = 81;
  e[0][17] = e[0][18] = 84;
  // Socket 3: the triple from 80, group 0's pairs from 525.
  e[3][16] = 80;
  e[3][17] = e[3][18] = 83;
  e[3][100] = 525;
  e[3][101] = 527;
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const auto page = vm2cases::ManagementPage(kGeo, e[s], kBad[s]);
    EXPECT_EQ(dev[s].at({0, 0}), page);
    const u32 b65 = s == 0 ? 67 : 65;
    EXPECT_EQ(dev[s].at({b65, 0}), page);
    EXPECT_EQ(dev[s].at({b65, 1}), h.ImagePage(65, 1));  // other pages are the image's
  }
}

TEST(Voicemate2, AddressTablesNameEachSocketsBlocks) {
  SchemeHarness h(kGeo);
  Built(h);
  h.AllowTwice("the clamped ends of the areas take every image block that does not fit");
  const auto dev = h.Program();
  const auto map = h.Translation();
  for (u32 s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    // Group 0's first table (image block 524) and its codes (image block 526).
    std::map<u32, u32> words = {{8, 192 * kUnit}};  // every socket: 100 goes to 192
    if (s == 0) words[4] = 68 * kUnit;
    if (s == 1 || s == 3) words[0] = 531 * kUnit + 0x10;
    std::map<u32, u32> codes;
    for (auto [o, w] : words) codes[o] = vm2cases::CodeOf(w);
    EXPECT_EQ(dev[s].at({map[s][524], 0}), vm2cases::PatchedPage(h, 524, 0, words));
    EXPECT_EQ(dev[s].at({map[s][524], 1}), h.ImagePage(524, 1));  // the spare word of block 5
    EXPECT_EQ(dev[s].at({map[s][526], 0}), vm2cases::PatchedPage(h, 526, 0, codes));
    // The second part's table names a block that stays where it is.
    EXPECT_EQ(dev[s].at({map[s][592], 3}), h.ImagePage(592, 3));
    EXPECT_EQ(dev[s].at({map[s][593], 3}), h.ImagePage(593, 3));
    // Block 79's addresses all move into the block after the triple.
    const u32 target = map[s][81];
    std::map<u32, u32> fixed = {{12, target * kUnit + 7}};
    if (target != 81) fixed[16] = target * kUnit;
    std::map<u32, u32> fixed_codes;
    for (auto [o, w] : fixed) fixed_codes[o] = vm2cases::CodeOf(w);
    EXPECT_EQ(dev[s].at({map[s][79], 0}), vm2cases::PatchedPage(h, 79, 0, fixed));
    EXPECT_EQ(dev[s].at({map[s][80], 0}), vm2cases::PatchedPage(h, 80, 0, fixed_codes));
  }
  // A second set of devices starts again from the image's tables.
  ASSERT_FALSE(h.Scan({}));
  const auto clean = h.Program();
  EXPECT_EQ(clean[1].at({524, 0}), vm2cases::PatchedPage(h, 524, 0, {{8, 192 * kUnit}}));
}

TEST(Voicemate2, TooManyBadBlocksForTheManagementPage) {
  // 528-byte pages hold 68 bad-block entries.
  SchemeHarness h(vm2cases::Geometry(kDev, 80));
  h.SetImage(vm2cases::ImageWithBlankBlocks(h, kTables));
  h.Create(kId);
  std::vector<u32> many;
  for (u32 b = 1800; b < 1869; ++b) many.push_back(b);
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, {}, many, {}}}));
  EXPECT_TRUE(h.host().log_contains("Management page holds 68 bad blocks, 69 found on DUT2 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  // With the host going on, the other sockets get their pages; the socket's page holds 68.
  h.host().socket_fail_answer = true;
  EXPECT_FALSE(h.Scan({{{}, {}, many, {}}}));
  h.SetActiveSockets(0xF);
  h.AllowTwice("the clamped ends of the areas take every image block that does not fit");
  const auto dev = h.Program();
  const std::vector<u32> listed(many.begin(), many.begin() + 68);
  EXPECT_EQ(dev[2].at({0, 0}), vm2cases::ManagementPage(h.geometry(), CleanEntries(), listed));
}

TEST(Voicemate2, Limits) {
  {
    SchemeHarness h(vm2cases::Geometry(2036));
    h.ExpectError([&] { h.Create(kId); }, 553,
                  "Voicemate2 layout needs 2037 blocks, the device has 2036");
  }
  {
    // An address in a table that names no block of the device.
    SchemeHarness h(kGeo);
    std::vector<u8> img = TableImage(h);
    vm2cases::PutWord(img, kGeo, 525, 40, 2048 * kUnit);
    h.SetImage(img);
    h.Create(kId);
    h.ExpectError([&] { h.Scan({}); }, 553,
                  "Voicemate2 address table in image block 525: word 0x00400000 at offset 40 names "
                  "block 2048 beyond the device");
  }
  {
    // An image that ends before the groups.
    bbmtest::Geometry g = kGeo;
    g.img_blocks = 600;
    SchemeHarness h(g);
    h.ExpectError([&] { h.Create(kId); }, 553, "Voicemate2: image block 524 lies beyond the image");
  }
}

TEST(Voicemate2, BaseChecksComeFirstAndMemoryIsReturned) {
  SchemeHarness h(kGeo);
  h.SetImage(TableImage(h));
  h.Create(kId);
  h.host().socket_fail_answer = false;
  // Block 0 bad: the base fails the socket and nothing is built.
  EXPECT_TRUE(h.Scan({{{0}, {}, {}, {}}}));
  EXPECT_EQ(h.as<BBMgr_Voicemate2>().m_vm.Run(1, 0), 0u);
  h.Destroy();
  EXPECT_EQ(h.host().outstanding_allocations(), 0u);
}

}  // namespace

// The seed writer: what it writes is read back by the targets' own readers as described, the
// scheme is named by ID, and the parameter answers reach the names they were given for.
#include "fuzz/seed_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/input_layout.h"
#include "fuzz/job_fuzz.h"
#include "fuzz/scheme_fuzz.h"

namespace {

using fuzz::SeedSetup;

std::vector<u32> List(const std::set<u32>& s) { return {s.begin(), s.end()}; }

TEST(SeedWriter, SchemeInputReadsBackAsDescribed) {
  const SeedSetup small{.id = 1,
                        .main_bytes = 512,
                        .spare_bytes = 16,
                        .pages_per_block = 16,
                        .blocks = 8,
                        .image_blocks = 8,
                        .max_bad = 8,
                        .sockets = 0x1,
                        .bad = {{{0, 7}, {}, {}, {}}}};
  SeedSetup big{.id = 1,
                .main_bytes = 8192,
                .spare_bytes = 448,
                .bus_width = 16,
                .pages_per_block = 256,
                .blocks = 970,  // the most the target gives 8192-byte pages
                .image_blocks = 1,
                .max_bad = 0,
                .die_fields = std::array<u32, 5>{1, 2, 3, 0xFFFFFFFFu, 0},
                .sockets = 0xA,
                .socket_fail = 0x5A};
  // An image area over the whole of a small device, beyond the usual image budget (so that
  // tables in the top blocks are programmed).
  const SeedSetup whole{.id = 1,
                        .main_bytes = 2048,
                        .spare_bytes = 64,
                        .pages_per_block = 64,
                        .blocks = 8,
                        .image_blocks = 8,
                        .max_bad = 2,
                        .sockets = 0xF};
  // Runs longer than the longest the input holds (128), odd lengths and the device's last block.
  for (u32 b = 100; b < 400; ++b) big.bad[1].insert(b);
  big.bad[1].insert({3, 5, 6, 7, 969});
  big.bad[3] = {0, 1, 2, 3, 4, 5, 6};

  for (const SeedSetup& s : {small, big, whole}) {
    SCOPED_TRACE(std::to_string(s.main_bytes) + "-byte pages");
    const fuzz::Seed seed = fuzz::WriteSchemeSeed(s);
    fuzz::ByteReader in(seed.bytes.data(), seed.bytes.size());
    EXPECT_EQ(fuzz::PickScheme(in.U16(), std::nullopt), s.id);
    const bbmtest::Geometry g = fuzz::ReadSchemeGeometry(in);
    EXPECT_EQ(g.main_words * g.word_bytes(), s.main_bytes);
    EXPECT_EQ(g.spare_words * g.word_bytes(), s.spare_bytes);
    EXPECT_EQ(g.bus_width, s.bus_width);
    EXPECT_EQ(g.pages_per_block, s.pages_per_block);
    EXPECT_EQ(g.dev_blocks, s.blocks);
    EXPECT_EQ(g.img_blocks, s.image_blocks);
    EXPECT_EQ(g.max_bad, s.max_bad);
    const std::array<u32, 5> die{g.whole_max_size, g.die_area_start, g.die_area_end,
                                 g.die_img_start, g.die_img_end};
    EXPECT_EQ(die, s.die_fields.value_or(std::array<u32, 5>{}));
    EXPECT_EQ(in.U8() & 0xFu, s.sockets);
    EXPECT_EQ(in.U8(), s.socket_fail);
    const bbmtest::SocketLists bad = fuzz::ReadSchemeBadBlocks(in, g);
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(bad[k], List(s.bad[k])) << "socket " << k;
  }
}

TEST(SeedWriter, JobInputReadsBackAsDescribed) {
  const SeedSetup s{.id = 1,
                    .main_bytes = 4096,
                    .spare_bytes = 224,
                    .pages_per_block = 8,
                    .blocks = 128,
                    .image_blocks = 1,
                    .max_bad = 64,
                    .sockets = 0xB,
                    .bad = {{{3, 127}, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8}}}};
  const fuzz::Seed seed = fuzz::WriteJobSeed(s);
  fuzz::ByteReader in(seed.bytes.data(), seed.bytes.size());
  EXPECT_EQ(fuzz::PickScheme(in.U16(), std::nullopt), s.id);
  const nandprog::Geometry g = fuzz::ReadJobDevice(in);
  EXPECT_EQ(g.main_bytes(), s.main_bytes);
  EXPECT_EQ(g.page_bytes(), s.main_bytes + s.spare_bytes);
  EXPECT_EQ(g.pages_per_block, s.pages_per_block);
  EXPECT_EQ(g.blocks, s.blocks);
  EXPECT_EQ(g.image_blocks, s.image_blocks);
  EXPECT_EQ(g.max_bad, s.max_bad);
  EXPECT_EQ(in.U8() & 0xFu, s.sockets);
  in.U8();  // the SocketFail answer
  for (u32 k : {0u, 1u, 3u}) {
    std::set<u32> bad;
    for (u32 n = in.U8() % 9; n > 0; --n) bad.insert(in.U8() % g.blocks);
    EXPECT_EQ(bad, s.bad[k]) << "host socket " << k + 1;
  }
  // The job runs with the checks on and its devices are compared with the scheme's layout.
  EXPECT_EQ(seed.outcome, "exit status 0");
  EXPECT_EQ(seed.reached, "checked");
}

// A partition scheme gets past Initialize only with all its partitions' parameters, which the
// input answers in the order they are asked.
TEST(SeedWriter, AnswersReachTheirNames) {
  SeedSetup s{.id = 26,
              .main_bytes = 512,
              .spare_bytes = 16,
              .pages_per_block = 16,
              .blocks = 16,  // the scheme's image is the whole device
              .image_blocks = 16,
              .max_bad = 4,
              .bad = {{{5}, {}, {9, 10}, {}}}};
  const fuzz::Seed bare = fuzz::WriteSchemeSeed(s);
  EXPECT_EQ(bare.reached, "constructed");

  const u32 parts[3][3] = {{1, 6, 4}, {7, 11, 3}, {13, 15, 2}};
  for (u32 i = 0; i < 16; ++i) {
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    s.params.push_back({n + "Start", i < 3 ? parts[i][0] : 0xFFFFFFFFu, ""});
    s.params.push_back({n + "End", i < 3 ? parts[i][1] : 0u, ""});
    s.params.push_back({n + "Length", i < 3 ? parts[i][2] : 0u, ""});
  }
  s.params.push_back({"Not a parameter of this scheme", 1, ""});
  const fuzz::Seed seed = fuzz::WriteSchemeSeed(s);
  EXPECT_EQ(seed.outcome, "passed");
  EXPECT_EQ(seed.reached, "read-back");
  EXPECT_EQ(seed.unasked, std::vector<std::string>{"Not a parameter of this scheme"});
  const fuzz::SchemeOutcome o = fuzz::RunScheme(seed.bytes.data(), seed.bytes.size());
  EXPECT_EQ(o.id, 26u);
  EXPECT_EQ(o.reached, 4u);
}

// A scheme that asks its 64 names one after another (each missing one ends the run) still gets
// every answer placed.
TEST(SeedWriter, SettlesSixtyFourNamesAskedInTurn) {
  SeedSetup s{.id = 0x13a,  // "Skip SG BBT MPF BCH8": four names for each of 16 partitions
              .main_bytes = 512,
              .spare_bytes = 16,
              .pages_per_block = 16,
              .blocks = 16,
              .image_blocks = 16,
              .max_bad = 2};
  for (u32 i = 0; i < 16; ++i) {
    const std::string n = "QMP Partition " + std::to_string(i + 1) + " ";
    s.params.push_back({n + "Start", i < 2 ? 8 * i : 0xFFFFFFFFu, ""});
    s.params.push_back({n + "End", i < 2 ? 8 * i + 7 : 0u, ""});
    s.params.push_back({n + "Length", i < 2 ? 6u : 0u, ""});
    s.params.push_back({n + "Attribute", 0, ""});
  }
  const fuzz::Seed seed = fuzz::WriteSchemeSeed(s);
  EXPECT_EQ(seed.outcome, "passed");
  EXPECT_EQ(seed.reached, "read-back");
}

TEST(SeedWriter, RefusesWhatTheInputCannotSay) {
  const std::vector<std::pair<std::string, std::function<void(SeedSetup&)>>> cases = {
      {"a page format the target lacks", [](SeedSetup& s) { s.main_bytes = 1024; }},
      {"more blocks than the target gives the page", [](SeedSetup& s) { s.blocks = 8192; }},
      {"an image beyond the target's budget", [](SeedSetup& s) { s.image_blocks = 2; }},
      {"a bad block beyond the device", [](SeedSetup& s) { s.bad[0] = {64}; }},
      {"65 runs of bad blocks",
       [](SeedSetup& s) {
         s.blocks = 200;
         for (u32 b = 0; b < 130; b += 2) s.bad[2].insert(b);
       }},
      {"a text answer that is no number",
       [](SeedSetup& s) {
         s.params.push_back({"Some text", std::nullopt, "abc"});
       }},
      {"an unregistered scheme", [](SeedSetup& s) { s.id = 0x7FFF; }},
  };
  for (const auto& [what, change] : cases) {
    SeedSetup s;  // 64 blocks of 64 pages of 2048 + 64 bytes, one image block
    s.id = 1;
    change(s);
    EXPECT_THROW(fuzz::WriteSchemeSeed(s), fuzz::SeedError) << what;
  }
}

}  // namespace

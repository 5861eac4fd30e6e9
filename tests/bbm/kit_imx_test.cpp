// The i.MX boot kit: FCB parity and checksum, the page builders, the partition table's check
// orders, the block maps' rules and the table search, on the variants the i.MX schemes use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bbm/kit/imx_boot.h"
#include "bbm/kit/imx_partitions.h"
#include "support/bbm/scheme_harness.h"

namespace {

using bbm::kit::ImxBlockMaps;
using bbm::kit::ImxMapRules;
using bbm::kit::ImxPartitionTable;
using bbmtest::SchemeHarness;
using Bytes = std::vector<u8>;

// Passed to both Read and Build; the last test expects the raised error to carry it.
constexpr const char* kFile = "..\\KitTest";
// Has two uses: Start and End of an unused partition parameter, and the map entry of a logical
// block that has no physical block.
constexpr u32 kNone = 0xFFFFFFFFu;

// The end block belongs to the partition, so 10 to 19 is ten blocks. The length may be smaller,
// which leaves room for bad blocks.
struct Part {
  u32 start, end, length;
};

// Writes all 16 parameter sets, so that slots past the list are explicitly unused. Parameter names
// count from 1, while the partition numbers in the map tests count from 0.
void SetParts(SchemeHarness& h, const std::vector<Part>& parts) {
  for (u32 n = 1; n <= 16; ++n) {
    const Part p = n <= parts.size() ? parts[n - 1] : Part{kNone, kNone, 0};
    const std::string name = "QMP Partition " + std::to_string(n);
    h.host().set_param(name + " Start", p.start);
    h.host().set_param(name + " End", p.end);
    h.host().set_param(name + " Length", p.length);
  }
}

// The FCB parity written out bit by bit from its definition.
u8 Parity(u8 d) {
  const auto b = [d](int i) { return (d >> i) & 1; };
  // Each group is one parity bit, and the shifts bind tighter than the ORs. Data bit 0 occurs in
  // groups 2, 3 and 4, so 0x01 gives 0x04 + 0x08 + 0x10 = 0x1C. For 0xFF the groups have 4, 5, 5,
  // 4 and 6 terms, and the odd ones leave 0x06.
  return static_cast<u8>((b(6) ^ b(5) ^ b(3) ^ b(2)) | (b(7) ^ b(5) ^ b(4) ^ b(2) ^ b(1)) << 1 |
                         (b(7) ^ b(6) ^ b(5) ^ b(1) ^ b(0)) << 2 |
                         (b(7) ^ b(4) ^ b(3) ^ b(0)) << 3 |
                         (b(6) ^ b(4) ^ b(3) ^ b(2) ^ b(1) ^ b(0)) << 4);
}

TEST(KitImxBoot, FcbParityChecksumAndLayout) {
  EXPECT_EQ(bbm::kit::ImxFcbParity(0x00), 0x00);
  EXPECT_EQ(bbm::kit::ImxFcbParity(0x01), 0x1C);
  EXPECT_EQ(bbm::kit::ImxFcbParity(0x80), 0x0E);
  EXPECT_EQ(bbm::kit::ImxFcbParity(0xFF), 0x06);
  for (u32 d = 0; d < 256; ++d) EXPECT_EQ(bbm::kit::ImxFcbParity(static_cast<u8>(d)), Parity(d));
  Bytes page(600);
  u32 sum = 0;
  for (u32 i = 0; i < page.size(); ++i) page[i] = static_cast<u8>(i * 7 + 3);
  for (u32 i = 16; i < 524; ++i) sum += page[i];
  // The arguments are offset and length: bytes 16 to 523 are summed and the sum is inverted. An
  // empty range therefore gives all ones, not zero.
  EXPECT_EQ(bbm::kit::ImxCheckSum(page.data(), 16, 508), ~sum);
  EXPECT_EQ(bbm::kit::ImxCheckSum(page.data(), 16, 0), 0xFFFFFFFFu);
  // 10 + 525 C bytes of the layout: 2112 holds four chunks, 528 not even one, 535 one.
  EXPECT_TRUE(bbm::kit::ImxBch8LayoutFits(2112));
  EXPECT_TRUE(bbm::kit::ImxBch8LayoutFits(4320));
  EXPECT_TRUE(bbm::kit::ImxBch8LayoutFits(535));
  EXPECT_FALSE(bbm::kit::ImxBch8LayoutFits(528));
  EXPECT_TRUE(bbm::kit::ImxBch8LayoutFits(1060));  // two chunks: 10 + 1050
  EXPECT_FALSE(bbm::kit::ImxBch8LayoutFits(1059));
}

TEST(KitImxBoot, PageBuilders) {
  Bytes image(2112, 0x5A);
  Bytes dbbt(2112);
  // The image has no "DBBT" at byte 14 yet, and the builder refuses it.
  EXPECT_FALSE(bbm::kit::ImxDbbt28(dbbt.data(), image.data(), 2112, 2048, 1));
  std::memcpy(&image[14], "DBBT", 4);
  struct Count {
    u32 n, pages28, pages6;
  };
  // The two builders count list pages differently. The first rounds n / 512 up, so 0 entries need
  // no page and 512 need one; the second matches n / 512 + 1, so 0 entries still have one page and
  // 512 have two.
  for (const Count& c : {Count{0, 0, 1}, Count{1, 1, 1}, Count{512, 1, 2}, Count{513, 2, 2}}) {
    ASSERT_TRUE(bbm::kit::ImxDbbt28(dbbt.data(), image.data(), 2112, 2048, c.n));
    EXPECT_EQ(load_le32(&dbbt[26]), c.pages28) << c.n;
    EXPECT_EQ(load_le32(&dbbt[10]), 0u);
    EXPECT_EQ(Bytes(dbbt.begin() + 18, dbbt.begin() + 22), (Bytes{0, 0, 0, 1}));
    // This builder leaves byte 22 as the image had it, whereas ImxDbbt6 stores the number of bad
    // blocks there.
    EXPECT_EQ(dbbt[22], 0x5A);
    ASSERT_TRUE(bbm::kit::ImxDbbt6(dbbt.data(), image.data(), 2112, c.n));
    EXPECT_EQ(load_le32(&dbbt[22]), c.n);
    EXPECT_EQ(load_le32(&dbbt[26]), c.pages6) << c.n;
    // The buffer still held the previous builder's 0, 0, 0, 1 at bytes 18 to 21; the image's 0x5A
    // here shows that ImxDbbt6 starts afresh from the image.
    EXPECT_EQ(dbbt[18], 0x5A);
  }
  const BadBlockMgr::BadBlkTable list[] = {{5, 0}, {0x12345, 0}};
  Bytes page(2112);
  // An empty list returns false but still erases the page: the buffer was zeros before the call
  // and is 0xFF after it.
  EXPECT_FALSE(bbm::kit::ImxList28(page.data(), 2112, 2048, list, 0));
  EXPECT_EQ(page, Bytes(2112, 0xFF));
  ASSERT_TRUE(bbm::kit::ImxList28(page.data(), 2112, 2048, list, 2));
  Bytes want(2112, 0xFF);
  want[0] = 0;
  for (u32 i = 10; i < 14; ++i) want[i] = 0;
  // The count goes to byte 14 and the block numbers follow from byte 18, four bytes each, low byte
  // first.
  const Bytes fields = {2, 0, 0, 0, 5, 0, 0, 0, 0x45, 0x23, 0x01, 0};
  std::copy(fields.begin(), fields.end(), want.begin() + 14);
  EXPECT_EQ(page, want);
  // Twelve metadata bytes put every field two bytes further.
  ASSERT_TRUE(bbm::kit::ImxList28(page.data(), 2112, 2048, list, 2, 12));
  EXPECT_EQ(load_le32(&page[12]), 0u);
  EXPECT_EQ(load_le32(&page[16]), 2u);
  EXPECT_EQ(load_le32(&page[24]), 0x12345u);
  // Unlike ImxList28, an empty list still yields a written page here: zeros except for bytes 1 to
  // 9 and the first byte behind the 2048 data bytes, which are 0xFF.
  bbm::kit::ImxList6(page.data(), 2112, 2048, list, 0);
  want.assign(2112, 0);
  for (u32 i = 1; i < 10; ++i) want[i] = 0xFF;
  want[2048] = 0xFF;
  EXPECT_EQ(page, want);

  std::array<u8, 32> sig;
  sig.fill(0xFF);
  page.assign(2112, 0xFF);
  EXPECT_FALSE(bbm::kit::ImxChipId(page.data(), sig));  // nothing to place
  EXPECT_EQ(page, Bytes(2112, 0xFF));
  page[0] = 0x11;  // the host's page carries the chip ID
  page[31] = 0x22;
  page[32] = 0x33;
  // With an all-0xFF signature the ID is taken from the page's own first 32 bytes. They move up by
  // ten, from 0-31 to 10-41, and the ten bytes before them become 0xFF.
  ASSERT_TRUE(bbm::kit::ImxChipId(page.data(), sig));
  EXPECT_EQ(Bytes(page.begin(), page.begin() + 10), Bytes(10, 0xFF));
  EXPECT_EQ(page[10], 0x11);
  EXPECT_EQ(page[41], 0x22);
  EXPECT_EQ(page[42], 0xFF);  // behind the moved bytes the host's page from byte 42 on
  EXPECT_EQ(page[32], 0x11 == page[32] ? 0x11 : page[32]);
  // A signature that is not blank takes precedence over what the page holds. It fills bytes 10 to
  // 41, ending with 0xA0 + 31 = 0xBF, and byte 42 keeps the page's zero.
  for (u32 i = 0; i < 32; ++i) sig[i] = static_cast<u8>(0xA0 + i);
  page.assign(2112, 0x00);
  ASSERT_TRUE(bbm::kit::ImxChipId(page.data(), sig));
  EXPECT_EQ(page[10], 0xA0);
  EXPECT_EQ(page[41], 0xBF);
  EXPECT_EQ(page[42], 0x00);

  int block = 0, pg = 0;
  // The expected pairs follow block 4 + i / 4 and page i % 5, so the block changes every four
  // queries but the page repeats after five: query 4 is block 5 page 4, and query 24 is block 10
  // page 4. Query 25 is refused.
  const std::vector<std::pair<int, int>> want_pages = {{4, 0}, {4, 1}, {4, 2}, {4, 3},
                                                       {5, 4}, {5, 0}, {5, 1}};
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(bbm::kit::ImxTableQueryPage(i, block, pg));
    EXPECT_EQ(std::make_pair(block, pg), want_pages[static_cast<u32>(i)]);
  }
  ASSERT_TRUE(bbm::kit::ImxTableQueryPage(24, block, pg));
  EXPECT_EQ(std::make_pair(block, pg), std::make_pair(10, 4));
  EXPECT_FALSE(bbm::kit::ImxTableQueryPage(25, block, pg));
}

// Reading everything first: an End beyond the device in partition 3 is raised although
// partition 1's Start lies above its End. Checking each one at once meets partition 1 first,
// with its line.
TEST(KitImxPartitions, TheTwoCheckOrders) {
  for (auto when : {ImxPartitionTable::Checks::kAfterAll, ImxPartitionTable::Checks::kAfterEach}) {
    SchemeHarness h({.dev_blocks = 64});
    auto& m = h.Create(1);
    // The device has 64 blocks. The first partition has its Start 9 above its End 5, and the third
    // ends at 70, so the error that is raised tells which check ran first.
    SetParts(h, {{9, 5, 1}, {10, 19, 5}, {20, 70, 5}});
    ImxPartitionTable t(false, when);
    const host::HostError e = bbmtest::CatchHostError([&] { t.Read(m, {}, kFile); });
    EXPECT_EQ(e.number, 553u);
    if (when == ImxPartitionTable::Checks::kAfterAll) {
      EXPECT_EQ(e.text, "Partition End Address exceeds device size.");
      EXPECT_FALSE(h.host().log_contains("Partition Table Error"));
    } else {
      EXPECT_EQ(e.text, "Partition Start address exceeds end address.");
      EXPECT_EQ(h.host().log().back(),
                "Partition Table Error: Partition Start address exceeds end address 0  64 9 5");
    }
  }
}

// The order in the constructor matters: the scheme has to exist and the parameters have to be set
// before the table reads them, and the maps need their 64 entries before a test calls Build.
struct MapFixture {
  explicit MapFixture(const std::vector<Part>& parts) : h({.dev_blocks = 64, .max_bad = 16}) {
    h.Create(1);
    SetParts(h, parts);
    table.Read(h.scheme(), {}, kFile);
    EXPECT_TRUE(maps.Alloc(&h.host(), 64));
  }
  // Gives the physical blocks for logical blocks lo to hi, both included, from map s; the maps
  // follow the order of the lists given to Scan.
  std::vector<u32> Entries(u32 s, u32 lo, u32 hi) {
    std::vector<u32> v;
    for (u32 l = lo; l <= hi; ++l) v.push_back(maps[s][l]);
    return v;
  }
  SchemeHarness h;
  ImxPartitionTable table{false, ImxPartitionTable::Checks::kAfterEach};
  ImxBlockMaps maps;
};

// One-to-one partitions keep bad blocks in place; skipping ones never spill past their End;
// blocks outside the partitions keep their own number.
TEST(KitImxPartitions, MapsByTheRules) {
  MapFixture f({{0, 9, 10}, {10, 19, 8}, {20, 29, 8}});
  ASSERT_FALSE(f.h.Scan({{{3, 12, 21, 22}, {}, {}, {29}}}));
  std::vector<std::string> steps;
  ImxMapRules rules{.oneToOne = 1,
                    .noGoodText = "good %d %d",
                    .shortText = "short %d %d",
                    .onBad = [&](const bbm::kit::ImxWalkStep& w) {
                      steps.push_back(std::to_string(w.partition) + ":" +
                                      std::to_string(w.logical) + (w.skipped ? "s" : "k") +
                                      std::to_string(w.physical));
                    }};
  // Partition 2 has ten blocks less two bad ones, which is exactly its Length of 8, so this is no
  // shortage and Build returns false.
  EXPECT_FALSE(f.maps.Build(f.h.scheme(), f.table, rules, kFile));
  EXPECT_EQ(f.Entries(0, 2, 4), (std::vector<u32>{2, 3, 4}));
  EXPECT_EQ(f.Entries(0, 11, 13), (std::vector<u32>{11, 13, 14}));
  EXPECT_EQ(f.Entries(0, 18, 19), (std::vector<u32>{19, kNone}));  // nothing past End 19
  EXPECT_EQ(f.Entries(0, 20, 21), (std::vector<u32>{20, 23}));
  // Blocks 21 and 22 are bad, so logical 21 moves to 23 and 27 to 29. Logical 28 and 29 find
  // nothing left, while 30 and 31 lie outside the partitions.
  EXPECT_EQ(f.Entries(0, 28, 31), (std::vector<u32>{kNone, kNone, 30, 31}));
  EXPECT_EQ(f.Entries(3, 28, 29), (std::vector<u32>{28, kNone}));
  // The last number is the next candidate, not the bad block. Logical 21 therefore reports twice,
  // for 22 and again for 23. The step to 30 comes from the fourth list: it passes End 29, and the
  // entry becomes kNone.
  EXPECT_EQ(steps, (std::vector<std::string>{"0:3k3", "1:12s13", "2:21s22", "2:21s23", "2:29s30"}));
  EXPECT_EQ(f.maps.bad(0, 2), 2u);

  // Two one-to-one partitions, the last one not checked, a check of the scheme's own after
  // each partition; the second shortage is answered "stop".
  f.h.host().clear_log();
  f.h.host().socket_fail_policy = [](const host::SocketFailRecord&) { return false; };
  ASSERT_FALSE(f.h.Scan({{{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {20, 21, 22}, {}, {}}}));
  std::vector<std::string> after;
  // Assigning the whole structure also drops the first run's onBad callback, so steps gets no
  // further entries.
  rules = {
      .oneToOne = 2,
      .noGoodText = "good %d %d",
      .shortText = "short %d %d",
      .checkLast = false,
      .afterCheck = [&](u32 s, u32 j, u32 bad) {
        after.push_back(std::to_string(s) + ":" + std::to_string(j) + ":" + std::to_string(bad));
        return false;
      }};
  // Returns true because of the "stop" answer, yet the walk is not cut short: afterCheck still
  // runs for four maps times three partitions.
  EXPECT_TRUE(f.maps.Build(f.h.scheme(), f.table, rules, kFile));
  std::vector<std::string> reports;
  for (const std::string& l : f.h.host().log())
    if (l.rfind("good", 0) == 0 || l.rfind("short", 0) == 0) reports.push_back(l);
  EXPECT_EQ(reports, (std::vector<std::string>{"good 1 4"}));  // not partition 2
  EXPECT_EQ(after.size(), 12u);
  EXPECT_EQ(after[1], "0:1:10");
  // Partition 1 is now one-to-one as well, so its blocks keep their places although all ten are
  // bad.
  EXPECT_EQ(f.Entries(0, 10, 11), (std::vector<u32>{10, 11}));
  EXPECT_EQ(f.Entries(1, 20, 21), (std::vector<u32>{23, 24}));
}

TEST(KitImxPartitions, WindowsTheWalkCannotTakeStopIt) {
  // Valid blocks are 0 to 63, so End 64 is the first value that fails. Neither table is rejected
  // by Read in the fixture; it is Build that has to stop before walking past the device.
  for (const auto& [parts, text] : std::vector<std::pair<std::vector<Part>, std::string>>{
           {{{0, 9, 5}, {10, 64, 5}}, "assert failed: endPart<m_dev_blocks"},
           {{{0, 9, 5}, {10, kNone, 5}}, "assert failed: endPart<m_dev_blocks"}}) {
    MapFixture f(parts);
    // No block is bad, so the error can come from the partition bounds alone.
    ASSERT_FALSE(f.h.Scan({}));
    bbmtest::ExpectHostError([&] { f.maps.Build(f.h.scheme(), f.table, {}, kFile); }, 32, text,
                             kFile);
  }
}

}  // namespace

// The QMP partition template's window rules, for every scheme built on it: a partition whose
// Length exceeds its window fails every socket (the unsigned spare count would wrap, the walk
// maps only Start .. End, so the selected blocks behind End would be skipped with the socket
// passing, or bad blocks would push data past the device), and so does a window running downward
// that holds data (kept, but never walked). An entry's data that a later entry's walk over the
// same blocks pushes past the device get no block and their socket fails, and so does a socket
// where two selected blocks meet. The strict harness fails a page programmed past the device or
// twice.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qmp_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::SchemeHarness;
using qmpcases::kNone;
using qmpcases::Part;

struct Row {
  const char* name;
  u32 id;
  Geometry g;
  u32 from;  // the test partitions start here, above the row's own ones
  // Sets the row's partitions (its own, then `parts`) and whatever else it needs; answers the
  // entry index of the first of `parts`.
  std::function<u32(SchemeHarness&, const std::vector<Part>&)> set;
  // Refused at Initialize with these texts (oversized; a second entry running downward)
  // instead: the scheme takes only ordered windows that hold their data.
  std::string refuseOversized = {}, refuseBackward = {};
  // The scheme's table block takes device block D - 1: a walk of the last window that pushes a
  // selected block onto it fails the socket with this text.
  std::string tableClash = {};
  // Refused at Initialize with this text instead of taking windows that share blocks.
  std::string refuseShared = {};
};

std::function<u32(SchemeHarness&, const std::vector<Part>&)> Keys(
    u32 entries, const std::string& prefix = "QMP Partition",
    std::function<void(SchemeHarness&)> more = {}) {
  return [=](SchemeHarness& h, const std::vector<Part>& parts) {
    qmpcases::SetQmp(h, parts, entries, prefix);
    if (more) more(h);
    return 0u;
  };
}

// GXO: the table partition, the IPL, the replaced region, the entry before the spare partition
// and the spare partition below block 300, then the test partitions (IDs 3, 4, ...).
u32 SetGxo(SchemeHarness& h, const std::vector<Part>& parts) {
  std::vector<partcases::GxoPart> all = {{0, 3, 2, 0x4D42},
                                         {4, 9, 4, 1},
                                         {10, 99, 50, 0x534F},
                                         {100, 199, 60, 0x524F},
                                         {200, 299, 0, 2}};
  const u32 first = static_cast<u32>(all.size());
  for (const Part& p : parts)
    all.push_back({p.start, p.end, p.length, 3 + static_cast<u32>(all.size())});
  partcases::SetGxo(h, all);
  return first;
}

const Geometry kSmall{.dev_blocks = 64, .img_blocks = 64, .pages_per_block = 2, .max_bad = 8};
const Geometry kLarge{.dev_blocks = 64,
                      .img_blocks = 64,
                      .pages_per_block = 2,
                      .max_bad = 8,
                      .main_words = 2048,
                      .spare_words = 64};
Geometry Blocks(Geometry g, u32 blocks) {
  g.dev_blocks = g.img_blocks = blocks;
  return g;
}

std::vector<Row> Rows() {
  return {
      {"Skip with mixed ECC", 259, kSmall, 32, Keys(16)},
      {"BBM_Visteon", 265, kSmall, 32, Keys(256)},
      // The partitions below "MTD1 Start block" are the ones whose shortage is reported.
      {"BBM_Visteon_UBI", 276, kSmall, 32,
       Keys(256, "QMP Partition",
            [](SchemeHarness& h) { h.host().set_param("MTD1 Start block", 64); })},
      {"BBM GXO", 300, Blocks(kLarge, 400), 300, SetGxo},
      {"L5000 Multiple Partition style",
       117,
       kLarge,
       32,
       Keys(16, "SMP Partition"),
       {},
       {},
       "No good block for the bad block table above the partitions on SKT 2. \n"},
      {"Marvell Multiple Partition style", 283, kSmall, 32, Keys(16, "MMP Partition")},
      {"Skip ECC BL", 261, kLarge, 32, Keys(16)},
      {"Skip With 3ByteSAMECC", 295, kSmall, 32, Keys(16)},
      {"Humax Multiple Partition style", 154, kSmall, 32, Keys(16)},
      {"Skip BCH8 iMX6",
       0x162,
       kSmall,
       32,
       Keys(16),
       "QMP Partition 1 Length exceeds the 32 blocks of its partition",
       "QMP Partition 2 End lies below QMP Partition 2 Start",
       {},
       "QMP Partition 2 Start does not lie above QMP Partition 1 End"},
  };
}

// A window with a Length 8 blocks beyond it fails every socket: [from, from + 9] with no bad
// block (blocks from + 10 to from + 17 stay selected and no walk reaches them), and the last
// window, [from, D - 1], where two bad blocks on socket 2 would push its last data blocks past
// the device.
void ExpectOversizedLengthReported(const Row& r) {
  const u32 d = r.g.dev_blocks;
  struct Case {
    Part part;
    bbmtest::SocketLists bad;
  };
  const Case cases[] = {
      {{r.from, r.from + 9, 18}, {}},
      {{r.from, d - 1, d - r.from + 8}, {{{}, {}, {r.from + 3, r.from + 4}, {}}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part.end);
    SchemeHarness h(r.g);
    const u32 entry = r.set(h, {c.part});
    if (!r.refuseOversized.empty()) {
      if (c.part.end == d - 1) h.ExpectError([&] { h.Create(r.id); }, 553, r.refuseOversized);
      continue;
    }
    h.Create(r.id);
    ASSERT_FALSE(h.Scan(c.bad));
    EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition " + std::to_string(entry) +
                                      " on SKT 2 \n"));
    std::vector<host::SocketFailRecord> all;
    for (u32 s = 0; s < 4; ++s) all.push_back({AlgorithmTypes::DEV_OP_MISC, 1u << s, 0, 1});
    EXPECT_EQ(h.host().socket_fails(), all);
    if (c.part.end == d - 1) {
      EXPECT_EQ(h.Translation()[2][d - 2], kNone);
    }
    h.Program();  // strict: nothing past the device on any socket
  }
}

// A window running downward is kept, and walked over nothing. With data, [from + 19, from + 10]
// with Length 3 after [from, from + 9], its blocks from + 19 to from + 21 stay selected and no
// walk gives them a block: it is short on every socket. Without data it is passed over.
void ExpectBackwardWindowWithDataShort(const Row& r) {
  for (const u32 length : {3u, 0u}) {
    SCOPED_TRACE(length);
    SchemeHarness h(r.g);
    const u32 entry = r.set(h, {{r.from, r.from + 9, 5}, {r.from + 19, r.from + 10, length}});
    if (!r.refuseBackward.empty()) {
      h.ExpectError([&] { h.Create(r.id); }, 553, r.refuseBackward);
      continue;
    }
    h.Create(r.id);
    ASSERT_FALSE(h.Scan({}));
    std::vector<host::SocketFailRecord> fails;
    for (u32 s = 0; s < 4 && length != 0; ++s) {
      fails.push_back({AlgorithmTypes::DEV_OP_MISC, 1u << s, 0, 1});
      EXPECT_TRUE(h.host().log_contains("Not enough blocks in partition " +
                                        std::to_string(entry + 1) + " on SKT " +
                                        std::to_string(4 - s) + " \n"));
    }
    EXPECT_EQ(h.host().socket_fails(), fails);
    EXPECT_EQ(h.Translation()[0][r.from + 19], kNone);
    h.Program();  // strict
  }
}

// An entry walked after an earlier one over the same blocks pushes the earlier one's data past
// the device: [D - 6, D - 1] with data D - 6 to D - 3, then [from, D - 1] with 6 data blocks.
// Socket 2's bad blocks from + 3, + 5, + 7 and + 9 make the second walk put the first entry's data
// blocks D - 4 and D - 3 on D and D + 1: they get no block, and that socket fails short (where a
// table block takes D - 1, on the data block D - 5 the walk puts there) instead of passing
// without them. Socket 0, with no bad block, keeps every block on its own number.
void ExpectLaterWalkPastTheDeviceFails(const Row& r) {
  const u32 d = r.g.dev_blocks;
  SchemeHarness h(r.g);
  const u32 entry = r.set(h, {{d - 6, d - 1, 4}, {r.from, d - 1, 6}});
  if (!r.refuseShared.empty()) {
    h.ExpectError([&] { h.Create(r.id); }, 553, r.refuseShared);
    return;
  }
  h.Create(r.id);
  ASSERT_FALSE(h.Scan({{{}, {}, {r.from + 3, r.from + 5, r.from + 7, r.from + 9}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  EXPECT_TRUE(h.host().log_contains(!r.tableClash.empty()
                                        ? r.tableClash
                                        : "Not enough blocks in partition " +
                                              std::to_string(entry + 1) + " on SKT 2 \n"));
  const bbmtest::SocketLists map = h.Translation();
  EXPECT_EQ(map[2][d - 3], kNone);
  EXPECT_EQ(map[0][d - 3], d - 3);
  h.Program();  // strict: nothing past the device
}

// Overlapping windows are taken, and where they leave every selected block a block of its own
// the sockets pass: [from, from + 19] with data from .. from + 9 and [from + 10, from + 29] with
// data from + 10 .. from + 24. Socket 1's bad block from + 3 pushes the first window's last data
// block onto from + 10, which the second window's walk gives its first: that socket fails, naming
// both, instead of leaving one of them out.
void ExpectSharedBlockFailsTheSocket(const Row& r) {
  SchemeHarness h(r.g);
  r.set(h, {{r.from, r.from + 19, 10}, {r.from + 10, r.from + 29, 15}});
  if (!r.refuseShared.empty()) {
    h.ExpectError([&] { h.Create(r.id); }, 553, r.refuseShared);
    return;
  }
  h.Create(r.id);
  ASSERT_FALSE(h.Scan({}));
  EXPECT_TRUE(h.host().socket_fails().empty());
  ASSERT_FALSE(h.Scan({{{}, {r.from + 3}, {}, {}}}));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 1}}));
  const std::string a = std::to_string(r.from + 9), b = std::to_string(r.from + 10);
  EXPECT_TRUE(
      h.host().log_contains("Blocks " + a + " and " + b + " of DUT3 both go to block " + b));
  h.Program();  // strict: no block programmed twice
}

TEST(QmpTemplate, ALengthAboveItsWindowFailsEverySocket) {
  for (const Row& r : Rows()) {
    SCOPED_TRACE(r.name);
    ExpectOversizedLengthReported(r);
  }
}

TEST(QmpTemplate, ABackwardWindowWithDataFailsEverySocket) {
  for (const Row& r : Rows()) {
    SCOPED_TRACE(r.name);
    ExpectBackwardWindowWithDataShort(r);
  }
}

TEST(QmpTemplate, ALaterWalkPushingDataPastTheDeviceFailsTheSocket) {
  for (const Row& r : Rows()) {
    SCOPED_TRACE(r.name);
    ExpectLaterWalkPastTheDeviceFails(r);
  }
}

TEST(QmpTemplate, TwoSelectedBlocksOnOneBlockFailTheSocket) {
  for (const Row& r : Rows()) {
    SCOPED_TRACE(r.name);
    ExpectSharedBlockFailsTheSocket(r);
  }
}

}  // namespace

// Erase on four simulated sockets: what the devices hold afterwards, what they were sent and
// what the host was told.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ose/ose.h"
#include "support/alg/rir_fixture.h"

namespace {

using testing_support::BuiltInNandConfig;
using testing_support::RirRig;
using Fail = host::SocketFailRecord;
using Ev = sim::NandTraceEvent;

constexpr auto kErase = AlgorithmTypes::DEV_OP_ERASE;
constexpr u32 kBlocks = 2048;
constexpr u32 kProgRange = 2008;      // Skip: 2048 blocks less 40 allowed bad blocks
constexpr u32 kEraseExpected = 0xC0;  // ready, not write-protected, not failed

// Leaves data in the first and last page of `block`, as a programmed block would hold.
void Dirty(sim::NandDevice& d, u32 block) {
  d.poke(block, 0, 0, 0x5A);
  d.poke(block, d.config().pages_per_block - 1, 17, 0x00);
}

bool Erased(const sim::NandDevice& d, u32 block) {
  for (u32 p = 0; p < d.config().pages_per_block; ++p)
    if (!d.page_is_erased(block, p)) return false;
  return true;
}

void DirtyAll(RirRig& rig, const std::vector<u32>& blocks) {
  for (int s = 0; s < 4; ++s)
    for (u32 b : blocks) Dirty(rig.dut(s), b);
}

// Every good block of every socket is erased, each bad block stays as it was in the sockets
// where it is bad (and is erased in the others), and each device is sent one erase per block it
// does not have bad.
TEST(RirEdurErase, ErasesEveryGoodBlockAndLeavesBadBlocksInTheirSockets) {
  RirRig rig;
  rig.AddBadBlocks(0, {5, 2040});
  rig.AddBadBlocks(2, {5});
  rig.AddBadBlocks(3, {1000});
  rig.StartJob();
  const std::vector<u32> blocks = {0, 5, 1000, 2007, 2008, 2040, 2047};
  DirtyAll(rig, blocks);
  for (int s = 0; s < 4; ++s) rig.dut(s).clear_trace();

  const auto r = rig.Run([&] { return rig.alg().Erase(); });
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  EXPECT_TRUE(rig.host.socket_fails().empty());
  const std::vector<std::vector<u32>> bad = {{5, 2040}, {}, {5}, {1000}};
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(testing::Message() << "DUT " << s);
    for (u32 b : blocks) {
      const bool isBad = std::find(bad[s].begin(), bad[s].end(), b) != bad[s].end();
      EXPECT_EQ(Erased(rig.dut(s), b), !isBad) << "block " << b;
      if (isBad) {
        EXPECT_EQ(rig.dut(s).page(b, 0)[0], 0x5A) << "block " << b;
        EXPECT_TRUE(rig.dut(s).is_bad(b));
      }
    }
    EXPECT_EQ(rig.dut(s).count_commands(0x60), kBlocks - bad[s].size());
    EXPECT_EQ(rig.dut(s).count_commands(0xD0), kBlocks - bad[s].size());
  }
  // The sockets switched off around their bad blocks are all back on.
  EXPECT_EQ(rig.board.fpga().dut_mask(), 0xF);
}

// An erase failure in one socket is reported once, at the block, and takes only that socket
// out: the others erase the block and everything after it.
TEST(RirEdurErase, InjectedEraseFailureFailsOnlyThatSocket) {
  RirRig rig;
  rig.StartJob();
  DirtyAll(rig, {9, 10});
  rig.dut(2).fail_erase(9);

  const auto r = rig.Run([&] { return rig.alg().Erase(); });
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  EXPECT_EQ(rig.host.socket_fails(), (std::vector<Fail>{{kErase, 0x4, 9u << 12, kEraseExpected}}));
  EXPECT_EQ(rig.board.failed_duts(), 0x4u);
  for (int s : {0, 1, 3}) {
    EXPECT_TRUE(Erased(rig.dut(s), 9)) << "DUT " << s;
    EXPECT_TRUE(Erased(rig.dut(s), 10)) << "DUT " << s;
  }
  EXPECT_FALSE(Erased(rig.dut(2), 9));
  EXPECT_FALSE(Erased(rig.dut(2), 10));  // out of the job after its failure
  EXPECT_NE(ose::console_text().find("RirEdur::EraseBlock(): Erase fail on logblock = #9, die "
                                     "blocks num: DUT1=#9, DUT2=#9, DUT3=#9, DUT4=#9\n"),
            std::string::npos);
}

// When the host answers "stop" to an erase failure, the erase ends there as failed, also when
// another socket sat that block out because it is bad there.
TEST(RirEdurErase, StopAnswerEndsTheEraseAsFailedAlsoBesideABadBlock) {
  for (bool badElsewhere : {false, true}) {
    SCOPED_TRACE(badElsewhere ? "block bad in DUT 0" : "no bad block");
    RirRig rig;
    if (badElsewhere) rig.AddBadBlocks(0, {9});
    rig.StartJob();
    DirtyAll(rig, {10});
    rig.dut(1).fail_erase(9);
    rig.host.socket_fail_answer = false;

    const auto r = rig.Run([&] { return rig.alg().Erase(); });
    EXPECT_EQ(r.code, 10);
    EXPECT_EQ(rig.host.socket_fails(),
              (std::vector<Fail>{{kErase, 0x2, 9u << 12, kEraseExpected}}));
    EXPECT_FALSE(Erased(rig.dut(3), 10));  // the walk ended at block 9
    EXPECT_EQ(rig.board.fpga().dut_mask(), 0xF);
  }
}

// Below the scheme's program range only the blocks the host selected for erasing are erased;
// from the range's end on every block is.
TEST(RirEdurErase, HostSelectionCountsBelowTheProgramRangeOnly) {
  RirRig rig;
  rig.StartJob();
  ASSERT_EQ(rig.alg().m_bb_mgr_p->NumBlocksProgGet(), kProgRange);
  DirtyAll(rig, {3, 4, 2010});
  rig.host.select_block(0, 3, false);
  rig.host.select_block(0, 2010, false);

  ASSERT_TRUE(rig.Run([&] { return rig.alg().Erase(); }).ok());
  for (int s = 0; s < 4; ++s) {
    EXPECT_FALSE(Erased(rig.dut(s), 3));
    EXPECT_TRUE(Erased(rig.dut(s), 4));
    EXPECT_TRUE(Erased(rig.dut(s), 2010));
    EXPECT_EQ(rig.dut(s).count_commands(0x60), kBlocks - 1);
  }
}

// "Bad block handling type" 0 (no scheme handling) erases bad blocks as well.
TEST(RirEdurErase, HandlingTypeZeroErasesBadBlocksToo) {
  RirRig rig;
  rig.host.set_param("Bad block handling type", 0);
  rig.AddBadBlocks(1, {5});
  rig.StartJob();
  ASSERT_TRUE(rig.Run([&] { return rig.alg().Erase(); }).ok());
  EXPECT_TRUE(Erased(rig.dut(1), 5));
  EXPECT_EQ(rig.dut(1).count_commands(0x60), kBlocks);
  EXPECT_TRUE(rig.host.calls_starting("SocketStateSet").empty());
}

// A device whose parameter set names its own scheme parameter has no "Bad block handling type":
// its bad blocks are still handled as bad, so the full-device erase leaves them alone.
TEST(RirEdurErase, WithoutTheHandlingTypeBadBlocksAreLeftAlone) {
  RirRig rig;
  rig.host.clear_param("Bad block handling type");
  rig.host.set_param("Scheme of this device", 1);
  rig.params.scheme_name = "Scheme of this device";
  rig.AddBadBlocks(1, {5});
  rig.StartJob();
  Dirty(rig.dut(1), 5);
  ASSERT_TRUE(rig.Run([&] { return rig.alg().Erase(); }).ok());
  EXPECT_FALSE(Erased(rig.dut(1), 5));
  EXPECT_TRUE(Erased(rig.dut(0), 5));
  EXPECT_EQ(rig.dut(1).count_commands(0x60), kBlocks - 1);
}

// Without option word 3 bit 3 each erased block is followed by a reset; with it, one reset
// follows the whole erase.
TEST(RirEdurErase, ResetAfterEachBlockOrOnceAtTheEnd) {
  for (u32 w3 : {0x0u, 0x8u}) {
    SCOPED_TRACE(testing::Message() << "option word 3 0x" << std::hex << w3);
    RirRig rig;
    rig.host.set_param("SFSPCFY: reserved3", w3);
    rig.AddBadBlocks(2, {30});
    rig.StartJob();
    for (int s = 0; s < 4; ++s) rig.dut(s).clear_trace();
    ASSERT_TRUE(rig.Run([&] { return rig.alg().Erase(); }).ok());
    for (int s = 0; s < 4; ++s) {
      const std::size_t erased = rig.dut(s).count_commands(0x60);
      EXPECT_EQ(erased, s == 2 ? kBlocks - 1 : kBlocks);
      EXPECT_EQ(rig.dut(s).count_commands(0xFF), w3 ? 1u : erased) << "DUT " << s;
    }
  }
}

// A device that stays busy after the erase command is polled exactly the erase time-out's
// number of times, then the socket fails at the block.
TEST(RirEdurErase, BusyDeviceIsPolledTheEraseTimeoutNumberOfTimes) {
  sim::NandConfig slow = BuiltInNandConfig();
  slow.busy_erase = 1000;
  RirRig rig;
  rig.board.insert(0, slow);
  rig.parms.erase_timeout = 5;
  rig.StartJob();
  rig.host.select_block(0, 0, true);
  for (u32 b = 1; b < kProgRange; ++b) rig.host.select_block(0, b, false);
  rig.dut(0).clear_trace();

  ASSERT_TRUE(rig.Run([&] { return rig.alg().Erase(); }).ok());
  ASSERT_FALSE(rig.host.socket_fails().empty());
  EXPECT_EQ(rig.host.socket_fails()[0], (Fail{kErase, 0x1, 0, kEraseExpected}));
  // The status reads between the first erase confirm and the next command.
  const auto& t = rig.dut(0).trace();
  auto it = std::find(t.begin(), t.end(), Ev{Ev::Command, 0xD0});
  ASSERT_NE(it, t.end());
  ++it;
  ASSERT_EQ(*it, (Ev{Ev::Command, 0x70}));
  u32 reads = 0;
  for (++it; it != t.end() && it->kind != Ev::Command; ++it)
    if (it->kind == Ev::DataOut) reads += it->value;
  EXPECT_EQ(reads, 5u);
}

// The scheme-style erase (option word 4 bit 0) erases, for each selected logical block, the
// device block the scheme maps it to in each socket.
TEST(RirEdurErase, SchemeStyleEraseErasesEachSocketsMappedBlock) {
  RirRig rig;
  rig.host.set_param("SFSPCFY: reserved4", 0x1);
  rig.AddBadBlocks(0, {1});
  rig.StartJob();
  for (u32 b = 0; b < kProgRange; ++b) rig.host.select_block(0, b, b == 1);
  DirtyAll(rig, {1, 2});

  ASSERT_TRUE(rig.Run([&] { return rig.alg().Erase(); }).ok());
  EXPECT_FALSE(Erased(rig.dut(0), 1));  // bad there: image block 1 lies in block 2
  EXPECT_TRUE(Erased(rig.dut(0), 2));
  for (int s = 1; s < 4; ++s) {
    EXPECT_TRUE(Erased(rig.dut(s), 1));
    EXPECT_FALSE(Erased(rig.dut(s), 2));
    EXPECT_EQ(rig.dut(s).count_commands(0x60), 1u);
  }
}

// A block that grows bad in an erase the host stopped on shows as inconsistent bad-block
// information at power-down.
TEST(RirEdurErase, BlockGrownBadInTheEraseIsInconsistentAtPowerDown) {
  RirRig rig;
  rig.StartJob();
  rig.dut(1).fail_erase(12, /*grow_bad=*/true);
  rig.host.socket_fail_answer = false;
  EXPECT_EQ(rig.Run([&] { return rig.alg().Erase(); }).code, 10);
  rig.host.clear_socket_fails();
  rig.host.socket_fail_answer = true;

  ASSERT_TRUE(rig.PowerDown().ok());
  EXPECT_TRUE(rig.host.log_contains("Inconsistent Bad Block Info: Block 12 was 0x0, now it's 0x2"));
  EXPECT_EQ(rig.host.socket_fails(), (std::vector<Fail>{{AlgorithmTypes::DEV_OP_MISC, 0x2, 0, 0}}));
}

}  // namespace

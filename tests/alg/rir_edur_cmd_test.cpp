// Command sequences, address cycles, busy waits, socket failures, block and die translation,
// resets and socket switching, checked against what the simulated devices and the host saw.
#include <gtest/gtest.h>

#include <vector>

#include "hw/lm_phapi.h"
#include "support/alg/rir_fixture.h"

namespace {

using testing_support::RirEdurTest;
using Ev = sim::NandTraceEvent;

std::vector<u8> Commands(const sim::NandDevice& d) {
  std::vector<u8> out;
  for (const Ev& e : d.trace())
    if (e.kind == Ev::Command) out.push_back(static_cast<u8>(e.value));
  return out;
}

// The address bytes that followed the last `cmd` that had any.
std::vector<u8> AddressAfter(const sim::NandDevice& d, u8 cmd) {
  std::vector<u8> current, last;
  for (const Ev& e : d.trace()) {
    if (e.kind == Ev::Command && e.value == cmd) current.clear();
    if (e.kind != Ev::Address) continue;
    current.push_back(static_cast<u8>(e.value));
    last = current;
  }
  return last;
}

u32 StatusReads(const sim::NandDevice& d) {
  u32 n = 0;
  for (const Ev& e : d.trace())
    if (e.kind == Ev::DataOut) n += e.value;
  return n;
}

class RirEdurCmdTest : public RirEdurTest {
 protected:
  void SetUp() override {
    RirEdurTest::SetUp();
    ASSERT_TRUE(rig.Initialize().ok());
    ASSERT_TRUE(rig.PowerUp().ok());
    rig.host.clear_socket_fails();
    rig.host.clear_calls();
    ClearTraces();
  }
  void ClearTraces() {
    for (int s = 0; s < 4; ++s) rig.dut(s).clear_trace();
  }
  RirEdur& r() { return rig.alg(); }
};

// Every address style sends its column and row bytes, low byte first, each socket its own row.
TEST_F(RirEdurCmdTest, AddressCyclesOfEveryStyleCarryEachSocketsOwnRow) {
  struct Case {
    u32 style;
    bool rowOnly;
    int columns;
    int rows;
  };
  const Case cases[] = {
      {0, false, 1, 2}, {0, true, 0, 2}, {1, false, 1, 3}, {1, true, 0, 3},
      {2, false, 2, 2}, {2, true, 0, 2}, {3, false, 2, 3}, {3, true, 0, 3},
      {4, false, 2, 2}, {4, true, 0, 2}, {5, false, 2, 3}, {6, false, 2, 3},
      {6, true, 0, 3},  {7, false, 2, 3}, {7, true, 0, 3},
  };
  u32 blocks[4] = {1, 0x155, 0x2AA, 0x7FF};
  const u32 page = 0x25;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " rowOnly " << c.rowOnly);
    r().m_AleStyle = c.style;
    r().ChipEnable(true);
    ASSERT_EQ(r().BlkAddSet(RirEdur::CMD_ERASE, false, 0, blocks, page, 100, c.rowOnly), 0);
    for (int s = 0; s < 4; ++s) {
      const u32 row = blocks[s] * 64 + page;
      std::vector<u8> expected(static_cast<std::size_t>(c.columns), 0);
      for (int i = 0; i < c.rows; ++i) expected.push_back(static_cast<u8>(row >> (8 * i)));
      EXPECT_EQ(AddressAfter(rig.dut(s), RirEdur::CMD_ERASE), expected) << "socket " << s;
    }
    r().ResetDevice();
  }
}

TEST_F(RirEdurCmdTest, ColumnBytesComeLowByteFirst) {
  u32 blocks[4] = {3, 3, 3, 3};
  r().ChipEnable(true);
  r().SendCommand(RirEdur::CMD_READ);
  r().SendAddress(blocks, 1, 0x1005, false);
  const std::vector<u8> expected = {0x05, 0x10, 0xC1, 0x00, 0x00};
  EXPECT_EQ(AddressAfter(rig.dut(0), RirEdur::CMD_READ), expected);
}

TEST_F(RirEdurCmdTest, SequencerAddressRecordHoldsOneCyclePerWordAndSocketPerByte) {
  const u32 blocks[4] = {0x001, 0x100, 0x7FF, 0x400};
  const u32 page = 3;
  auto row = [&](int s, int i) { return ((blocks[s] * 64 + page) >> (8 * i)) & 0xFFu; };
  auto word = [&](int i) {
    u32 w = 0;
    for (int s = 0; s < 4; ++s) w |= row(s, i) << (8 * s);
    return w;
  };
  struct Case {
    u32 style;
    u32 expected[5];
  };
  const Case cases[] = {
      {0, {0, word(0), word(1), word(2), 0}},
      {1, {0, word(0), word(1), word(2), 0}},
      {2, {0, 0, word(0), word(1), word(2)}},
      {6, {0, 0, word(0), word(1), word(2)}},
      {8, {9, 9, 9, 9, 9}},  // no such style: the record stays as it was
  };
  for (const Case& c : cases) {
    r().m_AleStyle = c.style;
    u32 record[5] = {9, 9, 9, 9, 9};
    r().GenerateDevAddr(blocks, page, record);
    EXPECT_EQ(std::vector<u32>(record, record + 5), std::vector<u32>(c.expected, c.expected + 5))
        << "style " << c.style;
  }
}

// A device that never becomes ready: polled exactly `polls` times, reported only when asked.
TEST_F(RirEdurCmdTest, BusyWaitTimeOutIsSilentWithoutReportAndAFailureWithIt) {
  rig.dut(1).set_stuck_busy(true);
  r().ChipEnable(true);
  const auto misc = AlgorithmTypes::DEV_OP_MISC;

  EXPECT_EQ(r().BusyWait(0, misc, 0x1234, true), 0);
  EXPECT_EQ(rig.dut(1).count_commands(RirEdur::CMD_STATUS), 0u);  // nothing sent

  EXPECT_EQ(r().BusyWait(7, misc, 0x1234, false), 0);
  EXPECT_EQ(StatusReads(rig.dut(1)), 7u);
  EXPECT_TRUE(rig.host.socket_fails().empty());

  rig.host.socket_fail_answer = false;
  EXPECT_EQ(r().BusyWait(5, misc, 0x1234, true), 1);
  rig.host.socket_fail_answer = true;
  EXPECT_EQ(r().BusyWait(5, misc, 0x5678, true), 0);
  const std::vector<host::SocketFailRecord> expected = {{misc, 0x2, 0x1234, 0},
                                                        {misc, 0x2, 0x5678, 0}};
  EXPECT_EQ(rig.host.socket_fails(), expected);
}

TEST_F(RirEdurCmdTest, MisCompareRecordsTheFailureAndGoesOnWhileTheAlgorithmHasSocketsOff) {
  rig.host.socket_fail_answer = false;
  EXPECT_EQ(r().MisCompare(AlgorithmTypes::DEV_OP_ERASE, 0x5, 0x7000, 0xC0), 0);
  EXPECT_EQ(r().MisCompare(AlgorithmTypes::DEV_OP_ERASE, 0, 0, 0), 0);
  for (int s : {0, 2}) {
    EXPECT_EQ(theLM_Phapi.m_fail[s].op, AlgorithmTypes::DEV_OP_ERASE);
    EXPECT_EQ(theLM_Phapi.m_fail[s].address, 0x7000u);
  }
  EXPECT_EQ(theLM_Phapi.m_fail[1].op, AlgorithmTypes::DEV_OP_NONE);

  // With a socket switched off by the algorithm the host's "stop" is not taken.
  r().m_DisabledSockets = 0x8;
  EXPECT_EQ(r().MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, 0x1, 0x42, 0xC0), 1);
  EXPECT_EQ(r().MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, 0, 0, 0), 1);
  const std::vector<host::SocketFailRecord> expected = {
      {AlgorithmTypes::DEV_OP_ERASE, 0x5, 0x7000, 0xC0},
      {AlgorithmTypes::DEV_OP_PROGRAM, 0x1, 0x42, 0xC0}};
  EXPECT_EQ(rig.host.socket_fails(), expected);
}

TEST_F(RirEdurCmdTest, ResetDieResetsThenSetsUpAReadOfBlockZero) {
  ASSERT_EQ(r().ResetDevice(), 0);
  const std::vector<u8> expected = {0xFF, 0x70, 0x70, 0x00, 0x70, 0x00};
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(Commands(rig.dut(s)), expected);
    EXPECT_EQ(AddressAfter(rig.dut(s), 0x00), std::vector<u8>(5, 0));
  }
  // Chip enable (high since power-up): low before the reset, raised at the end.
  const std::vector<Ev>& t = rig.dut(0).trace();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t.front(), (Ev{Ev::ChipEnable, 8 | Ev::kAsserted}));
  EXPECT_EQ(t.back(), (Ev{Ev::ChipEnable, 8}));
}

TEST_F(RirEdurCmdTest, ResetFailsWhenTheHostStopsOnADeviceThatStaysBusy) {
  rig.dut(3).set_stuck_busy(true);
  rig.host.socket_fail_answer = false;
  EXPECT_EQ(r().ResetDevice(), 1);
  ASSERT_EQ(rig.host.socket_fails().size(), 1u);
  EXPECT_EQ(rig.host.socket_fails()[0],
            (host::SocketFailRecord{AlgorithmTypes::DEV_OP_MISC, 0x8, 0, 0}));
}

TEST_F(RirEdurCmdTest, SetDutsStateSwitchesBackOnlyWhatItSwitchedOff) {
  EXPECT_TRUE(r().SetDutsState(0x5));
  EXPECT_EQ(r().m_DisabledSockets, 0xAu);
  EXPECT_EQ(ActiveDUTMaskGet() & 0xF, 0x5);
  // A socket the host took out after a failure stays out.
  rig.board.sockets_failed(0x4);
  EXPECT_TRUE(r().SetDutsState(0xFF));
  EXPECT_EQ(r().m_DisabledSockets, 0u);
  EXPECT_EQ(ActiveDUTMaskGet() & 0xF, 0xB);
  EXPECT_FALSE(r().SetDutsState(0));
  const std::vector<std::string> expected = {
      "SocketStateSet(4,3)", "SocketStateSet(4,1)", "SocketStateSet(1,3)", "SocketStateSet(1,1)",
      "SocketStateSet(4,4)", "SocketStateSet(4,3)", "SocketStateSet(4,1)"};
  EXPECT_EQ(rig.host.calls_starting("SocketStateSet"), expected);
}

TEST_F(RirEdurCmdTest, DisableAllDutsExceptKeepsOneSocketAndEnableBringsTheOthersBack) {
  rig.host.set_socket_in_use(2, false);  // DUT 2 is not in use
  bool switched[4] = {true, true, true, true};
  r().DisableAllDutsExcept(1, switched);
  EXPECT_EQ(std::vector<bool>(switched, switched + 4), (std::vector<bool>{true, false, false, true}));
  r().EnableDutsExcept(1, switched);
  const std::vector<std::string> expected = {"SocketStateSet(4,4)", "SocketStateSet(4,1)",
                                             "SocketStateSet(1,4)", "SocketStateSet(1,1)"};
  EXPECT_EQ(rig.host.calls_starting("SocketStateSet"), expected);
}

TEST_F(RirEdurCmdTest, BlockTranslationFollowsTheSchemeInRangeAndKeepsTheCallersBlocksOutside) {
  // Socket 1 has block 2 bad: the Skip scheme moves image blocks from 2 on by one there.
  rig.Destroy();
  rig.AddBadBlocks(1, {2});
  rig.StartJob();
  u32 scheme[4] = {};
  u32 die[4] = {};
  u32 index[4] = {9, 9, 9, 9};
  EXPECT_EQ(rig.alg().BlockNumTranslate(3, scheme, die, index), 1);
  EXPECT_EQ(std::vector<u32>(scheme, scheme + 4), (std::vector<u32>{3, 4, 3, 3}));
  EXPECT_EQ(std::vector<u32>(die, die + 4), (std::vector<u32>{3, 4, 3, 3}));
  EXPECT_EQ(std::vector<u32>(index, index + 4), (std::vector<u32>{0, 0, 0, 0}));

  u32 given[4] = {10, 20, 30, 40};
  rig.alg().BlockNumTranslate(0xFFFFFFFFu, given, die, nullptr);
  EXPECT_EQ(std::vector<u32>(die, die + 4), (std::vector<u32>{10, 20, 30, 40}));
  EXPECT_EQ(std::vector<u32>(given, given + 4), (std::vector<u32>{10, 20, 30, 40}));

  // Without scheme blocks the block is used as it is.
  rig.alg().BlockNumTranslate(3, nullptr, die, nullptr);
  EXPECT_EQ(std::vector<u32>(die, die + 4), (std::vector<u32>{3, 3, 3, 3}));
}

// Three dies, die-relative block numbers.
class RirEdurDieTest : public testing::Test {
 protected:
  void SetUp() override {
    dies[0] = {{0xA1, 8, 0, 99}};
    dies[1] = {{0xA2, 26, 100, 199}};
    dies[2] = {{0xA3, 4, 200, 2047}};
    rig.host.set_param("SFSPCFY: reserved4", 0x1200);
    ASSERT_NE(rig.Create(nullptr, dies), nullptr);
    ASSERT_TRUE(rig.Initialize().ok());
    rig.host.clear_calls();
  }
  NandDieInfo dies[3];
  testing_support::RirRig rig;
};

TEST_F(RirEdurDieTest, BlocksMapToTheirDieAndSwitchingADieKeepsOnlyItsSockets) {
  RirEdur& r = rig.alg();
  ASSERT_EQ(r.Dies(), 3u);
  u32 die[4] = {};
  u32 index[4] = {};
  for (u32 b : {0u, 150u, 2047u}) {
    r.BlockNumTranslate(b, nullptr, die, index);
    const u32 j = b < 100 ? 0 : b < 200 ? 1 : 2;
    EXPECT_EQ(index[0], j) << b;
    EXPECT_EQ(die[0], b - dies[j].word[2]) << b;
  }

  u32 sockets[4] = {0, 2, 2, 1};
  EXPECT_TRUE(r.CheckDieExist(2, sockets));
  EXPECT_FALSE(r.CheckDieExist(1, index));  // block 2047 lies on die 2 in every socket
  ASSERT_TRUE(r.SwitchToDie(2, sockets));
  EXPECT_EQ(ActiveDUTMaskGet() & 0xF, 0x6);
  EXPECT_EQ(r.m_pinCE, 4u);
  EXPECT_EQ(u32{r.m_dev_parms_p->device_id}, 0xA3u);
  EXPECT_TRUE(rig.host.calls().back() == "HostPinSet(4,0)");  // the die's chip enable low

  u32 none[4] = {0, 0, 0, 0};
  EXPECT_FALSE(r.SwitchToDie(1, none));
  ASSERT_TRUE(r.SwitchToDie(0, nullptr));
  EXPECT_EQ(ActiveDUTMaskGet() & 0xF, 0xF);
  EXPECT_EQ(r.m_DisabledSockets, 0u);
  EXPECT_EQ(u32{r.m_dev_parms_p->device_id}, 0xA1u);
}

}  // namespace

// Power-up, power-down and identification on four simulated sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/alg/rir_fixture.h"

namespace {

using testing_support::BuiltInNandConfig;
using testing_support::RirRig;
using Fail = host::SocketFailRecord;

constexpr auto kId = AlgorithmTypes::DEV_OP_ID_CHECK;
constexpr const char* kLoopPrefix = "RirEdur::IDCheckLoop(): failed on socket(s): ";

std::vector<std::string> Supplies(const host::SimHost& h) {
  std::vector<std::string> out;
  for (const std::string& c : h.calls())
    if (c.rfind("Vcc", 0) == 0 || c.rfind("Vpp", 0) == 0 || c.rfind("Vih", 0) == 0)
      out.push_back(c);
  return out;
}

// The bad-block information byte of each block that is bad in some socket.
std::vector<std::pair<u32, u8>> BadInfo(RirEdur& r) {
  std::vector<std::pair<u32, u8>> out;
  for (u32 b = 0; b < r.m_DevBlocks; ++b)
    if (r.m_PrimaryBadBlockInfo_p[b]) out.emplace_back(b, r.m_PrimaryBadBlockInfo_p[b]);
  return out;
}

// For every mark-page variant of option word 4 the scan reads the pages the device carries its
// marks on, builds one byte per block and hands the scheme each socket's blocks in order.
TEST(RirEdurPowerUp, BadBlockInformationForEveryMarkPageVariant) {
  for (u32 w4 : {0x0u, 0x40u, 0x2000u, 0x20u, 0x10u, 0x50u}) {
    SCOPED_TRACE(testing::Message() << "option word 4 0x" << std::hex << w4);
    sim::NandConfig cfg = BuiltInNandConfig();
    cfg.mark_pages = sim::nand_mark_pages(w4, cfg.pages_per_block);
    RirRig rig(cfg);
    rig.host.set_param("SFSPCFY: reserved4", w4);
    rig.AddBadBlocks(0, {900, 7});
    rig.AddBadBlocks(2, {7, 2047, 300});
    rig.StartJob();
    const std::vector<std::pair<u32, u8>> expected = {
        {7, 0x05}, {300, 0x04}, {900, 0x01}, {2047, 0x04}};
    EXPECT_EQ(BadInfo(rig.alg()), expected);
    const BadBlockMgr& scheme = *rig.alg().m_bb_mgr_p;
    ASSERT_EQ(scheme.m_bb_count[0], 2u);
    EXPECT_EQ(scheme.m_bb_table_p[0][0].blockNum, 7u);
    EXPECT_EQ(scheme.m_bb_table_p[0][1].blockNum, 900u);
    ASSERT_EQ(scheme.m_bb_count[2], 3u);
    EXPECT_EQ(scheme.m_bb_table_p[2][0].blockNum, 7u);
    EXPECT_EQ(scheme.m_bb_table_p[2][1].blockNum, 300u);
    EXPECT_EQ(scheme.m_bb_table_p[2][2].blockNum, 2047u);
    EXPECT_TRUE(rig.host.log_contains("Skt2 bad blocks= < 3> 7, 300, 2047,"));
  }
}

TEST(RirEdurPowerUp, SuppliesPinsAndNoticesInOrder) {
  struct Case {
    u32 w4;
    u32 adapter;
    std::vector<std::string> supplies;
    bool pin179;
  };
  const Case cases[] = {
      {0, 0, {"VccSet(180,0)", "VihSet(180,0)", "VppSet(0,1)"}, true},
      {0x80000000u, 0, {"VihSet(180,0)", "VccSet(180,0)", "VppSet(0,1)"}, true},
      {0, RirEdur::kNoPin179Adapters[1], {"VccSet(180,0)", "VihSet(180,0)", "VppSet(0,1)"}, false},
  };
  for (const Case& c : cases) {
    RirRig rig;
    rig.parms.adapter = c.adapter;
    rig.host.set_param("SFSPCFY: reserved4", c.w4);
    rig.StartJob();
    EXPECT_EQ(Supplies(rig.host), c.supplies);
    const std::vector<std::string>& calls = rig.host.calls();
    auto at = [&](const std::string& call) {
      return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    const auto end = static_cast<long>(calls.size());
    EXPECT_LT(at("HostPinSet(12,0)"), at("VccSet(180,0)"));
    EXPECT_LT(at("VppSet(0,1)"), at("HostPinSet(12,1)"));
    EXPECT_LT(at("HostPinSet(12,1)"), at("PowerNotice(1)"));
    EXPECT_LT(at("PowerNotice(1)"), at("ScanNotice(0)"));
    EXPECT_EQ(at("HostPinSet(179,0)") != end, c.pin179);

    ASSERT_TRUE(rig.PowerDown().ok());
    EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
              (std::vector<std::string>{"PowerNotice(0)", "VccSet(0,0)", "VppSet(0,0)",
                                        "VihSet(0,1)"}));
  }
}

// A wrong device byte in DUT 1 (host socket 3) fails that socket once; the others are scanned.
TEST(RirEdurPowerUp, WrongIdInOneSocketFailsThatSocketAndTheOthersGoOn) {
  RirRig rig;
  rig.dut(1).set_id_word(1, 0xDA);
  rig.AddBadBlocks(1, {12});
  rig.AddBadBlocks(3, {40});
  rig.StartJob();
  const std::vector<Fail> expected = {{kId, 0x2, 1, 0xAC}};
  EXPECT_EQ(rig.host.socket_fails(), expected);
  EXPECT_EQ(std::count(rig.host.log().begin(), rig.host.log().end(),
                       std::string(kLoopPrefix) + "3, "),
            1);
  // Socket 1 is out of the scan; socket 3's bad block is found.
  EXPECT_EQ(BadInfo(rig.alg()), (std::vector<std::pair<u32, u8>>{{40, 0x08}}));
  EXPECT_EQ(rig.board.failed_duts(), 0x2u);
}

// When the host stops on the manufacturer byte, the device byte is not read.
TEST(RirEdurIdCheck, StopOnTheManufacturerByteSkipsTheDeviceByte) {
  RirRig rig;
  rig.StartJob();
  rig.dut(0).set_id_word(0, 0x2C);
  rig.dut(3).set_id_word(1, 0x00);
  rig.host.socket_fail_answer = false;
  EXPECT_EQ(rig.IDCheck().code, 0);
  const std::vector<Fail> expected = {{kId, 0x1, 0, 0x98}};
  EXPECT_EQ(rig.host.socket_fails(), expected);
}

TEST(RirEdurPowerUp, ClosedSafetyIdCheckSendsNoIdCommand) {
  RirRig rig;
  rig.host.set_param("forcely close safety ID check", 1);
  rig.StartJob();
  for (int s = 0; s < 4; ++s) EXPECT_EQ(rig.dut(s).count_commands(RirEdur::CMD_READ_ID), 0u);
  EXPECT_TRUE(rig.host.log_contains("safety ID check(what is designed to make sure the chip is "
                                    "properly working while detect BB) had been forcely closed"));
}

TEST(RirEdurPowerUp, IdLoopIdentifiesEveryDieCountTimes) {
  RirRig rig;
  rig.StartJob();
  rig.dut(0).clear_trace();
  EXPECT_TRUE(rig.alg().IDCheckLoop(256));
  EXPECT_EQ(rig.dut(0).count_commands(RirEdur::CMD_READ_ID), 256u);
  EXPECT_EQ(rig.dut(0).count_commands(RirEdur::CMD_RESET), 1u);  // the closing reset
}

// A power-up that stops after the supplies came on gives a defined non-zero result.
TEST(RirEdurPowerUp, FailedPowerUpReturnsNonZeroAndLogsWhere) {
  struct Case {
    const char* what;
    void (*arrange)(RirRig&);
    const char* log;
  };
  const Case cases[] = {
      {"reset", [](RirRig& r) { r.dut(2).set_stuck_busy(true); },
       "Unknown error calling ResetDie, line "},
      {"block 0 bad", [](RirRig& r) { r.AddBadBlocks(2, {0}); },
       "unexpected number or position of bad blocks see eventlog, line "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RirRig rig;
    c.arrange(rig);
    rig.host.socket_fail_answer = false;
    ASSERT_NE(rig.Create(), nullptr);
    ASSERT_TRUE(rig.Initialize().ok());
    const testing_support::OpResult up = rig.PowerUp();
    EXPECT_FALSE(up.error);
    EXPECT_EQ(up.code, 1);
    const std::vector<std::string>& log = rig.host.log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) {
      return l.rfind(c.log, 0) == 0 && l.find(", File ..\\RirEdur") != std::string::npos;
    }));
  }
}

// A block that grows bad during the job changes the second scan's picture.
TEST(RirEdurPowerDown, BlockGrownBadIsReportedAsInconsistent) {
  RirRig rig;
  rig.AddBadBlocks(0, {33});
  rig.host.set_param("Debug Messages in Eventlog", 1);
  rig.StartJob();
  rig.host.clear_socket_fails();
  rig.AddBadBlocks(2, {77});
  ASSERT_TRUE(rig.PowerDown().ok());
  EXPECT_TRUE(rig.host.log_contains("Inconsistent Bad Block Info: Block 77 was 0x0, now it's 0x4"));
  EXPECT_FALSE(rig.host.log_contains("Block 33"));
  const std::vector<Fail> expected = {{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 0}};
  EXPECT_EQ(rig.host.socket_fails(), expected);
  EXPECT_TRUE(rig.host.log_contains("BitErrors Skt4-> 1:000 2:000 3:000 4:000"));
  EXPECT_EQ(BadInfo(rig.alg()), (std::vector<std::pair<u32, u8>>{}));  // cleared
}

TEST(RirEdurPowerDown, NoSecondScanWithoutImageMarkCheck) {
  RirRig rig;
  rig.host.set_param("Check BB Marker In DataFile", 0);
  rig.StartJob();
  rig.AddBadBlocks(1, {5});
  rig.host.clear_calls();
  ASSERT_TRUE(rig.PowerDown().ok());
  EXPECT_TRUE(rig.host.calls_starting("ScanNotice").empty());
  EXPECT_TRUE(rig.host.socket_fails().empty());
}

// IDCheck compares the extra ID bytes; the power-up loop does not.
TEST(RirEdurIdCheck, ExtraIdsAreComparedByIdCheckOnly) {
  sim::NandConfig cfg = BuiltInNandConfig();
  cfg.id = {0x98, 0xAC, 0x90, 0x26, 0x76};
  RirRig rig(cfg);
  rig.dut(2).set_id_word(3, 0x27);
  rig.host.set_param("extra ID: check extra IDs", 3);
  rig.host.set_param("extra ID: 1th ID value", 0x90);
  rig.host.set_param("extra ID: 2th ID value", 0x26);
  rig.host.set_param("extra ID: 3th ID value", 0x76);
  rig.StartJob();
  EXPECT_TRUE(rig.host.log_contains("check #3 extra IDs: _0x90_0x26_0x76"));
  EXPECT_TRUE(rig.host.socket_fails().empty());

  const testing_support::OpResult id = rig.IDCheck();
  ASSERT_FALSE(id.error);
  EXPECT_EQ(id.code, 1);  // the host went on past socket 2
  const std::vector<Fail> expected = {{kId, 0x4, 0xED01, 0x26}};
  EXPECT_EQ(rig.host.socket_fails(), expected);

  rig.host.clear_socket_fails();
  rig.host.socket_fail_answer = false;
  rig.board.clear_failed_duts();
  rig.board.fpga().set_dut_mask(0xF);
  EXPECT_EQ(rig.IDCheck().code, 0);
}

TEST(RirEdurIdCheck, MatchingDevicesPassAndNothingIsReported) {
  RirRig rig;
  rig.StartJob();
  rig.host.clear_log();
  EXPECT_EQ(rig.IDCheck().code, 1);
  EXPECT_TRUE(rig.host.socket_fails().empty());
  EXPECT_TRUE(rig.host.log().empty());
}

TEST(RirEdurApiParams, EngineParametersFollowTheGeometryAndStyle) {
  RirRig rig;
  ASSERT_NE(rig.Create(), nullptr);
  ASSERT_TRUE(rig.Initialize().ok());
  RirEdur& r = rig.alg();
  const u32 cycles[8] = {3, 4, 4, 5, 4, 5, 5, 5};
  for (u32 style = 0; style < 8; ++style) {
    r.m_AleStyle = style;
    NAND_API_PARMS p;
    p.WaitStates = 77;
    r.InitAPIParams(&p);
    EXPECT_EQ(p.NumAddrBytes, cycles[style]) << style;
    EXPECT_EQ(p.PageSize, 4352u);
    EXPECT_EQ(p.DataWidth, 8u);
    EXPECT_EQ(p.WaitStates, 0u);
    EXPECT_EQ(p.TwoByteReadCmd, 1u);
  }
  r.m_AleStyle = 8;
  NAND_API_PARMS p;
  const testing_support::OpResult bad = rig.Run([&] {
    r.InitAPIParams(&p);
    return 0;
  });
  EXPECT_EQ(bad.error_number(), 552u);
  EXPECT_EQ(bad.error_text(), "m_AleStyle invalid");
}

}  // namespace

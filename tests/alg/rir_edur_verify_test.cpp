// Verify on the simulated programmer: bit errors read back from the devices against the page,
// block, device and sector allowances, what the host is told, and the per-socket compare, on the
// standard and the engine path.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "bbm/scheme_registration.h"
#include "bbm/schemes/BBMgr_MODE4.h"
#include "bbm/schemes/BBMgr_Skip.h"
#include "rir_edur_pv_helpers.h"

// The Skip layout with a scheme allowance of 4 bit errors per page and 5 per block.
class AllowanceTestScheme : public BBMgr_Skip {
 public:
  explicit AllowanceTestScheme(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  u32 ErrorBitsAllowedPerPage(int) override { return 4; }
  u32 TotallyErrorBitsAllowedInBlock(int) override { return 5; }
};
BBM_REGISTER_SCHEME(AllowanceTestScheme, "Allowance test scheme", 9002, "AllowanceTestScheme");

namespace {

using namespace pv_test;
using host::SocketFailRecord;
using testing_support::RirRig;

constexpr u32 kBlocks = 2;
constexpr auto kVerify = AlgorithmTypes::DEV_OP_VERIFY;

class VerifyTest : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    ose::console_clear();
    SelectPath(rig, GetParam());
    rig.AddBadBlocks(1, {1});
    rig.AddBadBlocks(3, {2});
  }
  // Starts the job and programs the image.
  void StartAndProgram() {
    rig.StartJob();
    image = RandomImage(rig, kBlocks);
    ASSERT_TRUE(ProgramBlocks(rig, image, 0, kBlocks).ok());
    rig.host.clear_socket_fails();
    rig.host.clear_log();
    ose::console_clear();
  }
  // `bits` bit errors on the next read of image block n, page p in socket s.
  void Flip(int s, u32 n, u32 p, u32 bits) {
    rig.dut(s).flip_bits(SkipBlock(rig.dut(s), n), p, bits, false);
  }
  void FlipAt(int s, u32 n, u32 p, const std::vector<u32>& byteOffsets) {
    std::vector<u32> bits;
    for (u32 b : byteOffsets) bits.push_back(8 * b);
    rig.dut(s).flip_bits_at(SkipBlock(rig.dut(s), n), p, bits, false);
  }
  testing_support::OpResult Verify() { return VerifyBlocks(rig, image, 0, kBlocks); }
  bool Engine() const { return GetParam() == Path::Engine; }

  RirRig rig;
  std::vector<u8> image;
};

INSTANTIATE_TEST_SUITE_P(Paths, VerifyTest, ::testing::Values(Path::Standard, Path::Engine),
                         PathName);

// Within the per-page allowance a page passes and is counted in its socket's bucket; beyond it
// the socket fails with operation 5 at its page, and the others go on. The buckets reach the
// power-down summary.
TEST_P(VerifyTest, BitErrorsWithinTheAllowancePassAndBeyondItFail) {
  rig.host.set_param("Error bits allowed in one page", 2);
  rig.host.set_param("Debug Messages in Eventlog", 1);
  StartAndProgram();
  Flip(0, 0, 5, 1);
  Flip(1, 0, 5, 2);
  Flip(3, 1, 7, 3);
  EXPECT_TRUE(Verify().ok());
  EXPECT_EQ(rig.host.socket_fails(),
            (std::vector<SocketFailRecord>{{kVerify, 0x08, (1u << 12) | 7, 0}}));
  // With "Debug Messages in Eventlog" the traces go to the event log, a line each.
  EXPECT_TRUE(rig.host.log_contains("Verify blk 0 page 5 - pass Skt4 (1 bit-errors)"));
  EXPECT_TRUE(rig.host.log_contains("Verify blk 0 page 5 - pass Skt3 (2 bit-errors)"));
  EXPECT_TRUE(rig.host.log_contains(
      "Verify blk 1 page 7 - fail Skt1 (3 bit-errors) - PageErrorBitsAllowed 2\n"));
  const RirEdur& a = rig.alg();
  EXPECT_EQ(a.m_BitErrorCount[0][0], 1u);
  EXPECT_EQ(a.m_BitErrorCount[1][1], 1u);
  EXPECT_EQ(a.m_BitErrorCount[2][3], 1u);
  EXPECT_EQ(a.m_BitErrorCount[0][2] + a.m_BitErrorCount[1][2] + a.m_BitErrorCount[2][2], 0u);
  ASSERT_TRUE(rig.PowerDown().ok());
  EXPECT_TRUE(rig.host.log_contains("BitErrors Skt4-> 1:001 2:000 3:000 4:000\n"));
  EXPECT_TRUE(rig.host.log_contains("BitErrors Skt3-> 1:000 2:001 3:000 4:000\n"));
}

// Without an allowance one differing bit fails the socket; a host that answers "stop" ends the
// verify with 11.
TEST_P(VerifyTest, WithoutAllowanceOneBitFailsAndStopGivesEleven) {
  StartAndProgram();
  Flip(2, 1, 9, 1);
  rig.host.socket_fail_answer = false;
  EXPECT_EQ(Verify().code, 11);
  EXPECT_EQ(rig.host.socket_fails(),
            (std::vector<SocketFailRecord>{{kVerify, 0x04, (1u << 12) | 9, 0}}));
}

// With on-chip ECC expected for the block ("Hardware ECC"), differing spare bytes are not
// compared; otherwise they fail the socket.
class SpareEccTest : public ::testing::TestWithParam<std::tuple<Path, bool>> {};

INSTANTIATE_TEST_SUITE_P(
    Paths, SpareEccTest,
    ::testing::Combine(::testing::Values(Path::Standard, Path::Engine), ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == Path::Standard ? "Standard" : "Engine") +
             (std::get<1>(info.param) ? "_OnChipEcc" : "_NoEcc");
    });

TEST_P(SpareEccTest, SpareIsLeftOutWhenOnChipEccIsExpected) {
  const auto [path, ecc] = GetParam();
  RirRig rig;
  SelectPath(rig, path);
  rig.host.set_param("Hardware ECC", ecc ? 1 : 0);
  rig.StartJob();
  std::vector<u8> image = RandomImage(rig, kBlocks);
  ASSERT_TRUE(ProgramBlocks(rig, image, 0, kBlocks).ok());
  rig.dut(1).flip_bits_at(1, 3, {8 * (4096 + 20)}, false);
  EXPECT_TRUE(VerifyBlocks(rig, image, 0, kBlocks).ok());
  EXPECT_EQ(rig.host.socket_fails().size(), ecc ? 0u : 1u);
}

// A x16 device: the image's bus words (most significant byte first in memory) land as they
// stand, and bit errors are counted per word against the allowance.
class X16Test : public ::testing::TestWithParam<Path> {};

INSTANTIATE_TEST_SUITE_P(Paths, X16Test, ::testing::Values(Path::Standard, Path::Engine), PathName);

TEST_P(X16Test, ImageLandsAndBitErrorsAreCounted) {
  sim::NandConfig cfg = testing_support::BuiltInNandConfig();
  cfg.bus_width = 16;
  cfg.main_words = 2048;
  cfg.spare_words = 128;
  RirRig rig(cfg);
  SelectPath(rig, GetParam());
  rig.host.set_param("Error bits allowed in one page", 2);
  rig.AddBadBlocks(2, {1});
  rig.StartJob();
  std::vector<u8> image = RandomImage(rig, kBlocks);
  ASSERT_TRUE(ProgramBlocks(rig, image, 0, kBlocks).ok());
  for (int s = 0; s < 4; ++s) ExpectSkipLayout(rig, image, kBlocks, s);
  rig.host.clear_socket_fails();
  rig.dut(0).flip_bits(0, 6, 2, false);
  rig.dut(2).flip_bits(SkipBlock(rig.dut(2), 1), 8, 3, false);
  EXPECT_TRUE(VerifyBlocks(rig, image, 0, kBlocks).ok());
  EXPECT_EQ(rig.host.socket_fails(),
            (std::vector<SocketFailRecord>{{kVerify, 0x04, (1u << 12) | 8, 0}}));
  EXPECT_EQ(rig.alg().m_BitErrorCount[1][0], 1u);
}

// The device allowance ("Error bits allowed per chip", engine path) is consumed by every page
// with bit errors and stops at zero: once it is used up, a single bit error fails. The standard
// path cannot count it and says so.
TEST_P(VerifyTest, DeviceAllowanceIsUsedUpAndStaysAtZero) {
  rig.host.set_param("Error bits allowed in one page", 4);
  rig.host.set_param("Error bits allowed per chip", 3);
  StartAndProgram();
  Flip(0, 0, 1, 2);  // leaves 1
  Flip(0, 0, 2, 2);  // fails, leaves 0
  Flip(0, 1, 3, 1);  // fails: nothing left
  const auto r = Verify();
  if (!Engine()) {
    EXPECT_EQ(r.error_number(), 552u);
    EXPECT_EQ(r.error_text(), "Error bits allowed per chip not supported on Quorvel");
    return;
  }
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(rig.host.socket_fails(),
            (std::vector<SocketFailRecord>{{kVerify, 0x01, (0u << 12) | 2, 0}}));
  EXPECT_TRUE(rig.host.log_contains(
      "Verify blk 0 page 2 - fail Skt4 (2 bit-errors) - m_pErrorBitsAllowLeftPerChip left #1\n"));
  EXPECT_EQ(rig.alg().m_pErrorBitsAllowLeftPerChip[0], 0u);
}

// The per-page allowance is the smaller of the host's and the scheme's; the scheme's block
// allowance (engine path) is consumed page by page and a page beyond what is left fails and
// leaves nothing; the standard path cannot count it and says so.
TEST_P(VerifyTest, SchemeAllowancesPerPageAndPerBlock) {
  rig.host.set_param("Bad block handling type", 9002);
  rig.host.set_param("Error bits allowed in one page", 6);
  StartAndProgram();
  Flip(0, 0, 1, 3);  // block 0: leaves 2
  Flip(0, 0, 2, 3);  // fails: only 2 left
  Flip(1, 1, 4, 5);  // above the page allowance of 4
  const auto r = Verify();
  if (!Engine()) {
    EXPECT_EQ(r.error_number(), 552u);
    EXPECT_EQ(r.error_text(), "TotallyErrorBitsAllowedInBlock not supported on Quorvel");
    return;
  }
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(rig.alg().m_PageErrorBitsAllowed, 4u);
  EXPECT_EQ(rig.host.socket_fails(), (std::vector<SocketFailRecord>{
                                         {kVerify, 0x01, (0u << 12) | 2, 0},
                                         {kVerify, 0x02, (1u << 12) | 4, 0},
                                     }));
  EXPECT_TRUE(
      rig.host.log_contains("Verify blk 0 page 2 - fail Skt4 (3 bit-errors, only 2 "
                            "bit-errors left allowed in this block)\n"));
}

// "Verify Level" 25: the engine path verifies the first quarter of each block's pages only; the
// standard path every page.
TEST_P(VerifyTest, VerifyLevelLimitsTheEnginePages) {
  rig.host.set_param("Verify Level", 25);
  StartAndProgram();
  Flip(2, 0, 40, 1);
  EXPECT_TRUE(Verify().ok());
  EXPECT_EQ(rig.host.socket_fails().size(), Engine() ? 0u : 1u);
  EXPECT_EQ(ConsoleHas("RirEdur::Verify_SM() - Verifying 16 device pages per device block\n"),
            Engine());
}

// The checks only the engine path makes.
class EngineVerifyTest : public VerifyTest {};

INSTANTIATE_TEST_SUITE_P(Paths, EngineVerifyTest, ::testing::Values(Path::Engine), PathName);

// Per sector (engine path with bit-error memory): two bit errors within one 512-byte sector fail
// the socket under a sector allowance of 1, the same two in different sectors pass.
TEST_P(EngineVerifyTest, SectorAllowance) {
  rig.host.set_param("Error bits allowed in one page", 4);
  rig.host.set_param("Error bits allowed per sector", 1);
  StartAndProgram();
  FlipAt(0, 0, 1, {0, 100});
  FlipAt(1, 0, 1, {0, 2000});
  EXPECT_TRUE(Verify().ok());
  EXPECT_EQ(rig.host.socket_fails(),
            (std::vector<SocketFailRecord>{{kVerify, 0x01, (0u << 12) | 1, 0}}));
  EXPECT_TRUE(rig.host.log_contains(
      "Verify blk 0 page 1 sector 0 - fail Skt4 (2 bit-errors)- ErrBitsAllowedPerSector 1\n"));
}

// A per-socket page (Mode4's table page) is compared with each socket's own page; a differing
// word is reported at the page's address plus its word index.
TEST_P(VerifyTest, PerSocketPageIsComparedWithEachSocketsOwnPage) {
  rig.host.set_param("Bad block handling type", 53);
  rig.StartJob();
  const u32 table = rig.alg().m_bb_mgr_p->NumBlocksProgGet() - 1;
  std::vector<u8> window(BlockBytes(rig), 0xFF);
  ASSERT_TRUE(ProgramBlocks(rig, window, table, 1, table).ok());
  rig.host.clear_socket_fails();
  rig.dut(1).flip_bits_at(SkipBlock(rig.dut(1), 0), 3, {8 * 100 + 2}, false);
  EXPECT_TRUE(VerifyBlocks(rig, window, table, 1, table).ok());
  EXPECT_EQ(rig.host.socket_fails(),
            (std::vector<SocketFailRecord>{{kVerify, 0x02, ((table << 12) | 3) + 100, 0}}));
}

// With "Verify After Programming" the engine compares each page right after programming it: a
// page read back wrong fails the program, and the separate verify of the program-and-verify job
// returns at once.
TEST(VerifyAfterProgramming, EngineComparesWhileProgrammingAndSkipsTheSeparateVerify) {
  RirRig rig;
  rig.host.set_param("Verify After Programming", 1);
  rig.host.job_op = 10;
  rig.StartJob();
  rig.host.clear_socket_fails();
  std::vector<u8> image = RandomImage(rig, kBlocks);
  rig.dut(1).flip_bits(1, 4, 1, false);
  EXPECT_TRUE(ProgramBlocks(rig, image, 0, kBlocks).ok());
  EXPECT_EQ(rig.host.socket_fails(), (std::vector<SocketFailRecord>{{AlgorithmTypes::DEV_OP_PROGRAM,
                                                                     0x02, (1u << 12) | 4, 0xC0}}));
  const u64 starts = rig.board.fpga().engine_starts();
  EXPECT_TRUE(VerifyBlocks(rig, image, 0, kBlocks).ok());
  EXPECT_TRUE(ConsoleHas("Verify After Programming - Skip separate Verify\n"));
  EXPECT_EQ(rig.board.fpga().engine_starts(), starts);
}

// Bit errors in a block with 2 left: a page with 3 fails and leaves 0; the device allowance
// never goes below zero either, so a later single bit error still fails.
TEST(ProcessVerifyBitFail, AllowancesFailAndStopAtZero) {
  RirRig rig;
  rig.StartJob();
  RirEdur& a = rig.alg();
  a.m_PageErrorBitsAllowed = 5;
  a.m_pdwErrorBitsAllowLeftInBlock[0] = 2;
  a.m_pErrorBitsAllowLeftPerChip[1] = 1;
  int counts[4] = {3, 3, 0, 1};
  EXPECT_EQ(a.ProcessVerifyBitFail(7, 9, 0, counts), 0x3);
  EXPECT_EQ(a.m_pdwErrorBitsAllowLeftInBlock[0], 0u);
  EXPECT_EQ(a.m_pErrorBitsAllowLeftPerChip[1], 0u);
  EXPECT_TRUE(rig.host.log_contains(
      "Verify blk 7 page 9 - fail Skt4 (3 bit-errors, only 2 bit-errors left allowed in this "
      "block)\n"));
  int again[4] = {0, 1, 0, 0};
  EXPECT_EQ(a.ProcessVerifyBitFail(7, 10, 0, again), 0x2);
  EXPECT_EQ(a.m_BitErrorCount[0][3], 1u);
  EXPECT_EQ(a.m_BitErrorCount[2][0], 1u);
}

// Host setting 2 under a scheme without a limit gives 2; host 0 gives 0; the scheme's own limit
// wins when it is lower.
TEST(SetPageAllowance, SmallerOfHostAndScheme) {
  struct Case {
    u32 scheme;
    u32 host;
    u32 expected;
  };
  for (const Case c : {Case{1, 2, 2}, Case{1, 0, 0}, Case{9002, 6, 4}, Case{9002, 3, 3}}) {
    RirRig rig;
    rig.host.set_param("Bad block handling type", c.scheme);
    rig.StartJob();
    rig.alg().m_HostPageErrorBitsAllowed = c.host;
    rig.alg().SetPageAllowance(0);
    EXPECT_EQ(rig.alg().m_PageErrorBitsAllowed, c.expected) << c.scheme << " " << c.host;
  }
}

// Verify's range ends at the scheme's read range in the verify-over-read-range job (code 13),
// else at its program range: Mode4's table block lies in the second only.
TEST(VerifyRangeEnd, ReadRangeInJobThirteen) {
  RirRig rig;
  rig.host.set_param("Bad block handling type", 53);
  rig.StartJob();
  BadBlockMgr& scheme = *rig.alg().m_bb_mgr_p;
  ImagePageInfo all;
  all.blockCount = 0xFFFFFFF0u;
  EXPECT_EQ(rig.alg().VerifyRangeEnd(all), scheme.NumBlocksProgGet());
  rig.host.job_op = 13;
  EXPECT_EQ(rig.alg().VerifyRangeEnd(all), scheme.NumBlocksReadGet());
  EXPECT_LT(scheme.NumBlocksReadGet(), scheme.NumBlocksProgGet());
}

}  // namespace

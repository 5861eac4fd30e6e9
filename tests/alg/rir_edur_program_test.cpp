// Program on the simulated programmer: what each socket's device holds afterwards, which pages
// it was asked to program, and what the host saw, on the standard and the engine path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "bbm/BBMgr_MODE4.h"
#include "bbm/BBMgr_Skip.h"
#include "bbm/scheme_registration.h"
#include "rir_edur_pv_helpers.h"

namespace {

using namespace pv_test;
using host::SocketFailRecord;
using testing_support::RirRig;

constexpr u32 kBlocks = 6;

class ProgramTest : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    ose::console_clear();
    SelectPath(rig, GetParam());
    // Different factory bad blocks in each socket.
    rig.AddBadBlocks(0, {2});
    rig.AddBadBlocks(1, {1, 3});
    rig.AddBadBlocks(3, {4, 5});
  }
  void Start() {
    rig.StartJob();
    rig.host.clear_socket_fails();
    for (int s = 0; s < 4; ++s) rig.dut(s).clear_trace();
  }
  u32 Row(int s, u32 imageBlock, u32 page) {
    return SkipBlock(rig.dut(s), imageBlock) * rig.params.pages_per_block + page;
  }
  RirRig rig;
};

INSTANTIATE_TEST_SUITE_P(Paths, ProgramTest, ::testing::Values(Path::Standard, Path::Engine),
                         PathName);

// Image block n lands in the (n+1)-th good block of every socket, main and spare, from windows
// that the host hands over a few blocks at a time; verify then passes.
TEST_P(ProgramTest, SkipImageLandsInEachSocketsGoodBlocks) {
  Start();
  std::vector<u8> image = RandomImage(rig, kBlocks);
  for (u32 first = 0; first < kBlocks; first += 4) {
    const u32 count = std::min<u32>(4, kBlocks - first);
    std::vector<u8> window(image.begin() + first * BlockBytes(rig),
                           image.begin() + (first + count) * BlockBytes(rig));
    const auto r = ProgramBlocks(rig, window, first, count, first);
    ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  }
  for (int s = 0; s < 4; ++s) ExpectSkipLayout(rig, image, kBlocks, s);
  EXPECT_TRUE(rig.host.socket_fails().empty());
  EXPECT_TRUE(ConsoleHas(GetParam() == Path::Engine ? "RirEdur::Program_SM() blk 4 to 5"
                                                    : "RirEdur::Program() blk 4 to 5"));

  const auto v = VerifyBlocks(rig, image, 0, kBlocks);
  EXPECT_TRUE(v.ok()) << v.code << " " << v.error_text();
  EXPECT_TRUE(rig.host.socket_fails().empty());
}

// A page that fails to program in one socket is reported for that socket at its own image block
// and page, wherever it lies in the block or the run; the other sockets complete and pass.
struct FailAt {
  u32 imageBlock;
  u32 page;
};

class ProgramFailureTest : public ::testing::TestWithParam<std::tuple<Path, FailAt>> {};

INSTANTIATE_TEST_SUITE_P(
    Paths, ProgramFailureTest,
    ::testing::Combine(::testing::Values(Path::Standard, Path::Engine),
                       // Inside a block, the last page of a block, the last page of the run.
                       ::testing::Values(FailAt{1, 3}, FailAt{1, 63}, FailAt{kBlocks - 1, 63})),
    [](const auto& info) {
      const FailAt f = std::get<1>(info.param);
      return std::string(std::get<0>(info.param) == Path::Standard ? "Standard" : "Engine") +
             "_Block" + std::to_string(f.imageBlock) + "_Page" + std::to_string(f.page);
    });

TEST_P(ProgramFailureTest, FailsOnlyItsSocketAtItsBlockAndPage) {
  const auto [path, at] = GetParam();
  RirRig rig;
  SelectPath(rig, path);
  rig.AddBadBlocks(1, {1, 3});
  rig.dut(2).fail_program(SkipBlock(rig.dut(2), at.imageBlock), at.page);
  rig.StartJob();
  rig.host.clear_socket_fails();
  std::vector<u8> image = RandomImage(rig, kBlocks);
  const auto r = ProgramBlocks(rig, image, 0, kBlocks);
  EXPECT_TRUE(r.ok()) << r.code << " " << r.error_text();
  // The engine reports a socket whose program failed in both halves of the mask.
  const u32 mask = path == Path::Engine ? 0x44 : 0x04;
  EXPECT_EQ(rig.host.socket_fails(),
            (std::vector<SocketFailRecord>{
                {AlgorithmTypes::DEV_OP_PROGRAM, mask, (at.imageBlock << 12) | at.page, 0xC0}}));
  for (int s : {0, 1, 3}) ExpectSkipLayout(rig, image, kBlocks, s);
  const auto v = VerifyBlocks(rig, image, 0, kBlocks);
  EXPECT_TRUE(v.ok()) << v.code << " " << v.error_text();
  EXPECT_EQ(rig.host.socket_fails().size(), 1u);
}

// A host that answers a failure with "stop" ends the program at once: no later page goes out.
TEST_P(ProgramTest, HostStopAnswerEndsTheProgram) {
  rig.dut(2).fail_program(SkipBlock(rig.dut(2), 1), 3);
  Start();
  rig.host.socket_fail_answer = false;
  std::vector<u8> image = RandomImage(rig, kBlocks);
  EXPECT_EQ(ProgramBlocks(rig, image, 0, kBlocks).code, 6);
  EXPECT_EQ(rig.host.socket_fails().size(), 1u);
  for (int s = 0; s < 4; ++s) {
    const std::vector<u32> rows = ProgrammedRows(rig.dut(s));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), Row(s, 1, 3)) << "socket " << s;
  }
  EXPECT_FALSE(rig.alg().m_bProgramDone);
}

// A stop request of the host gives result 1 before anything is written.
TEST_P(ProgramTest, StopRequestGivesOne) {
  Start();
  rig.host.stop_now = true;
  std::vector<u8> image = RandomImage(rig, kBlocks);
  EXPECT_EQ(ProgramBlocks(rig, image, 0, kBlocks).code, 1);
  for (int s = 0; s < 4; ++s) EXPECT_TRUE(ProgrammedRows(rig.dut(s)).empty());
}

}  // namespace

// Program on the simulated programmer: what each socket's device holds afterwards, which pages
// it was asked to program, and what the host saw, on the standard and the engine path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "bbm/scheme_registration.h"
#include "bbm/schemes/BBMgr_MODE4.h"
#include "bbm/schemes/BBMgr_Skip.h"
#include "rir_edur_pv_helpers.h"

// A Skip layout that asks for one new bad block (device block 20 in every socket, one mark page
// with a 0x00 mark) and one pre-program block (image block 2).
class MarkAndPreProgTestScheme : public BBMgr_Skip {
 public:
  static constexpr u32 kMarkBlock = 20;
  static constexpr u32 kPreProgBlock = 2;
  explicit MarkAndPreProgTestScheme(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  int GetBlocksToMarkBad(int* count, u32** list, u8* pageBuf, int* pageCount) override {
    static u32 blocks[MAX_SOCKET_NUM] = {kMarkBlock, kMarkBlock, kMarkBlock, kMarkBlock};
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      count[s] = 1;
      list[s] = &blocks[s];
    }
    pageBuf[m_mainarea_sz_bytes] = 0x00;
    *pageCount = 1;
    return 0;
  }
  u32 GetNumBlocksPreProg() override { return 1; }
  u32 GetPreProgBlock(u32, u32* phys) override {
    BlockNumTranslate(kPreProgBlock, phys);
    return kPreProgBlock;
  }
};
BBM_REGISTER_SCHEME(MarkAndPreProgTestScheme, "Mark and pre-program test scheme", 9001,
                    "MarkAndPreProgTestScheme");

namespace {

using namespace pv_test;
using host::SocketFailRecord;
using testing_support::RirRig;

constexpr u32 kBlocks = 6;

void FillPage(const RirRig& rig, std::vector<u8>& image, u32 block, u32 page, u8 value) {
  const std::size_t off = (std::size_t{block} * rig.params.pages_per_block + page) * PageBytes(rig);
  std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(off), PageBytes(rig), value);
}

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
  // The rows of image blocks [0, kBlocks) in socket s, but those that skip(block, page) names.
  template <class Skip>
  std::vector<u32> RowsBut(int s, Skip skip) {
    std::vector<u32> rows;
    for (u32 n = 0; n < kBlocks; ++n)
      for (u32 p = 0; p < rig.params.pages_per_block; ++p)
        if (!skip(n, p)) rows.push_back(Row(s, n, p));
    return rows;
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
  // The engine gives a failed socket in both halves of its result; the host hears of the socket
  // alone.
  EXPECT_EQ(rig.host.socket_fails(),
            (std::vector<SocketFailRecord>{
                {AlgorithmTypes::DEV_OP_PROGRAM, 0x04, (at.imageBlock << 12) | at.page, 0xC0}}));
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

// The host's selection: the standard path asks about sector b + the sector offset of the
// parameter set, the engine path about sector b (both kept as the host expects them).
TEST_P(ProgramTest, HostSelectionWithASectorOffset) {
  rig.params.sector_offset = 100;
  Start();
  rig.host.select_block(1, 101, false);
  rig.host.select_block(1, 2, false);
  std::vector<u8> image = RandomImage(rig, kBlocks);
  ASSERT_TRUE(ProgramBlocks(rig, image, 0, kBlocks).ok());
  const u32 skipped = GetParam() == Path::Standard ? 1 : 2;
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(ProgrammedRows(rig.dut(s)), RowsBut(s, [&](u32 n, u32) { return n == skipped; }))
        << "socket " << s;
}

// "Skip Free Pages": pages that are all 0xFF in the image are never programmed (no 0x80 for
// them); verify passes, since the device pages are erased.
TEST_P(ProgramTest, SkipFreePagesLeavesErasedImagePagesUnprogrammed) {
  rig.host.set_param("Skip Free Pages", 1);
  Start();
  std::vector<u8> image = RandomImage(rig, kBlocks);
  for (u32 p = 10; p <= 12; ++p) FillPage(rig, image, 1, p, 0xFF);
  for (u32 p = 0; p < rig.params.pages_per_block; ++p) FillPage(rig, image, 2, p, 0xFF);
  ASSERT_TRUE(ProgramBlocks(rig, image, 0, kBlocks).ok());
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(ProgrammedRows(rig.dut(s)),
              RowsBut(s, [](u32 n, u32 p) { return n == 2 || (n == 1 && p >= 10 && p <= 12); }))
        << "socket " << s;
    ExpectSkipLayout(rig, image, kBlocks, s);
  }
  EXPECT_TRUE(VerifyBlocks(rig, image, 0, kBlocks).ok());
  EXPECT_TRUE(rig.host.socket_fails().empty());
}

// "Skip Last Free Space" alone: only the run of free pages that ends a block is left out; a free
// page before it is programmed.
TEST_P(ProgramTest, SkipLastFreeSpaceLeavesOnlyTheTrailingFreeRun) {
  rig.host.set_param("Skip Last Free Space", 1);
  Start();
  std::vector<u8> image = RandomImage(rig, kBlocks);
  const u32 pages = rig.params.pages_per_block;
  for (u32 p : {10u, pages - 3, pages - 2, pages - 1}) FillPage(rig, image, 1, p, 0xFF);
  ASSERT_TRUE(ProgramBlocks(rig, image, 0, kBlocks).ok());
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(ProgrammedRows(rig.dut(s)),
              RowsBut(s, [&](u32 n, u32 p) { return n == 1 && p >= pages - 3; }))
        << "socket " << s;
}

// The analysis holds for one power cycle's image: the next device set with another image skips
// its own free pages and programs the pages that were free before.
TEST_P(ProgramTest, NextPowerCycleAnalysesItsOwnImage) {
  rig.host.set_param("Skip Free Pages", 1);
  Start();
  std::vector<u8> first = RandomImage(rig, kBlocks, 1);
  FillPage(rig, first, 1, 10, 0xFF);
  ASSERT_TRUE(ProgramBlocks(rig, first, 0, kBlocks).ok());
  ASSERT_TRUE(rig.PowerDown().ok());
  ASSERT_TRUE(rig.PowerUp().ok());
  ASSERT_TRUE(rig.Run([&] { return rig.alg().Erase(); }).ok());
  for (int s = 0; s < 4; ++s) rig.dut(s).clear_trace();

  std::vector<u8> second = RandomImage(rig, kBlocks, 2);
  FillPage(rig, second, 1, 20, 0xFF);
  ASSERT_TRUE(ProgramBlocks(rig, second, 0, kBlocks).ok());
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(ProgrammedRows(rig.dut(s)),
              RowsBut(s, [](u32 n, u32 p) { return n == 1 && p == 20; }))
        << "socket " << s;
    ExpectSkipLayout(rig, second, kBlocks, s);
  }
}

// Per-socket data: Mode4's table page, one per socket listing that socket's bad blocks, lands in
// each socket's first good block as that socket's own page.
TEST_P(ProgramTest, PerSocketTablePageLandsInEachSocket) {
  rig.host.set_param("Bad block handling type", 53);
  Start();
  auto& mode4 = static_cast<BBMgr_MODE4&>(*rig.alg().m_bb_mgr_p);
  const u32 table = mode4.NumBlocksProgGet() - 1;
  std::vector<u8> window(BlockBytes(rig), 0xFF);
  ASSERT_TRUE(ProgramBlocks(rig, window, table, 1, table).ok());
  for (int s = 0; s < 4; ++s) {
    const u8* page = mode4.m_tablePage[s].get();
    const std::vector<u8> expected(page, page + PageBytes(rig));
    for (u32 p = 0; p < rig.params.pages_per_block; ++p)
      ASSERT_EQ(rig.dut(s).page(SkipBlock(rig.dut(s), 0), p), expected)
          << "socket " << s << " page " << p;
  }
  EXPECT_NE(rig.dut(0).page(SkipBlock(rig.dut(0), 0), 0),
            rig.dut(1).page(SkipBlock(rig.dut(1), 0), 0));
  EXPECT_TRUE(rig.host.socket_fails().empty());
  EXPECT_TRUE(VerifyBlocks(rig, window, table, 1, table).ok());
  EXPECT_TRUE(rig.host.socket_fails().empty());
}

// A per-socket page that fails to program is reported at its page on both paths: the engine
// path reads the status of the pages it puts out on the standard bus itself.
TEST_P(ProgramTest, PerSocketPageFailureIsReported) {
  rig.host.set_param("Bad block handling type", 53);
  rig.dut(1).fail_program(SkipBlock(rig.dut(1), 0), 5);
  Start();
  const u32 table = rig.alg().m_bb_mgr_p->NumBlocksProgGet() - 1;
  std::vector<u8> window(BlockBytes(rig), 0xFF);
  EXPECT_TRUE(ProgramBlocks(rig, window, table, 1, table).ok());
  EXPECT_EQ(rig.host.socket_fails(),
            (std::vector<SocketFailRecord>{
                {AlgorithmTypes::DEV_OP_PROGRAM, 0x02, (table << 12) | 5, 0xC0}}));
}

// An error raised in the middle of a block (here the image's own bad-block mark) leaves the bus
// with the processor: the engine's switch registers are reset.
TEST_P(ProgramTest, RaisedErrorLeavesTheSwitchMaskReset) {
  Start();
  std::vector<u8> image = RandomImage(rig, kBlocks);
  image[std::size_t{1} * BlockBytes(rig) + 4096] = 0x00;  // image block 1, page 0, mark
  const auto r = ProgramBlocks(rig, image, 0, kBlocks);
  EXPECT_EQ(r.error_number(), 553u);
  EXPECT_EQ(r.error_text(), "Datafile has invalid bad block mark: blk=1, page=0\n");
  for (u32 reg : {0x90u, 0x94u, 0x98u}) EXPECT_EQ(rig.board.fpga().reg(reg), 0u) << reg;
  EXPECT_EQ(rig.alg().m_DisabledSockets, 0u);
}

// With "Check BB Marker In DataFile" 0 an image page that carries a bad-block mark is programmed
// as it stands, into the good block the scheme chose, and verifies.
TEST_P(ProgramTest, ImageMarksAreProgrammedWhenTheCheckIsOff) {
  rig.host.set_param("Check BB Marker In DataFile", 0);
  Start();
  std::vector<u8> image = RandomImage(rig, kBlocks);
  image[std::size_t{1} * BlockBytes(rig) + 4096] = 0x00;  // image block 1, page 0, mark
  const auto r = ProgramBlocks(rig, image, 0, kBlocks);
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  for (int s = 0; s < 4; ++s) ExpectSkipLayout(rig, image, kBlocks, s);
  EXPECT_TRUE(VerifyBlocks(rig, image, 0, kBlocks).ok());
  EXPECT_TRUE(rig.host.socket_fails().empty());
}

// An engine result names sockets beyond those in use: an engine that times out itself answers
// 0xFF. The host hears only of the sockets in the job.
TEST(ProgramEngineResult, OnlySocketsInUseAreReported) {
  RirRig rig;
  rig.StartJob();
  rig.board.fpga().set_dut_mask(0x7);  // DUT 3 is not in the job
  rig.host.clear_socket_fails();
  rig.host.socket_fail_answer = false;
  rig.board.fpga().engine_busy_polls = 2000000;  // longer than the algorithm waits for it
  std::vector<u8> image = RandomImage(rig, 1);
  const auto r = ProgramBlocks(rig, image, 0, 1);
  EXPECT_EQ(r.code, 6) << r.error_text();
  EXPECT_EQ(rig.host.socket_fails(),
            (std::vector<SocketFailRecord>{{AlgorithmTypes::DEV_OP_PROGRAM, 0x07, 0, 0xC0}}));
  EXPECT_TRUE(ConsoleHas("ProgData_GetResult: SM timeout\n"));
}

// The first Program of a power cycle writes the new bad-block marks and programs and verifies
// the pre-program block (deselecting it for the main pass); a second Program in the same power
// cycle does neither. The next power-up selects the block again.
TEST_P(ProgramTest, SecondProgramWritesNoMarksAndPreProgramsNothing) {
  rig.host.set_param("Bad block handling type", 9001);
  Start();
  std::vector<u8> image = RandomImage(rig, kBlocks);
  rig.host.set_image(image);
  const u32 pages = rig.params.pages_per_block;
  auto rowsOf = [&](int s, u32 deviceBlock) {
    std::vector<u32> rows;
    for (u32 row : ProgrammedRows(rig.dut(s)))
      if (row / pages == deviceBlock) rows.push_back(row % pages);
    return rows;
  };
  std::vector<u32> allPages(pages);
  for (u32 p = 0; p < pages; ++p) allPages[p] = p;

  ASSERT_TRUE(ProgramBlocks(rig, image, 0, 3).ok());
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(rowsOf(s, MarkAndPreProgTestScheme::kMarkBlock), std::vector<u32>{0});
    EXPECT_EQ(rowsOf(s, SkipBlock(rig.dut(s), 2)), allPages) << "programmed once";
    EXPECT_EQ(rig.dut(s).page(MarkAndPreProgTestScheme::kMarkBlock, 0)[4096], 0x00);
  }
  EXPECT_TRUE(rig.host.log_contains("PreProgVeriBlocks() LogicBlock 2, ImageSize 0x"));
  EXPECT_FALSE(rig.host.BlockSelected(1, 2));

  for (int s = 0; s < 4; ++s) rig.dut(s).clear_trace();
  rig.host.clear_log();
  ASSERT_TRUE(ProgramBlocks(rig, image, 3, 3).ok());
  for (int s = 0; s < 4; ++s) {
    EXPECT_TRUE(rowsOf(s, MarkAndPreProgTestScheme::kMarkBlock).empty());
    EXPECT_TRUE(rowsOf(s, SkipBlock(rig.dut(s), 2)).empty());
    ExpectSkipLayout(rig, image, kBlocks, s);
  }
  EXPECT_FALSE(rig.host.log_contains("PreProgVeriBlocks()"));
  EXPECT_TRUE(VerifyBlocks(rig, image, 0, kBlocks).ok());
  EXPECT_TRUE(rig.host.socket_fails().empty());

  ASSERT_TRUE(rig.PowerDown().ok());
  ASSERT_TRUE(rig.PowerUp().ok());
  EXPECT_TRUE(rig.host.BlockSelected(1, 2));
}

// The image ends inside the pre-program block or before it: the block is programmed once, in
// the pre-program step, with the image bytes there are and 0xFF after them (what the main pass
// would have written), and the main pass leaves it alone until the next power-up.
TEST_P(ProgramTest, PreProgramBlockPastTheImageEndIsProgrammedOnce) {
  const u32 block = MarkAndPreProgTestScheme::kPreProgBlock;
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside ? "the image ends in page 1 of the block" : "the image ends before it");
    RirRig r;  // fresh devices for each case
    SelectPath(r, GetParam());
    r.AddBadBlocks(1, {1, 3});
    r.host.set_param("Bad block handling type", 9001);
    r.StartJob();
    const u32 pages = r.params.pages_per_block;
    const u64 start = u64{block} * BlockBytes(r);
    const u64 end = inside ? start + PageBytes(r) + 100 : start - 100;
    std::vector<u8> image = RandomImage(r, kBlocks);
    std::fill(image.begin() + static_cast<std::ptrdiff_t>(end), image.end(), u8{0xFF});
    r.host.set_image(image);
    r.host.set_image_size(end);
    ASSERT_TRUE(ProgramBlocks(r, image, 0, kBlocks).ok());
    std::vector<u32> once(pages);
    for (u32 p = 0; p < pages; ++p) once[p] = p;
    for (int s = 0; s < 4; ++s) {
      const u32 device = SkipBlock(r.dut(s), block);
      std::vector<u32> rows;
      for (u32 row : ProgrammedRows(r.dut(s)))
        if (row / pages == device) rows.push_back(row % pages);
      EXPECT_EQ(rows, once) << "socket " << s;
      ExpectSkipLayout(r, image, kBlocks, s);
    }
    EXPECT_FALSE(r.host.BlockSelected(1, block));
    EXPECT_TRUE(VerifyBlocks(r, image, 0, kBlocks).ok());
    EXPECT_TRUE(r.host.socket_fails().empty());
    ASSERT_TRUE(r.PowerDown().ok());
    ASSERT_TRUE(r.PowerUp().ok());
    EXPECT_TRUE(r.host.BlockSelected(1, block));
  }
}

// On a device of two dies, the status of the last page programmed on the first die is read
// there, before the run moves on to the second die: its failure is reported at its own page.
sim::NandConfig TwoDieConfig() {
  sim::NandConfig c = testing_support::BuiltInNandConfig();
  c.dies = 2;
  c.blocks_per_die = 1024;
  c.die_ce_pins = {8, 30};
  return c;
}

class TwoDieProgramTest : public ::testing::TestWithParam<Path> {
 protected:
  RirRig rig{TwoDieConfig()};
};

INSTANTIATE_TEST_SUITE_P(Paths, TwoDieProgramTest, ::testing::Values(Path::Standard, Path::Engine),
                         PathName);

TEST_P(TwoDieProgramTest, LastPageOfTheFirstDieIsCheckedOnItsDie) {
  rig.host.set_param("SFSPCFY: reserved4", (GetParam() == Path::Standard ? 0x4 : 0x0) | 0x100);
  NandDieInfo dies[2] = {{{0xAC, 8, 0, 1023}}, {{0xAC, 30, 1024, 2047}}};
  ASSERT_NE(rig.Create(nullptr, dies), nullptr);
  const u32 last = rig.params.pages_per_block - 1;
  rig.dut(2).fail_program(1023, last);
  rig.StartJob();
  rig.host.clear_socket_fails();
  std::vector<u8> image = RandomImage(rig, 3);
  EXPECT_TRUE(ProgramBlocks(rig, image, 1022, 3, 1022).ok());
  EXPECT_EQ(rig.host.socket_fails(),
            (std::vector<SocketFailRecord>{
                {AlgorithmTypes::DEV_OP_PROGRAM, 0x04, (1023u << 12) | last, 0xC0}}));
  for (u32 n = 0; n < 3; ++n)
    EXPECT_EQ(rig.dut(0).page(1022 + n, 5), ImagePage(rig, image, n, 5)) << "block " << 1022 + n;
}

}  // namespace

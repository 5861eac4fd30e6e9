// Image blocks a scheme gives no block of the device in a socket (a translation of 0xFFFFFFFF or
// beyond the device), and pages it gives no data for: every path (erase, blank check, program,
// verify, read, the streamed program and verify) leaves them out in that socket, sends that
// socket no command for them, and fails no socket for them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bbm/scheme_registration.h"
#include "bbm/schemes/BBMgr_Skip.h"
#include "rir_edur_pv_helpers.h"

// The Skip layout but: image block 1 has no block in DUT 0 (a block beyond the device) and DUT 2
// (0xFFFFFFFF), image block 2 none in any socket, and page 1 of image block 3 no data for DUT 1
// (a per-socket page); page 2 of image block 3 is read nowhere, and page 5 of image block 4 is
// given to no socket (a common page with no data).
class UnplacedTestScheme : public BBMgr_Skip {
 public:
  explicit UnplacedTestScheme(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 blk, u32* phys) override {
    BBMgr_Skip::BlockNumTranslate(blk, phys);
    if (blk == 1) {
      phys[0] = m_dev_blocks + 3;
      phys[2] = 0xFFFFFFFFu;
    }
    if (blk == 2)
      for (int s = 0; s < 4; ++s) phys[s] = 0xFFFFFFFFu;
  }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    if (blk == 3 && page == 1) {
      mode = per_socket;
      data[1] = nullptr;
      // The streamed path offers a page of its own to fill (a pseudo page).
      if (info.imageKind == 1 && image)
        std::memcpy(info.data,
                    image->data() + (u64{blk} * m_pages_per_block + page) * m_page_sz_bytes,
                    m_page_sz_bytes);
    }
    if (blk == 4 && page == 5) data[0] = nullptr;
    return 0;
  }
  int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) override {
    BadBlockMgr::PageDataGetRead(blk, page, data, info);
    if (blk == 3 && page == 2) data = nullptr;
    return 0;
  }
  bool NeedBBMStyleErase() override { return true; }
  static inline const std::vector<u8>* image = nullptr;  // the job's image
};
BBM_REGISTER_SCHEME(UnplacedTestScheme, "Unplaced blocks test scheme", 9011, "UnplacedTestScheme");

namespace {

using namespace pv_test;
using testing_support::RirRig;

constexpr u32 kBlocks = 64;
constexpr u32 kImageBlocks = 6;

enum class Way { Standard, Engine, Streamed };

sim::NandConfig SmallConfig() {
  sim::NandConfig c = testing_support::BuiltInNandConfig();
  c.blocks_per_die = kBlocks;
  return c;
}

// The rows a device was addressed at by the sequences that start with `command`: erase (0x60,
// row cycles only) or read (0x00, column and row cycles), in order.
std::vector<u32> RowsOf(const sim::NandDevice& d, u8 command) {
  std::vector<u32> rows;
  const u32 skip = command == 0x60 ? 0 : d.config().column_cycles;
  const u32 rowCycles = d.config().row_cycles;
  bool in = false;
  u32 cycle = 0, row = 0;
  for (const Ev& e : d.trace()) {
    if (e.kind == Ev::Command) {
      in = e.value == command;
      cycle = row = 0;
      continue;
    }
    if (!in || e.kind != Ev::Address) continue;
    if (cycle >= skip) row |= e.value << (8 * (cycle - skip));
    if (++cycle == skip + rowCycles) {
      rows.push_back(row);
      in = false;
    }
  }
  return rows;
}

class UnplacedTest : public ::testing::TestWithParam<Way> {
 protected:
  UnplacedTest() : rig(SmallConfig()) {
    rig.params.blocks = kBlocks;
    rig.params.image_blocks = kBlocks;
    rig.params.max_bad_blocks = 8;
    rig.host.set_param("Bad block handling type", 9011);
    rig.host.set_param("SFSPCFY: reserved4", GetParam() == Way::Standard ? 0x4 : 0x0);
    if (GetParam() == Way::Streamed) {
      rig.board.set_fpga_version(NANDHardwareAPI::kFpgaZVBitErr, 2);
      rig.board.connect_stream(rig.host);
    }
    rig.AddBadBlocks(1, {4});
    rig.AddBadBlocks(3, {2, 3});
  }
  ImagePageInfo Window(std::vector<u8>& image) {
    ImagePageInfo w = RirRig::Window(image, 0, 0, kImageBlocks);
    if (GetParam() == Way::Streamed) w.imageKind = 4;
    return w;
  }
  // Whether image block n, page p, reaches socket s.
  static bool Placed(int s, u32 n, u32 p) {
    if (n == 2 || (n == 1 && (s == 0 || s == 2))) return false;
    if (n == 3 && p == 1 && s == 1) return false;
    return !(n == 4 && p == 5);
  }
  RirRig rig;
};

INSTANTIATE_TEST_SUITE_P(Ways, UnplacedTest,
                         ::testing::Values(Way::Standard, Way::Engine, Way::Streamed),
                         [](const auto& info) {
                           return std::string(info.param == Way::Standard ? "Standard"
                                              : info.param == Way::Engine ? "Engine"
                                                                          : "Streamed");
                         });

TEST_P(UnplacedTest, EveryPathLeavesThemOutWithoutFailingASocket) {
  std::vector<u8> image = RandomImage(rig, kImageBlocks);
  UnplacedTestScheme::image = &image;
  if (GetParam() == Way::Streamed) rig.host.set_image(image);
  rig.StartJob();
  const u32 ppb = rig.params.pages_per_block;
  for (int s = 0; s < 4; ++s) rig.dut(s).clear_trace();

  // Per socket, the first row of each block that holds an image block there, and every row.
  auto placedRows = [&](int s, bool allPages) {
    std::vector<u32> v;
    for (u32 n = 0; n < kImageBlocks; ++n)
      if (Placed(s, n, 0))
        for (u32 p = 0; p < (allPages ? ppb : 1); ++p)
          v.push_back(SkipBlock(rig.dut(s), n) * ppb + p);
    return v;
  };

  for (u32 b = 0; b < kBlocks; ++b) rig.host.select_block(0, b, b < kImageBlocks);
  ASSERT_TRUE(rig.Run([&] { return rig.alg().Erase(); }).ok());
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(RowsOf(rig.dut(s), 0x60), placedRows(s, false)) << "erase, socket " << s;
    rig.dut(s).clear_trace();
  }
  for (u32 b = 0; b < kBlocks; ++b) rig.host.select_block(1, b, b < kImageBlocks);
  const auto blank = rig.Run([&] { return rig.alg().BlankCheck(); });
  ASSERT_TRUE(blank.ok()) << blank.code << " " << blank.error_text();
  for (int s = 0; s < 4; ++s) {
    // The reset's read of row 0 comes first.
    std::vector<u32> reads = RowsOf(rig.dut(s), 0x00);
    std::erase(reads, 0u);
    std::vector<u32> want = placedRows(s, true);
    std::erase(want, 0u);
    EXPECT_EQ(reads, want) << "blank check, socket " << s;
  }

  ImagePageInfo w = Window(image);
  for (int s = 0; s < 4; ++s) rig.dut(s).clear_trace();
  const auto prog = rig.Run([&] { return rig.alg().Program(w); });
  ASSERT_TRUE(prog.ok()) << prog.code << " " << prog.error_text();
  for (int s = 0; s < 4; ++s) {
    std::vector<u32> expected;
    for (u32 n = 0; n < kImageBlocks; ++n)
      for (u32 p = 0; p < ppb; ++p)
        if (Placed(s, n, p)) expected.push_back(SkipBlock(rig.dut(s), n) * ppb + p);
    EXPECT_EQ(ProgrammedRows(rig.dut(s)), expected) << "socket " << s;
    for (u32 n : {0u, 1u, 3u, 5u}) {
      if (!Placed(s, n, 0)) continue;
      EXPECT_EQ(rig.dut(s).page(SkipBlock(rig.dut(s), n), 7), ImagePage(rig, image, n, 7))
          << "socket " << s << " image block " << n;
    }
  }

  ImagePageInfo v = Window(image);
  const auto verify = rig.Run([&] { return rig.alg().Verify(v); });
  EXPECT_TRUE(verify.ok()) << verify.code << " " << verify.error_text();

  // The read socket (DUT 0) has no block for image blocks 1 and 2: their pages stay as the host
  // had them; a page without a target is not read.
  std::vector<u8> back(std::size_t{kImageBlocks} * BlockBytes(rig), 0xEE);
  ImagePageInfo r = RirRig::Window(back, 0, 0, kImageBlocks);
  const auto read = rig.Run([&] { return rig.alg().Read(r); });
  ASSERT_TRUE(read.ok()) << read.code << " " << read.error_text();
  const std::vector<u8> untouched(PageBytes(rig), 0xEE);
  for (u32 n = 0; n < kImageBlocks; ++n)
    for (u32 p : {0u, 1u, 2u, 5u}) {
      const bool read_back = n != 1 && n != 2 && !(n == 3 && p == 2);
      const bool programmed = Placed(0, n, p);
      EXPECT_EQ(ImagePage(rig, back, n, p), !read_back   ? untouched
                                            : programmed ? ImagePage(rig, image, n, p)
                                                         : std::vector<u8>(PageBytes(rig), 0xFF))
          << "image block " << n << " page " << p;
    }

  EXPECT_TRUE(rig.host.socket_fails().empty());
  UnplacedTestScheme::image = nullptr;
}

}  // namespace

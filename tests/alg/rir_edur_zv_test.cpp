// RirEdur's mass-storage streaming path on the ZV FPGA: the image streams from the host through
// the mass-storage unit into the block RAM, and the engine programs and compares each page from
// there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"
#include "rir_edur_probe_scheme.h"
#include "support/alg/rir_fixture.h"

namespace {

using testing_support::OpResult;
using testing_support::RirRig;

constexpr u32 kBlocks = 64;  // a small device keeps the scans short
constexpr u32 kPages = 64;
constexpr u32 kPageBytes = 4096 + 256;
constexpr u32 kBlockBytes = kPages * kPageBytes;

sim::NandConfig ZvNandConfig() {
  sim::NandConfig c = testing_support::BuiltInNandConfig();
  c.blocks_per_die = kBlocks;
  return c;
}

// `blocks` image blocks of varied bytes whose bad-block mark bytes (spare byte 0 of pages 0 and
// 1) are 0xFF, as an image for good blocks carries them.
std::vector<u8> Image(u32 blocks, u32 seed = 1) {
  std::vector<u8> img(size_t{blocks} * kBlockBytes);
  u32 x = seed * 2654435761u;
  for (u8& b : img) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<u8>(x >> 24);
  }
  for (u32 p = 0; p < blocks * kPages; ++p)
    if (p % kPages < 2) img[size_t{p} * kPageBytes + 4096] = 0xFF;
  return img;
}

std::vector<u8> Slice(const std::vector<u8>& img, u32 block, u32 page) {
  const size_t at = (size_t{block} * kPages + page) * kPageBytes;
  return {img.begin() + at, img.begin() + at + kPageBytes};
}

bool ConsoleHas(const std::string& text) {
  return ose::console_text().find(text) != std::string::npos;
}

class ZvTest : public ::testing::Test {
 protected:
  ZvTest() : rig(ZvNandConfig()) {
    rig.params.blocks = kBlocks;
    rig.params.image_blocks = kBlocks;
    rig.params.max_bad_blocks = 8;
    rig.board.set_fpga_version(NANDHardwareAPI::kFpgaZVBitErr, 2);
    rig.board.connect_stream(rig.host);
  }

  void Start(std::vector<u8> image) {
    ose::console_clear();
    rig.host.set_image(std::move(image));
    rig.StartJob();
    ASSERT_TRUE(rig.alg().IsSupported(AlgorithmTypes::ALG_SUPPORT_ZV, nullptr));
  }
  // A streamable window over the host's image: blocks [first, first + count).
  ImagePageInfo Streamed(u32 first, u32 count) {
    ImagePageInfo info = RirRig::Window(rig.host.image(), 0, first, count);
    info.imageKind = 4;
    return info;
  }
  OpResult Program(ImagePageInfo& info) {
    return rig.Run([&] { return rig.alg().Program(info); });
  }
  OpResult Verify(ImagePageInfo& info) {
    return rig.Run([&] { return rig.alg().Verify(info); });
  }

  // Every page of the first `blocks` device blocks of socket s.
  std::vector<u8> Contents(int s, u32 blocks) {
    std::vector<u8> out;
    for (u32 b = 0; b < blocks; ++b)
      for (u32 p = 0; p < kPages; ++p) {
        const std::vector<u8> pg = rig.dut(s).page(b, p);
        out.insert(out.end(), pg.begin(), pg.end());
      }
    return out;
  }

  // Under the Skip scheme the (n + 1)-th good block of each socket holds image block n.
  void ExpectSkipLayout(const std::vector<u8>& img, u32 imageBlocks) {
    for (int s = 0; s < 4; ++s) {
      u32 n = 0;
      for (u32 b = 0; n < imageBlocks; ++b) {
        if (rig.dut(s).is_bad(b)) continue;
        for (u32 p = 0; p < kPages; ++p)
          ASSERT_EQ(rig.dut(s).page(b, p), Slice(img, n, p))
              << "socket " << s << " block " << b << " page " << p;
        ++n;
      }
    }
  }

  RirRig rig;
};

// The streamed job leaves exactly the device contents the standard job leaves, and the host's
// stream is read once from the window's position to the end of the range.
TEST_F(ZvTest, StreamedJobLeavesTheDevicesAsTheStandardJob) {
  constexpr u32 kImageBlocks = 6;
  constexpr u32 kCompared = kImageBlocks + 4;
  rig.AddBadBlocks(0, {2});
  rig.AddBadBlocks(1, {4, 5});
  rig.AddBadBlocks(3, {1});
  const std::vector<u8> img = Image(kImageBlocks);
  Start(img);
  ImagePageInfo info = Streamed(0, kImageBlocks);

  // The standard job.
  rig.parms.reserved4 = 0x4;
  info.imageKind = 0;
  ASSERT_TRUE(Program(info).ok());
  ASSERT_TRUE(Verify(info).ok());
  ExpectSkipLayout(img, kImageBlocks);
  std::vector<u8> standard[4];
  for (int s = 0; s < 4; ++s) standard[s] = Contents(s, kCompared);
  EXPECT_TRUE(rig.host.stream.reported_positions.empty()) << "no stream on the standard path";

  // Erased, then the streamed job.
  ASSERT_TRUE(rig.Run([&] { return rig.alg().Erase(); }).ok());
  rig.parms.reserved4 = 0;
  info.imageKind = 4;
  OpResult r = Program(info);
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  EXPECT_TRUE(ConsoleHas("RirEdur::Program_ZV() blk 0 to 5\n"));
  constexpr u64 kRangeBytes = u64{kImageBlocks} * kBlockBytes;
  EXPECT_EQ(rig.host.stream.reported_positions, std::vector<u64>{kRangeBytes});
  EXPECT_TRUE(rig.host.stream.seeks.empty()) << "the host stood at the window's position";
  EXPECT_EQ(rig.board.mass_storage().pages_loaded(), kRangeBytes / 512);

  r = Verify(info);
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  EXPECT_EQ(rig.host.stream.seeks, std::vector<u64>{0}) << "back to the start for the verify";
  EXPECT_EQ(rig.board.mass_storage().pages_loaded(), 2 * kRangeBytes / 512);
  EXPECT_TRUE(rig.host.socket_fails().empty());
  for (int s = 0; s < 4; ++s) EXPECT_TRUE(Contents(s, kCompared) == standard[s]) << "socket " << s;
}

// The unit loads on from the bank after the current one: either bank gives the same devices.
class ZvBankTest : public ZvTest, public ::testing::WithParamInterface<u32> {};

TEST_P(ZvBankTest, TheImageLandsFromEitherStreamBank) {
  const std::vector<u8> img = Image(2, 7);
  Start(img);
  sim::MassStorage& ms = rig.board.mass_storage();
  const u32 ctrl = ms.read(sim::MassStorage::kBase, 4) & ~(1u << 14);
  ms.write(sim::MassStorage::kBase, GetParam() ? ctrl | (1u << 14) : ctrl, 4);
  ImagePageInfo info = Streamed(0, 2);
  const OpResult r = Program(info);
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  ExpectSkipLayout(img, 2);
  EXPECT_TRUE(Verify(info).ok());
}

INSTANTIATE_TEST_SUITE_P(Banks, ZvBankTest, ::testing::Values(0u, 1u));

// A failure the host answers with "stop" ends the streamed program with the failure result, also
// in the first call after power-up (a re-seek call). Such a call then copies the rest of the
// range from the stream into the window, from the first page not started on: the stream stays
// in step with the pages. A later call from the same position copies nothing.
TEST_F(ZvTest, StopAnswerKeepsTheFailureAndAReseekCallCopiesTheRest) {
  constexpr u32 kImageBlocks = 5;
  const std::vector<u8> img = Image(kImageBlocks);
  Start(img);
  rig.dut(2).fail_program(3, 5);
  rig.host.socket_fail_answer = false;
  std::vector<u8> window(img.size(), 0x00);
  ImagePageInfo info = RirRig::Window(window, 0, 0, kImageBlocks);
  info.imageKind = 4;

  OpResult r = Program(info);
  EXPECT_EQ(r.code, 6) << r.error_text();
  ASSERT_EQ(rig.host.socket_fails().size(), 1u);
  const host::SocketFailRecord f = rig.host.socket_fails()[0];
  EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_PROGRAM);
  EXPECT_EQ(f.mask & 0xF, 0x4u);
  EXPECT_EQ(f.address, RirEdur::DeviceAddrCompute(3, 5));
  AlgorithmTypes::DEV_OP_E op{};
  u64 at = 0;
  theLM_Phapi.SocketFailStatusGet(2, op, at);
  EXPECT_EQ(op, AlgorithmTypes::DEV_OP_PROGRAM);
  EXPECT_EQ(at, RirEdur::DeviceAddrCompute(3, 5));

  EXPECT_TRUE(ConsoleHas("RirEdur::Program_ZV() blk 3 to 4 - Calc CRC\n"));
  const size_t copied = (size_t{3} * kPages + 6) * kPageBytes;  // page 6 of block 3 on
  EXPECT_TRUE(std::vector<u8>(window.begin(), window.begin() + copied) ==
              std::vector<u8>(copied, 0x00));
  EXPECT_TRUE(std::vector<u8>(window.begin() + copied, window.end()) ==
              std::vector<u8>(img.begin() + copied, img.end()));
  EXPECT_EQ(rig.host.stream.reported_positions, std::vector<u64>{img.size()});

  // Same position again: not a re-seek call.
  ose::console_clear();
  rig.host.clear_socket_fails();
  std::fill(window.begin(), window.end(), 0x00);
  r = Program(info);
  EXPECT_EQ(r.code, 6);
  EXPECT_EQ(rig.host.socket_fails().size(), 1u);
  EXPECT_FALSE(ConsoleHas("Calc CRC"));
  EXPECT_TRUE(window == std::vector<u8>(img.size(), 0x00));
  EXPECT_EQ(rig.host.stream.seeks, std::vector<u64>{0});
}

// A block the host does not select is not programmed, but its bytes still pass through the
// stream: the block after it gets its own data.
TEST_F(ZvTest, ADeselectedBlockKeepsTheStreamInStep) {
  const std::vector<u8> img = Image(3);
  Start(img);
  rig.host.select_block(1, 1, false);
  ImagePageInfo info = Streamed(0, 3);
  ASSERT_TRUE(Program(info).ok());
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(rig.dut(s).page(0, 9), Slice(img, 0, 9));
    EXPECT_TRUE(rig.dut(s).page_is_erased(1, 0));
    EXPECT_TRUE(rig.dut(s).page_is_erased(1, 63));
    EXPECT_EQ(rig.dut(s).page(2, 0), Slice(img, 2, 0));
    EXPECT_EQ(rig.dut(s).page(2, 63), Slice(img, 2, 63));
  }
}

// A page that fails the streamed compare is a verify failure at its address, whether its result
// is collected while the next page starts or after the block's last page.
TEST_F(ZvTest, VerifyFailureIsReportedAtThePage) {
  const std::vector<u8> img = Image(3);
  Start(img);
  ImagePageInfo info = Streamed(0, 3);
  ASSERT_TRUE(Program(info).ok());
  rig.host.socket_fail_answer = false;
  for (u32 page : {7u, 63u}) {
    SCOPED_TRACE(page);
    rig.host.clear_socket_fails();
    rig.dut(1).flip_bits(1, page, 3, false);
    const OpResult r = Verify(info);
    EXPECT_EQ(r.code, 11) << r.error_text();
    ASSERT_EQ(rig.host.socket_fails().size(), 1u);
    EXPECT_EQ(rig.host.socket_fails()[0].op, AlgorithmTypes::DEV_OP_VERIFY);
    EXPECT_EQ(rig.host.socket_fails()[0].mask & 0xF, 0x2u);
    EXPECT_EQ(rig.host.socket_fails()[0].address, RirEdur::DeviceAddrCompute(1, page));
  }
  EXPECT_TRUE(ConsoleHas("Final Prog/Verify fail @ blk 1, page 63\n"));
}

// What stops the path with an error: the host's stream, or a scheme that does not hand out the
// image as whole pages in stream order.
TEST_F(ZvTest, StreamAndSchemeErrors) {
  struct Case {
    const char* what;
    u32 error;
    const char* text;
    void (*arrange)(RirRig&, ImagePageInfo&);
  };
  const Case cases[] = {
      {"refused seek", 689, "",
       [](RirRig& rig, ImagePageInfo&) {
         rig.host.stream.position = 12345;
         rig.host.stream.refuse_seek = true;
       }},
      {"stream not ready", 552, "", [](RirRig& rig, ImagePageInfo&) { rig.host.stream.state = 0; }},
      {"partial page", 553, "ZV des not support  partial page yet\n",
       [](RirRig& rig, ImagePageInfo&) { rig.alg().m_bb_mgr_p->m_prog_spare = 0; }},
      {"pages too large for two in the block RAM", 552, "ZV does not support this page size\n",
       [](RirRig& rig, ImagePageInfo&) { rig.alg().m_PageBytes = 9000; }},
  };
  Start(Image(2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImagePageInfo info = Streamed(0, 2);
    c.arrange(rig, info);
    const OpResult r = Program(info);
    EXPECT_EQ(r.error_number(), c.error);
    if (*c.text) {
      EXPECT_EQ(r.error_text(), c.text);
    }
    rig.host.stream = {};
    rig.alg().m_bb_mgr_p->m_prog_spare = 1;
    rig.alg().m_PageBytes = kPageBytes;
  }
}

// A page the scheme gives each socket of its own, with the pseudo page filled, is written and
// compared past the engine; its stream bytes still pass, so the pages after it hold the image.
TEST_F(ZvTest, APerSocketPageLandsInEachSocket) {
  const std::vector<u8> img = Image(3, 5);
  std::vector<u8> own[4];
  for (int s = 0; s < 4; ++s) {
    own[s] = Slice(img, 1, 0);
    own[s][10] = static_cast<u8>(0x30 + s);
  }
  probe::UseProbeScheme(rig.host);
  probe::Probe().pageDataGet = [&](u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                                   ImagePageInfo& info) {
    if (blk != 1 || page != 0)
      return rig.alg().m_bb_mgr_p->BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    mode = BadBlockMgr::per_socket;
    for (int s = 0; s < 4; ++s) data[s] = own[s].data();
    if (info.imageKind == 1) std::memcpy(info.data, own[0].data(), kPageBytes);  // pseudo page
    return 0;
  };
  rig.AddBadBlocks(2, {1});
  Start(img);
  ImagePageInfo info = Streamed(0, 3);
  OpResult r = Program(info);
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(testing::Message() << "socket " << s);
    const u32 block1 = s == 2 ? 2 : 1;
    EXPECT_EQ(rig.dut(s).page(block1, 0), own[s]);
    EXPECT_EQ(rig.dut(s).page(block1, 1), Slice(img, 1, 1));
    EXPECT_EQ(rig.dut(s).page(block1 + 1, 0), Slice(img, 2, 0));
    EXPECT_EQ(rig.dut(s).page(0, 63), Slice(img, 0, 63));
  }
  r = Verify(info);
  EXPECT_TRUE(r.ok()) << r.code << " " << r.error_text();
  EXPECT_TRUE(rig.host.socket_fails().empty());
}

// After each call the host is told where its stream stands: the call's start and the bytes it
// took from the stream, those of a block the host did not select included. A call that goes on
// from there needs no seek.
TEST_F(ZvTest, TheHostIsToldTheBytesEachCallTookFromTheStream) {
  const std::vector<u8> img = Image(4, 3);
  Start(img);
  rig.host.select_block(1, 1, false);
  std::vector<u8> head(img.begin(), img.begin() + 2 * kBlockBytes);
  std::vector<u8> tail(img.begin() + 2 * kBlockBytes, img.end());
  ImagePageInfo first = RirRig::Window(head, 0, 0, 2);
  first.imageKind = 4;
  ImagePageInfo second = RirRig::Window(tail, 2 * kBlockBytes, 2, 2);
  second.imageKind = 4;
  ASSERT_TRUE(Program(first).ok());
  EXPECT_EQ(rig.host.stream.reported_positions, std::vector<u64>{2 * kBlockBytes});
  ASSERT_TRUE(Program(second).ok());
  EXPECT_EQ(rig.host.stream.reported_positions,
            (std::vector<u64>{2 * kBlockBytes, 4 * kBlockBytes}));
  EXPECT_TRUE(rig.host.stream.seeks.empty());
  EXPECT_EQ(rig.board.mass_storage().pages_loaded(), 4 * kBlockBytes / 512);
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(rig.dut(s).page(0, 63), Slice(img, 0, 63));
    EXPECT_TRUE(rig.dut(s).page_is_erased(1, 0));
    EXPECT_EQ(rig.dut(s).page(2, 0), Slice(img, 2, 0));
    EXPECT_EQ(rig.dut(s).page(3, 63), Slice(img, 3, 63));
  }
}

// A scheme that gives each socket its own page (Mode4's table page) cannot be streamed: the
// pseudo page it was offered comes back unfilled, and its buffer goes back to the host.
TEST_F(ZvTest, APerSocketSchemePageIsRefused) {
  rig.host.set_param("Bad block handling type", 53);
  rig.params.image_blocks = 2;
  Start(Image(3));
  const u32 n = rig.alg().m_bb_mgr_p->NumBlocksProgGet();
  ASSERT_EQ(n, 3u) << "the table block follows the image";
  const std::size_t before = rig.host.outstanding_allocations();
  ImagePageInfo info = Streamed(0, n);
  const OpResult r = Program(info);
  EXPECT_EQ(r.error_number(), 552u);
  EXPECT_EQ(r.error_text(), "ZV not compatible with this BBM\n");
  EXPECT_EQ(rig.host.outstanding_allocations(), before);
}

}  // namespace

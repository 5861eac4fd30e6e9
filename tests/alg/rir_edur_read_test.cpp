// Blank check (standard and engine paths) and read on four simulated sockets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ose/ose.h"
#include "rir_edur_probe_scheme.h"
#include "support/alg/rir_fixture.h"

namespace {

using probe::Probe;
using testing_support::RirRig;
using Fail = host::SocketFailRecord;

constexpr auto kBlank = AlgorithmTypes::DEV_OP_BLANK_CHECK;
constexpr u32 kPages = 64;
constexpr u32 kPageBytes = 4096 + 256;

enum class Path { Standard, Engine };

std::string PathName(const testing::TestParamInfo<Path>& p) {
  return p.param == Path::Standard ? "Standard" : "Engine";
}

// Host parameters that choose the path: option word 4 bit 2 forces the standard path on the
// accelerated FPGA the board carries.
void SelectPath(RirRig& rig, Path path) {
  rig.host.set_param("SFSPCFY: reserved4", path == Path::Standard ? 0x4 : 0x0);
}

bool ConsoleHas(const std::string& text) {
  return ose::console_text().find(text) != std::string::npos;
}

// Only blocks `first` to `last` stay selected for the blank check (kind 1).
void SelectOnly(RirRig& rig, u32 first, u32 last) {
  for (u32 b = 0; b < rig.params.blocks; ++b) rig.host.select_block(1, b, b >= first && b <= last);
}

class RirEdurBlankCheck : public testing::TestWithParam<Path> {};

// After an erase every socket reads blank on both paths, bad blocks and all.
TEST_P(RirEdurBlankCheck, PassesAfterErase) {
  RirRig rig;
  SelectPath(rig, GetParam());
  rig.AddBadBlocks(0, {3});
  rig.AddBadBlocks(2, {3, 4, 100});
  rig.StartJob();
  for (int s = 0; s < 4; ++s)
    for (u32 b : {0u, 2u, 6u, 99u, 101u}) rig.dut(s).poke(b, 7, 9, 0x00);
  ASSERT_TRUE(rig.Run([&] { return rig.alg().Erase(); }).ok());

  const auto r = rig.Run([&] { return rig.alg().BlankCheck(); });
  EXPECT_TRUE(r.ok()) << r.code << " " << r.error_text();
  EXPECT_TRUE(rig.host.socket_fails().empty());
  EXPECT_TRUE(ConsoleHas(GetParam() == Path::Standard ? "RirEdur::BlankCheck_Std()\n"
                                                      : "RirEdur::BlankCheck_SM()\n"));
}

// One non-blank word is reported once, with the image block the scheme maps to that device
// block: the standard path names the word ((block << 12) | page) + word index, the engine path
// the page. The other sockets pass.
TEST_P(RirEdurBlankCheck, ReportsOneInjectedNonBlankWord) {
  RirRig rig;
  SelectPath(rig, GetParam());
  rig.AddBadBlocks(1, {2});  // image block 5 lies in device block 6 of DUT 1
  rig.StartJob();
  SelectOnly(rig, 0, 10);
  rig.dut(1).poke(6, 3, 1000, 0xF7);

  const auto r = rig.Run([&] { return rig.alg().BlankCheck(); });
  EXPECT_TRUE(r.ok()) << r.code << " " << r.error_text();
  const u32 page = (5u << 12) | 3;
  const u32 address = GetParam() == Path::Standard ? page + 1000 : page;
  EXPECT_EQ(rig.host.socket_fails(), (std::vector<Fail>{{kBlank, 0x2, address, 0xFFFF}}));
  if (GetParam() == Path::Engine) {
    EXPECT_TRUE(ConsoleHas("BlankCheck fail, blk 5, page 3\n"));
  }
}

// A stop answer ends the blank check as not blank.
TEST_P(RirEdurBlankCheck, StopAnswerGivesNotBlank) {
  RirRig rig;
  SelectPath(rig, GetParam());
  rig.StartJob();
  SelectOnly(rig, 0, 10);
  rig.dut(3).poke(4, 0, 0, 0x00);
  rig.dut(3).poke(8, 0, 0, 0x00);
  rig.host.socket_fail_answer = false;
  EXPECT_EQ(rig.Run([&] { return rig.alg().BlankCheck(); }).code, 3);
  ASSERT_EQ(rig.host.socket_fails().size(), 1u);
  EXPECT_EQ(rig.host.socket_fails()[0].address >> 12, 4u);
}

// "Verify Level" 50 halves the pages the engine checks of each block; the standard path checks
// every page.
TEST_P(RirEdurBlankCheck, VerifyLevelLimitsTheEnginePathOnly) {
  RirRig rig;
  SelectPath(rig, GetParam());
  rig.host.set_param("Verify Level", 50);
  rig.StartJob();
  SelectOnly(rig, 0, 3);
  rig.dut(0).poke(2, kPages / 2, 0, 0x00);  // first page of the second half
  rig.dut(0).clear_trace();

  ASSERT_TRUE(rig.Run([&] { return rig.alg().BlankCheck(); }).ok());
  if (GetParam() == Path::Standard) {
    EXPECT_EQ(rig.host.socket_fails(), (std::vector<Fail>{{kBlank, 0x1, 2u << 12 | 32, 0xFFFF}}));
  } else {
    EXPECT_TRUE(rig.host.socket_fails().empty());
    EXPECT_TRUE(
        ConsoleHas("RirEdur::BlankCheck_SM() - Checking 32 device pages per device "
                   "block\n"));
    EXPECT_EQ(rig.dut(0).count_commands(0x30), 4u * kPages / 2);
  }
}

// A scheme that keeps data in some blocks (BBMDisturbBlankCheck) has each block checked only in
// the sockets it gives page 0 for, and not at all where it gives none; every socket is on again
// afterwards.
TEST_P(RirEdurBlankCheck, DisturbingSchemeLimitsTheSocketsChecked) {
  RirRig rig;
  SelectPath(rig, GetParam());
  probe::UseProbeScheme(rig.host);
  Probe().disturbBlankCheck = true;
  Probe().pageDataGet = [](u32 blk, u32, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                           ImagePageInfo& info) {
    mode = BadBlockMgr::per_socket;
    const u32 sockets = blk == 20 ? 0x3 : blk == 21 ? 0x0 : 0xF;
    for (int s = 0; s < 4; ++s) data[s] = (sockets >> s) & 1 ? info.data : nullptr;
    return 0;
  };
  rig.StartJob();
  SelectOnly(rig, 19, 22);
  rig.dut(2).poke(20, 1, 0, 0x00);  // not checked there
  rig.dut(0).poke(21, 1, 0, 0x00);  // block not checked
  rig.dut(1).poke(20, 1, 0, 0x00);
  rig.dut(3).poke(22, 1, 0, 0x00);
  rig.host.clear_calls();

  ASSERT_TRUE(rig.Run([&] { return rig.alg().BlankCheck(); }).ok());
  EXPECT_EQ(rig.host.socket_fails(), (std::vector<Fail>{{kBlank, 0x2, 20u << 12 | 1, 0xFFFF},
                                                        {kBlank, 0x8, 22u << 12 | 1, 0xFFFF}}));
  EXPECT_EQ(rig.host.calls_starting("SocketStateSet"),
            (std::vector<std::string>{"SocketStateSet(4,2)", "SocketStateSet(4,1)",
                                      "SocketStateSet(1,2)", "SocketStateSet(1,1)"}));
  EXPECT_EQ(rig.alg().m_DisabledSockets, 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, RirEdurBlankCheck, testing::Values(Path::Standard, Path::Engine),
                         PathName);

// A device page of DUT `s`, as image bytes.
std::vector<u8> DevicePage(RirRig& rig, int s, u32 block, u32 page) {
  return rig.dut(s).page(block, page);
}

std::vector<u8> WindowPage(const std::vector<u8>& window, u32 block, u32 page) {
  const auto off = static_cast<std::ptrdiff_t>((std::size_t{block} * kPages + page) * kPageBytes);
  return {window.begin() + off, window.begin() + off + kPageBytes};
}

// Writes a few words into every page of `blocks` blocks from `first` on, different in every
// page and reaching into the spare area.
void FillPages(sim::NandDevice& d, u32 first, u32 blocks) {
  for (u32 b = first; b < first + blocks; ++b)
    for (u32 p = 0; p < kPages; ++p)
      for (u32 w : {0u, 1u, 777u, 4095u, 4096u, 4351u})
        d.poke(b, p, w, static_cast<u16>((b * 131 + p * 7 + w) & 0xFF));
}

// Read copies the device contents into the window page by page, byte for byte, from the block
// the scheme maps each image block to, with the read-mode notices around each command phase.
TEST(RirEdurRead, ReturnsTheDeviceContentsByteForByte) {
  RirRig rig;
  rig.AddBadBlocks(0, {1});
  rig.StartJob();
  FillPages(rig.dut(0), 0, 5);
  rig.host.clear_calls();
  std::vector<u8> window(4 * kPages * kPageBytes, 0xEE);
  ImagePageInfo info = RirRig::Window(window, 0, 0, 4);

  const auto r = rig.Run([&] { return rig.alg().Read(info); });
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  const u32 device[4] = {0, 2, 3, 4};  // block 1 is bad in DUT 0, the read socket
  for (u32 b = 0; b < 4; ++b)
    for (u32 p = 0; p < kPages; ++p)
      ASSERT_EQ(WindowPage(window, b, p), DevicePage(rig, 0, device[b], p))
          << "block " << b << " page " << p;
  const auto modes = rig.host.calls_starting("ReadModeSet");
  ASSERT_EQ(modes.size(), 2 * (4 * kPages + 1));
  for (std::size_t i = 0; i < modes.size(); ++i)
    EXPECT_EQ(modes[i], i % 2 ? "ReadModeSet(2)" : "ReadModeSet(1)");
  EXPECT_TRUE(rig.alg().m_bReadRun);
}

// A page the scheme gives no target for is left out without touching the device.
TEST(RirEdurRead, PageWithoutTargetIsLeftOut) {
  RirRig rig;
  probe::UseProbeScheme(rig.host);
  rig.StartJob();
  FillPages(rig.dut(0), 0, 1);
  Probe().pageDataGetRead = [](u32 blk, u32 page, u8*& data, ImagePageInfo& info) {
    data = page == 5 ? nullptr : info.data + (std::size_t{blk} * kPages + page) * kPageBytes;
    return 0;
  };
  std::vector<u8> window(kPages * kPageBytes, 0xEE);
  ImagePageInfo info = RirRig::Window(window, 0, 0, 1);
  rig.dut(0).clear_trace();
  ASSERT_TRUE(rig.Run([&] { return rig.alg().Read(info); }).ok());
  EXPECT_EQ(rig.dut(0).count_commands(0x30), kPages - 1);
  EXPECT_EQ(WindowPage(window, 0, 5), std::vector<u8>(kPageBytes, 0xEE));
  EXPECT_EQ(WindowPage(window, 0, 6), DevicePage(rig, 0, 0, 6));
}

// A scheme asking for more words than the window holds behind the page's start gets error 40,
// and nothing beyond the window is written.
TEST(RirEdurRead, PageRunningPastTheWindowIsRefused) {
  RirRig rig;
  probe::UseProbeScheme(rig.host);
  Probe().wordsRead = [](u32, u32) { return kPageBytes + 64; };
  rig.StartJob();
  std::vector<u8> buffer(kPages * kPageBytes + 64, 0xEE);
  ImagePageInfo info = RirRig::Window(buffer, 0, 0, 1);
  info.dataEnd = buffer.data() + kPages * kPageBytes - 1;

  const auto r = rig.Run([&] { return rig.alg().Read(info); });
  EXPECT_EQ(r.error_number(), 40u);
  EXPECT_EQ(std::vector<u8>(buffer.end() - 64, buffer.end()), std::vector<u8>(64, 0xEE));
}

}  // namespace

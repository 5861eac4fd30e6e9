// RirEdur OTP pages: program, verify, read and blank check of the sectors the NAND_OTP_Info
// record lists, on four simulated devices with an OTP area.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "support/alg/rir_fixture.h"

namespace {

using testing_support::OpResult;
using testing_support::RirRig;

constexpr u32 kBlocks = 64;  // a small device keeps the scans short
constexpr u32 kPageWords = 4096 + 256;
constexpr u32 kBlockWords = 64 * kPageWords;
constexpr u32 kOtpSector = kBlocks;  // the OTP sectors follow the blocks in the sector table
constexpr u32 kOtpSectors = 4;
constexpr u8 kEntry[] = {0x29, 0x17, 0x04, 0x19};

sim::NandConfig OtpNandConfig(u32 dies = 1) {
  sim::NandConfig c = testing_support::BuiltInNandConfig();
  c.blocks_per_die = kBlocks / dies;
  c.dies = dies;
  c.die_ce_pins = dies == 1 ? std::vector<u32>{8} : std::vector<u32>{8, 9};
  c.otp_entry.assign(std::begin(kEntry), std::end(kEntry));
  c.otp_pages = 4;
  return c;
}

// A rig with a 64-block device whose sector table holds four one-page OTP sectors after the
// blocks, and an OTP record whose entries the test fills in.
class OtpTest : public ::testing::Test {
 protected:
  explicit OtpTest(u32 dies = 1) : rig(OtpNandConfig(dies)) {
    rig.params.blocks = kBlocks;
    rig.params.image_blocks = kBlocks;
    rig.params.max_bad_blocks = 8;
    rig.parms.num_sectors = kBlocks + kOtpSectors;
    for (u32 k = 0; k < kOtpSectors; ++k) {
      const u32 start = kBlocks * kBlockWords + k * kPageWords;
      rig.sects.sector[kOtpSector + k].start = start;
      rig.sects.sector[kOtpSector + k].end = start + kPageWords - 1;
    }
    otp.num_entries = 0;
    otp.num_cmds = sizeof kEntry;
    std::copy(std::begin(kEntry), std::end(kEntry), otp.cmds);
    otp.flags = 0x3;
    otp.post_addr_cmd = 0x30;
    otp.post_data_cmd = 0x10;
  }

  // Entry i: OTP sector kOtpSector + sector at device block `block`, page `page`.
  void AddEntry(u32 sector, u32 block, u32 page, u32 column = 0) {
    NAND_OTP_Entry e;
    e.sector = kOtpSector + sector;
    e.block = block;
    e.page = page;
    e.column = column;
    entries.push_back(e);
    otp.entries = entries.data();
    otp.num_entries = static_cast<u32>(entries.size());
  }

  void Start(NandDieInfo* dies = nullptr) {
    ASSERT_NE(rig.Create(&otp, dies), nullptr);
    rig.StartJob();
  }

  // The image bytes of `sectors` OTP sectors: a different pattern in each.
  static std::vector<u8> OtpImage(u32 sectors = kOtpSectors) {
    std::vector<u8> img(size_t{sectors} * kPageWords);
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i * 7 + i / kPageWords);
    return img;
  }
  static std::vector<u8> Sector(const std::vector<u8>& img, u32 k) {
    return {img.begin() + k * kPageWords, img.begin() + (k + 1) * kPageWords};
  }
  // A window over `img` for the calls of the OTP sectors (first sector, count).
  ImagePageInfo OtpWindow(std::vector<u8>& img, u32 count = kOtpSectors) {
    return RirRig::Window(img, u64{kBlocks} * kBlockWords, kOtpSector, count);
  }

  RirRig rig;
  NAND_OTP_Info otp;
  std::vector<NAND_OTP_Entry> entries;
};

TEST_F(OtpTest, ProgramVerifyAndReadRoundTripThroughTheHostOperations) {
  AddEntry(0, 0, 0);
  AddEntry(1, 0, 1);
  AddEntry(3, 0, 3);
  Start();
  std::vector<u8> img = OtpImage();
  ImagePageInfo info = OtpWindow(img);

  OpResult r = rig.Run([&] { return rig.alg().Program(info); });
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(rig.dut(s).otp_page(0), Sector(img, 0)) << "socket " << s;
    EXPECT_EQ(rig.dut(s).otp_page(1), Sector(img, 1)) << "socket " << s;
    EXPECT_EQ(rig.dut(s).otp_page(2), std::vector<u8>(kPageWords, 0xFF)) << "not listed";
    EXPECT_EQ(rig.dut(s).otp_page(3), Sector(img, 3)) << "socket " << s;
  }

  r = rig.Run([&] { return rig.alg().Verify(info); });
  EXPECT_TRUE(r.ok()) << r.code << " " << r.error_text();
  EXPECT_TRUE(rig.host.socket_fails().empty());

  rig.host.clear_calls();
  std::vector<u8> back(img.size(), 0x00);
  ImagePageInfo readInfo = OtpWindow(back);
  r = rig.Run([&] { return rig.alg().Read(readInfo); });
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  for (u32 k : {0u, 1u, 3u}) EXPECT_EQ(Sector(back, k), Sector(img, k)) << "sector " << k;
  EXPECT_EQ(Sector(back, 2), std::vector<u8>(kPageWords, 0x00)) << "an unlisted sector is left";
  EXPECT_EQ(rig.host.calls_starting("OtpControl").size(), 1u) << "once, for the first page";
  EXPECT_EQ(rig.host.calls_starting("OtpStatusSet(5)").size(), 3u);
}

TEST_F(OtpTest, VerifyReportsAMismatchingWordAtItsAddress) {
  // The page's data starts at column 0x10: the sector is that much shorter than a page.
  rig.sects.sector[kOtpSector].end = rig.sects.sector[kOtpSector].start.get() + kPageWords - 0x11;
  AddEntry(0, 0, 2, 0x10);
  Start();
  std::vector<u8> img = OtpImage(1);
  ImagePageInfo info = OtpWindow(img, 1);
  ASSERT_TRUE(rig.Run([&] { return rig.alg().ProgramOTP(info); }).ok());

  img[100] ^= 0x01;
  rig.host.socket_fail_answer = false;
  const OpResult r = rig.Run([&] { return rig.alg().VerifyOTP(info); });
  EXPECT_EQ(r.code, 11);
  ASSERT_EQ(rig.host.socket_fails().size(), 1u);
  const host::SocketFailRecord& f = rig.host.socket_fails()[0];
  EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_VERIFY);
  EXPECT_EQ(f.mask, 0xFu);
  EXPECT_EQ(f.address, 0x10u + RirEdur::DeviceAddrCompute(0, 2) + 100);
  EXPECT_EQ(f.data, img[100]);
}

// An entry whose sector is not wholly inside the window (or not in the sector table) stops the
// call with error 40 before any OTP page is written or read into the window.
TEST_F(OtpTest, AnEntryOutsideTheWindowIsRefusedBeforeAnyPageIsTouched) {
  struct Case {
    const char* what;
    u32 sector;     // entry sector, from the first OTP sector
    u32 count;      // sectors of the call
    size_t window;  // window bytes
    bool read;      // ReadOTP instead of ProgramOTP
  };
  const Case cases[] = {
      {"sector after the window", 2, 4, 2 * kPageWords, false},
      {"window one byte short", 1, 4, 2 * kPageWords - 1, false},
      {"read past the window end", 1, 4, 2 * kPageWords - 1, true},
      {"sector not in the sector table", 2100 - kOtpSector, 3000, 4 * kPageWords, false},
  };
  AddEntry(0, 0, 0);  // a good entry first: it must not be programmed either
  AddEntry(0, 0, 1);
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    entries[1].sector = kOtpSector + c.sector;
    std::vector<u8> img = OtpImage(4);
    img.resize(c.window);
    const std::vector<u8> before = img;
    ImagePageInfo info = OtpWindow(img, c.count);
    const OpResult r =
        rig.Run([&] { return c.read ? rig.alg().ReadOTP(info) : rig.alg().ProgramOTP(info); });
    EXPECT_EQ(r.error_number(), 40u);
    EXPECT_EQ(img, before);
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(rig.dut(s).otp_page(0), std::vector<u8>(kPageWords, 0xFF));
      EXPECT_EQ(rig.dut(s).count_commands(0x29), 0u) << "no OTP access at all";
    }
  }
}

TEST_F(OtpTest, ARecordWithMoreThan14CommandsOrNoEntryTableIsRefused) {
  AddEntry(0, 0, 0);
  Start();
  std::vector<u8> img = OtpImage(1);
  ImagePageInfo info = OtpWindow(img, 1);

  otp.num_cmds = 15;
  EXPECT_EQ(rig.Run([&] { return rig.alg().ProgramOTP(info); }).error_number(), 553u);
  otp.num_cmds = sizeof kEntry;
  otp.entries = nullptr;
  EXPECT_EQ(rig.Run([&] { return rig.alg().BlankCheckOTP(); }).error_number(), 553u);
}

// The OTP program is checked like a page program: a socket whose device reports a failure is a
// program failure at the entry's address; the host's answer decides whether the call goes on.
TEST_F(OtpTest, AFailedOtpProgramFailsTheSocket) {
  AddEntry(0, 0, 1);
  AddEntry(1, 0, 2);
  Start();
  std::vector<u8> img = OtpImage(2);
  ImagePageInfo info = OtpWindow(img, 2);

  rig.dut(1).set_write_protect(true);
  OpResult r = rig.Run([&] { return rig.alg().ProgramOTP(info); });
  EXPECT_EQ(r.code, 0) << "the host lets the other sockets go on";
  ASSERT_FALSE(rig.host.socket_fails().empty());
  const host::SocketFailRecord& f = rig.host.socket_fails()[0];
  EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_PROGRAM);
  EXPECT_EQ(f.mask, 0x2u);
  EXPECT_EQ(f.address, RirEdur::DeviceAddrCompute(0, 1));
  EXPECT_EQ(f.data, 0xC0u);
  EXPECT_EQ(rig.dut(0).otp_page(1), Sector(img, 0));
  EXPECT_EQ(rig.dut(0).otp_page(2), Sector(img, 1));

  // An OTP page the device does not have fails in every socket; "stop" ends the call with 6.
  rig.dut(1).set_write_protect(false);
  rig.host.clear_socket_fails();
  rig.board.clear_failed_duts();
  entries[0].page = 9;
  rig.host.socket_fail_answer = false;
  r = rig.Run([&] { return rig.alg().ProgramOTP(info); });
  EXPECT_EQ(r.code, 6);
  ASSERT_EQ(rig.host.socket_fails().size(), 1u);
  EXPECT_EQ(rig.host.socket_fails()[0].op, AlgorithmTypes::DEV_OP_PROGRAM);
  EXPECT_EQ(rig.host.socket_fails()[0].address, RirEdur::DeviceAddrCompute(0, 9));
}

// Program, verify and read handle the selected entries of the call's range; the blank check
// ignores the range, and with "Force OTP Blank Check" also the host's selection.
TEST_F(OtpTest, EntrySelection) {
  AddEntry(2, 0, 2);  // outside the program call's range, and deselected at the host
  AddEntry(0, 0, 0);
  rig.host.select_block(1, kOtpSector + 2, false);
  Start();
  std::vector<u8> img = OtpImage(2);
  ImagePageInfo info = OtpWindow(img, 2);  // sectors 0 and 1
  ASSERT_TRUE(rig.Run([&] { return rig.alg().ProgramOTP(info); }).ok());
  EXPECT_EQ(rig.dut(0).otp_page(0), Sector(img, 0));
  EXPECT_EQ(rig.dut(0).otp_page(2), std::vector<u8>(kPageWords, 0xFF));

  // Only the selected entry is checked: programmed, so not blank.
  rig.host.socket_fail_answer = false;
  for (int s = 0; s < 4; ++s) rig.dut(s).clear_trace();
  EXPECT_EQ(rig.Run([&] { return rig.alg().BlankCheckOTP(); }).code, 3);
  ASSERT_EQ(rig.host.socket_fails().size(), 1u);
  EXPECT_EQ(rig.host.socket_fails()[0].op, AlgorithmTypes::DEV_OP_BLANK_CHECK);
  EXPECT_EQ(rig.host.socket_fails()[0].address, RirEdur::DeviceAddrCompute(0, 0));
  EXPECT_EQ(rig.host.socket_fails()[0].data, 0xFFFFu);
  EXPECT_EQ(rig.dut(0).count_commands(0x29), 1u);

  rig.host.select_block(1, kOtpSector, false);
  for (int s = 0; s < 4; ++s) rig.dut(s).clear_trace();
  EXPECT_EQ(rig.Run([&] { return rig.alg().BlankCheckOTP(); }).code, 0);
  EXPECT_EQ(rig.dut(0).count_commands(0x29), 0u) << "nothing selected, nothing forced";

  // Forced: the blank entry passes, the programmed one fails.
  rig.alg().m_bForceOtpBlankCheck = true;
  rig.host.clear_socket_fails();
  for (int s = 0; s < 4; ++s) rig.dut(s).clear_trace();
  EXPECT_EQ(rig.Run([&] { return rig.alg().BlankCheckOTP(); }).code, 3);
  EXPECT_EQ(rig.host.socket_fails().size(), 1u);
  EXPECT_EQ(rig.dut(0).count_commands(0x29), 2u);
}

// With the 64-bit records the sectors come from the sector groups: here the blocks, then the
// OTP pages.
TEST_F(OtpTest, SectorsFromTheSectorGroups) {
  AddEntry(1, 0, 1);
  AddEntry(5, 0, 2);  // past the last group: only in the range of the second call
  Start();
  DEVSECTORGROUPS groups{};
  groups.group[0] = {0, kBlockWords, kBlocks};
  groups.group[1] = {u64{kBlocks} * kBlockWords, kPageWords, kOtpSectors};
  groups.num_groups = 2;
  rig.alg().m_dev_sectors_p = nullptr;
  rig.alg().m_dev_sector_groups_p = &groups;

  std::vector<u8> img = OtpImage(2);
  ImagePageInfo info = OtpWindow(img, 2);
  OpResult r = rig.Run([&] { return rig.alg().ProgramOTP(info); });
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  EXPECT_EQ(rig.dut(3).otp_page(1), Sector(img, 1));
  EXPECT_TRUE(rig.Run([&] { return rig.alg().VerifyOTP(info); }).ok());

  std::vector<u8> big(8 * size_t{kPageWords});
  ImagePageInfo wide = OtpWindow(big, 8);
  EXPECT_EQ(rig.Run([&] { return rig.alg().VerifyOTP(wide); }).error_number(), 40u);
}

class OtpTwoDieTest : public OtpTest {
 protected:
  OtpTwoDieTest() : OtpTest(2) {
    rig.host.set_param("SFSPCFY: reserved4", 0x100);  // two dies
    for (u32 d = 0; d < 2; ++d) {
      dies[d] = {};
      dies[d].word[0] = 0xAC;
      dies[d].word[1] = 8 + d;
      dies[d].word[2] = d * kBlocks / 2;
      dies[d].word[3] = (d + 1) * kBlocks / 2 - 1;
    }
  }
  NandDieInfo dies[2];
};

// Each entry is handled on the die its block lies in: entry 0 on die 0, entry 1 (block 32) on
// die 1, where row 32 * 64 is that die's OTP page 0.
TEST_F(OtpTwoDieTest, EachEntryGoesToTheDieOfItsBlock) {
  AddEntry(0, 0, 1);
  AddEntry(1, kBlocks / 2, 0);
  Start(dies);
  std::vector<u8> img = OtpImage(2);
  ImagePageInfo info = OtpWindow(img, 2);
  const OpResult r = rig.Run([&] { return rig.alg().ProgramOTP(info); });
  ASSERT_TRUE(r.ok()) << r.code << " " << r.error_text();
  const std::vector<u8> blank(kPageWords, 0xFF);
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(rig.dut(s).otp_page(1, 0), Sector(img, 0));
    EXPECT_EQ(rig.dut(s).otp_page(0, 1), Sector(img, 1));
    EXPECT_EQ(rig.dut(s).otp_page(0, 0), blank);
    EXPECT_EQ(rig.dut(s).otp_page(1, 1), blank);
  }
  EXPECT_TRUE(rig.Run([&] { return rig.alg().VerifyOTP(info); }).ok());
}

}  // namespace

// Initialize: the host settings it reads, the lines it logs, the errors that stop it, and the
// module-wide mark table of x16 small-page devices.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/alg/rir_fixture.h"

namespace {

using testing_support::BuiltInNandConfig;
using testing_support::OpResult;
using testing_support::RirRig;

// `lines` appear in the log in this order (other lines may lie between).
void ExpectLogInOrder(const host::SimHost& host, const std::vector<std::string>& lines) {
  std::size_t next = 0;
  for (const std::string& l : host.log())
    if (next < lines.size() && l == lines[next]) ++next;
  EXPECT_EQ(next, lines.size()) << "missing from the log: " << lines[std::min(next, lines.size() - 1)]
                                << "\n" << host.log_text();
}

OpResult Initialized(RirRig& rig) {
  if (!rig.created() && !rig.Create()) return OpResult{-1, {}};
  return rig.Initialize();
}

TEST(RirEdurInitialize, DeviceDefinitionJobLogsSchemeAddressFormatAndFpga) {
  RirRig rig;
  ASSERT_TRUE(Initialized(rig).ok());
  ExpectLogInOrder(rig.host,
                   {"FlashAlg:Initialize()\n", "FlashAlg:Initialize(), some SFSPCFY value found\n",
                    "FPGA version (0xF116; revision 6)\n",
                    "Using Nand accelerated FPGA (0xF116; revision 6)\n",
                    "Bad blocking scheme = Skip Bad Blocks",
                    "While an addressed error report, The address is formatted as:\n",
                    "BITS[31~12] == block index, BITS[11 ~ 0] == page index with in the block\n"});
  RirEdur& r = rig.alg();
  EXPECT_TRUE(r.m_bSchemeReady);
  EXPECT_EQ(r.m_BadBlkmarkOffset, 0u);
  EXPECT_EQ(r.m_BBMarkCompMask, 0xFF00);
  EXPECT_EQ(r.m_ReadyBit, 0x40);
  EXPECT_EQ(r.m_BBHandlingType, 1u);
  ASSERT_NE(r.m_pDieInfo, nullptr);
  EXPECT_EQ(r.m_pDieInfo[0].word[0], 0xACu);
  EXPECT_EQ(r.m_pDieInfo[0].word[1], 8u);
  EXPECT_EQ(r.m_pDieInfo[0].word[3], 2047u);
  ASSERT_NE(r.m_pMarkPageBuf, nullptr);
  EXPECT_EQ(std::vector<u8>(r.m_pMarkPageBuf, r.m_pMarkPageBuf + r.m_PageBytes),
            std::vector<u8>(4352, 0xFF));
  EXPECT_EQ(rig.host.calls_starting("PinGroupSet"),
            std::vector<std::string>{"PinGroupSet(16,10,187,188,189)"});
}

TEST(RirEdurInitialize, ParameterErrorsStopItWithTheirTexts) {
  struct Case {
    const char* name;
    u32 value;
    u16 fpga;
    u32 error;
    const char* text;
  };
  const Case cases[] = {
      {"Verify Level", 75, 0xF116, 553, "Unexpected setting for Verify Level"},
      {"Verify After Programming", 2, 0xF116, 553,
       "Unexpected setting for Verify After Programming"},
      {"Error bits allowed in one page", 15, 0xF110, 553,
       "Error bits allowed per page exceeds maximum of 14"},
      {"Error bits allowed in one page", 255, 0xF116, 553,
       "Error bits allowed per page exceeds maximum of 254"},
      {"Bad Block Flag Type", 1, 0xF116, 552, "Cannot find Special BB mark"},
      {"Fill00 to Initial BB", 1, 0xF116, 553,
       "\"Fill00 to Initial BB\" can only be used in Program Job"},
      {"SFSPCFY: reserved4", 0x100, 0xF116, 553, "Error: No die info while die numbers > 1"},
      {"Bad block handling type", 0x7777, 0xF116, 553,
       "Unsupported Bad block handling type ID=0x7777"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RirRig rig;
    rig.board.set_fpga_version(c.fpga, 6);
    rig.host.set_param(c.name, c.value);
    const OpResult r = Initialized(rig);
    EXPECT_EQ(r.error_number(), c.error);
    EXPECT_EQ(r.error_text(), c.text);
  }
}

TEST(RirEdurInitialize, RefusedHostMemoryIsAnError) {
  RirRig rig;
  ASSERT_NE(rig.Create(), nullptr);
  rig.host.fail_alloc_after(2);
  const OpResult r = rig.Initialize();
  EXPECT_EQ(r.error_number(), 553u);
  EXPECT_EQ(r.error_text(), "No enough memory m_SecondaryBadBlockInfo_p");
}

TEST(RirEdurInitialize, SettingsTakeEffectWithinTheirLimits) {
  struct Case {
    std::vector<std::pair<const char*, u32>> params;
    std::function<void(RirRig&)> check;
  };
  const Case cases[] = {
      {{{"BB: max allowed", 2048}}, [](RirRig& g) { EXPECT_EQ(g.alg().m_BlkBadMax, 40u); }},
      {{{"BB: max allowed", 100}}, [](RirRig& g) { EXPECT_EQ(g.alg().m_BlkBadMax, 100u); }},
      {{{"BB: mark position", 256}}, [](RirRig& g) { EXPECT_EQ(g.alg().m_BadBlkmarkOffset, 0u); }},
      {{{"BB: mark position", 12}}, [](RirRig& g) { EXPECT_EQ(g.alg().m_BadBlkmarkOffset, 12u); }},
      // A mask is taken on a x16 bus only.
      {{{"BB: mark mask", 0x00FF}}, [](RirRig& g) { EXPECT_EQ(g.alg().m_BBMarkCompMask, 0xFF00); }},
      {{{"Verify Level", 10}}, [](RirRig& g) { EXPECT_EQ(g.alg().m_VerifyDivisor, 10); }},
      {{{"Verify Level", 25}, {"Verify After Programming", 1}},
       [](RirRig& g) {
         EXPECT_EQ(g.alg().m_VerifyDivisor, 4);
         EXPECT_TRUE(g.alg().m_bVerifyAfterProg);
         EXPECT_TRUE(g.host.log_contains("Verify Level=25"));
       }},
      {{{"SFSPCFY: reserved3", 0x400}},
       [](RirRig& g) { EXPECT_EQ(g.alg().m_uSdelayBusyPoll, 750u); }},
      {{{"SFSPCFY: reserved3", 0x100}},
       [](RirRig& g) { EXPECT_EQ(g.alg().m_uSdelayBusyPoll, 50u); }},
      {{{"SFSPCFY: reserved2", 0x1 | 0x800000 | (3u << 20)}},
       [](RirRig& g) { EXPECT_EQ(g.alg().m_ReadyBit, 0x08); }},
      {{{"Error bits allowed in one page", 15}, {"Error bits allowed per chip", 100}},
       [](RirRig& g) {
         EXPECT_EQ(g.alg().m_PageErrorBitsAllowed, 15u);
         EXPECT_EQ(g.alg().m_ChipErrorBitsAllowed, 100u);
         EXPECT_TRUE(g.host.log_contains("Error bits allowed in one page=#15"));
         EXPECT_TRUE(g.host.log_contains("Error bits allowed per chip=#100"));
       }},
      {{{"Error bits allowed per chip", 0}},
       [](RirRig& g) { EXPECT_EQ(g.alg().m_ChipErrorBitsAllowed, 0x0FFFFFFFu); }},
      {{{"extra ID: check extra IDs", 11}, {"extra ID: 1th ID value", 0x55}},
       [](RirRig& g) {
         EXPECT_EQ(g.alg().m_ExtraIDCount, 0u);
         EXPECT_FALSE(g.host.log_contains("extra IDs"));
       }},
      {{{"extra ID: check extra IDs", 2}, {"extra ID: 2th ID value", 0x55}},
       [](RirRig& g) {
         EXPECT_EQ(g.alg().m_ExtraIDCount, 2u);
         EXPECT_EQ(g.alg().m_ExtraID[0], 0xFFFF);
         EXPECT_EQ(g.alg().m_ExtraID[1], 0x55);
         EXPECT_TRUE(g.host.log_contains("check #2 extra IDs: _0xFFFF_0x55"));
       }},
      {{{"Skip Free Pages", 1}},
       [](RirRig& g) {
         EXPECT_NE(g.alg().m_pPageFreeStatus, nullptr);
         EXPECT_EQ(g.alg().m_FreePageBits, 2048u * 64);
         EXPECT_EQ(g.alg().m_pBlockLastFreeSpaceBgnPage[2047], 0xFFFF);
         EXPECT_TRUE(g.host.log_contains("Disable ZV as Skip Free Pages enabled.\n"));
       }},
      {{{"bad block detection", 2}},
       [](RirRig& g) {
         EXPECT_EQ(g.alg().m_BBDetection, 2u);
         EXPECT_TRUE(g.host.log_contains("BBM Use BBMARK_DEFAULT BB mark style\n"));
       }},
      {{{"Hardware ECC", 1}, {"Check BB Marker In DataFile", 0}},
       [](RirRig& g) {
         EXPECT_TRUE(g.alg().m_bHardwareECC);
         EXPECT_FALSE(g.alg().m_bCheckBBInImage);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.params[0].first << " = " << c.params[0].second);
    RirRig rig;
    for (const auto& [name, value] : c.params) rig.host.set_param(name, value);
    const OpResult r = Initialized(rig);
    ASSERT_TRUE(r.ok()) << r.error_text();
    c.check(rig);
  }
}

// The host's overrides of option words 1 and 3 decide the mark position and the resets before
// reads although the object was built before they were read: a mark at spare offset 7 is found,
// and every read set-up starts with a reset.
TEST(RirEdurInitialize, OptionWordOverridesDecideMarkPositionAndResetBeforeRead) {
  sim::NandConfig cfg = BuiltInNandConfig();
  cfg.mark_offset = 7;
  RirRig rig(cfg);
  rig.host.set_param("SFSPCFY: reserved1", 0x8000 | 7);
  rig.host.set_param("SFSPCFY: reserved3", 0x4);
  rig.AddBadBlocks(3, {21});
  rig.StartJob();
  EXPECT_EQ(rig.alg().m_BadBlkmarkOffset, 7u);
  EXPECT_TRUE(rig.alg().m_bResetBeforeRead);
  EXPECT_EQ(rig.alg().m_PrimaryBadBlockInfo_p[21], 0x08);

  rig.dut(0).clear_trace();
  ASSERT_EQ(rig.alg().ResetDevice(), 0);
  std::vector<u8> commands;
  for (const sim::NandTraceEvent& e : rig.dut(0).trace())
    if (e.kind == sim::NandTraceEvent::Command) commands.push_back(static_cast<u8>(e.value));
  EXPECT_EQ(commands, (std::vector<u8>{0xFF, 0x70, 0x70, 0xFF, 0x70, 0x00, 0x70, 0x00}));
}

// x16 small-page devices: "BB: mark position" rewrites the module's mark table and
// "BB: mark mask" recodes it; a position past the table leaves it alone.
TEST(RirEdurInitialize, MarkTableOfX16SmallPageDevices) {
  struct Case {
    u32 spare;
    std::vector<std::pair<const char*, u32>> params;
    u32 position;  // the table entry that carries the mark
    u16 code;
  };
  const Case cases[] = {
      {16, {}, 0, 2},
      {16, {{"BB: mark position", 3}}, 3, 2},
      {16, {{"BB: mark position", 3}, {"BB: mark mask", 0xFF00}}, 3, 4},
      {16, {{"BB: mark mask", 0x00FF}}, 0, 6},
      {64, {{"BB: mark position", 40}}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "spare " << c.spare << ", " << c.params.size()
                                    << " settings");
    RirRig rig;
    rig.parms.data_width = 16;
    rig.params.main_size = 256;
    rig.params.spare_size = c.spare;
    rig.params.address_style = 1;
    for (const auto& [name, value] : c.params) rig.host.set_param(name, value);
    ASSERT_TRUE(Initialized(rig).ok());
    std::vector<u16> expected(33, 0);
    expected[c.position] = c.code;
    expected[32] = 15;
    const u16* t = rir_edur_module::MarkTable16();
    EXPECT_EQ(std::vector<u16>(t, t + 33), expected);
  }
}

}  // namespace

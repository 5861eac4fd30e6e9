/*
 * Drives a NANDHardwareAPI against a simulated board with four sockets and checks what reaches the
 * devices, the host's log and calls, the console and the FPGA registers. The tests work outwards
 * from initialisation, self-tests and pins to bus cycles issued one by one, then to the engine
 * that runs a whole page from block RAM, and last to pages streamed in by mass storage. A bus test
 * needs Init and PowerUp first; an engine test also needs the engine parameters, a page address
 * and data in block RAM before a run starts. Results come back as socket masks, bit s for socket
 * s, so 0x4 means socket 2. Board, host, console and module state outlive a single API object,
 * which is why loops over FPGA versions reset them at the top of each round.
 */
#include "hw/nand_hw_api.h"

#include <cstring>
#include <string>
#include <vector>

#include "hw/lm_phapi.h"
#include "nand_bus_fixture.h"

namespace {

using testing_support::NandBusTest;
using Blocks = std::array<u32, 4>;

// 4096 main bytes plus 256 spare bytes, the same split that is handed to GetBitErrStatus.
constexpr u32 kPage = 4352;

// ---- initialisation -----------------------------------------------------------------------------

class NandInitTest : public NandBusTest {};

// Runs the whole initialisation once per FPGA version and checks the log, the console and the
// three capability queries against the table. The version alone decides the capabilities: 0xF116
// and 0xF117 have bit-error memory, 0xF112 and 0xF117 support ZV. Version 8 is the lowest plain
// one accepted; 7 is refused in the next test.
TEST_F(NandInitTest, EachFpgaVersionIsAnnouncedAndClassified) {
  struct Case {
    u16 version;
    u8 revision;
    // Null for 0x2345, which initialises without a second log line.
    const char* line;  // event-log line after the version line, or null
    bool speedup, biterr, zv_supported;
  } cases[] = {
      {0xF019, 3, "Using Nandx16 TSOP FPGA (0xF019)\n", false, false, false},
      {0xF110, 3, "Using Nand accelerated FPGA (0xF110; revision 3)\n", true, false, false},
      {0xF111, 6, "Using Nand accelerated FPGA (0xF111; revision 6)\n", true, false, false},
      {0xF116, 2, "Using Nand accelerated FPGA (0xF116; revision 2)\n", true, true, false},
      {0xF112, 2, "Using Nand-ZV FPGA (0xF112; revision 2)\n", true, false, true},
      {0xF117, 1, "Using Nand-ZV FPGA (0xF117; revision 1)\n", true, true, true},
      {0x2345, 0, nullptr, false, false, false},
      {8, 0, "Using standard FPGA (0x8)\n", false, false, false},
      {0xFFF, 0, "Using standard FPGA (0xFFF)\n", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // Log entries are checked by position and some console lines must be absent, so text left from
    // the previous version would spoil both checks.
    LM_Phapi::ResetModuleState();
    host.clear_log();
    ose::console_clear();
    Init(c.version, c.revision);
    char expected[64];
    std::snprintf(expected, sizeof expected, "FPGA version (0x%X; revision %d)\n", c.version,
                  c.revision);
    ASSERT_GE(host.log().size(), 1u);
    EXPECT_EQ(host.log()[0], expected);
    EXPECT_TRUE(ConsoleHas(expected));
    if (c.line) {
      ASSERT_GE(host.log().size(), 2u);
      EXPECT_EQ(host.log()[1], c.line);
    } else {
      // Exactly one entry: a version without a line of its own must not be announced as something
      // else.
      EXPECT_EQ(host.log().size(), 1u);
    }
    EXPECT_EQ(api->SpeedUpInstalled(), c.speedup);
    EXPECT_EQ(api->HasBitErrMemory(), c.biterr);
    EXPECT_EQ(api->IsZVSupported(), c.zv_supported);
    // Both self-tests announce themselves on the console, and they must run exactly on the
    // versions that have the speed-up engine.
    EXPECT_EQ(ConsoleHas("FPGARegisterTest\n"), c.speedup);
    EXPECT_EQ(ConsoleHas("FPGATest_BRAM\n"), c.speedup);
    // Init overwrites the pointer in the next round and TearDown deletes whatever it still holds,
    // so the object is released and the pointer cleared here.
    api->DeleteObj();
    api = nullptr;
  }
}

// Two kinds of refusal with different codes: 553 for a plain version below 8, 32 for an
// accelerated FPGA whose revision is too old. The revisions lie just under ones accepted above or
// nearby, such as 0xF112, refused at 1 and accepted at 2.
TEST_F(NandInitTest, OldOrObsoleteFpgasAreRefused) {
  struct Case {
    u16 version;
    u8 revision;
    u32 error;
    const char* text;
  } cases[] = {
      {7, 0, 553, "wrong FPGA version"},
      {0xF110, 2, 32, "obsolete FPGA revision 0x2"},
      {0xF111, 1, 32, "obsolete FPGA revision 0x1"},
      {0xF112, 1, 32, "obsolete FPGA revision 0x1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    LM_Phapi::ResetModuleState();
    host.clear_log();
    ose::console_clear();
    board.set_fpga_version(c.version, c.revision);
    RegisterHost();
    // A local object rather than CreateObj: the member api stays null, so TearDown has nothing to
    // delete after the refused initialisation.
    NANDHardwareAPI nand;
    EXPECT_HOST_ERROR(nand.Initialize(&host, false), c.error, c.text);
    EXPECT_FALSE(nand.SpeedUpInstalled());
    if (c.error == 32) {
      EXPECT_TRUE(ConsoleHas(std::string(c.text) + "\n"));
    }
  }
  EXPECT_FALSE(host.log_contains("I expect"));  // only version 7 logs that line, checked below
  // Version 7 runs once more on its own with an empty log, so the expectation line found below can
  // only come from this call.
  LM_Phapi::ResetModuleState();
  host.clear_log();
  board.set_fpga_version(7, 0);
  RegisterHost();
  NANDHardwareAPI nand;
  EXPECT_HOST_ERROR(nand.Initialize(&host, false), 553, "wrong FPGA version");
  EXPECT_TRUE(host.log_contains(
      "I expect to see a standard FPGA version 8 or higher, but this is version 0x7\n"));
}

// Takes an allowance of 3 through an FPGA without bit-error memory, then through one that has it
// with each sector structure, and last with the allowance removed.
TEST_F(NandInitTest, ErrorBitsPerSectorNeedBitErrorMemory) {
  host.set_param("Error bits allowed per sector", 3);
  board.set_fpga_version(0xF110, 6);
  RegisterHost();
  NANDHardwareAPI nand;
  EXPECT_HOST_ERROR(
      nand.Initialize(&host, false), 553,
      "!!!!!System or FPGA or 16bits can't support Error Bits for Sector, DISABLED IT!!!!!\n");
  // The refused request must not linger: the allowance reads 0 although the host parameter still
  // says 3.
  EXPECT_EQ(nand.ErrBitsAllowedPerSectorGet(), 0);

  const char* structures[] = {
      "Sector Structre for Error Bits: 528B (continuous from main area to spare area)\n",
      "Sector Structre for Error Bits:  528B (512B of main area + 16 of spare area)\n",
      "Sector Structre for Error Bits: AutoSize (continuous from main area to spare area)\n",
      "Sector Structre for Error Bits:  AutoSize (512B of main area + num of spare area)\n",
  };
  // The allowance of 3 is still set at the host, so from here the changed FPGA version alone makes
  // the request acceptable.
  board.set_fpga_version(0xF116, 6);
  for (u32 st = 0; st < 4; ++st) {
    ose::console_clear();
    host.set_param("sector structure for error bits", st);
    NANDHardwareAPI ok;
    EXPECT_EQ(ok.Initialize(&host, false), 0);
    EXPECT_EQ(ok.ErrBitsAllowedPerSectorGet(), 3);
    EXPECT_EQ(ok.SectorStructForErrBitsGet(), st);
    EXPECT_TRUE(ConsoleHas("ErrBitsAllowedPerSector = #3 \n"));
    EXPECT_TRUE(ConsoleHas(structures[st]));
  }
  // Structures 0 to 3 were taken above; 4 is the first value past the range.
  host.set_param("sector structure for error bits", 4);
  NANDHardwareAPI bad;
  EXPECT_HOST_ERROR(bad.Initialize(&host, false), 553,
                    "!Not supported option of 'sector structure for error bits' !\n");

  // The structure parameter still holds the 4 that was just refused. Initialisation succeeding now
  // shows that it is ignored once no allowance is set.
  host.clear_param("Error bits allowed per sector");
  ose::console_clear();
  NANDHardwareAPI off;
  EXPECT_EQ(off.Initialize(&host, false), 0);  // the structure is not looked at without errors
  EXPECT_TRUE(ConsoleHas("Error Bits Checking for Sector Disabled\n"));
}

// The allowance is held in eight bits: 255 is taken, a larger value (256 would become 0 and
// switch the check off) is refused by name.
TEST_F(NandInitTest, ErrorBitsPerSectorAboveEightBitsAreRefused) {
  board.set_fpga_version(0xF116, 6);
  RegisterHost();
  host.set_param("Error bits allowed per sector", 255);
  NANDHardwareAPI ok;
  EXPECT_EQ(ok.Initialize(&host, false), 0);
  EXPECT_EQ(ok.ErrBitsAllowedPerSectorGet(), 255);
  // 0x10003 covers a cut that leaves a believable number: its low eight bits, and its low sixteen,
  // are 3, which would pass as a normal allowance.
  for (u32 v : {256u, 0x10003u}) {
    SCOPED_TRACE(v);
    host.set_param("Error bits allowed per sector", v);
    NANDHardwareAPI nand;
    EXPECT_HOST_ERROR(nand.Initialize(&host, false), 553,
                      "Error bits allowed per sector exceeds maximum of 255");
  }
}

// Here the failure is a plain return value of 1, not a host error as in the other refusals.
TEST_F(NandInitTest, WithoutHostInitialiseReportsOne) {
  NANDHardwareAPI nand;
  EXPECT_EQ(nand.Initialize(nullptr, false), 1);
}

// ---- self-tests
// -----------------------------------------------------------------------------------

TEST_F(NandInitTest, RegisterTestNamesTheStuckRegister) {
  // Listed in the order of the failure codes: index r must be reported as code r + 1, so
  // reordering this table breaks the expected texts.
  const u32 regs[7] = {0x84, 0x88, 0x90, 0x94, 0x98, 0xA0, 0xAC};
  for (int r = 0; r < 7; ++r) {
    SCOPED_TRACE(r);
    LM_Phapi::ResetModuleState();
    // The bit stuck in the previous round has to go first, otherwise two registers would be faulty
    // and the code would no longer single out register r.
    board.fpga().clear_stuck_bits();
    // Each round uses another bit and alternates the level, so both stuck-at-one and stuck-at-zero
    // are caught. Round 1 holds bit 3 of 0x88 at zero and expects code 2; round 2 holds bit 6 of
    // 0x90 at one and expects code 3.
    board.fpga().inject_stuck_bits(sim::map::kFpgaBase + regs[r], 1u << (3 * r), r % 2 == 0);
    board.set_fpga_version(0xF110, 6);
    RegisterHost();
    NANDHardwareAPI nand;
    char text[64];
    std::snprintf(text, sizeof text, "FPGARegisterTest failed - code %d\n", r + 1);
    EXPECT_HOST_ERROR(nand.Initialize(&host, false), 32, text);
  }
}

// 0x94 is one of the registers the self-test exercises (code 4 above). A value placed there before
// Init must survive the test.
TEST_F(NandInitTest, RegisterTestRestoresTheRegisters) {
  board.fpga().set_reg(0x94, 0x12345678);
  Init(0xF110, 6);
  EXPECT_EQ(board.fpga().reg(0x94), 0x12345678u);
  EXPECT_EQ(host.outstanding_allocations(), 0u);  // the block-RAM test gave its buffer back
}

// Holds bit 16 of one block RAM word at zero and expects the code of the half it lies in. Where
// the halves lie depends on the version, so each one has its own pair of offsets.
TEST_F(NandInitTest, BlockRamTestNamesTheStuckHalf) {
  struct Case {
    u16 version;
    u32 addr;  // offset from B
    int code;
  } cases[] = {
      {0xF116, 0x10400, 1}, {0xF116, 0x17FFC, 2}, {0xF117, 0x18010, 1}, {0xF117, 0x1A404, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addr);
    LM_Phapi::ResetModuleState();
    board.fpga().clear_stuck_bits();
    board.fpga().inject_stuck_bits(sim::map::kFpgaBase + c.addr, 0x00010000, false);
    board.set_fpga_version(c.version, 2);
    RegisterHost();
    NANDHardwareAPI nand;
    char text[64];
    std::snprintf(text, sizeof text, "Reset to solve: BRAM failed - code %d", c.code);
    EXPECT_HOST_ERROR(nand.Initialize(&host, false), 32, text);
    // The test buffer has to go back to the host on the failure path too, where initialisation
    // ends in an error.
    EXPECT_EQ(host.outstanding_allocations(), 0u);
  }
}

// ---- pins
// -----------------------------------------------------------------------------------------

class NandPinTest : public NandBusTest {};

// The arguments are chip enable, WE, OE, ALE and CLE in that order. The host's calls are compared
// as an exact list, so a change in their order fails the test as well as a missing one.
TEST_F(NandPinTest, DeviceDefinitionPinsAreTakenAndTheHostTold) {
  Init();
  // Drops the calls made during Init, so that the list below holds those of InitPins alone.
  host.clear_calls();
  api->InitPins(8, 10, 187, 188, 189);
  EXPECT_EQ(host.calls(),
            (std::vector<std::string>{"PinGroupSet(16,10,187,188,189)", "PinModeSet(188,1,0)",
                                      "PinModeSet(189,1,0)", "PinModeSet(8,1,1)",
                                      "PinModeSet(10,4,1)", "PinModeSet(187,4,1)"}));
  // An address pin's mask is the bit at pin minus 160: 188 gives bit 28 and 189 gives bit 29.
  EXPECT_EQ(api->m_ale_mask, 1u << 28);
  EXPECT_EQ(api->m_cle_mask, 1u << 29);
  // Checks two bits at once: 0x800 has to be set and 0x100 clear.
  EXPECT_EQ(board.fpga().reg(sim::map::kOscFreq - sim::map::kFpgaBase) & 0x900u, 0x800u);
  EXPECT_EQ(board.fpga().reg(0xA0), 1u << 22);
  EXPECT_EQ(hw::bus().read(sim::map::kPinCtrl, 4) & (3u << 28), 0u);  // ALE and CLE left low
}

// Each row must be refused with an error naming the offending pin. On the plain version 0x20 the
// address pins run from 160 to 191, so the last two rows probe 192 and 159, one step outside
// either end.
TEST_F(NandPinTest, UnsupportedPinsAreRefused) {
  struct Case {
    u16 version;
    u32 we, oe, ale, cle;
    const char* text;
  } cases[] = {
      {0xF116, 10, 7, 188, 189, "unsupported setting for OE pin"},
      {0xF116, 7, 187, 188, 189, "unsupported setting for WE pin"},
      {0xF116, 186, 5, 177, 189, "unsupported setting for ALE pin"},
      {0xF116, 6, 9, 190, 178, "unsupported setting for CLE pin"},
      {0x20, 10, 187, 192, 189, "unsupported setting for ALE pin"},
      {0x20, 10, 187, 160, 159, "unsupported setting for CLE pin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LM_Phapi::ResetModuleState();
    board.set_fpga_version(c.version, 6);
    RegisterHost();
    NANDHardwareAPI nand;
    nand.Initialize(&host, false);
    EXPECT_HOST_ERROR(nand.InitPins(8, c.we, c.oe, c.ale, c.cle), 33, c.text);
  }
  // Without the engine any address pin serves.
  NANDHardwareAPI plain;
  board.set_fpga_version(0x20, 0);
  plain.Initialize(&host, false);
  plain.InitPins(8, 6, 5, 160, 191);
  // The two ends of the address pin range: 160 maps to bit 0 and 191 to bit 31.
  EXPECT_EQ(plain.m_ale_mask, 1u);
  EXPECT_EQ(plain.m_cle_mask, 1u << 31);
}

// Follows legacy mode through pin set-up, chip enable by socket and back to the defaults.
TEST_F(NandPinTest, LegacyModeUsesFixedPinsAndChipEnableBits) {
  Init(0x20, 0, /*legacy=*/true);
  api->InitPins(8, 166, 167, 165, 164);
  // The pin minus 160 rule does not hold in legacy mode. It would give 32 for ALE on 165 and 16
  // for CLE on 164; the fixed masks are the other way round.
  EXPECT_EQ(api->m_ale_mask, 16u);
  EXPECT_EQ(api->m_cle_mask, 32u);
  EXPECT_NE(hw::bus().read(sim::map::kNandCfg, 2) & 0x0110, 0u);
  theLM_Phapi.SetGangSktMode(0x5);
  // Starts with all four chip enable bits high. Mode 0x5 makes sockets 0 and 2 active, so setting
  // the pin low clears bits 0 and 2 and turns 0xF into 0xA, while the bits of sockets 1 and 3 stay
  // high.
  hw::bus().write(sim::map::kPinCtrl, 0xF, 4);
  api->PinSet(8, 0);  // chip enable of the active sockets low
  EXPECT_EQ(hw::bus().read(sim::map::kPinCtrl, 4) & 0xF, 0xAu);
  api->PinSet(8, 1);
  EXPECT_EQ(hw::bus().read(sim::map::kPinCtrl, 4) & 0xF, 0xFu);
  // A level other than 0 or 1 is refused with 553, an unsuitable WE pin in the next line with 32.
  EXPECT_HOST_ERROR(api->PinSet(8, 2), 553, "");
  EXPECT_HOST_ERROR(api->InitPins(8, 10, 167, 165, 164), 32, "");
  // Restoring the defaults leaves legacy mode.
  api->RestoreHWDefaults();
  EXPECT_EQ(hw::bus().read(sim::map::kNandCfg, 2) & 0x0110, 0u);
}

// Hands chip enable over from the shared host pin to one line per socket, and back again.
TEST_F(NandPinTest, SocketSpecificChipEnables) {
  Init(0xF116, 6);
  PowerUp();
  // Puts the shared pin high before the handover. The last selection check relies on it: once the
  // separate lines are off, this level has to deselect the sockets.
  api->PinSet(8, 1);
  hw::bus().write(sim::map::kMode, 0x0004, 2);  // group select: pins 4 and 8
  api->ExtPinEnable(true);
  EXPECT_EQ(board.fpga().reg(0xA8), 0xF0000u);
  EXPECT_NE(hw::bus().read(sim::map::kMode, 2) & 0x4000, 0u);
  // The mask names the sockets the call acts on and the level is active low, so 0x5 with level 0
  // selects sockets 0 and 2.
  api->ExtPinSet(8, 0, 0x5);  // DUTs 0 and 2 selected
  for (int s = 0; s < 4; ++s) EXPECT_EQ(board.dut(s).selected(), s % 2 == 0) << s;
  // Raises the line of socket 0 only. Socket 2 stays low until the separate lines are switched
  // off.
  api->ExtPinSet(8, 1, 0x1);
  EXPECT_FALSE(board.dut(0).selected());
  api->ExtPinEnable(false);  // the host pin (high) again
  EXPECT_FALSE(board.dut(2).selected());
  // An unknown pin and a level other than 0 or 1 both end in error 39.
  EXPECT_HOST_ERROR(api->ExtPinSet(99, 1, 1), 39, "");
  EXPECT_HOST_ERROR(api->ExtPinSet(8, 2, 1), 39, "");

  NANDHardwareAPI old;
  // An accelerated FPGA that initialises normally but has no chip enables per socket: both calls
  // must stop at their assertion.
  board.set_fpga_version(0xF110, 4);
  old.Initialize(&host, false);
  EXPECT_HOST_ERROR(old.ExtPinEnable(true), 32, "assert failed: IsDUTSpecificCESupported()==true");
  EXPECT_HOST_ERROR(old.ExtPinSet(8, 0, 1), 32, "assert failed: IsDUTSpecificCESupported()==true");
}

// ---- bus cycles
// -----------------------------------------------------------------------------------

class NandBusCycleTest : public NandBusTest {
 protected:
  // Powers the board up and then empties the device traces, since some tests compare a trace or
  // count commands from the start of the test body.
  void SetUp() override {
    NandBusTest::SetUp();
    Init(0xF116, 6);
    PowerUp();
    for (int s = 0; s < 4; ++s) board.dut(s).clear_trace();
  }
};

// Commands and data are the same for the four sockets, while an address cycle carries one value
// per socket. Three bytes written in one go appear as a single DataIn event of length 3.
TEST_F(NandBusCycleTest, CommandPerSocketAddressAndDataReachTheRightSockets) {
  api->CommandWrite(0x80);
  const u16 addr[4] = {0x11, 0x22, 0x33, 0x44};
  api->AddrWriteSet(addr);
  const u8 data[3] = {1, 2, 3};
  api->DataWriteBuff8(data, 3);
  using E = sim::NandTraceEvent;
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(board.dut(s).trace(),
              (std::vector<E>{{E::Command, 0x80}, {E::Address, addr[s]}, {E::DataIn, 3}}))
        << s;
  }
  // After the last cycle the four data ports and the strobe must be back at 0.
  for (int s = 0; s < 4; ++s) EXPECT_EQ(*api->m_dut_data_p[s], 0) << s;
  EXPECT_EQ(*api->m_strobe_p, 0);
}

TEST_F(NandBusCycleTest, PagesLandAtEachSocketsOwnBlock) {
  // Different blocks prove that each socket gets its own row. Row is block times 64 plus page:
  // socket 0 needs 3 * 64 + 5 = 0xC5, socket 3 needs 2000 * 64 + 5 = 0x1F405, which fills all
  // three row cycles as 0x05, 0xF4, 0x01.
  const Blocks blocks = {3, 7, 11, 2000};
  const std::vector<u8> page = Pattern(kPage);
  ProgramPage(blocks, 5, page.data(), kPage);
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(board.dut(s).page(blocks[s], 5), page) << s;
    // The block meant for the neighbouring socket must still be erased here, which would fail if
    // one socket's address went out to another.
    EXPECT_TRUE(board.dut(s).page_is_erased(blocks[(s + 1) % 4], 5)) << s;
  }
  // Programming only clears bits: a second page ANDs into the first.
  std::vector<u8> zeros(kPage, 0x0F);
  ProgramPage(blocks, 5, zeros.data(), kPage);
  for (u32 i = 0; i < kPage; ++i) ASSERT_EQ(board.dut(1).page(7, 5)[i], page[i] & 0x0F) << i;
}

// Mask 0x6 leaves sockets 1 and 2 active. The others must not be programmed, and socket 0 must not
// even see the command.
TEST_F(NandBusCycleTest, SocketsOutsideTheDutMaskSeeNothing) {
  theLM_Phapi.SetGangSktMode(0x6);
  const std::vector<u8> page = Pattern(kPage);
  ProgramPage({1, 1, 1, 1}, 0, page.data(), kPage);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(board.dut(s).page(1, 0) == page, s == 1 || s == 2) << s;
  EXPECT_EQ(board.dut(0).count_commands(0x80), 0u);
}

TEST_F(NandBusCycleTest, CompareFlagsTheSocketThatDiffersAlignedOrNot) {
  const Blocks blocks = {4, 4, 4, 4};
  const std::vector<u8> page = Pattern(kPage, 3);
  ProgramPage(blocks, 9, page.data(), kPage);
  board.dut(2).flip_bits_at(4, 9, {8 * 100 + 3}, true);
  // One byte longer than the page, with the page copied to offset 1, so that the compare also runs
  // from an odd address.
  std::vector<u8> unaligned(kPage + 1);
  std::memcpy(unaligned.data() + 1, page.data(), kPage);
  for (const u8* buf : {page.data(), static_cast<const u8*>(unaligned.data() + 1)}) {
    for (u32 n : {kPage, kPage - 1}) {  // a length that is no multiple of 4 as well
      // A compare reads the page out of the device, so each pass needs the read set up again to
      // start from column 0.
      ReadSetup(blocks, 9);
      EXPECT_EQ(api->DataCompareBuff8(buf, n), 0x4);
    }
  }
  ReadSetup(blocks, 9);
  EXPECT_EQ(api->DataCompareBuff8(page.data(), 100), 0);  // the flipped byte is the 101st
  EXPECT_EQ(*api->m_dut_read_p[3], 0xFF00 | page[99]);    // the last byte read, x8 upper 0xFF
}

// A counting compare gives three results: the mask of sockets that differ, the place where a
// socket first exceeded the allowance, and the number of wrong bits counted per socket.
TEST_F(NandBusCycleTest, CountingCompareStoresWhereASocketFirstExceeds) {
  const Blocks blocks = {6, 6, 6, 6};
  const std::vector<u8> page = Pattern(kPage, 5);
  ProgramPage(blocks, 1, page.data(), kPage);
  // Socket 1: three bits in bytes 10, 20 (two bits) -> exceeds 2 at byte 20. Socket 3: one bit.
  board.dut(1).flip_bits_at(6, 1, {8 * 10, 8 * 20 + 1, 8 * 20 + 2, 8 * 30}, true);
  board.dut(3).flip_bits_at(6, 1, {8 * 4000 + 7}, true);
  ReadSetup(blocks, 1);
  u32 counts[4] = {0, 0, 0, 0};
  int totals[4] = {};
  // Mask 0xA flags sockets 1 and 3: a socket counts as different even while it is within the
  // allowance of 2.
  EXPECT_EQ(api->DataCompareBuff8(page.data(), kPage, 2, counts, totals), 0xA);
  // The low 24 bits hold the position and the top 8 the count. Socket 1 has one wrong bit after
  // byte 10 and three after byte 20, so 20 and 3 are stored; the bit in byte 30 is never counted.
  EXPECT_EQ(counts[1], 20u + (3u << 24));
  EXPECT_EQ(counts[3], 0u);  // within the allowance: nothing stored
  EXPECT_EQ(totals[1], 3);   // counting stops once the allowance is exceeded
  EXPECT_EQ(totals[3], 1);
  EXPECT_EQ(totals[0], 0);
}

// The block is never programmed, so the device reads 0xFF apart from the flipped bits and the
// expected page can be all ones.
TEST_F(NandBusCycleTest, CountingCompareCapsTheCountField) {
  const std::vector<u8> page(kPage, 0xFF);
  std::vector<u32> bits;
  for (u32 b = 0; b < 8 * 40; ++b) bits.push_back(b);  // every bit of bytes 0-39 reads 0
  board.dut(0).flip_bits_at(2, 0, bits, true);
  ReadSetup({2, 2, 2, 2}, 0);
  u32 counts[4] = {};
  int totals[4] = {};
  // Each wrong byte adds 8. After byte 30 the count is 248, still within 250; byte 31 brings it to
  // 256. The total keeps 256, but the stored field stops at 255 instead of running over into 0.
  EXPECT_EQ(api->DataCompareBuff8(page.data(), kPage, 250, counts, totals), 0x1);
  EXPECT_EQ(totals[0], 256);                 // exceeded 250 at byte 31
  EXPECT_EQ(counts[0], 31u + (255u << 24));  // 256 does not fit the 8-bit field
}

// Programs and reads 16-bit devices, where a word's high byte comes first in the byte buffer and
// positions count words.
TEST_F(NandBusCycleTest, SixteenBitWordsGoMostSignificantByteFirst) {
  sim::NandConfig x16;
  x16.bus_width = 16;
  x16.main_words = 2048;
  x16.spare_words = 64;
  x16.id = {0x2C, 0xB3};
  board.insert_all(x16);
  // The devices were exchanged after PowerUp, so chip enable is driven low again for the new ones.
  api->PinSet(8, 0);
  const u32 words = 2048 + 64;
  const std::vector<u8> page = Pattern(2 * words, 9);  // bus words as the controller keeps them
  // Written out by hand because ProgramPage sends its data through the 8-bit DataWriteBuff8.
  api->CommandWrite(0x80);
  Address({1, 2, 3, 4}, 0);
  api->DataWriteBuff16(reinterpret_cast<const u16*>(page.data()), words);
  api->CommandWrite(0x10);
  WaitReady();
  for (int s = 0; s < 4; ++s) EXPECT_EQ(board.dut(s).page(1 + s, 0), page) << s;
  // Word 5 occupies bytes 10 and 11, high byte first. Bit 9 of the word is therefore bit 1 of byte
  // 10: 8 * 10 + 1 = 81, which is what the expression gives.
  board.dut(0).flip_bits_at(1, 0, {8 * 2 * 5 + 9 - 8}, true);  // word 5, bit 9 (high byte)
  ReadSetup({1, 2, 3, 4}, 0);
  // ReadSetup leaves the x8 mask 0xFF00, under which the upper byte is ignored. The flipped bit 9
  // would go unnoticed, so the mask is opened to all 16 bits after each set-up.
  api->CompareMaskSet(0);
  EXPECT_EQ(api->DataCompareBuff16(reinterpret_cast<const u16*>(page.data()), words), 0x1);
  ReadSetup({1, 2, 3, 4}, 0);
  api->CompareMaskSet(0);
  u32 counts[4] = {};
  // With an allowance of 0 the first wrong bit already exceeds it.
  EXPECT_EQ(api->DataCompareBuff16(reinterpret_cast<const u16*>(page.data()), words, 0, counts),
            0x1);
  // The stored position is the word index 5, not byte 10.
  EXPECT_EQ(counts[0], 5u + (1u << 24));
  // Read back through the single-socket port of DUT 2.
  theLM_Phapi.SetSingleSktMode(3);
  // DUT 2 holds the page in block 3. The flipped bit is in socket 0, so this socket returns the
  // data as written.
  ReadSetup({1, 2, 3, 4}, 0);
  std::vector<u8> back(2 * words);
  api->DataReadBuff16(reinterpret_cast<u16*>(back.data()), words);
  EXPECT_EQ(back, page);
}

// Programs a block of its own in socket 2 and reads it through the single-socket path.
TEST_F(NandBusCycleTest, ReadBuffersComeFromTheReadSocket) {
  const std::vector<u8> page = Pattern(kPage, 11);
  ProgramPage({0, 0, 9, 0}, 3, page.data(), kPage);
  // The single-socket mode counts from 1, so 3 selects DUT 2.
  theLM_Phapi.SetSingleSktMode(3);  // DUT 2
  ReadSetup({0, 0, 9, 0}, 3);
  std::vector<u8> back(kPage);
  api->DataReadBuff8(back.data(), kPage);
  EXPECT_EQ(back, page);
  // The port still shows the last byte read; the upper half is 0xFF because an 8-bit device leaves
  // those lines undriven.
  EXPECT_EQ(*api->m_dut_read_p[2], 0xFF00 | page.back());
}

// ProgramPage waits for the ready bit alone, so a failed program passes through it unnoticed. The
// failure appears only when the status is compared again with the fail bit included.
TEST_F(NandBusCycleTest, StatusWaitFlagsAFailedProgram) {
  board.dut(3).fail_program(8, 0);
  const std::vector<u8> page = Pattern(kPage);
  ProgramPage({8, 8, 8, 8}, 0, page.data(), kPage);
  // Ready, not protected, no fail: only socket 3 differs.
  api->CompareValueSet(0x40 | 0x80);
  // Set bits in the mask are ignored, so this leaves 0x80, 0x40 and 0x01 to be compared. A good
  // status of 0xC0 matches the value; 0xC1 differs in the fail bit.
  api->CompareMaskSet(static_cast<u16>(~(0x40 | 0x80 | 0x01)));
  api->CommandWrite(0x70);
  EXPECT_EQ(api->DataCompareRead(), 0x8);
}

// Reads the first ID byte with one device missing. Sockets 0, 2 and 3 return 0x98; the empty one
// reads all ones, so its low byte 0xFF differs even with the upper byte masked.
TEST_F(NandBusCycleTest, EmptySocketFloats) {
  board.remove(1);
  api->CommandWrite(0x90);
  const u16 zero[4] = {};
  api->AddrWriteSet(zero);
  api->CompareValueSet(0x98);
  api->CompareMaskSet(0xFF00);
  EXPECT_EQ(api->DataCompareRead(), 0x2);
  EXPECT_EQ(*api->m_dut_read_p[1], 0xFFFF);
}

// ---- speed-up engine
// ------------------------------------------------------------------------------

class NandEngineTest : public NandBusTest {
 protected:
  // Brings the engine to the point where a page can run. PowerUp has placed ALE and CLE on bits 28
  // and 29, the two bits the switch register holds after SM_SetSwitchMask(2, 1). The compare mask
  // ignores the upper byte, as the devices are 8 bits wide.
  void Start(u16 version = 0xF116, u8 revision = 6) {
    Init(version, revision);
    PowerUp();
    InitEngine();
    api->SM_Clear();
    api->SM_SetSwitchMask(2, 1);
    api->CompareMaskSet(0xFF00);
  }
  // Packs the row of four sockets into the engine's record and loads it for one bank. Blocks 10,
  // 20, 30, 40 at page 2 are rows 0x282, 0x502, 0x782, 0xA02, so rec[2] is 0x02820282 and rec[3]
  // is 0x0A070502; the column words stay 0.
  void SetPage(const Blocks& blocks, u32 page, bool bank) {
    u32 rec[5];
    Record(blocks, page, rec);
    api->SM_SetNandAddr(rec, bank);
  }
};

// Runs both banks on an FPGA without ZV support and on one with it, as a full cycle of program,
// damage and compare.
TEST_F(NandEngineTest, ProgramsAndComparesAPageFromEitherBank) {
  for (u16 version : {0xF116, 0xF117}) {
    SCOPED_TRACE(version);
    LM_Phapi::ResetModuleState();
    api = nullptr;
    Start(version, 6);
    const Blocks blocks = {10, 20, 30, 40};
    for (int bank = 0; bank < 2; ++bank) {
      // Each bank gets its own pattern and page number, so data or an address taken from the other
      // bank shows up as a mismatch.
      const std::vector<u8> page = Pattern(kPage, 20 + bank);
      // Address and data must both be in their bank before SM_DataWriteBuff8 starts the engine on
      // it.
      SetPage(blocks, 2 + bank, bank);
      api->CopyData2BRAM(page.data(), bank, kPage);
      api->SM_DataWriteBuff8(kPage, bank);
      EXPECT_EQ(api->SM_ProgData_GetResult(), 0);
      for (int s = 0; s < 4; ++s) EXPECT_EQ(board.dut(s).page(blocks[s], 2 + bank), page) << s;

      board.dut(2).flip_bits_at(30, 2 + bank, {8 * 1000 + 4}, true);
      api->SM_DataCompareBuff8(kPage, bank, true);
      EXPECT_EQ(api->SM_VerData_GetResult(), 0x4);
      u8 sectors[8][4] = {};
      const u32 status = api->GetBitErrStatus(sectors, 4096, 256);
      // The status packs one 8-bit counter per socket, socket 2 in bits 16 to 23.
      EXPECT_EQ(status, 1u << 16);  // one bit in socket 2, 8-bit counters
      // Indexed by sector, then socket: 1000 / 528 is 1.
      EXPECT_EQ(sectors[1][2], 1);  // byte 1000 lies in the second 528-byte sector
      EXPECT_EQ(sectors[0][2] + sectors[2][2] + sectors[1][0], 0);
    }
    api->DeleteObj();
    api = nullptr;
  }
}

// 4350 is 1087 full words and two bytes. Copying a whole last word would read past the end of the
// buffer, so the two bytes behind it in block RAM must still read 0xFF.
TEST_F(NandEngineTest, BlockRamCopyTakesOnlyTheBytesGiven) {
  Start();
  const std::vector<u8> page = Pattern(4350, 4);  // the last word is half a word
  api->CopyData2BRAM(page.data(), true, 4350);
  EXPECT_EQ(std::memcmp(board.fpga().ram(sim::map::kBram1), page.data(), 4350), 0);
  EXPECT_EQ(board.fpga().ram(sim::map::kBram1)[4350], 0xFF);
  EXPECT_EQ(board.fpga().ram(sim::map::kBram1)[4351], 0xFF);
}

TEST_F(NandEngineTest, SectorStructuresPlaceSpareErrors) {
  host.set_param("Error bits allowed per sector", 4);
  // The sector follows from the structure. Structure 0 cuts the page every 528 bytes: 4106 / 528
  // is 7. Structure 1 gives each 512 main bytes 16 spare bytes: 40 / 16 is 2. With eight sectors
  // sharing 256 spare bytes, the automatic sizes are 544 for structure 2 (4106 / 544 is 7) and 32
  // spare bytes for structure 3 (64 / 32 is 2). Byte 530 lies in sector 1 for both 0 and 1.
  struct Case {
    u32 structure;
    u32 byte;  // offset in the page of the flipped bit
    int sector;
  } cases[] = {{0, 4096 + 10, 7}, {1, 4096 + 40, 2}, {2, 4096 + 10, 7},
               {3, 4096 + 64, 2}, {0, 530, 1},       {1, 530, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.structure);
    LM_Phapi::ResetModuleState();
    if (api) api->DeleteObj();
    // Initialisation reads the structure, so it has to be set before Start.
    host.set_param("sector structure for error bits", c.structure);
    Start();
    const std::vector<u8> page = Pattern(kPage, 1);
    const Blocks blocks = {5, 5, 5, 5};
    SetPage(blocks, 0, false);
    api->CopyData2BRAM(page.data(), false, kPage);
    api->SM_DataWriteBuff8(kPage, false);
    ASSERT_EQ(api->SM_ProgData_GetResult(), 0);
    board.dut(1).flip_bits_at(5, 0, {8 * c.byte}, true);
    api->SM_DataCompareBuff8(kPage, false, true);
    EXPECT_EQ(api->SM_VerData_GetResult(), 0x2);
    u8 sectors[8][4] = {};
    api->GetBitErrStatus(sectors, 4096, 256);
    // Exactly one count, in the expected sector: the same bit must not be charged to a second one.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(sectors[k][1], k == c.sector ? 1 : 0) << k;
  }
}

// The result byte holds two masks: the low four bits flag the sockets that failed or differ, the
// high four those that timed out.
TEST_F(NandEngineTest, FailuresAndTimeOutsComeBackAsSocketMasks) {
  Start();
  const std::vector<u8> page = Pattern(kPage);
  board.dut(1).fail_program(12, 0);
  SetPage({12, 12, 12, 12}, 0, false);
  api->CopyData2BRAM(page.data(), false, kPage);
  api->SM_DataWriteBuff8(kPage, false);
  // Socket 1 shows in both halves, 0x20 and 0x02: its failed program is reported as a time-out
  // too.
  EXPECT_EQ(api->SM_ProgData_GetResult(), 0x22);
  EXPECT_TRUE(ConsoleHas("ProgData_GetResult: DUT timeout, mask 0x2\n"));
  EXPECT_EQ(*api->m_SM_CTRL_REG & 0xFF, 0u);  // the reset pulse cleared it

  board.dut(3).set_stuck_busy(true);
  api->SM_DataCompareBuff8(kPage, false, true);
  // Socket 3 gives 0x80 and 0x08. Socket 1 adds 0x02 because its failed program left the page
  // different from block RAM.
  EXPECT_EQ(api->SM_VerData_GetResult(), 0x88 | 0x2);  // socket 3 timed out; socket 1 differs
  EXPECT_TRUE(ConsoleHas("VerData_GetResult: DUT timeout, mask 0x8\n"));
  board.dut(3).set_stuck_busy(false);

  // A program-and-verify run reports a read-back mismatch through the program result.
  api->SM_SetInterleavedVerify(true);
  // The bit is flipped before the program run, so the read-back of socket 0 cannot match.
  board.dut(0).flip_bits_at(13, 0, {3}, true);
  SetPage({13, 13, 13, 13}, 0, false);
  // No new copy is needed: the first bank still holds the page loaded at the start of the test.
  api->SM_DataWriteBuff8(kPage, false);
  EXPECT_EQ(api->SM_ProgData_GetResult(), 0x11);
  api->SM_SetInterleavedVerify(false);

  board.fpga().set_engine_stuck_busy(true);
  api->SM_DataWriteBuff8(kPage, false);
  // When the engine itself never finishes, no socket can be told apart and both result calls
  // return 0xFF.
  EXPECT_EQ(api->SM_ProgData_GetResult(), 0xFF);
  EXPECT_TRUE(ConsoleHas("ProgData_GetResult: SM timeout\n"));
  EXPECT_EQ(api->SM_VerData_GetResult(), 0xFF);
  EXPECT_TRUE(ConsoleHas("VerData_GetResult: SM timeout\n"));
  // Starting an operation on a busy engine raises an error instead of returning a mask.
  EXPECT_HOST_ERROR(api->ZV_StartOp(AlgorithmTypes::DEV_OP_PROGRAM, 16, 0, true, false, false), 32,
                    "ZV_StartOp: SM is busy!");
}

// Four difference bits and four time-out bits fill eight bits, so 0x100 in the compare register is
// no possible result and must not be cut down to 0.
TEST_F(NandEngineTest, InvalidCompareResultIsAnError) {
  Start();
  board.fpga().inject_stuck_bits(sim::map::kFpgaBase + sim::map::kSmCompare, 0x100, true);
  EXPECT_HOST_ERROR(api->SM_VerData_GetResult(), 32, "VerData_GetResult: invalid SM_COMP_Q_REG");
  EXPECT_TRUE(ConsoleHas("VerData_GetResult: SM_COMP_Q_REG return 0x100\n"));
}

// Holds one bit at one per round and expects the text of the check that should notice it.
TEST_F(NandEngineTest, ClearAndDefaultsReportWhatDidNotReset) {
  Start();
  struct Case {
    u32 reg;
    u32 mask;
    const char* text;
  } cases[] = {
      {sim::map::kSmCtrl, 0x1, "Clear: SM busy fail"},
      {sim::map::kSmCtrl, 0x20, "Clear: SM reset failed"},
      {sim::map::kSmCompare, 0x4, "Clear: Compare result reset failed"},
      {sim::map::kSmBitErr, 0x10, "Clear: BitError result reset failed"},
  };
  for (const Case& c : cases) {
    // Removes the bit of the previous round, which could otherwise trip its own check first.
    board.fpga().clear_stuck_bits();
    board.fpga().inject_stuck_bits(sim::map::kFpgaBase + c.reg, c.mask, true);
    EXPECT_HOST_ERROR(api->SM_Clear(), 32, c.text);
  }
  board.fpga().clear_stuck_bits();
  board.fpga().set_engine_stuck_busy(true);
  EXPECT_HOST_ERROR(api->SM_Clear(), 32, "Clear: SM busy fail");
  board.fpga().set_engine_stuck_busy(false);
  // With nothing stuck any more, the same call has to succeed.
  api->SM_Clear();

  board.fpga().inject_stuck_bits(sim::map::kFpgaBase + 0x98, 0x2, true);
  EXPECT_HOST_ERROR(api->SetFPGADefaults(), 32, "SetFPGADefaults: Register reset fail");
}

// Checks the register values built from the parameters, then the refusals, then the warning on an
// FPGA that has no busy delay.
TEST_F(NandEngineTest, ParametersAreCheckedAndTheBusyDelaySet) {
  Init(0xF116, 6);
  NAND_API_PARMS p{4352, 5, 8, 3, 1, 150};
  api->SM_InitNandParameters(&p);
  // Five address cycles sit in the low bits and the three wait states in bits 12 and 13; the sum
  // is 0x3315.
  EXPECT_EQ(board.fpga().reg(sim::map::kSmConfig), 5u + 16 + 0x300 + (3u << 12));
  // The delay is given in microseconds and the register counts 48 MHz clocks, so 150 becomes 7200.
  EXPECT_EQ(board.fpga().reg(sim::map::kSmBusyWait), 150u * 48);
  EXPECT_TRUE(
      ConsoleHas("NandAPI params: PageSize=4352\tNumAddrBytes=5\tTwoByteReadCmd=1\t"
                 "WaitStates=3\n"));
  EXPECT_TRUE(ConsoleHas("*m_SM_BUSYWAIT_REG = #7200(clks at 48Mhz)\n"));
  p.DataWidth = 12;
  EXPECT_HOST_ERROR(api->SM_InitNandParameters(&p), 32, "unsupported data width");
  // 16 is a supported width, so the next calls get past the width check and reach the read-back
  // checks.
  p.DataWidth = 16;
  board.fpga().inject_stuck_bits(sim::map::kFpgaBase + sim::map::kSmStart, 0x8000, true);
  EXPECT_HOST_ERROR(api->SM_InitNandParameters(&p), 32, "m_SM_START_ADDR_REG verify fail");
  board.fpga().inject_stuck_bits(sim::map::kFpgaBase + sim::map::kSmConfig, 0x80, true);
  EXPECT_HOST_ERROR(api->SM_InitNandParameters(&p), 32, "SM_COUNT_REG verify fail");

  NANDHardwareAPI zv;
  // The stuck bits would otherwise still be in place while the second object initialises.
  board.fpga().clear_stuck_bits();
  board.set_fpga_version(0xF112, 2);
  zv.Initialize(&host, false);
  ose::console_clear();
  p.DataWidth = 8;
  // The requested delay is still 150, yet this FPGA only warns about it and carries on.
  zv.SM_InitNandParameters(&p);
  EXPECT_TRUE(ConsoleHas(
      "*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #150!!!!!\n"));
}

// ---- block RAM and mass storage -----------------------------------------------------------------

class NandZVTest : public NandEngineTest {
 protected:
  // Starts an FPGA with ZV support and connects mass storage to a 64 KB host image, from which the
  // tests load pages of 512 bytes.
  void SetUp() override {
    NandEngineTest::SetUp();
    Start(0xF117, 2);
    host.set_image(Pattern(64 * 1024, 77));
    board.connect_stream(host);
  }
};

// Loads pages from the middle of the image, then over the end of the block RAM, and compares the
// copies with the image.
TEST_F(NandZVTest, MassStorageLoadsPagesFromTheStreamAndWraps) {
  host.stream.position = 1000;
  api->ZV_MassStorageSetAddrWrapMode(1);
  api->ZV_MassStorageSetBRAMAddr(8192);
  api->SD_MassStorageLoad(3);
  api->SD_MassStorageWaitDone();
  EXPECT_EQ(host.stream.position, 1000u + 3 * 512);
  std::vector<u8> got(3 * 512);
  api->ZV_CopyBRAMBuffer(got.data(), 3 * 512, 8192, true);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), host.image().begin() + 1000));

  // Near the end of the block RAM the load and the copy run on at its start.
  api->ZV_MassStorageSetBRAMAddr(NANDHardwareAPI::kZVBramSize - 512);
  // The first 512 bytes fill the end of the block RAM and the second 512 land at its start; the
  // copy below has to follow the same path.
  api->SD_MassStorageLoad(2);
  api->SD_MassStorageWaitDone();
  api->ZV_CopyBRAMBuffer(got.data(), 1024, NANDHardwareAPI::kZVBramSize - 512, true);
  // The stream went on where the first load ended: 1000 + 3 * 512 = 2536.
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 1024, host.image().begin() + 2536));
  EXPECT_EQ(board.mass_storage().pages_loaded(), 5u);

  // Size and address must both be multiples of 4. Each call breaks one of the two rules and keeps
  // the other.
  EXPECT_HOST_ERROR(api->ZV_CopyBRAMBuffer(got.data(), 6, 0, true), 32,
                    "assert failed: (nBytes%4)==0");
  EXPECT_HOST_ERROR(api->ZV_CopyBRAMBuffer(got.data(), 8, 2, true), 32,
                    "assert failed: (byte_addr%4)==0");
}

// Programs and verifies a page straight from the block RAM that mass storage filled, with the page
// running across the wrap.
TEST_F(NandZVTest, StartOpProgramsAndComparesFromTheStreamBuffer) {
  host.stream.position = 4096;
  api->ZV_MassStorageSetAddrWrapMode(1);
  api->ZV_MassStorageSetBRAMAddr(16384);
  // Eight pages would give 4096 bytes, too few for 4352. From 16384 there are 2048 bytes up to
  // 0x4800, so the remaining 2304 bytes of the page continue at offset 0.
  api->SD_MassStorageLoad(9);  // 4608 bytes: one page and a bit, across the wrap at 0x4800
  api->SD_MassStorageWaitDone();
  const Blocks blocks = {1, 2, 3, 4};
  SetPage(blocks, 7, true);
  api->ZV_StartOp(AlgorithmTypes::DEV_OP_PROGRAM, kPage, 16384, true, false, true);
  EXPECT_EQ(api->SM_ProgData_GetResult(), 0);
  const std::vector<u8> expect(host.image().begin() + 4096, host.image().begin() + 4096 + kPage);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(board.dut(s).page(blocks[s], 7), expect) << s;
  // Byte 4300 lies at block RAM offset 4300 - 2048 = 2252, so finding it shows that the compare
  // follows the wrap as well.
  board.dut(0).flip_bits_at(1, 7, {8 * 4300}, true);  // past the wrap
  api->ZV_StartOp(AlgorithmTypes::DEV_OP_VERIFY, kPage, 16384, true, true, true);
  EXPECT_EQ(api->SM_VerData_GetResult(), 0x1);
  // After the run the pointer has advanced by the full page length.
  EXPECT_EQ(board.fpga().reg(sim::map::kSmPointer0), kPage);
}

TEST_F(NandZVTest, MassStorageErrorsAndBusy) {
  board.mass_storage().fail_loads(1u << 12);
  // Starting the load does not raise the error; it comes out when the load is waited for.
  api->SD_MassStorageLoad(1);
  EXPECT_HOST_ERROR(api->SD_MassStorageWaitDone(), 553,
                    "SD_MassStorageWaitDone: mass storage error 2");
  board.mass_storage().fail_loads(0);
  board.mass_storage().set_stuck_busy(true);
  // While mass storage is stuck busy, waiting, loading and setting the address each have to be
  // refused rather than hang or go ahead.
  EXPECT_HOST_ERROR(api->SD_MassStorageWaitDone(), 553,
                    "SD_MassStorageWaitDone: mass storage busy time-out");
  EXPECT_HOST_ERROR(api->SD_MassStorageLoad(1), 553, "SD_MassStorageLoad: mass storage busy");
  EXPECT_HOST_ERROR(api->ZV_MassStorageSetBRAMAddr(0), 553, "SM_BUSY\n");
  board.mass_storage().set_stuck_busy(false);
  // A stream that runs dry is an error too.
  host.stream.position = host.image().size() - 100;
  // With 100 bytes left, the image cannot fill one 512-byte page.
  api->SD_MassStorageLoad(1);
  EXPECT_HOST_ERROR(api->SD_MassStorageWaitDone(), 553,
                    "SD_MassStorageWaitDone: mass storage error 1");
}

TEST_F(NandZVTest, SwitchesMultiplexerAndReset) {
  api->SM_SetSwitchMask(2, 1);
  // The block RAM multiplexer and the engine's input select are expected on together.
  EXPECT_NE(*api->m_ms_ctrl_p & NANDHardwareAPI::MS_BRAM_MUX, 0u);
  EXPECT_NE(*api->m_SM_CTRL_REG & NANDHardwareAPI::SM_DATA_INPUT_SEL, 0u);
  // Bits 28 and 29 are the ALE and CLE masks from the pin set-up.
  EXPECT_EQ(board.fpga().reg(sim::map::kSmSwitch0), (1u << 28) | (1u << 29));
  EXPECT_HOST_ERROR(api->ZV_SetBRAM_Mux(1), 32, "assert failed: false");
  api->ZV_MassStorageSetAddrWrapMode(1);
  api->SD_MassStorageSetNumPages(3);
  api->ZV_Reset();
  // ZV_Reset must clear the wrap and multiplexer bits and replace the 3 pages set above by the
  // default. The field holds the page count minus one, so 15 stands for the 16 pages loaded below.
  EXPECT_EQ(*api->m_ms_ctrl_p & (NANDHardwareAPI::MS_ADDR_WRAP | NANDHardwareAPI::MS_BRAM_MUX |
                                 NANDHardwareAPI::MS_PAGES_MASK),
            15u << 24);
  EXPECT_EQ(board.fpga().reg(sim::map::kSmSwitch0), 0u);
  // A bool argument picks a bank, unlike the numeric calls above, which give a page count.
  api->SD_MassStorageLoad(true);  // one bank of 16 pages into the second half
  EXPECT_EQ(api->ZV_MassStorageGetCurrentBRAMBuffer(), 1);
  EXPECT_EQ(board.mass_storage().pages_loaded(), 16u);
}

// ---- life cycle
// -----------------------------------------------------------------------------------

class NandLifeTest : public NandBusTest {};

// Checks that CreateObj takes its memory from the pool at the right alignment and that DeleteObj
// gives it back.
TEST_F(NandLifeTest, ObjectLivesAlignedInThePool) {
  Init();
  api->DeleteObj();
  api = nullptr;
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 0);
  LM_Phapi::AlignedBufGet(4);  // leaves the next boundary off an 8-byte line
  NANDHardwareAPI* p = NANDHardwareAPI::CreateObj();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(NANDHardwareAPI), 0u);
  p->DeleteObj();
  // One buffer is still out: the four bytes taken above, not the object.
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 1);
}

// Restores the defaults once by an explicit call and once through the destructor with an error in
// the middle.
TEST_F(NandLifeTest, RestoringDefaultsAndErrorsInTheDestructor) {
  Init();
  api->InitPins(8, 10, 187, 188, 189);
  hw::bus().write(sim::map::kNandCfg, 0x0110, 2);
  host.clear_calls();
  api->RestoreHWDefaults();
  EXPECT_EQ(hw::bus().read(sim::map::kNandCfg, 2), 0u);
  // The calls were cleared just before, so releasing the pins is the single thing the host sees.
  EXPECT_EQ(host.calls(), (std::vector<std::string>{"PinRelease(0)"}));

  // An error on the way out of the destructor is reported and the other steps still run.
  hw::bus().write(sim::map::kNandCfg, 0x0100, 2);
  theLM_Phapi.m_board_type = 0;  // wait-state restore raises 37
  host.clear_calls();
  // DeleteObj runs the destructor, which must keep the error from leaving it. The checks below
  // show the error on the console, the pins released, the configuration cleared and the memory
  // back in the pool.
  api->DeleteObj();
  api = nullptr;
  EXPECT_TRUE(ConsoleHas("NANDHardwareAPI::RestoreHWDefaults: "));
  EXPECT_TRUE(ConsoleHas("unknown Controller Board type"));
  EXPECT_EQ(host.calls(), (std::vector<std::string>{"PinRelease(0)"}));
  EXPECT_EQ(hw::bus().read(sim::map::kNandCfg, 2), 0u);
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 0);
}

}  // namespace

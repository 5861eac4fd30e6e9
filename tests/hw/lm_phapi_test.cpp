/*
 * Checks LM_Phapi against a simulated board and host: calls go in through theLM_Phapi or the free
 * functions, and their effect is read back from the bus, the memory controller, the console or the
 * host's log. Registering the host initialises the module, which takes in the board type, the wait
 * states and the host's settings, so a test sets those up before RegisterHost(). A test that needs
 * a second start calls ResetModuleState() first. Some tests leave the host out on purpose, to see
 * what works without it.
 */
#include <string>

#include "support/hw_fixture.h"

namespace {

using testing_support::BoardTest;

// These go straight to the bus, so register contents are checked without relying on LM_Phapi's own
// getters.
u16 Reg16(u32 addr) { return static_cast<u16>(hw::bus().read(addr, 2)); }
void SetReg16(u32 addr, u16 v) { hw::bus().write(addr, v, 2); }

class LMPhapiTest : public BoardTest {};

TEST_F(LMPhapiTest, BoardTypeFromTheMemoryController) {
  struct Case {
    int type;
    u32 ws;
  } cases[] = {{1, 5}, {2, 11}};
  for (const Case& c : cases) {
    LM_Phapi::ResetModuleState();
    board.set_board_type(c.type, c.ws);
    RegisterHost();
    EXPECT_TRUE(LM_Phapi::m_initialized);
    EXPECT_EQ(theLM_Phapi.m_board_type, static_cast<u32>(c.type));
    EXPECT_EQ(theLM_Phapi.m_saved_ws, static_cast<int>(c.ws));
  }
  LM_Phapi::ResetModuleState();
  // Type 0 is a board that can't be recognised: registration raises error 37 and must leave the
  // module uninitialised.
  board.set_board_type(0);
  EXPECT_HOST_ERROR(RegisterHost(), 37, "unable to determine Controller Board type");
  EXPECT_FALSE(LM_Phapi::m_initialized);
}

TEST_F(LMPhapiTest, InitializeReadsRegistersSettingsAndClearsFailRecord) {
  host.set_param("Debug Messages in Eventlog", 1);
  RegisterHost();
  EXPECT_EQ(theLM_Phapi.m_ctrl_reg_p.addr(), sim::map::kCtrl);
  EXPECT_EQ(theLM_Phapi.m_scope_reg_p.addr(), sim::map::kFpgaBase + 0x0C);
  EXPECT_EQ(theLM_Phapi.m_gang_base, sim::map::kGangPort);
  EXPECT_EQ(theLM_Phapi.m_info3, sim::map::kComparePort);
  EXPECT_TRUE(theLM_Phapi.m_debug_to_log);
  for (int d = 0; d < 4; ++d) {
    AlgorithmTypes::DEV_OP_E op{};
    // Starts at 99 so that the zero expected below must have been written by the call.
    u64 addr = 99;
    theLM_Phapi.SocketFailStatusGet(d, op, addr);
    EXPECT_EQ(op, AlgorithmTypes::DEV_OP_NONE);
    EXPECT_EQ(addr, 0u);
  }
}

TEST_F(LMPhapiTest, WaitStatesAndPatching) {
  board.set_board_type(1, 6, /*patch=*/true);
  RegisterHost();
  theLM_Phapi.SetFPGAAccessWS(2);
  // The wait states sit in bits 4 to 7 of the option register.
  EXPECT_EQ((board.memctl(sim::map::kOR3) >> 4) & 0xF, 2u);
  EXPECT_EQ(board.memctl(sim::map::kOR3) & 0x8000u, 0u);
  EXPECT_TRUE(ConsoleHas("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n"));
  // -1 brings back the value found at registration, here 6.
  theLM_Phapi.SetFPGAAccessWS(-1);
  EXPECT_EQ((board.memctl(sim::map::kOR3) >> 4) & 0xF, 6u);
  // Four bits hold at most 15, so 16 is refused, and so is a negative value other than -1.
  EXPECT_HOST_ERROR(theLM_Phapi.SetFPGAAccessWS(16), 39, "");
  EXPECT_HOST_ERROR(theLM_Phapi.SetFPGAAccessWS(-2), 39, "");

  // Chip select 0 (board type 2) takes the wait states but is never patched.
  LM_Phapi::ResetModuleState();
  // The first half has already printed the patching message, which would spoil the check for its
  // absence.
  ose::console_clear();
  board.set_board_type(2, 4, /*patch=*/true);
  RegisterHost();
  theLM_Phapi.SetFPGAAccessWS(9);
  EXPECT_EQ((board.memctl(sim::map::kOR0) >> 4) & 0xF, 9u);
  EXPECT_NE(board.memctl(sim::map::kOR0) & 0x8000u, 0u);
  EXPECT_FALSE(ConsoleHas("patching"));

  // Registration refuses type 0, so the field is overwritten to reach this error.
  theLM_Phapi.m_board_type = 0;
  EXPECT_HOST_ERROR(theLM_Phapi.SetFPGAAccessWS(1), 37, "unknown Controller Board type");
}

TEST_F(LMPhapiTest, SocketModes) {
  RegisterHost();
  SetReg16(sim::map::kCtrl, 0x0855);  // byte swap and unrelated low bits stay as they are
  theLM_Phapi.SetSingleSktMode(3);
  // DUT 3 has index 2, which goes into the field at bit 8 and selects mask bit 12 + 2 = 14. With
  // the bits left alone the register reads 0x4A55.
  EXPECT_EQ(Reg16(sim::map::kCtrl), 0x0800 | 0x0055 | (2 << 8) | (1 << 14));
  EXPECT_NE(Reg16(sim::map::kMode) & 0x0200, 0);
  u16 n = 0;
  EXPECT_EQ(theLM_Phapi.ActiveReadDUTGet(&n), 1);
  EXPECT_EQ(n, 3);
  // DUTs and sockets are numbered in opposite directions: counted from 1, DUT 3 is socket 2.
  EXPECT_EQ(theLM_Phapi.ActiveReadSocketGet(&n), 1);
  EXPECT_EQ(n, 2);

  // Zero deselects all DUTs by clearing the index and the mask, but the mode register stays in
  // single-socket mode.
  theLM_Phapi.SetSingleSktMode(0);
  EXPECT_EQ(Reg16(sim::map::kCtrl), 0x0855);
  EXPECT_NE(Reg16(sim::map::kMode) & 0x0200, 0);

  theLM_Phapi.SetGangSktMode(0xF);
  EXPECT_EQ(Reg16(sim::map::kCtrl), 0xF855);
  EXPECT_EQ(Reg16(sim::map::kMode) & 0x0200, 0);
  EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), 0xF);

  theLM_Phapi.SetGangSktMode(0x3);  // DUT 0 and 1 are sockets 4 and 3: socket bits 3 and 2
  EXPECT_EQ(theLM_Phapi.ActiveSocketMaskGet(), 0xC);

  EXPECT_HOST_ERROR(theLM_Phapi.SetGangSktMode(16), 39, "");
  EXPECT_HOST_ERROR(theLM_Phapi.SetSingleSktMode(5), 39, "");
  // The two refused calls must leave the earlier selection of 0x3 as it was.
  EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), 0x3);
}

TEST_F(LMPhapiTest, ConfigurationBits) {
  RegisterHost();
  theLM_Phapi.EnableAddressShift(true);
  EXPECT_EQ(Reg16(sim::map::kNandCfg) & 0x0002, 0x0002);
  theLM_Phapi.EnableHWByteSwap(true);  // byte swap inverts the sense of the shift bit
  theLM_Phapi.EnableAddressShift(true);
  EXPECT_EQ(Reg16(sim::map::kNandCfg) & 0x0002, 0);
  // With byte swap on, 1 sets only bit 0x0400, 0 sets only bit 0x0002, and 7 clears both.
  theLM_Phapi.Set32BitAddressShift(1);
  EXPECT_EQ(Reg16(sim::map::kNandCfg) & 0x0402, 0x0400);
  theLM_Phapi.Set32BitAddressShift(0);
  EXPECT_EQ(Reg16(sim::map::kNandCfg) & 0x0402, 0x0002);
  theLM_Phapi.Set32BitAddressShift(7);
  EXPECT_EQ(Reg16(sim::map::kNandCfg) & 0x0402, 0);
  theLM_Phapi.SetNandLegacyMode(true);
  EXPECT_EQ(Reg16(sim::map::kNandCfg) & 0x0010, 0x0010);
  theLM_Phapi.SetGNGWSBit(true);
  EXPECT_EQ(Reg16(sim::map::kMode) & 0x0080, 0x0080);
  ScopePinSet(true);
  EXPECT_EQ(Reg16(sim::map::kScope) & 0x0080, 0x0080);

  theLM_Phapi.OSC_Control_A31(true, static_cast<AlgorithmTypes::OSC_FREQ_E>(0x2A));
  // The top bit works the other way round: it is clear while the oscillator is enabled, whereas
  // mode bit 0x1000 is set.
  EXPECT_EQ(hw::bus().read(sim::map::kOscCtrl, 4) & 0x80000000u, 0u);
  EXPECT_EQ((hw::bus().read(sim::map::kOscFreq, 4) >> 16) & 0xFF, 0x2Au);
  EXPECT_NE(Reg16(sim::map::kMode) & 0x1000, 0);
  theLM_Phapi.OSC_Control_A31(false, AlgorithmTypes::OSC_FREQ_DEFAULT);
  EXPECT_NE(hw::bus().read(sim::map::kOscCtrl, 4) & 0x80000000u, 0u);
  EXPECT_EQ(Reg16(sim::map::kMode) & 0x1000, 0);
}

TEST_F(LMPhapiTest, FailRecord) {
  RegisterHost();
  // Mask 0x5 stands for DUTs 0 and 2, so DUT 2 has the record and DUT 1 has none.
  theLM_Phapi.SocketFailStatusSet(AlgorithmTypes::DEV_OP_PROGRAM, 0x5, 0x12345);
  AlgorithmTypes::DEV_OP_E op{};
  u64 addr = 0;
  theLM_Phapi.SocketFailStatusGet(2, op, addr);
  EXPECT_EQ(op, AlgorithmTypes::DEV_OP_PROGRAM);
  EXPECT_EQ(addr, 0x12345u);
  theLM_Phapi.SocketFailStatusGet(1, op, addr);
  EXPECT_EQ(op, AlgorithmTypes::DEV_OP_NONE);
  theLM_Phapi.SocketFailStatusClear();
  theLM_Phapi.SocketFailStatusGet(0, op, addr);
  EXPECT_EQ(op, AlgorithmTypes::DEV_OP_NONE);
  EXPECT_EQ(addr, 0u);
  EXPECT_HOST_ERROR(theLM_Phapi.SocketFailStatusGet(-1, op, addr), 32, "assert failed: nDUT>=0");
  EXPECT_HOST_ERROR(theLM_Phapi.SocketFailStatusGet(4, op, addr), 32,
                    "assert failed: nDUT<MAX_SOCKET_NUM");
}

TEST_F(LMPhapiTest, AlignedPoolRoundsStacksAndRefuses) {
  RegisterHost();
  auto* a = static_cast<unsigned char*>(LM_Phapi::AlignedBufGet(0));
  auto* b = static_cast<unsigned char*>(LM_Phapi::AlignedBufGet(5));
  auto* c = static_cast<unsigned char*>(LM_Phapi::AlignedBufGet(8));
  // A request for 0 bytes still takes 4, and 5 bytes are rounded up to 8.
  EXPECT_EQ(b - a, 4);
  EXPECT_EQ(c - b, 8);
  // Last in, first out: freeing c and b makes the next allocation reuse b's place.
  LM_Phapi::AlignedBufFree(c);
  LM_Phapi::AlignedBufFree(b);
  EXPECT_EQ(LM_Phapi::AlignedBufGet(16), b);
  while (LM_Phapi::AlignedBufInUse() < 13) LM_Phapi::AlignedBufGet(4);
  EXPECT_HOST_ERROR(LM_Phapi::AlignedBufGet(4), 31, "too many elements allocated");
  // The refused request isn't counted. The loop after this passes null to AlignedBufFree, which
  // must still lower the count or the loop would never end.
  EXPECT_EQ(LM_Phapi::AlignedBufInUse(), 13);
  while (LM_Phapi::AlignedBufInUse() > 0) LM_Phapi::AlignedBufFree(nullptr);
  EXPECT_HOST_ERROR(LM_Phapi::AlignedBufGet(LM_Phapi::kPoolSize + 1), 31,
                    "unable to alloc 131073 bytes");
  // The pool is 131072 bytes, and when it is empty a single request may take all of it.
  EXPECT_NE(LM_Phapi::AlignedBufGet(LM_Phapi::kPoolSize), nullptr);
}

// No host is registered, so errors go to the console and the caller gets null. The expected text
// stops before the line number, so edits to the source don't break it.
TEST_F(LMPhapiTest, WithoutHostErrorsArePrintedAndThePoolRefusesSafely) {
  for (int i = 0; i < 13; ++i) ASSERT_NE(LM_Phapi::AlignedBufGet(4), nullptr);
  EXPECT_EQ(LM_Phapi::AlignedBufGet(4), nullptr);
  EXPECT_TRUE(ConsoleHas("Error at ..\\LM_Phapi line "));
  EXPECT_TRUE(ConsoleHas(": too many elements allocated\n"));
  // With no message the printed line ends after the line number.
  LM_Phapi::ExceptionThrow(39, 12, "f.cpp", nullptr);
  EXPECT_TRUE(ConsoleHas("Error at f.cpp line 12\n"));
}

TEST_F(LMPhapiTest, Post2EvtLogSplitsLinesAndChunks) {
  RegisterHost();
  theLM_Phapi.Post2EvtLog(std::string(200, 'x').c_str());
  // A line is cut into pieces of at most 85 characters: 200 = 85 + 85 + 30.
  ASSERT_EQ(host.log().size(), 3u);
  EXPECT_EQ(host.log()[0].size(), 85u);
  EXPECT_EQ(host.log()[1].size(), 85u);
  EXPECT_EQ(host.log()[2].size(), 30u);
  host.clear_log();
  // Carriage returns and empty lines leave no entry in the log.
  theLM_Phapi.Post2EvtLog("a\r\n\nb");
  EXPECT_EQ(host.log(), (std::vector<std::string>{"a", "b"}));
  host.clear_log();
  theLM_Phapi.Post2EvtLog("\n\nonly\n");
  EXPECT_EQ(host.log(), (std::vector<std::string>{"only"}));
}

TEST_F(LMPhapiTest, FcPrintfGoesToLogOnlyWhenAsked) {
  RegisterHost();
  fc_printf("trace %d\n", 7);
  EXPECT_TRUE(ConsoleHas("trace 7\n"));
  EXPECT_TRUE(host.log().empty());
  // The setting is read when the module initialises, so it takes effect only after a reset and a
  // new registration.
  LM_Phapi::ResetModuleState();
  host.set_param("Debug Messages in Eventlog", 1);
  RegisterHost();
  fc_printf("trace %d\n", 8);
  EXPECT_EQ(host.log(), (std::vector<std::string>{"trace 8"}));
}

TEST_F(LMPhapiTest, ClockKeepsCountingAcrossTheWrap) {
  ose::set_usec_clock(0xFFFFFF00u);
  // This call has to come before the wrap: a later reading of 5000 can't show by itself that the
  // clock has started over.
  const u32 before = theLM_Phapi.ClockMS();
  ose::set_usec_clock(5000);
  const u32 after = theLM_Phapi.ClockMS();
  EXPECT_EQ(before, 0xFFFFFF00u / 1000);
  // 5000 µs give 5 ms, and the wrap adds 2^32 / 1000 = 4294967 ms, rounded down.
  EXPECT_EQ(after, 5u + 4294967u);
  EXPECT_GT(after, before);
}

// Eleven callbacks, one more than are accepted; each prints its own index, so the order of the
// calls shows on the console.
void (*const kCallbacks[])() = {
    [] { ose::dbg_puts("cb0\n"); }, [] { ose::dbg_puts("cb1\n"); }, [] { ose::dbg_puts("cb2\n"); },
    [] { ose::dbg_puts("cb3\n"); }, [] { ose::dbg_puts("cb4\n"); }, [] { ose::dbg_puts("cb5\n"); },
    [] { ose::dbg_puts("cb6\n"); }, [] { ose::dbg_puts("cb7\n"); }, [] { ose::dbg_puts("cb8\n"); },
    [] { ose::dbg_puts("cb9\n"); }, [] { ose::dbg_puts("cb10\n"); },
};

TEST_F(LMPhapiTest, InitCallbacksRunInOrderAndTheEleventhIsDropped) {
  for (auto cb : kCallbacks) LM_Phapi::InitCallbackSet(cb);
  EXPECT_TRUE(ConsoleHas("LM_Phapi::InitCallbackSet: Max exceeded\n"));
  // Drops the "Max exceeded" line, because the console is compared as a whole below.
  ose::console_clear();
  RegisterHost();
  std::string expected;
  for (int i = 0; i < 10; ++i)
    expected += "LM_Phapi: InitializeCallBack_" + std::to_string(i) + "\ncb" + std::to_string(i) +
                "\n";
  EXPECT_EQ(ose::console_text(), expected);
}

TEST_F(LMPhapiTest, MallocRecords) {
  int x = 0, y = 0;
  LM_Phapi::AddMallocInfo(&x, 10, std::string(150, 'f').c_str());
  LM_Phapi::AddMallocInfo(&y, 20, "b.cpp");
  LM_Phapi::RemoveMallocInfo(&x);
  LM_Phapi::RemoveMallocInfo(&x);  // no longer listed: nothing happens
  EXPECT_EQ(LM_Phapi::MallocInfoCount(), 1);
  LM_Phapi::DumpMallocInfo();
  char expected[64];
  // The address is formatted by the same cast to unsigned long, so the text matches whatever
  // address y has.
  std::snprintf(expected, sizeof expected, "MALLOC: p=0x%lX, b.cpp line 20\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&y)));
  EXPECT_EQ(ose::console_text(), std::string("DumpMallocInfo:\n") + expected);
}

TEST_F(LMPhapiTest, MallocRecordFileNamesAreCut) {
  int x = 0;
  LM_Phapi::AddMallocInfo(&x, 1, std::string(150, 'f').c_str());
  LM_Phapi::DumpMallocInfo();
  // Of the 150 characters exactly 100 are kept; the next check rules out a 101st.
  EXPECT_TRUE(ConsoleHas(", " + std::string(100, 'f') + " line 1\n"));
  EXPECT_FALSE(ConsoleHas(std::string(101, 'f')));
}

TEST_F(LMPhapiTest, FreeWrappersInitialiseOnFirstUse) {
  // Sets the pointer directly instead of registering, so the first wrapper call has to do the
  // initialisation.
  LM_Phapi::m_flashapi_p = &host;  // known to LM_Phapi but not yet initialised
  EXPECT_FALSE(LM_Phapi::m_initialized);
  SetReg16(sim::map::kCtrl, 0x5000);
  // The DUT mask is the top four bits of the control register, so 0x5000 reads as 0x5.
  EXPECT_EQ(ActiveDUTMaskGet(), 0x5);
  EXPECT_TRUE(LM_Phapi::m_initialized);
  EXPECT_EQ(GangSktBaseAddrGet(), sim::map::kGangPort);
  host.stop_now = true;
  EXPECT_NE(SysEvtChk(), 0u);
  EXPECT_HOST_ERROR(ExcErrorMsg(32, 5, "x", "assert failed: y"), 32, "assert failed: y");
}

}  // namespace

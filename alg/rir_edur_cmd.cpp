// RirEdur: NAND command sequences, address cycles, busy waits, socket failures, block and die
// translation, resets and the switching of single sockets.
//
// The FPGA drives the four sockets in parallel: a command or data write reaches every enabled
// socket, while each socket gets its own address bytes, because the scheme may place one image
// block at a different device block in each socket.
#include <cstdint>

#include "alg/rir_edur.h"
#include "hw/lm_phapi.h"

using DEV_OP_E = AlgorithmTypes::DEV_OP_E;

namespace {

// The address cycles of one access: per cycle, the byte of each socket.
struct AddressCycles {
  u16 bytes[5][RirEdur::kSockets] = {};
  int count = 0;
};

// Column bytes and row bytes of an address style: styles 0 and 1 one column byte, the others
// two; styles 0, 2 and 4 two row bytes, the others three.
int ColumnCycles(u32 style) { return style <= 1 ? 1 : 2; }
int RowCycles(u32 style) { return (style == 0 || style == 2 || style == 4) ? 2 : 3; }

AddressCycles BuildAddress(const RirEdur& r, const u32* socketBlocks, u32 page, u32 column,
                           bool rowOnly) {
  AddressCycles c;
  const int columns = rowOnly ? 0 : ColumnCycles(r.m_AleStyle);
  const int rows = RowCycles(r.m_AleStyle);
  for (int s = 0; s < RirEdur::kSockets; ++s) {
    const u32 row = socketBlocks[s] * r.m_PagesPerBlock + page;
    int k = 0;
    for (int i = 0; i < columns; ++i) c.bytes[k++][s] = static_cast<u8>(column >> (8 * i));
    for (int i = 0; i < rows; ++i) c.bytes[k++][s] = static_cast<u8>(row >> (8 * i));
    c.count = k;
  }
  return c;
}

// The per-socket data registers GetDutsValue reads, looked up once for the module.
struct DutRegisters {
  bool valid = false;
  hw::RegPtr<u16> reg[RirEdur::kSockets];
};

DutRegisters& DutRegs() {
  static DutRegisters regs;
  return regs;
}

u32 HostSocketOf(int socket) {
  return RirEdur::GetSocketEnumFromWord(
      static_cast<u16>(BadBlockMgr::SocketNumChange(static_cast<u32>(socket) + 1)));
}

}  // namespace

void rir_edur_module::ResetCmdModuleState() { DutRegs() = DutRegisters{}; }

// ---- bus helpers
// ----------------------------------------------------------------------------------

void RirEdur::SendCommand(u8 cmd) { m_nand_api_p->CommandWrite(cmd); }

void RirEdur::ChipEnable(bool low) { m_nand_api_p->PinSet(m_pinCE, low ? 0 : 1); }

void RirEdur::PulseChipEnable() {
  ChipEnable(false);
  ChipEnable(true);
}

void RirEdur::LoopWait(u32 iterations) { hw::spin(iterations); }

void RirEdur::SendAddress(const u32* socketBlocks, u32 page, u32 column, bool rowOnly) {
  const AddressCycles c = BuildAddress(*this, socketBlocks, page, column, rowOnly);
  NANDHardwareAPI& bus = *m_nand_api_p;
  for (int k = 0; k < c.count; ++k) {
    if (!(OptionWord2() & rir_opt::kW2DirectAddress)) {
      bus.AddrWriteSet(c.bytes[k]);
      continue;
    }
    // The cycle goes straight through the per-socket registers, uninterrupted between loading
    // them and the strobe.
    [[maybe_unused]] hw::IrqGuard noIrq;
    for (int s = 0; s < kSockets; ++s) *m_pSocketDataReg[s] = c.bytes[k][s];
    const u16 strobe = *bus.m_strobe_p;
    *bus.m_strobe_p = 0xFFFF;
    bus.SetALE(true);
    *bus.m_gang_port = 0;
    bus.SetALE(false);
    *bus.m_strobe_p = strobe;
    for (int s = 0; s < kSockets; ++s) *m_pSocketDataReg[s] = 0;
  }
}

// Returns 0 when the page is ready for data output, else the step that failed: 1 the address
// phase, 2 the wait for ready (large page), 3 the small-page address phase with its wait.
int RirEdur::PageReadSetup(u32 block, u32* dieBlocks, u32 page, bool maskIrq) {
  if (!LargePage())
    return BlkAddSet(CMD_READ, true, block, dieBlocks, page, m_read_timeout, false) ? 3 : 0;
  int addressFailed;
  if (maskIrq) {
    [[maybe_unused]] hw::IrqGuard noIrq;
    addressFailed = BlkAddSet(CMD_READ, false, block, dieBlocks, page, m_read_timeout, false);
  } else {
    addressFailed = BlkAddSet(CMD_READ, false, block, dieBlocks, page, m_read_timeout, false);
  }
  if (addressFailed) return 1;
  SendCommand(CMD_READ_CONFIRM);
  if (BusyWait(static_cast<int>(m_read_timeout), AlgorithmTypes::DEV_OP_MISC,
               static_cast<int>(DeviceAddrCompute(block, page)), true))
    return 2;
  SendCommand(CMD_READ);
  if (OptionWord2() & rir_opt::kW2RepeatReadConfirm) {
    SendCommand(CMD_READ);
    SendCommand(CMD_READ_CONFIRM);
  }
  LoopWait(10);
  return 0;
}

// ---- waits and socket failures ------------------------------------------------------------------

u16 RirEdur::PollStatus(u16 expected, u16 mask, s32 polls) {
  if (polls <= 0) return 0;
  NANDHardwareAPI& bus = *m_nand_api_p;
  bus.CompareValueSet(expected);
  bus.CompareMaskSet(mask);
  m_CompareMask = mask;
  SendCommand(CMD_STATUS);
  u16 mismatch = 0;
  for (s32 i = 0; i < polls; ++i) {
    mismatch = bus.DataCompareRead();
    if (mismatch == 0) return 0;
    if (OptionWord4() & rir_opt::kW4RepeatStatus) SendCommand(CMD_STATUS);
    LoopWait(10);
  }
  return mismatch;
}

int RirEdur::BusyWait(int polls, DEV_OP_E op, int address, bool report) {
  if (polls <= 0) return 0;
  const u16 mismatch = PollStatus(m_ReadyBit, static_cast<u16>(~m_ReadyBit), polls);
  if (mismatch == 0) return 0;
  // A time-out without report counts as ready: the callers that pass report false (the fills
  // of bad blocks) expect nothing of the device.
  if (!report) return 0;
  return MisCompare(op, static_cast<u8>(mismatch & 0xFF), static_cast<u32>(address), 0) ? 0 : 1;
}

u8 RirEdur::ReportableSockets(u16 sockets) {
  return static_cast<u8>(sockets & ActiveDUTMaskGet() & 0x0Fu);
}

u8 RirEdur::MisCompare(DEV_OP_E op, u8 sockets, u32 address, u16 expected) {
  // While the algorithm itself has switched sockets off, the operation always goes on, so that
  // every caller brings those sockets back before it ends.
  if (sockets == 0) return m_DisabledSockets ? 1 : 0;
  // A failure of sockets that are not in use only (a time-out bit, an engine answering 0xFF)
  // names nobody: the operation goes on.
  sockets = ReportableSockets(sockets);
  if (sockets == 0) return 1;
  theLM_Phapi.SocketFailStatusSet(op, sockets, u64{address});
  const u8 answer = Host()->SocketFail(op, sockets, address, expected) ? 1 : 0;
  return m_DisabledSockets ? 1 : answer;
}

// ---- address phases
// -------------------------------------------------------------------------------

int RirEdur::BlkAddSet(u8 command, bool wait, u32 block, u32* socketBlocks, u32 page, u32 polls,
                       bool rowOnly) {
  const int address = static_cast<int>(DeviceAddrCompute(block, page));
  if (BusyWait(static_cast<int>(polls), AlgorithmTypes::DEV_OP_MISC, address, true)) return 1;
  const bool resetFirst =
      (m_bResetBeforeProgram && command == CMD_PROGRAM) ||
      (m_bResetBeforeRead && (command == CMD_READ || command == CMD_READ_CONFIRM));
  if (resetFirst) {
    PulseChipEnable();
    SendCommand(CMD_RESET);
    if (BusyWait(static_cast<int>(m_ResetTimeout), AlgorithmTypes::DEV_OP_MISC, 0, true)) return 1;
  }
  SendCommand(command);
  if (OptionWord2() & rir_opt::kW2PulseAfterCommand) PulseChipEnable();
  SendAddress(socketBlocks, page, 0, rowOnly);
  if (!wait) return 0;
  if (BusyWait(static_cast<int>(polls), AlgorithmTypes::DEV_OP_MISC, address, true)) return 1;
  // Back from status output to the data of the command.
  SendCommand(command);
  return 0;
}

int RirEdur::BlkAddSet(u8 command, bool wait, u32 block, u32 page, u32 polls, bool rowOnly) {
  u32 schemeBlocks[kSockets] = {block, block, block, block};
  u32 dieBlocks[kSockets] = {};
  BlockNumTranslate(block, schemeBlocks, dieBlocks, nullptr);
  return BlkAddSet(command, wait, block, dieBlocks, page, polls, rowOnly);
}

void RirEdur::GenerateDevAddr(const u32* socketBlocks, u32 page, u32* record) {
  if (m_AleStyle > 7) return;
  u32 rows[3] = {};
  for (int s = 0; s < kSockets; ++s) {
    const u32 row = socketBlocks[s] * m_PagesPerBlock + page;
    for (int i = 0; i < 3; ++i) rows[i] |= ((row >> (8 * i)) & 0xFFu) << (8 * s);
  }
  const int first = m_AleStyle <= 1 ? 1 : 2;
  for (int k = 0; k < 5; ++k) record[k] = 0;
  for (int i = 0; i < 3; ++i) record[first + i] = rows[i];
}

// ---- block and die translation ----------------------------------------------------------------

int RirEdur::BlockNumTranslate(u32 block, u32* schemeBlocks, u32* dieBlocks, u32* dieIndex) {
  const bool inRange =
      block < m_bb_mgr_p->NumBlocksProgGet() || block < m_bb_mgr_p->NumBlocksReadGet();
  u32 values[kSockets];
  for (int s = 0; s < kSockets; ++s) {
    values[s] = (schemeBlocks == nullptr || inRange) ? block : schemeBlocks[s];
    dieBlocks[s] = values[s];
    if (schemeBlocks) schemeBlocks[s] = values[s];
    if (dieIndex) dieIndex[s] = 0;
  }
  if (schemeBlocks && inRange) m_bb_mgr_p->BlockNumTranslate(block, values);
  const u32 dies = m_pDieInfo ? Dies() : 0;
  for (int s = 0; s < kSockets; ++s) {
    if (schemeBlocks) schemeBlocks[s] = values[s];
    for (u32 j = 0; j < dies; ++j) {
      if (values[s] < DieFirstBlock(j) || values[s] > DieLastBlock(j)) continue;
      if (dieIndex) dieIndex[s] = j;
      dieBlocks[s] = values[s] - ((OptionWord4() & rir_opt::kW4DieRelative) ? DieFirstBlock(j) : 0);
      break;
    }
  }
  return 1;
}

bool RirEdur::CheckDieExist(u32 die, u32* dieIndex) {
  if (Dies() == 1 || dieIndex == nullptr) return true;
  for (int s = 0; s < kSockets; ++s)
    if (dieIndex[s] == die) return true;
  return false;
}

bool RirEdur::SwitchToDie(u32 die, u32* dieIndex) {
  if (Dies() == 1) return true;
  if (die >= Dies()) return false;
  ChipEnable(false);
  u32 sockets = kAllSockets;
  if (dieIndex) {
    sockets = 0;
    for (int s = 0; s < kSockets; ++s)
      if (dieIndex[s] == die) sockets |= 1u << s;
  }
  if (!SetDutsState(sockets)) return false;
  m_pinCE = m_pDieInfo[die].word[1];
  ChipEnable(true);
  m_dev_parms_p->device_id = static_cast<u16>(m_pDieInfo[die].word[0]);
  return true;
}

// ---- resets
// ---------------------------------------------------------------------------------------

int RirEdur::ResetDie() {
  PulseChipEnable();
  SendCommand(CMD_RESET);
  if (BusyWait(static_cast<int>(m_ResetTimeout), AlgorithmTypes::DEV_OP_MISC, 0, true)) return 1;
  u32 firstBlocks[kSockets] = {};
  const int failed = BlkAddSet(CMD_READ, true, 0, firstBlocks, 0, m_read_timeout, false);
  ChipEnable(false);
  return failed ? 1 : 0;
}

int RirEdur::ResetDevice() {
  int failed = 0;
  for (u32 die = 0; die < Dies(); ++die) {
    SwitchToDie(die, nullptr);
    if (ResetDie()) {
      failed = 1;
      break;
    }
  }
  SwitchToDie(0, nullptr);
  ChipEnable(false);
  return failed;
}

// ---- sockets
// ----------------------------------------------------------------------------------------

bool RirEdur::SetDutsState(u32 socketsOn) {
  socketsOn &= ~m_UnplacedSockets;
  if (OptionWord3() & rir_opt::kW3DataBeforeSocketChange) *m_nand_api_p->m_gang_port = 0xFF;
  FlashProgAPI* host = Host();
  const u32 active = ActiveDUTMaskGet();
  for (int s = 0; s < kSockets; ++s) {
    const u32 bit = 1u << s;
    if (!(socketsOn & bit) && (active & bit)) {
      host->SocketStateSet(4, HostSocketOf(s));
      m_DisabledSockets |= bit;
      if (m_bDefaultPins) PulseChipEnable();
    } else if ((socketsOn & bit) && !(active & bit) && (m_DisabledSockets & bit)) {
      host->SocketStateSet(1, HostSocketOf(s));
      m_DisabledSockets &= ~bit;
      if (m_bDefaultPins) ChipEnable(true);
    }
  }
  return (ActiveDUTMaskGet() & 0xFu) != 0;
}

void RirEdur::DisableAllDutsExcept(int keep, bool* switched) {
  FlashProgAPI* host = Host();
  for (int s = 0; s < kSockets; ++s) {
    switched[s] = false;
    if (s == keep || host->SocketStateGet(HostSocketOf(s)) != 1) continue;
    host->SocketStateSet(4, HostSocketOf(s));
    switched[s] = true;
  }
}

void RirEdur::EnableDutsExcept(int skip, bool* switched) {
  FlashProgAPI* host = Host();
  for (int s = 0; s < kSockets; ++s)
    if (s != skip && switched[s]) host->SocketStateSet(1, HostSocketOf(s));
}

void RirEdur::GetDutsValue(u16* values) {
  DutRegisters& regs = DutRegs();
  if (!regs.valid) {
    for (u32 s = 0; s < kSockets; ++s) regs.reg[s] = hw::RegPtr<u16>(Host()->HwAddressGet(13 + s));
    regs.valid = true;
  }
  for (int s = 0; s < kSockets; ++s) values[s] = *regs.reg[s];
}

void RirEdur::_FLUSH_CACHE(u32 address, u32 length) {
  const u32 upper = hw::mfpvr() >> 16;
  const u32 line = (upper == 0x50 || upper == 0x20) ? 16 : 32;
  const u32 first = address & ~(line - 1);
  const u64 end = u64{address} + length;
  for (u64 a = first; a < end; a += line)
    hw::flush_cache(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(a)), line);
}

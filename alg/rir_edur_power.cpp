// RirEdur: power-up, power-down and identification.
//
// Power-up applies the supplies, resets every die of every socket, identifies the devices many
// times over, scans them for bad blocks and hands the result to the scheme. Power-down scans
// again, reports sockets whose bad-block picture changed during the cycle, and removes power.
#include <cstring>
#include <string>

#include "alg/rir_edur.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"
#include "platform/ose/ose.h"

using hostif::Format;

namespace {

// What a power-up that stopped after the supplies came on returns.
constexpr int kPowerUpFailed = 1;

constexpr u32 kPinPowerSequence = 12;
constexpr u32 kPin179 = 179;
constexpr const char* kIdLoopPrefix = "RirEdur::IDCheckLoop(): failed on socket(s): ";

bool NoPin179Adapter(u32 adapter) {
  for (u32 a : RirEdur::kNoPin179Adapters)
    if (a == adapter) return true;
  return false;
}

}  // namespace

void RirEdur::InitAPIParams(NAND_API_PARMS* p) {
  *p = NAND_API_PARMS{};
  p->PageSize = m_PageMainSize + m_PageSpareSize;
  switch (m_AleStyle) {
    case 0:
      p->NumAddrBytes = 3;
      break;
    case 1:
    case 2:
    case 4:
      p->NumAddrBytes = 4;
      break;
    case 3:
    case 5:
    case 6:
    case 7:
      p->NumAddrBytes = 5;
      break;
    default:
      Fail(552, __LINE__, "m_AleStyle invalid");
  }
  p->DataWidth = m_DataWidth;
  p->WaitStates = m_ApiOption;
  p->TwoByteReadCmd = (OptionWord2() & rir_opt::kW2LargePage) ? 1 : 0;
  p->uSdelayBusyPoll = m_uSdelayBusyPoll;
}

// ---- power-up -----------------------------------------------------------------------------------

void RirEdur::SetUpSequencerAndPins() {
  if (m_nand_api_p->SpeedUpInstalled()) {
    NAND_API_PARMS p;
    InitAPIParams(&p);
    m_nand_api_p->SetFPGADefaults();
    m_nand_api_p->SM_InitNandParameters(&p);
  }
  m_nand_api_p->InitPins(m_pinCE, m_pinCtl1, m_pinCtl2, m_pinCtl3, m_pinCtl4);
}

int RirEdur::PowerUp() {
  fc_printf("RirEdur::PowerUp()\n");
  SetUpPrePowerUp();
  FlashProgAPI* host = Host();
  if (OptionWord4() & rir_opt::kW4VihFirst) {
    host->VihSet(m_dev_parms_p->voltage_vih, 0);
    host->VccSet(m_dev_parms_p->voltage_vcc, 0);
  } else {
    host->VccSet(m_dev_parms_p->voltage_vcc, 0);
    host->VihSet(m_dev_parms_p->voltage_vih, 0);
  }
  host->VppSet(m_dev_parms_p->voltage_vpp, 1);
  const int result = SetUpPostPowerUp();
  m_SbStreamPos = ~u64{0};
  return result;
}

int RirEdur::SetUpPrePowerUp() {
  fc_printf("RirEdur::SetUpPrePowerUp\n");
  m_FirstCall = 0xFF;
  m_DisabledSockets = 0;
  for (int s = 0; s < kSockets; ++s) {
    m_pdwErrorBitsAllowLeftInBlock[s] = 0xFFFFFFFFu;
    m_pErrorBitsAllowLeftPerChip[s] = m_ChipErrorBitsAllowed;
  }
  std::memset(m_BitErrorCount, 0, sizeof m_BitErrorCount);
  if (m_PrimaryBadBlockInfo_p) std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
  if (m_SecondaryBadBlockInfo_p) std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);

  SetUpSequencerAndPins();

  FlashProgAPI* host = Host();
  if (host->PinUsable(m_pinSE)) host->HostPinSet(m_pinSE, 0, 0, 0);
  host->HostPinSet(kPinPowerSequence, 0, 0, 0);
  if (!NoPin179Adapter(m_dev_parms_p->adapter)) host->HostPinSet(kPin179, 0, 0, 0);
  ChipEnable(false);
  return 0;
}

int RirEdur::SetUpPostPowerUp() {
  fc_printf("RirEdur::SetUpPostPowerUp\n");
  LoopWait(10000);
  SwitchToDie(0, nullptr);

  FlashProgAPI* host = Host();
  host->HostPinSet(kPinPowerSequence, 1, 0, 0);
  if (!NoPin179Adapter(m_dev_parms_p->adapter)) host->HostPinSet(kPin179, 0, 0, 0);
  ChipEnable(false);
  host->PowerNotice(1);
  ose::delay(10);

  auto failed = [host](const char* what, int line) {
    host->LogWrite(Format(what, line, kRirEdurFile).c_str());
    return kPowerUpFailed;
  };
  if (ResetDevice()) return failed("Unknown error calling ResetDie, line %d, File %s\n", __LINE__);

  // Sockets that fail the identification are reported on the way; the scan goes on without
  // them.
  if (!m_bNoSafetyIDCheck) IDCheckLoop(256);

  m_bb_mgr_p->ResetVariantBeforeBBScan();
  if (BadBlockMemUpdate(m_PrimaryBadBlockInfo_p))
    return failed("Unknown error calling BadBlockMemUpdate, line %d, File %s\n", __LINE__);

  m_MarkBadResult = m_bb_mgr_p->GetBlocksToMarkBad(m_pMarkBadCount, m_pMarkBadList, m_pMarkPageBuf,
                                                   &m_MarkPageCount);
  if (m_MarkBadResult != 2) {
    if (m_pInitialBadBlocks) Fail(553, __LINE__, "Memory Leak Detected");
    m_pInitialBadBlocks = new u8[m_DevBlocks];
    std::memcpy(m_pInitialBadBlocks, m_PrimaryBadBlockInfo_p, m_DevBlocks);
    AddNewBadBlocksToTable(m_PrimaryBadBlockInfo_p);
  }

  // The scheme gets the bad blocks in ascending order.
  m_bb_mgr_p->NewDevicesNotify();
  for (u32 b = 0; b < m_DevBlocks; ++b) {
    const u8 info = m_PrimaryBadBlockInfo_p[b];
    if (info && m_bb_mgr_p->ReportBadBlock(info, b))
      Fail(553, __LINE__, "Unknown error calling ReportBadBlock");
  }
  m_bb_mgr_p->ReportBackBadBlock(m_PrimaryBadBlockInfo_p);
  m_bb_mgr_p->PostBadBlockInfo();

  if (m_bb_mgr_p->BadBlocksReadNotify())
    return failed("unexpected number or position of bad blocks see eventlog, line %d, File %s\n",
                  __LINE__);
  if (ResetDevice()) return failed("Unknown error calling ResetDie, line %d, File %s\n", __LINE__);
  PreProgVeriBlocksFlagRestore();
  return 0;
}

// ---- power-down ---------------------------------------------------------------------------------

int RirEdur::PowerDown() {
  fc_printf("RirEdur::PowerDown()\n");
  FlashProgAPI* host = Host();
  u32 debugToLog = 0;
  if (host->ParamValueGet("Debug Messages in Eventlog", &debugToLog) && debugToLog) {
    for (int s = 0; s < kSockets; ++s)
      host->LogWrite(Format("BitErrors Skt%d-> 1:%03d 2:%03d 3:%03d 4:%03d\n", 4 - s,
                            m_BitErrorCount[0][s], m_BitErrorCount[1][s], m_BitErrorCount[2][s],
                            m_BitErrorCount[3][s])
                         .c_str());
  }

  SwitchToDie(0, nullptr);
  ResetDevice();

  // A second scan: a socket whose bad blocks changed during the cycle fails.
  u32 changed = 0;
  if (m_bCheckBBInImage && !host->AbortCheck() &&
      BadBlockMemUpdate(m_SecondaryBadBlockInfo_p) == 0) {
    if (m_MarkBadResult != 2 && (m_MarkBadResult == 1 || m_bReadRun))
      AddNewBadBlocksToTable(m_SecondaryBadBlockInfo_p);
    m_bReadRun = false;
    const u32 active = ActiveDUTMaskGet() & 0xFu;
    for (u32 b = 0; b < m_DevBlocks; ++b) {
      const u8 was = m_PrimaryBadBlockInfo_p[b];
      const u8 now = m_SecondaryBadBlockInfo_p[b];
      const u32 diff = (was ^ now) & active;
      if (!diff) continue;
      host->LogWrite(
          Format("Inconsistent Bad Block Info: Block %d was 0x%X, now it's 0x%X\n", b, was, now)
              .c_str());
      changed |= diff;
    }
  }
  if (changed) MisCompare(AlgorithmTypes::DEV_OP_MISC, static_cast<u8>(changed), 0, 0);

  std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
  std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);
  delete[] m_pInitialBadBlocks;
  m_pInitialBadBlocks = nullptr;
  std::memset(m_pMarkPageBuf, 0xFF, m_PageBytes);
  m_bb_mgr_p->CleanUpGetBlocksToMarkBad(m_pMarkBadCount, m_pMarkBadList);

  ChipEnable(false);
  host->HostPinSet(kPinPowerSequence, 0, 0, 0);
  LoopWait(1000);
  host->PowerNotice(0);
  host->VccSet(0, 0);
  host->VppSet(0, 0);
  host->VihSet(0, 1);
  if (m_nand_api_p->SpeedUpInstalled()) m_nand_api_p->ZV_Reset();
  return 0;
}

// ---- identification -----------------------------------------------------------------------------

int RirEdur::IDCheck() {
  fc_printf("RirEdur::IDCheck()\n");
  SwitchToDie(0, nullptr);
  for (u32 die = 0; die < Dies(); ++die) {
    SwitchToDie(die, nullptr);
    if (!IDCheckNoDieSwitch(nullptr)) return false;
  }
  return ResetDevice() == 0;
}

bool RirEdur::IDCheckNoDieSwitch(const char* prefix) {
  NANDHardwareAPI& bus = *m_nand_api_p;
  // The ID command: 0x90 and one address cycle 0x00 on every socket.
  auto readIdCommand = [&] {
    static constexpr u16 kZero[kSockets] = {};
    SendCommand(CMD_READ_ID);
    bus.AddrWriteSet(kZero);
  };
  ChipEnable(true);
  const u16 manufacturer = m_dev_parms_p->manufacturer_id;
  if (OptionWord4() & rir_opt::kW4RepeatStatus) {
    readIdCommand();
    bus.CompareValueSet(manufacturer);
  }
  readIdCommand();
  bus.CompareValueSet(manufacturer);
  const bool manufacturerMask = (OptionWord2() & rir_opt::kW2IdMaskManufacturer) != 0;
  bus.CompareMaskSet(manufacturerMask ? 0xFF00 : m_DefaultMarkMask);

  bool ok = true;
  u16 mismatching = 0;
  const u16 first = bus.DataCompareRead() & 0xFFu;
  if (first) {
    mismatching |= first;
    if (!MisCompare(AlgorithmTypes::DEV_OP_ID_CHECK, static_cast<u8>(first), 0, manufacturer))
      ok = false;
  }
  if (ok) {
    const u16 device = m_dev_parms_p->device_id;
    bus.CompareValueSet(device);
    const u16 second = bus.DataCompareRead() & 0xFFu;
    if (second) {
      mismatching |= second;
      if (!MisCompare(AlgorithmTypes::DEV_OP_ID_CHECK, static_cast<u8>(second), 1, device))
        ok = false;
    }
  }
  if (!prefix && ok) {
    for (u32 i = 0; i < m_ExtraIDCount && i < 10; ++i) {
      bus.CompareValueSet(m_ExtraID[i]);
      const u16 extra = bus.DataCompareRead() & 0xFFu;
      if (extra && !MisCompare(AlgorithmTypes::DEV_OP_ID_CHECK, static_cast<u8>(extra), 0xED00 + i,
                               m_ExtraID[i])) {
        ok = false;
        break;
      }
    }
  }
  if (prefix && mismatching) {
    std::string line = prefix;
    for (int s = kSockets - 1; s >= 0; --s)
      if (mismatching & (1u << s)) line += Format("%d, ", 4 - s);
    Host()->LogWrite(line.c_str());
  }
  if (manufacturerMask) bus.CompareMaskSet(m_DefaultMarkMask);
  return ok;
}

bool RirEdur::IDCheckLoop(int count) {
  SwitchToDie(0, nullptr);
  m_nand_api_p->CompareMaskSet(m_DefaultMarkMask);
  bool ok = true;
  for (u32 die = 0; die < Dies() && ok; ++die) {
    SwitchToDie(die, nullptr);
    for (int n = 0; n < count && ok; ++n) {
      ok = IDCheckNoDieSwitch(kIdLoopPrefix);
      if (OptionWord3() & rir_opt::kW3ResetAfterId) {
        if (ResetDie()) ok = false;
      }
      ChipEnable(false);
    }
  }
  ChipEnable(false);
  return ok && ResetDevice() == 0;
}

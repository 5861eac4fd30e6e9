// RirEdur: erase.
//
// Two walks use the one-block sequence EraseBlock: the whole device by physical block, leaving
// each block alone in the sockets where it is bad, or the scheme's logical blocks, erasing in
// each socket the device block the scheme maps it to.
#include <algorithm>

#include "alg/rir_edur.h"
#include "alg/rir_edur_page_io.h"
#include "hw/lm_phapi.h"

namespace {

constexpr int kErasePassed = 0;
constexpr int kEraseStopped = 1;
constexpr int kEraseFailed = 10;

// Host socket number of socket s (4 - s).
u32 HostSocket(int s) {
  return RirEdur::GetSocketEnumFromWord(
      static_cast<u16>(BadBlockMgr::SocketNumChange(static_cast<u32>(s) + 1)));
}

}  // namespace

int RirEdur::Erase() {
  SwitchToDie(0, nullptr);
  if (!(OptionWord4() & rir_opt::kW4SchemeErase) && !m_bb_mgr_p->NeedBBMStyleErase())
    return EraseFullDevice();
  return EraseUsingBBM();
}

int RirEdur::EraseFullDevice() {
  fc_printf("RirEdur::EraseFullDevice()\n");
  FlashProgAPI* host = Host();
  const u32 limit = m_bb_mgr_p->NumBlocksProgGet();
  ChipEnable(false);
  int result = kErasePassed;
  for (u32 die = 0; die < Dies() && result == kErasePassed; ++die) {
    SwitchToDie(die, nullptr);
    const u32 end = static_cast<u32>(std::min<u64>(u64{DieLastBlock(die)} + 1, m_DevBlocks));
    for (u32 b = DieFirstBlock(die); b < end && result == kErasePassed; ++b) {
      if (b < limit && !host->BlockSelected(0, static_cast<u32>(b + m_SectorOffset))) continue;
      if (host->AbortCheck()) {
        result = kEraseStopped;
        break;
      }
      // A bad block stays untouched in the sockets where it is bad.
      bool off[kSockets] = {};
      if (m_BBHandlingType != 0) {
        for (int s = 0; s < kSockets; ++s) {
          if (!IsBlockBad(static_cast<u32>(s), b) || host->SocketStateGet(HostSocket(s)) != 1)
            continue;
          host->SocketStateSet(4, HostSocket(s));
          off[s] = true;
        }
      }
      u32 dieBlocks[kSockets] = {};
      u32 schemeBlocks[kSockets] = {b, b, b, b};
      BlockNumTranslate(b, nullptr, dieBlocks, nullptr);
      // A failure the host asked to stop on ends the erase as failed, whether or not a socket
      // sat this block out.
      if (EraseBlock(b, dieBlocks, schemeBlocks) != 0) result = kEraseFailed;
      for (int s = 0; s < kSockets; ++s)
        if (off[s]) host->SocketStateSet(1, HostSocket(s));
    }
  }
  if ((OptionWord3() & rir_opt::kW3OneResetAfterErase) && ResetDevice()) result = kEraseFailed;
  SwitchToDie(0, nullptr);
  return result;
}

int RirEdur::EraseUsingBBM() {
  fc_printf("RirEdur::EraseUsingBBM()\n");
  FlashProgAPI* host = Host();
  const u32 count = m_bb_mgr_p->NumBlocksProgGet();
  ChipEnable(true);
  int result = kErasePassed;
  for (u32 i = 0; i < count && result == kErasePassed; ++i) {
    if (!host->BlockSelected(0, static_cast<u32>(i + m_SectorOffset))) continue;
    if (host->AbortCheck()) {
      result = kEraseStopped;
      break;
    }
    u32 schemeBlocks[kSockets] = {i, i, i, i};
    u32 dieBlocks[kSockets] = {};
    u32 dieIndex[kSockets] = {};
    BlockNumTranslate(i, schemeBlocks, dieBlocks, dieIndex);
    const rir_edur_pages::UnplacedSockets unplaced(*this, i, schemeBlocks);
    if (unplaced.AllOut()) continue;
    for (u32 die = 0; die < Dies(); ++die) {
      if (!CheckDieExist(die, dieIndex) || !SwitchToDie(die, dieIndex)) continue;
      if (EraseBlock(i, dieBlocks, schemeBlocks) != 0) {
        result = kEraseFailed;
        break;
      }
    }
  }
  if ((OptionWord3() & rir_opt::kW3OneResetAfterErase) && ResetDevice()) result = kEraseFailed;
  return result;
}

int RirEdur::EraseBlock(u32 block, u32* dieBlocks, u32* schemeBlocks) {
  (void)schemeBlocks;
  NANDHardwareAPI& bus = *m_nand_api_p;
  const u32 polls = m_dev_parms_p->erase_timeout;
  PulseChipEnable();
  if (BlkAddSet(CMD_ERASE, false, block, dieBlocks, 0, m_read_timeout, true)) return kEraseFailed;
  SendCommand(CMD_ERASE_CONFIRM);
  LoopWait(10);
  SendCommand(CMD_STATUS);

  // Every socket must show ready, not write-protected and not failed.
  const u16 expected = static_cast<u16>(m_ReadyBit | 0x80);
  bus.CompareValueSet(expected);
  bus.CompareMaskSet(static_cast<u16>(~(m_ReadyBit | 0x80 | 0x01)));
  u32 left = polls;
  for (u16 mismatch = bus.DataCompareRead(); mismatch != 0; mismatch = bus.DataCompareRead()) {
    LoopWait(100);
    if (left > 1) {
      --left;
      continue;
    }
    fc_printf(
        "RirEdur::EraseBlock(): Erase fail on logblock = #%d, die blocks num: DUT1=#%d, "
        "DUT2=#%d, DUT3=#%d, DUT4=#%d\n",
        block, dieBlocks[0], dieBlocks[1], dieBlocks[2], dieBlocks[3]);
    if (!MisCompare(AlgorithmTypes::DEV_OP_ERASE, static_cast<u8>(mismatch & 0xFF), block << 12,
                    expected))
      return kEraseFailed;
    break;
  }
  if (OptionWord3() & rir_opt::kW3OneResetAfterErase) return kErasePassed;
  return ResetDie() ? kEraseFailed : kErasePassed;
}

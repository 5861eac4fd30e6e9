// RirEdur: blank check and read.
//
// The blank check proves that every word of the selected blocks reads all ones in every socket,
// on the standard path (the processor compares whole pages through the bus object) or on the
// speed-up engine (a page of 0xFF in block RAM compared against each device page). The read
// copies the device contents of the image range into the host's read-back window, page by page,
// wherever the scheme puts them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "alg/rir_edur.h"
#include "alg/rir_edur_page_io.h"
#include "hostif/host_mem.h"
#include "hw/lm_phapi.h"

using hostif::HostArray;

namespace {

constexpr int kBlankPassed = 0;
constexpr int kBlankStopped = 1;
constexpr int kNotBlank = 3;
constexpr int kBlankResetFailed = 12;
constexpr int kReadFailed = 12;

// The sockets a scheme that keeps data in some blocks (BBMDisturbBlankCheck) wants checked: page
// 0 of each block is asked for through a one-block image in host memory, and only the sockets the
// scheme gives a page for stay on.
class BlankCheckSockets {
 public:
  explicit BlankCheckSockets(RirEdur& r) : r_(r) {
    if (!r.m_bb_mgr_p->BBMDisturbBlankCheck()) return;
    if (!buf_.Alloc(r.Host(), 2 * r.m_PageBytes)) r.Fail(553, __LINE__, "No Enough Memory!");
    buf_.FillBytes(0xFF);
    info_.SetWindow(buf_.get(), buf_.size());
    info_.blockCount = 1;
  }
  BlankCheckSockets(const BlankCheckSockets&) = delete;
  BlankCheckSockets& operator=(const BlankCheckSockets&) = delete;

  // False when block b is to be left out; otherwise the sockets to check are on.
  bool Select(u32 b) {
    if (!buf_) return true;
    info_.firstBlock = b;
    info_.SetImageOffset(u64{b} * r_.m_PagesPerBlock * r_.m_PageBytes);
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
    u8* data[RirEdur::kSockets] = {};
    r_.m_bb_mgr_p->PageDataGet(b, 0, mode, data, info_);
    const u32 sockets = r_.CheckDutlife(mode, data) & 0x0F;
    if (sockets == 0x0F) return true;
    if (sockets == 0) return false;
    if (!r_.SetDutsState(sockets)) {
      r_.SetDutsState(RirEdur::kAllSockets);
      return false;
    }
    return true;
  }
  // After a block: every socket on again.
  void Restore() {
    if (buf_) r_.SetDutsState(RirEdur::kAllSockets);
  }

 private:
  RirEdur& r_;
  HostArray<u8> buf_;
  ImagePageInfo info_;
};

// Compares the page whose read set-up has been done with all ones: the whole page at once, and
// only when that finds a socket that differs, the page once more word by word so that every
// non-blank word is reported at its own address, ((block << 12) | page) + word index.
int CompareBlankPage(RirEdur& r, u32 b, u32* dieBlocks, u32 k, const std::vector<u8>& ones) {
  NANDHardwareAPI& bus = *r.m_nand_api_p;
  auto setCompare = [&] {
    bus.CompareMaskSet(r.m_DefaultMarkMask);
    bus.CompareValueSet(0xFFFF);
  };
  setCompare();
  const u16 sockets =
      r.m_DataWidth == 16
          ? bus.DataCompareBuff16(reinterpret_cast<const u16*>(ones.data()), r.m_PageSize)
          : bus.DataCompareBuff8(ones.data(), r.m_PageSize);
  if (sockets == 0) return kBlankPassed;

  if (r.PageReadSetup(b, dieBlocks, k)) return kNotBlank;
  setCompare();
  const u32 address = RirEdur::DeviceAddrCompute(b, k);
  bool found = false;
  for (u32 w = 0; w < r.m_PageSize; ++w) {
    const u16 mismatch = bus.DataCompareRead();
    if (!mismatch) continue;
    found = true;
    if (!r.MisCompare(AlgorithmTypes::DEV_OP_BLANK_CHECK, static_cast<u8>(mismatch & 0xFF),
                      address + w, 0xFFFF))
      return kNotBlank;
  }
  // A word that read non-blank once and blank the second time is still a failure.
  if (!found && !r.MisCompare(AlgorithmTypes::DEV_OP_BLANK_CHECK, static_cast<u8>(sockets & 0xFF),
                              address, 0xFFFF))
    return kNotBlank;
  return kBlankPassed;
}

// The block walk of both blank checks: every block below the scheme's program range that the
// host selected (asked about as block + `sectorOffset`), with the sockets the scheme wants on,
// and per die in use checkDie(block, dieBlocks), until a result is not 0.
template <class F>
int WalkBlankCheckBlocks(RirEdur& r, BlankCheckSockets& sockets, u64 sectorOffset, F&& checkDie) {
  FlashProgAPI* host = r.Host();
  const u32 count = r.m_bb_mgr_p->NumBlocksProgGet();
  int result = kBlankPassed;
  for (u32 b = 0; b < count && result == kBlankPassed; ++b) {
    if (!host->BlockSelected(1, static_cast<u32>(b + sectorOffset))) continue;
    if (host->AbortCheck()) return kBlankStopped;
    if (!sockets.Select(b)) continue;
    u32 schemeBlocks[RirEdur::kSockets] = {b, b, b, b};
    u32 dieBlocks[RirEdur::kSockets] = {};
    u32 dieIndex[RirEdur::kSockets] = {};
    r.BlockNumTranslate(b, schemeBlocks, dieBlocks, dieIndex);
    const rir_edur_pages::UnplacedSockets unplaced(r, b, schemeBlocks);
    for (u32 die = 0; die < r.Dies() && result == kBlankPassed && !unplaced.AllOut(); ++die) {
      if (!r.CheckDieExist(die, dieIndex) || !r.SwitchToDie(die, dieIndex)) continue;
      result = checkDie(b, dieBlocks);
    }
    sockets.Restore();
  }
  return result;
}
}  // namespace

int RirEdur::BlankCheck() {
  SwitchToDie(0, nullptr);
  int result = UseStandardPath() ? BlankCheck_Std() : BlankCheck_SM();
  if (result) return result;
  if (m_pOtpInfo) {
    result = BlankCheckOTP();
    if (result) return result;
  }
  return ResetDevice() ? kNotBlank : kBlankPassed;
}

int RirEdur::BlankCheck_Std() {
  fc_printf("RirEdur::BlankCheck_Std()\n");
  BlankCheckSockets sockets(*this);
  const std::vector<u8> ones(2 * size_t{m_PageSize}, 0xFF);
  SwitchToDie(0, nullptr);
  ChipEnable(true);
  const int result =
      WalkBlankCheckBlocks(*this, sockets, m_SectorOffset, [&](u32 b, u32* dieBlocks) {
        for (u32 k = 0; k < m_PagesPerBlock; ++k) {
          const int r = PageReadSetup(b, dieBlocks, k)
                            ? kNotBlank
                            : CompareBlankPage(*this, b, dieBlocks, k, ones);
          if (r) return r;
        }
        return kBlankPassed;
      });
  const bool resetFailed = ResetDevice() != 0;
  return resetFailed ? kBlankResetFailed : result;
}

int RirEdur::BlankCheck_SM() {
  fc_printf("RirEdur::BlankCheck_SM()\n");
  FlashProgAPI* host = Host();
  NANDHardwareAPI& bus = *m_nand_api_p;
  BlankCheckSockets sockets(*this);
  const u32 divisor = m_VerifyDivisor ? m_VerifyDivisor : 1;
  const u32 pages = m_PagesPerBlock / divisor;
  if (pages != m_PagesPerBlock)
    fc_printf("RirEdur::BlankCheck_SM() - Checking %d device pages per device block\n", pages);

  const bool resetFailed = ResetDevice() != 0;
  if (host->AbortCheck()) return kBlankStopped;
  if (resetFailed) return kNotBlank;

  auto engineSetUp = [&] {
    bus.DataCompareRead();
    ChipEnable(true);
    bus.SM_Clear();
    bus.SM_SetSwitchMask(2, 1);
    bus.CompareMaskSet(m_DefaultMarkMask);
  };
  engineSetUp();
  {
    // Bank 0 holds one page of all ones for the whole check.
    const u32 bytes = m_PageSize * m_DataWidth / 8;
    HostArray<u8> ones;
    if (!ones.Alloc(host, bytes + 10)) Fail(553, __LINE__, "No Enough Memory!");
    ones.FillBytes(0xFF);
    bus.CopyData2BRAM(ones.get(), false, bytes);
  }
  engineSetUp();

  // The engine path asks the host about the block number itself.
  int result = WalkBlankCheckBlocks(*this, sockets, 0, [&](u32 b, u32* dieBlocks) {
    for (u32 p = 0; p < pages; ++p) {
      u32 record[5] = {};
      GenerateDevAddr(dieBlocks, p, record);
      bus.SM_SetNandAddr(record, false);
      bus.SM_DataCompareBuff8(m_PageSize, false, true);
      const u8 failed = bus.SM_VerData_GetResult();
      if (!failed) continue;
      fc_printf("BlankCheck fail, blk %d, page %d\n", b, p);
      if (!MisCompare(AlgorithmTypes::DEV_OP_BLANK_CHECK, failed, DeviceAddrCompute(b, p), 0xFFFF))
        return kNotBlank;
    }
    return kBlankPassed;
  });
  bus.SM_ResetSwitchMask();
  if (ResetDevice()) result = kNotBlank;
  return result;
}

int RirEdur::Read(ImagePageInfo& info) {
  FlashProgAPI* host = Host();
  NANDHardwareAPI& bus = *m_nand_api_p;
  const u32 first = info.firstBlock;
  const u64 asked = u64{first} + info.blockCount;
  const u32 end = static_cast<u32>(std::min<u64>(asked, m_bb_mgr_p->NumBlocksReadGet()));
  fc_printf("RirEdur::Read()  blk %d to %d (paging end block is %d)\n", first, end - 1,
            static_cast<u32>(asked - 1));
  m_bReadRun = true;
  SwitchToDie(0, nullptr);
  ChipEnable(true);

  const u32 wordBytes = m_DataWidth / 8;
  u16 readDut = 1;
  ActiveReadDUTGet(&readDut);
  const u32 readSocket = readDut >= 1 ? readDut - 1u : 0u;
  int result = 0;
  for (u32 b = first; b < end && result == 0; ++b) {
    if (host->AbortCheck()) {
      result = 1;
      break;
    }
    u32 schemeBlocks[kSockets] = {b, b, b, b};
    u32 dieBlocks[kSockets] = {};
    u32 dieIndex[kSockets] = {};
    BlockNumTranslate(b, schemeBlocks, dieBlocks, dieIndex);
    // A block with no place in the read socket is not read: its pages stay as the host has
    // them.
    const rir_edur_pages::UnplacedSockets unplaced(*this, b, schemeBlocks);
    if (unplaced.AllOut() || unplaced.Out(readSocket)) continue;
    for (u32 die = 0; die < Dies() && result == 0; ++die) {
      if (!CheckDieExist(die, dieIndex) || !SwitchToDie(die, dieIndex)) continue;
      for (u32 k = 0; k < m_PagesPerBlock && result == 0; ++k) {
        u8* target = nullptr;
        const u32 words = m_bb_mgr_p->NumWordsReadPerPageGet(b, k);
        m_bb_mgr_p->PageDataGetRead(b, k, target, info);
        if (!target) continue;
        // A target inside the window must leave room for the whole page there.
        const auto at = reinterpret_cast<std::uintptr_t>(target);
        const auto lo = reinterpret_cast<std::uintptr_t>(info.data);
        const auto hi = reinterpret_cast<std::uintptr_t>(info.dataEnd);
        if (info.data && at >= lo && at <= hi && u64{words} * wordBytes > hi - at + 1)
          Fail(40, __LINE__, nullptr);
        host->ReadModeSet(1);
        if (PageReadSetup(b, dieBlocks, k)) {
          result = kReadFailed;
          break;
        }
        host->ReadModeSet(2);
        if (wordBytes == 2)
          bus.DataReadBuff16(reinterpret_cast<u16*>(target), words);
        else
          bus.DataReadBuff8(target, words);
      }
    }
  }
  if (result == 0 && m_pOtpInfo) result = ReadOTP(info);
  host->ReadModeSet(1);
  if (ResetDevice()) result = kReadFailed;
  host->ReadModeSet(2);
  if (result == 0) m_bb_mgr_p->NewImageDataNotify();
  return result;
}

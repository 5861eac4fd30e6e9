// RirEdur: the one-time-programmable (OTP) pages of the device.
//
// The device definition lists the OTP pages in a NAND_OTP_Info record: the command bytes that
// open the OTP area and, per page, the host sector that holds its data, the device block, the
// page and the column. After the main operation has passed, program, verify, read and blank check
// handle the OTP sectors the host selected with one access sequence: reset the die, the entry
// command bytes, 0x80 (program) or 0x00, the address cycles with the page's column, the data
// phase. The sector's bytes sit in the host's window at the sector's distance from the first
// sector of the call; that position is checked against the window before any byte moves.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "alg/rir_edur.h"
#include "hw/lm_phapi.h"

namespace {

enum class OtpOp { Program, Verify, Read, BlankCheck };

constexpr u32 kMaxEntryCommands = 14;

// Result codes.
constexpr int kOtpPassed = 0;
constexpr int kOtpProgramFailed = 6;  // a die reset or a page program failed
constexpr int kOtpNotBlank = 3;
constexpr int kOtpMismatch = 11;
constexpr int kOtpResetFailed = 12;

// A host sector: first bus address and length in bus words.
struct Sector {
  u64 start = 0;
  u64 words = 0;
};

// Sector s from the device's sector table, or from the sector groups of the 64-bit records;
// false when neither holds it.
bool LookUpSector(const RirEdur& r, u64 s, Sector* out) {
  if (const DEVSECTORS* t = r.m_dev_sectors_p) {
    if (s >= std::size(t->sector)) return false;
    const u32 start = t->sector[s].start.get();
    const u32 end = t->sector[s].end.get();
    if (end < start) return false;
    *out = {start, u64{end} - start + 1};
    return true;
  }
  if (const DEVSECTORGROUPS* g = r.m_dev_sector_groups_p) {
    const u32 groups = std::min<u32>(g->num_groups, static_cast<u32>(std::size(g->group)));
    u64 first = 0;
    for (u32 i = 0; i < groups; ++i) {
      const auto& grp = g->group[i];
      if (s - first < grp.count) {
        if (grp.size == 0) return false;
        *out = {grp.base + (s - first) * grp.size, grp.size};
        return true;
      }
      first += grp.count;
    }
  }
  return false;
}

// One OTP page to handle: the entry and where its bytes are.
struct OtpPage {
  u32 index = 0;
  u32 sector = 0;
  u32 block = 0;
  u32 page = 0;
  u32 column = 0;
  u32 words = 0;        // bus words of the sector
  u8* bytes = nullptr;  // the sector's bytes in the window (not for the blank check)
  // Address in failure reports; word k of the sector is reported at address + k.
  u32 Address() const { return column + RirEdur::DeviceAddrCompute(block, page); }
};

class OtpRun {
 public:
  OtpRun(RirEdur& r, OtpOp op, ImagePageInfo* info) : r_(r), op_(op), info_(info) {}

  int Run() {
    const NAND_OTP_Info& otp = *r_.m_pOtpInfo;
    const u32 count = otp.num_entries.get();
    if (otp.num_cmds > kMaxEntryCommands)
      r_.Fail(553, __LINE__, "OTP entry command count exceeds 14");
    if (count && !otp.entries) r_.Fail(553, __LINE__, "OTP entry table missing");
    if (op_ == OtpOp::BlankCheck) fc_printf("RirEdur::BlankCheckOTP()\n");

    // Every handled entry is located first: an OTP page is written once, so an entry outside
    // the window stops the call before any page is touched.
    std::vector<OtpPage> pages;
    for (u32 i = 0; i < count; ++i) {
      OtpPage pg;
      if (Take(otp.entries[i], i, &pg)) pages.push_back(pg);
    }
    int result = kOtpPassed;
    for (std::size_t k = 0; k < pages.size() && result == kOtpPassed; ++k) {
      Trace(pages[k].index);
      result = HandlePage(otp, pages[k], k == 0);
    }
    if (op_ == OtpOp::BlankCheck && result == kOtpPassed)
      fc_printf("RirEdur::BlankCheck()  BlankCheck OTP pages finished\n");
    return result;
  }

 private:
  // Whether entry i is handled by this call; its geometry when it is.
  bool Take(const NAND_OTP_Entry& e, u32 i, OtpPage* pg) {
    FlashProgAPI* host = r_.Host();
    pg->index = i;
    pg->sector = e.sector.get();
    pg->block = e.block.get();
    pg->page = e.page.get();
    pg->column = e.column.get();
    if (op_ == OtpOp::BlankCheck) {
      if (!r_.m_bForceOtpBlankCheck && !host->BlockSelected(1, pg->sector)) return false;
    } else {
      const u64 first = info_->firstBlock;
      if (pg->sector < first || pg->sector >= first + info_->blockCount) return false;
      if (!host->BlockSelected(1, pg->sector)) return false;
    }
    Locate(pg);
    return true;
  }

  // The sector's length and, for the operations that move data, its bytes in the window: the
  // sector starts (start(sector) - start(first block of the call)) bus words after the window's
  // first byte and must lie wholly inside the window (error 40 otherwise).
  void Locate(OtpPage* pg) {
    Sector sec;
    if (!LookUpSector(r_, pg->sector, &sec) || sec.words > 0xFFFFFFFFu)
      r_.Fail(40, __LINE__, nullptr);
    pg->words = static_cast<u32>(sec.words);
    if (op_ == OtpOp::BlankCheck) return;

    Sector base;
    if (!LookUpSector(r_, info_->firstBlock, &base) || sec.start < base.start)
      r_.Fail(40, __LINE__, nullptr);
    const u64 wordBytes = WordBytes();
    const u64 windowWords = WindowBytes() / wordBytes;
    const u64 at = sec.start - base.start;
    if (at > windowWords || sec.words > windowWords - at) r_.Fail(40, __LINE__, nullptr);
    pg->bytes = info_->data + at * wordBytes;
  }

  u64 WindowBytes() const {
    if (!info_->data || !info_->dataEnd || info_->dataEnd < info_->data) return 0;
    return static_cast<u64>(info_->dataEnd - info_->data) + 1;
  }
  u32 WordBytes() const { return r_.m_DataWidth == 16 ? 2 : 1; }

  void Trace(u32 i) const {
    switch (op_) {
      case OtpOp::Program:
        fc_printf("RirEdur::ProgramOTP() sector #%d\n", i);
        break;
      case OtpOp::Verify:
        fc_printf("RirEdur_MT29FOTP::VerifyOTP() sector #%d\n", i);
        break;
      case OtpOp::Read:
        fc_printf("RirEdur::ReadOTP() sector #%d\n", i);
        break;
      case OtpOp::BlankCheck:
        break;
    }
  }

  // The access sequence of one OTP page on every die a socket uses.
  int HandlePage(const NAND_OTP_Info& otp, const OtpPage& pg, bool firstPage) {
    u32 dieBlocks[RirEdur::kSockets] = {};
    u32 dieIndex[RirEdur::kSockets] = {};
    r_.BlockNumTranslate(pg.block, nullptr, dieBlocks, dieIndex);
    for (u32 die = 0; die < r_.Dies(); ++die) {
      if (!r_.CheckDieExist(die, dieIndex) || !r_.SwitchToDie(die, dieIndex)) continue;
      r_.ChipEnable(true);
      if (r_.ResetDie()) return op_ == OtpOp::Program ? kOtpProgramFailed : kOtpResetFailed;
      if (op_ == OtpOp::Read && firstPage) r_.Host()->OtpControl(50000);

      r_.ChipEnable(true);
      for (u32 k = 0; k < otp.num_cmds; ++k) r_.SendCommand(otp.cmds[k]);
      r_.SendCommand(op_ == OtpOp::Program ? RirEdur::CMD_PROGRAM : RirEdur::CMD_READ);
      if (r_.OptionWord2() & rir_opt::kW2PulseAfterCommand) r_.PulseChipEnable();
      r_.SendAddress(dieBlocks, pg.page, pg.column, false);

      int result = kOtpPassed;
      if (op_ == OtpOp::Program) {
        r_.ChipEnable(true);
        WriteSector(pg);
        if (otp.flags & 0x2) {
          r_.SendCommand(otp.post_data_cmd);
          result = ProgramStatus(pg);
        }
      } else {
        if (otp.flags & 0x1) r_.SendCommand(otp.post_addr_cmd);
        r_.ChipEnable(true);
      }
      r_.Host()->OtpStatusSet(5);
      if (result == kOtpPassed) result = DataPhase(pg);
      if (result != kOtpPassed) return result;
    }
    return kOtpPassed;
  }

  void WriteSector(const OtpPage& pg) {
    NANDHardwareAPI& bus = *r_.m_nand_api_p;
    if (WordBytes() == 1) {
      bus.DataWriteBuff8(pg.bytes, pg.words);
      return;
    }
    // The window may sit at any byte address: the bus words go through an aligned copy.
    std::vector<u16> words(pg.words);
    std::memcpy(words.data(), pg.bytes, size_t{pg.words} * 2);
    bus.DataWriteBuff16(words.data(), pg.words);
  }

  // The status of the OTP page program, checked as a page program's: ready, not write-protected
  // and not failed in every socket, polled up to the program timeout. A socket that fails is a
  // program failure at the page's address.
  int ProgramStatus(const OtpPage& pg) {
    if (r_.m_uSdelayBusyPoll) RirEdur::LoopWait(r_.m_uSdelayBusyPoll * 10);
    const u16 mismatch = r_.PollProgramStatus();
    if (!mismatch) return kOtpPassed;
    const u16 expected = r_.ProgramStatusExpected();
    fc_printf("RirEdur::ProgramOTP() program fail, sector #%d\n", pg.index);
    if (!r_.MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, static_cast<u8>(mismatch & 0xFF),
                       pg.Address(), expected))
      return kOtpProgramFailed;
    return kOtpPassed;
  }

  int DataPhase(const OtpPage& pg) {
    NANDHardwareAPI& bus = *r_.m_nand_api_p;
    switch (op_) {
      case OtpOp::Program:
        return kOtpPassed;
      case OtpOp::Read:
        ReadSector(pg);
        return kOtpPassed;
      case OtpOp::Verify:
        bus.CompareMaskSet(r_.m_DefaultMarkMask);
        for (u32 k = 0; k < pg.words; ++k) {
          const u16 expected = WordBytes() == 2 ? load_be16(pg.bytes + 2 * size_t{k}) : pg.bytes[k];
          bus.CompareValueSet(expected);
          const u16 mismatch = bus.DataCompareRead();
          if (mismatch &&
              !r_.MisCompare(AlgorithmTypes::DEV_OP_VERIFY, static_cast<u8>(mismatch & 0xFF),
                             pg.Address() + k, expected))
            return kOtpMismatch;
        }
        return kOtpPassed;
      case OtpOp::BlankCheck:
        bus.CompareMaskSet(r_.m_DefaultMarkMask);
        bus.CompareValueSet(0xFFFF);
        for (u32 k = 0; k < pg.words; ++k) {
          const u16 mismatch = bus.DataCompareRead();
          if (mismatch &&
              !r_.MisCompare(AlgorithmTypes::DEV_OP_BLANK_CHECK, static_cast<u8>(mismatch & 0xFF),
                             pg.Address() + k, 0xFFFF))
            return kOtpNotBlank;
        }
        return kOtpPassed;
    }
    return kOtpPassed;
  }

  // The sector's words from the read-data register into the window.
  void ReadSector(const OtpPage& pg) {
    NANDHardwareAPI& bus = *r_.m_nand_api_p;
    if (WordBytes() == 1) {
      bus.DataReadBuff8(pg.bytes, pg.words);
      return;
    }
    std::vector<u16> words(pg.words);
    bus.DataReadBuff16(words.data(), pg.words);
    std::memcpy(pg.bytes, words.data(), size_t{pg.words} * 2);
  }

  RirEdur& r_;
  OtpOp op_;
  ImagePageInfo* info_;
};

}  // namespace

int RirEdur::ProgramOTP(ImagePageInfo& info) { return OtpRun(*this, OtpOp::Program, &info).Run(); }

int RirEdur::VerifyOTP(ImagePageInfo& info) { return OtpRun(*this, OtpOp::Verify, &info).Run(); }

int RirEdur::ReadOTP(ImagePageInfo& info) { return OtpRun(*this, OtpOp::Read, &info).Run(); }

int RirEdur::BlankCheckOTP() { return OtpRun(*this, OtpOp::BlankCheck, nullptr).Run(); }

// RirEdur: program, free-page analysis and pre-program blocks.
//
// Program writes the image blocks of the call into every socket through the bad-block scheme:
// the scheme says where each image block goes in each socket and hands out each page, either
// one page for all sockets (common) or one page per socket (per_socket). The standard path
// drives every command and data cycle itself; the engine path lets the FPGA's speed-up engine
// program a page from one block-RAM bank while the next page is copied into the other. The first
// Program of a power cycle first writes new bad-block marks, fills bad blocks and programs and
// verifies the scheme's pre-program blocks.
//
// A page's program status is collected before the next page starts (at once with option word 2
// bit 12) and at the end of its block, so that every page is checked on the die it was
// programmed on and a failure is reported with the address of the page that failed. A failing
// socket goes to the host through MisCompare; the other sockets go on while the host answers
// that they may.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alg/rir_edur.h"
#include "alg/rir_edur_page_io.h"
#include "hostif/format.h"
#include "hostif/host_mem.h"
#include "hw/lm_phapi.h"

using hostif::Format;
using hostif::HostArray;
using rir_edur_pages::FetchImagePage;
using rir_edur_pages::ImagePage;
using rir_edur_pages::PendingPage;

namespace {

constexpr u16 kStatusFail = 0x01;

u32 ProgramPolls(const RirEdur& r) { return r.m_dev_parms_p->program_timeout; }

// Reports the failing sockets of page `page` of image block `block`: 0 when none failed or the
// host lets the others go on, 6 when it stops the operation.
int ReportProgramFail(RirEdur& r, u32 block, u32 page, u16 mismatch) {
  if (!mismatch) return 0;
  fc_printf("Program fail, log_blk %d, page %d\n", static_cast<int>(block), static_cast<int>(page));
  return r.MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, static_cast<u8>(mismatch),
                      RirEdur::DeviceAddrCompute(block, page), r.ProgramStatusExpected())
             ? 0
             : 6;
}

// ---- free-page analysis --------------------------------------------------------------------

// The module-wide analysis counter lets each block be analysed once: a block below the counter
// keeps its analysis. The analysis holds for the image of one power cycle only (a new device set
// may get another image), so it starts afresh at the first Program of every power cycle.
struct FreePageAnalysis {
  u32 counter = 0;
};

FreePageAnalysis& Analysis() {
  static FreePageAnalysis analysis;
  return analysis;
}

// Bits of the free-page bitmap that may be used: the host blocks' pages, within the bits that
// were allocated (whole bytes when their number was not recorded).
u64 FreeBitLimit(const RirEdur& r) {
  if (!r.m_pPageFreeStatus) return 0;
  const u64 bits = u64{r.m_HostBlocks} * r.m_PagesPerBlock;
  return r.m_FreePageBits ? std::min<u64>(bits, r.m_FreePageBits) : bits / 8 * 8;
}

// The bit of the page, or false when the page lies outside the bitmap.
bool FreeBitIndex(const RirEdur& r, u32 block, u32 page, u64& index) {
  if (page >= r.m_PagesPerBlock) return false;
  index = u64{block} * r.m_PagesPerBlock + page;
  return index < FreeBitLimit(r);
}

bool FreeBit(const RirEdur& r, u32 block, u32 page) {
  u64 i = 0;
  return FreeBitIndex(r, block, page, i) && ((r.m_pPageFreeStatus[i / 8] >> (i % 8)) & 1u);
}

void SetFreeBit(RirEdur& r, u32 block, u32 page, bool free) {
  u64 i = 0;
  if (!FreeBitIndex(r, block, page, i)) return;
  const auto bit = static_cast<u8>(1u << (i % 8));
  if (free)
    r.m_pPageFreeStatus[i / 8] |= bit;
  else
    r.m_pPageFreeStatus[i / 8] &= static_cast<u8>(~bit);
}

// Whether all `bytes` bytes from `p` are 0xFF (an empty page is not free).
bool AllErased(const u8* p, u32 bytes) {
  return bytes > 0 && p[0] == 0xFF && std::memcmp(p, p + 1, bytes - 1) == 0;
}

// Forgets the analysis of the previous power cycle's image: no page counts as free until its
// block has been analysed again.
void RestartFreePageAnalysis(RirEdur& r) {
  Analysis() = FreePageAnalysis{};
  if (r.m_pPageFreeStatus)
    std::memset(r.m_pPageFreeStatus, 0, static_cast<std::size_t>((FreeBitLimit(r) + 7) / 8));
  if (r.m_pBlockLastFreeSpaceBgnPage)
    std::fill(r.m_pBlockLastFreeSpaceBgnPage, r.m_pBlockLastFreeSpaceBgnPage + r.m_HostBlocks,
              u16{0xFFFF});
}

u32 PageDataBytes(const RirEdur& r, u32 words) { return words * r.m_DataWidth / 8; }

// ---- one page ------------------------------------------------------------------------------

bool IsMarkPage(RirEdur& r, u32 block, u32 page) {
  const int n = r.GetBBMarkPages(static_cast<int>(block));
  for (int j = 0; j < n; ++j)
    if (static_cast<u32>(r.GetRealBBMarkPage(static_cast<int>(block), j)) == page) return true;
  return false;
}

// The image's own bad-block mark on the block's mark pages, until the standard path has once
// finished without error.
void CheckImageMark(RirEdur& r, ImagePage& p, u32 block, u32 page) {
  if (!r.m_bCheckBBInImage || r.m_bProgramDone || !IsMarkPage(r, block, page)) return;
  r.CheckImageBadBlkmark(p.words, p.data, p.mode, block, page, r.MarkCodeList());
}

// The address phase, the page data and the confirm of one page program on the standard bus.
// Returns 0, or 2 when the address phase failed.
int StartPageProgram(RirEdur& r, u32 block, u32* dieBlocks, u32 page, const ImagePage& p) {
  if (r.BlkAddSet(RirEdur::CMD_PROGRAM, false, block, dieBlocks, page, ProgramPolls(r), false))
    return 2;
  if (p.common())
    r.PageProgramGang(p.data[0], p.words);
  else
    r.WritePerSocketData(p.data, p.words);
  r.SendCommand(RirEdur::CMD_PROGRAM_CONFIRM);
  RirEdur::LoopWait(10);
  return 0;
}

// ---- pre-program blocks ------------------------------------------------------------------

// Start and length (bus words) of host sector `sector`, from the device sector table or the
// sector groups of the 64-bit records; false when the sector does not exist.
bool SectorSpan(const RirEdur& r, u32 sector, u64& start, u64& words) {
  if (const DEVSECTORS* t = r.m_dev_sectors_p) {
    const u32 count = r.m_dev_parms_p->num_sectors;
    const u32 limit = count ? std::min<u32>(count, 2048) : 2048;
    if (sector >= limit) return false;
    start = t->sector[sector].start;
    const u64 end = t->sector[sector].end;
    words = end >= start ? end - start + 1 : 0;
    return true;
  }
  if (const DEVSECTORGROUPS* g = r.m_dev_sector_groups_p) {
    u64 first = 0;
    for (u32 k = 0; k < std::min<u32>(g->num_groups, 16); ++k) {
      const auto& grp = g->group[k];
      if (sector < first + grp.count) {
        start = grp.base + (sector - first) * grp.size;
        words = grp.size;
        return true;
      }
      first += grp.count;
    }
  }
  return false;
}

// How a pre-program block was loaded.
enum class PreProgLoad { NotSelected, Erased, TakenOut };

// Loads pre-program block `block` into `buf` (one block). Its sector's image bytes, when the
// host selects it; a sector that ends beyond the image gets the bytes the image holds of it and
// 0xFF for the rest, as the main pass would give them. A selected block is deselected at the
// host, so that the main pass does not program it a second time. A sector beyond the image that
// the host does not select is still programmed, from 0xFF.
PreProgLoad LoadPreProgBlock(RirEdur& r, u32 block, u64 imageSize, HostArray<u8>& buf) {
  u64 start = 0;
  u64 words = 0;
  if (!SectorSpan(r, block, start, words))
    r.Fail(40, __LINE__, Format("PreProgVeriBlocks() LogicBlock %d has no sector", block).c_str());
  const u32 width = r.m_DataWidth;
  const bool beyond = (start + words) * width / 8 > imageSize;
  const bool selected = r.Host()->BlockSelected(1, block);
  buf.FillBytes(0xFF);
  if (!selected) return beyond ? PreProgLoad::Erased : PreProgLoad::NotSelected;
  const u64 offset = width % 8 != 0 ? u64{width} * (start / 8) : start * width / 8;
  // The sector's bytes, never more than the buffer or the image holds; the rest stays erased.
  u64 length = std::min<u64>(words * width / 8, buf.bytes());
  if (beyond) length = std::min(length, imageSize > offset ? imageSize - offset : 0);
  if (length > 0) {
    if (width % 8 != 0)
      fc_printf(
          "RIREDUR::PreProgVeriBlocks() (m_DataWidth %% 0x08) != 0x00, maybe cause problem\n");
    u8* dst = buf.get();
    if (r.Host()->ImageBufGet(offset, &dst, static_cast<u32>(length)) < length || dst != buf.get())
      r.Fail(552, __LINE__, "ImageBufGet Failed");
  }
  r.Host()->BlockSelect(1, block, 0);
  return PreProgLoad::TakenOut;
}

u32 PreProgFlagCount(const RirEdur& r) { return r.m_pPreProgDone ? r.m_PreProgCount : 0; }

}  // namespace

void rir_edur_module::ResetFreePageAnalysis() { Analysis() = FreePageAnalysis{}; }

// ---- the host operation --------------------------------------------------------------------

bool RirEdur::UseStandardPath() {
  if ((OptionWord4() & rir_opt::kW4StandardPath) || !m_nand_api_p ||
      !m_nand_api_p->SpeedUpInstalled())
    return true;
  // A page longer than a block-RAM bank would overwrite what follows the bank (the engine's
  // address sets): such pages go the standard way.
  const u32 pageBytes = (m_PageMainSize + m_PageSpareSize) * m_DataWidth / 8;
  return pageBytes > m_nand_api_p->SM_BankBytes();
}

int RirEdur::Program(ImagePageInfo& info) {
  SwitchToDie(0, nullptr);
  const bool firstCall = (m_FirstCall & 0x1) != 0;
  if (firstCall) RestartFreePageAnalysis(*this);
  if (firstCall && m_MarkBadResult == 0) WriteNewBadBlocks();
  if (ResetDevice()) return 6;
  ChipEnable(true);
  if (firstCall) {
    u32 fill = 0;
    if (!Host()->ParamValueGet("Fill bad block with zero", &fill)) fill = 0;
    if (m_bb_mgr_p->FillBadBlocksWithZeros()) fill = 1;
    if (fill == 1) FillBadBlock();
    u32 handling = 0;
    if (Host()->ParamValueGet("Bad block handling type", &handling) && handling == 88)
      MarkBadBlock();
    if (const int r = PreProgVeriBlocks()) return r;
  }

  int result = 0;
  if (UseStandardPath())
    result = Program_Std(info);
  else if (IsSupported(AlgorithmTypes::ALG_SUPPORT_ZV, nullptr) && info.imageKind == 4)
    result = PV_ZV(info, AlgorithmTypes::DEV_OP_PROGRAM);
  else
    result = Program_SM(info);

  if (result == 0) {
    if (m_pOtpInfo)
      if (const int r = ProgramOTP(info)) return r;
    if (ResetDevice()) result = 6;
  }
  m_FirstCall &= static_cast<u8>(~0x1u);
  return result;
}

// ---- standard path -------------------------------------------------------------------------

int RirEdur::Program_Std(ImagePageInfo& info) {
  const u32 first = info.firstBlock;
  fc_printf("RirEdur::Program() blk %d to %d (same as paging end block)\n", static_cast<int>(first),
            static_cast<int>(first + info.blockCount - 1));
  const u32 end =
      rir_edur_pages::BlockRangeEnd(first, info.blockCount, m_bb_mgr_p->NumBlocksProgGet());
  int result = ResetDevice() ? 6 : 0;
  ChipEnable(true);
  m_bProgramDone = false;

  for (u32 b = first; result == 0 && b < end; ++b) {
    if (Host()->AbortCheck()) {
      result = 1;
      break;
    }
    if (!Host()->BlockSelected(1, static_cast<u32>(b + m_SectorOffset))) continue;
    if (rir_edur_pages::ForEachUsedDie(
            *this, b, [&](u32* dieBlocks) { return ProgramBlock_Std(info, b, dieBlocks); }))
      result = 6;
  }
  if (result == 0) result = ProgStatusCheck();
  if (ResetDevice()) result = 6;
  if (result == 0) m_bProgramDone = true;
  return result;
}

int RirEdur::ProgramBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlocks) {
  CheckBlockFreePages(info, block);
  const bool statusEachPage = (OptionWord2() & rir_opt::kW2StatusEachPage) != 0;
  PendingPage pending;
  int result = rir_edur_pages::ForEachImagePage(
      *this, info, block, m_PagesPerBlock, [&](u32 i) { return SkipPageAsFree(block, i); },
      [&](u32 i, ImagePage& p) {
        CheckImageMark(*this, p, block, i);
        u32 previous = 0;
        if (pending.Take(previous))
          if (const int r = GetProgResult(block, dieBlocks, previous)) return r;
        if (const int r = StartPageProgram(*this, block, dieBlocks, i, p)) return r;
        if (statusEachPage) return GetProgResult(block, dieBlocks, i);
        pending.Start(i);
        return 0;
      });
  u32 last = 0;
  if (result == 0 && pending.Take(last)) result = GetProgResult(block, dieBlocks, last);
  return result;
}

// ---- engine path ---------------------------------------------------------------------------

int RirEdur::Program_SM(ImagePageInfo& info) {
  const u32 first = info.firstBlock;
  const u32 end =
      rir_edur_pages::BlockRangeEnd(first, info.blockCount, m_bb_mgr_p->NumBlocksProgGet());
  fc_printf("RirEdur::Program_SM() blk %d to %d (paging end block is %d)\n",
            static_cast<int>(first), static_cast<int>(end - 1),
            static_cast<int>(first + info.blockCount - 1));
  if (first >= end) return 0;

  NANDHardwareAPI& api = *m_nand_api_p;
  const bool resetFailed = ResetDevice() != 0;
  ChipEnable(true);
  const bool stop = Host()->AbortCheck() != 0;
  api.SM_Clear();
  api.SM_SetInterleavedVerify(m_bVerifyAfterProg);
  rir_edur_pages::SetCompareMask(*this, m_DefaultMarkMask);
  int result = stop ? 1 : resetFailed ? 6 : 0;

  rir_edur_pages::SwitchMaskOnError restore(*this);
  for (u32 b = first; result == 0 && b < end; ++b) {
    if (Host()->AbortCheck()) {
      result = 1;
      break;
    }
    if (!Host()->BlockSelected(1, b)) continue;
    api.SM_ResetSwitchMask();
    if (rir_edur_pages::ForEachUsedDie(
            *this, b, [&](u32* dieBlocks) { return ProgramBlock_SM(info, b, dieBlocks); }))
      result = 6;
  }
  api.SM_ResetSwitchMask();
  if (result == 0) result = ProgStatusCheck();
  if (ResetDevice()) result = 6;
  return result;
}

int RirEdur::ProgramBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlocks) {
  NANDHardwareAPI& api = *m_nand_api_p;
  CheckBlockFreePages(info, block);
  api.SM_SetSwitchMask(2, 1);
  bool bank = false;
  PendingPage pending;
  int result = rir_edur_pages::ForEachImagePage(
      *this, info, block, m_PagesPerBlock, [&](u32 i) { return SkipPageAsFree(block, i); },
      [&](u32 i, ImagePage& p) {
        CheckImageMark(*this, p, block, i);
        u32 record[5] = {};
        GenerateDevAddr(dieBlocks, i, record);
        api.SM_SetNandAddr(record, bank);
        if (p.common()) api.CopyData2BRAM(p.data[0], bank, PageDataBytes(*this, p.words));
        u32 previous = 0;
        if (pending.Take(previous))
          if (const int r = GetProgResult(block, dieBlocks, previous)) return r;
        int r = 0;
        if (p.common()) {
          api.SM_DataWriteBuff8(p.words, bank);
          pending.Start(i);
        } else {
          // A page of its own for each socket goes out on the standard bus; its status is read
          // there too, since the engine knows nothing of it.
          api.SM_ResetSwitchMask();
          r = StartPageProgram(*this, block, dieBlocks, i, p);
          if (r == 0 &&
              BusyWait(static_cast<int>(ProgramPolls(*this)), AlgorithmTypes::DEV_OP_PROGRAM,
                       static_cast<int>(DeviceAddrCompute(block, i)), true))
            r = 6;
          if (r == 0) r = ReportProgramFail(*this, block, i, PollProgramStatus());
          api.SM_SetSwitchMask(2, 1);
        }
        bank = !bank;
        return r;
      });
  u32 last = 0;
  if (result == 0 && pending.Take(last)) result = GetProgResult(block, dieBlocks, last);
  api.SM_ResetSwitchMask();
  return result;
}

// ---- status --------------------------------------------------------------------------------

u16 RirEdur::PollProgramStatus() {
  const u16 expected = ProgramStatusExpected();
  return PollStatus(expected, static_cast<u16>(~(expected | kStatusFail)),
                    static_cast<s32>(ProgramPolls(*this)));
}

int RirEdur::GetProgResult(u32 block, u32* dieBlocks, u32 page) {
  (void)dieBlocks;
  u16 mismatch = 0;
  if (UseStandardPath()) {
    if (m_uSdelayBusyPoll) LoopWait(m_uSdelayBusyPoll * 10);
    mismatch = PollProgramStatus();
  } else {
    mismatch = m_nand_api_p->SM_ProgData_GetResult();
  }
  return ReportProgramFail(*this, block, page, mismatch);
}

int RirEdur::ProgStatusCheck() {
  const u16 mismatch = PollProgramStatus();
  if (!mismatch) return 0;
  return MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, static_cast<u8>(mismatch), 0,
                    ProgramStatusExpected())
             ? 0
             : 6;
}

// ---- single sockets and data cycles --------------------------------------------------------

int RirEdur::PageProgramDut(int socket, u32 block, u32* dieBlocks, int page, u8* data, u32 words) {
  const u32 polls = ProgramPolls(*this);
  bool switched[kSockets] = {};
  ChipEnable(false);
  DisableAllDutsExcept(socket, switched);
  PulseChipEnable();
  int result = 0;
  if (BlkAddSet(CMD_PROGRAM, false, block, dieBlocks, static_cast<u32>(page), polls, false)) {
    result = 2;
  } else if (Host()->AbortCheck()) {
    result = 1;
  } else {
    PageProgramGang(data, words);
    SendCommand(CMD_PROGRAM_CONFIRM);
    LoopWait(10);
    // Writes into bad blocks: a page the block refuses is no socket failure.
    BusyWait(static_cast<int>(polls), AlgorithmTypes::DEV_OP_PROGRAM,
             static_cast<int>(DeviceAddrCompute(block, static_cast<u32>(page))), false);
  }
  EnableDutsExcept(socket, switched);
  PulseChipEnable();
  return result;
}

void RirEdur::PageProgramGang(u8* data, u32 words) {
  NANDHardwareAPI& api = *m_nand_api_p;
  if (m_DataWidth == 16) {
    // The bus object reads the words as bytes, most significant first.
    api.DataWriteBuff16(reinterpret_cast<const u16*>(data), words);
  } else if (OptionWord2() & rir_opt::kW2RepeatReadConfirm) {
    [[maybe_unused]] hw::IrqGuard masked;
    api.DataWriteBuff8(data, words);
  } else {
    api.DataWriteBuff8(data, words);
  }
}

void RirEdur::PageProgramSet(u8** data, u32 words) { WritePerSocketData(data, words); }

void RirEdur::WritePerSocketData(u8* const* data, u32 words) {
  NANDHardwareAPI& api = *m_nand_api_p;
  const bool x16 = m_DataWidth == 16;
  auto write = [&] {
    const u16 strobe = *api.m_strobe_p;
    for (u32 w = 0; w < words; ++w) {
      for (int s = 0; s < kSockets; ++s) {
        // A socket without a page of its own is switched off; it gets erased data.
        const u8* d = data[s];
        *api.m_dut_data_p[s] = d ? (x16 ? load_be16(d + 2 * w) : d[w]) : u16{0xFFFF};
      }
      *api.m_strobe_p = 0xFFFF;  // each socket takes its own register's word
      *api.m_gang_port = 0;
      *api.m_strobe_p = strobe;
    }
    for (int s = 0; s < kSockets; ++s) *api.m_dut_data_p[s] = 0;
  };
  if (OptionWord2() & rir_opt::kW2DirectAddress) {
    [[maybe_unused]] hw::IrqGuard masked;
    write();
  } else {
    write();
  }
}

// ---- free-page analysis --------------------------------------------------------------------

int RirEdur::CheckBlockFreePages(ImagePageInfo& info, u32 block) {
  FreePageAnalysis& a = Analysis();
  if (block < a.counter) {
    ++a.counter;
    return 1;
  }
  a.counter = block;
  if (!m_bSkipFreePages && !m_bSkipLastFreeSpace) return 1;
  if (!m_pPageFreeStatus || block >= m_HostBlocks) return 1;

  for (u32 page = 0; page < m_PagesPerBlock; ++page) {
    ImagePage p = FetchImagePage(*this, info, block, page);
    SetFreeBit(*this, block, page,
               p.common() && p.data[0] && AllErased(p.data[0], PageDataBytes(*this, p.words)));
  }
  if (m_bSkipLastFreeSpace && m_pBlockLastFreeSpaceBgnPage) {
    u16& begin = m_pBlockLastFreeSpaceBgnPage[block];
    begin = 0xFFFF;
    for (u32 page = m_PagesPerBlock; page-- > 0 && FreeBit(*this, block, page);)
      begin = static_cast<u16>(page);
  }
  return 1;
}

bool RirEdur::SkipPageAsFree(u32 block, u32 page) {
  if (m_bSkipFreePages) return FreeBit(*this, block, page);
  if (m_bSkipLastFreeSpace)
    return m_pBlockLastFreeSpaceBgnPage && block < m_HostBlocks &&
           page >= m_pBlockLastFreeSpaceBgnPage[block];
  return false;
}

int RirEdur::CheckPageFree(u8* data, u32 block, u32 page, u16 words) {
  if (data && AllErased(data, PageDataBytes(*this, words))) SetFreeBit(*this, block, page, true);
  return 1;
}

// ---- pre-program blocks --------------------------------------------------------------------

int RirEdur::PreProgVeriBlocks() {
  const u32 n = m_bb_mgr_p->GetNumBlocksPreProg();
  if (static_cast<s32>(n) <= 0) return 0;
  fc_printf("RIREDUR::PreProgVeriBlocks()\n");
  SwitchToDie(0, nullptr);
  const char* env = Host()->EnvStringGet(18);
  const u64 imageSize = env ? std::strtoull(env, nullptr, 10) : 0;

  const u64 blockBytes = u64{m_PageBytes} * m_PagesPerBlock;
  HostArray<u8> buf;
  if (blockBytes == 0 || blockBytes > 0xFFFFFFFFu ||
      !buf.Alloc(Host(), static_cast<u32>(blockBytes)))
    Fail(553, __LINE__, "No Enough Memory!");
  ImagePageInfo one;
  one.SetWindow(buf.get(), buf.bytes());
  one.blockCount = 1;

  int result = 0;
  bool deselected = false;
  for (u32 i = 0; i < n && result == 0; ++i) {
    u32 socketBlocks[kSockets] = {};
    const u32 block = m_bb_mgr_p->GetPreProgBlock(i, socketBlocks);
    Host()->LogWrite(Format("PreProgVeriBlocks() LogicBlock %d, ImageSize 0x%X",
                            static_cast<int>(block), static_cast<u32>(imageSize))
                         .c_str());
    const PreProgLoad load = LoadPreProgBlock(*this, block, imageSize, buf);
    if (load == PreProgLoad::NotSelected) continue;
    if (load == PreProgLoad::TakenOut) {
      deselected = true;
      if (i < PreProgFlagCount(*this)) m_pPreProgDone[i] = 1;
    }
    if (Host()->AbortCheck()) {
      result = 1;
      break;
    }
    one.firstBlock = block;
    one.SetImageOffset(u64{block} * blockBytes);
    u32 dieBlocks[kSockets] = {};
    u32 dieIndex[kSockets] = {};
    BlockNumTranslate(0xFFFFFFFFu, socketBlocks, dieBlocks, dieIndex);
    const rir_edur_pages::UnplacedSockets unplaced(*this, block, socketBlocks);
    for (u32 die = 0; die < Dies() && result == 0 && !unplaced.AllOut(); ++die) {
      if (!CheckDieExist(die, dieIndex) || !SwitchToDie(die, dieIndex)) continue;
      if (ProgramBlock_Std(one, block, dieBlocks))
        result = 6;
      else if (VerifyBlock_Std(one, block, dieBlocks))
        result = 11;
    }
  }
  if (deselected) Host()->BlockSelectDone();
  buf.reset();
  if (result) return result;
  if ((result = ProgStatusCheck())) return result;
  SwitchToDie(0, nullptr);
  if (ResetDevice()) return 6;
  ChipEnable(true);
  return 0;
}

void RirEdur::PreProgVeriBlocksFlagRestore() {
  if (!m_bb_mgr_p) return;
  const u32 n = std::min(m_bb_mgr_p->GetNumBlocksPreProg(), PreProgFlagCount(*this));
  bool selected = false;
  for (u32 i = 0; i < n; ++i) {
    u32 socketBlocks[kSockets] = {};
    const u32 block = m_bb_mgr_p->GetPreProgBlock(i, socketBlocks);
    if (block >= m_HostBlocks || !m_pPreProgDone[i]) continue;
    Host()->BlockSelect(1, block, 1);
    m_pPreProgDone[i] = 0;
    selected = true;
  }
  if (selected) Host()->BlockSelectDone();
}

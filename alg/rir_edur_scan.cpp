// RirEdur: bad-block scan, image mark check, bad-block marking and filling.
//
// The scan reads the bad-block marks of every block of every socket in one pass and records
// them as one byte per block (bit s: bad in socket s). Three scan styles exist: the factory
// marks (default), the scheme's page-check protocol and the scheme's table pages. Before a page
// is programmed, the image's own mark on the block's mark pages is checked, so that a good block
// is never written with a bad-block mark.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "alg/rir_edur.h"
#include "bbm/kit/bus_words.h"
#include "hostif/format.h"
#include "hostif/host_mem.h"
#include "hw/lm_phapi.h"

using hostif::Format;
using hostif::HostArray;

namespace {

// Mark pages, worked out once from option word 4 and kept for the life of the module.
struct MarkPageCache {
  bool valid = false;
  int count = 0;
  int pages[4] = {0, 1, 2, 3};
};

MarkPageCache& MarkPages() {
  static MarkPageCache cache;
  return cache;
}

u32 ActiveSockets() { return ActiveDUTMaskGet() & 0x0Fu; }

// The sockets the host reports in use (host socket 4 - s for socket s).
u32 HostActiveSockets(FlashProgAPI* host) {
  u32 mask = 0;
  for (u32 s = 0; s < RirEdur::kSockets; ++s)
    if (host->SocketStateGet(BadBlockMgr::SocketNumChange(s + 1)) == 1) mask |= 1u << s;
  return mask;
}

// Mark codes of a spare-word code list.
constexpr u16 kCodeEnd = 15;

bool CodeCompares(u16 code) { return code >= 1 && code <= 6; }
bool CodeOdd(u16 code) { return (code & 1u) != 0; }
// Bits of the bus word a code leaves out of the compare.
u16 CodeMask(u16 code) {
  if (code == 3 || code == 4) return 0xFF00;
  if (code == 5 || code == 6) return 0x00FF;
  return 0;
}

// The traces of a failed scan-style page read, by the step of PageReadSetup that failed (1 to
// 3), for the table style and the page-check style.
const char* const kTableReadFailure[3] = {
    "BBMARK_TABLE BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, "
    "m_read_timeout) != 0\n",
    "BusyWait(m_read_timeout, READ, addr) != 0\n",
    "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpage, m_read_timeout) != 0\n"};
const char* const kPageCheckReadFailure[3] = {
    "BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) "
    "!= 0\n",
    "BusyWait(m_read_timeout, READ, addr) != 0\n",
    "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) "
    "!= 0\n"};

// The last block (exclusive) of die `die` that lies inside the device: the die table comes from
// the device definition and is not trusted to fit the information arrays.
u32 DieEnd(const RirEdur& r, u32 die) {
  const u64 last = u64{r.DieLastBlock(die)} + 1;
  return static_cast<u32>(std::min<u64>(last, r.m_DevBlocks));
}

// Calls f(block, sockets, dieBlocks) for every block that the power-up scan found bad in any
// socket, die by die, with the block's die blocks.
template <class F>
void ForEachBadBlock(RirEdur& r, F&& f) {
  if (!r.m_PrimaryBadBlockInfo_p) return;
  for (u32 die = 0; die < r.Dies(); ++die) {
    r.SwitchToDie(die, nullptr);
    for (u32 b = r.DieFirstBlock(die); b < DieEnd(r, die); ++b) {
      const u32 bad = r.m_PrimaryBadBlockInfo_p[b] & 0x0Fu;
      if (!bad) continue;
      u32 dieBlocks[RirEdur::kSockets] = {};
      r.BlockNumTranslate(b, nullptr, dieBlocks, nullptr);
      f(b, bad, dieBlocks);
    }
  }
}

// Table style: the scheme names the device pages that hold its table; each is read from all
// four sockets at once (the per-socket read-back registers after every data strobe) and handed
// to the scheme, until it has what it needs.
void ScanTableStyle(RirEdur& r) {
  FlashProgAPI* host = r.Host();
  BadBlockMgr& scheme = *r.m_bb_mgr_p;
  std::array<HostArray<u8>, RirEdur::kSockets> bufs;
  for (auto& b : bufs)
    if (!b.Alloc(host, 2 * r.m_PageSize)) r.Fail(553, __LINE__, "No enough memory allocated\n");
  // The scheme reads the pages as bus words, most significant byte first (bbm/kit/bus_words.h).
  u16* pages[RirEdur::kSockets];
  for (int s = 0; s < RirEdur::kSockets; ++s) pages[s] = reinterpret_cast<u16*>(bufs[s].get());

  const u64 devicePages = u64{r.m_PagesPerBlock} * r.m_DevBlocks;
  const int count = scheme.BB_TableGetNumPages();
  for (int p = 0; p < count && static_cast<u64>(p) < devicePages; ++p) {
    int block = 0;
    int page = 0;
    // 0: the table has no such page.
    if (scheme.BB_TableQueryPage(p, block, page) == 0) break;
    if (block < 0 || static_cast<u32>(block) >= r.m_DevBlocks || page < 0 ||
        static_cast<u32>(page) >= r.m_PagesPerBlock) {
      fc_printf("BBMARK_TABLE pageindex=%d names block %d page %d outside the device\n", p, block,
                page);
      break;
    }
    const u32 blk = static_cast<u32>(block);
    u32 dieBlocks[RirEdur::kSockets] = {};
    u32 dieIndex[RirEdur::kSockets] = {};
    r.BlockNumTranslate(blk, nullptr, dieBlocks, dieIndex);
    r.SwitchToDie(dieIndex[0], nullptr);
    if (!r.m_bNoSafetyIDCheck) {
      const std::string prefix = Format(
          "RirEdur::BadBlockMemUpdate() BBMARK_TABLE : ID read failed at pageindex=%d on "
          "socket(s): ",
          p);
      if (!r.IDCheckNoDieSwitch(prefix.c_str())) break;
      r.SwitchToDie(dieIndex[0], nullptr);
    }
    if (const int step = r.PageReadSetup(blk, dieBlocks, static_cast<u32>(page))) {
      fc_printf("%s", kTableReadFailure[std::clamp(step, 1, 3) - 1]);
      break;
    }
    for (u32 w = 0; w < r.m_PageSize; ++w) {
      r.m_nand_api_p->DataCompareRead();
      u16 values[RirEdur::kSockets] = {};
      r.GetDutsValue(values);
      for (int s = 0; s < RirEdur::kSockets; ++s) bbm::kit::StoreBusWord(pages[s], w, values[s]);
    }
    if (!scheme.BB_TableAnalyzeResult(p, pages)) break;
  }
}

// Page-check style: for each block, the scheme names pages and gives per word the expected
// value and the compare mask; the per-word socket mismatch masks go back to the scheme.
void ScanPageCheckStyle(RirEdur& r) {
  FlashProgAPI* host = r.Host();
  BadBlockMgr& scheme = *r.m_bb_mgr_p;
  NANDHardwareAPI& bus = *r.m_nand_api_p;
  HostArray<u16> expected;
  HostArray<u16> mask;
  HostArray<u16> result;
  if (!expected.Alloc(host, r.m_PageSize))
    r.Fail(553, __LINE__, "NO enough memory for pcompdata\n");
  if (!mask.Alloc(host, r.m_PageSize)) r.Fail(553, __LINE__, "NO enough memory for pcompmask\n");
  if (!result.Alloc(host, r.m_PageSize))
    r.Fail(553, __LINE__, "NO enough memory for pcompresult\n");

  u32 hits = 0;
  for (u32 die = 0; die < r.Dies(); ++die) {
    r.SwitchToDie(die, nullptr);
    for (u32 b = r.DieFirstBlock(die); b < DieEnd(r, die); ++b) {
      if (r.OptionWord2() & rir_opt::kW2PulseBeforeMarkQuery) r.PulseChipEnable();
      if ((r.OptionWord4() & rir_opt::kW4RepeatStatus) && hits) {
        hits = 0;
      } else if (!r.m_bNoSafetyIDCheck) {
        const std::string prefix = Format(
            "RirEdur::BadBlockMemUpdate() BBMARK_PAGECHECK: ID read failed at blk=%d on "
            "socket(s): ",
            b);
        if (!r.IDCheckNoDieSwitch(prefix.c_str())) return;
      }
      u32 dieBlocks[RirEdur::kSockets] = {};
      r.BlockNumTranslate(b, nullptr, dieBlocks, nullptr);
      const int pages = scheme.BB_MarkGetNumPages(static_cast<int>(b));
      for (int j = 0; j < pages && static_cast<u32>(j) < r.m_PagesPerBlock; ++j) {
        int page = 0;
        expected.FillBytes(0xFF);
        mask.FillBytes(0);
        // 0: the block has no such page.
        if (scheme.BB_MarkQueryPage(j, static_cast<int>(b), page, expected.get(), mask.get()) == 0)
          break;
        if (page < 0 || static_cast<u32>(page) >= r.m_PagesPerBlock) {
          fc_printf("BBMARK_PAGECHECK blk=%d query %d names page %d outside the block\n", b, j,
                    page);
          break;
        }
        if (const int step = r.PageReadSetup(b, dieBlocks, static_cast<u32>(page))) {
          fc_printf("%s", kPageCheckReadFailure[std::clamp(step, 1, 3) - 1]);
          break;
        }
        for (u32 k = 0; k < r.m_PageSize; ++k) {
          bus.CompareMaskSet(mask[k]);
          bus.CompareValueSet(expected[k]);
          result[k] = bus.DataCompareRead();
        }
        const u16 answer = scheme.BB_MarkAnalyzePageResult(j, static_cast<int>(b), result.get());
        if (answer & 0xFF) ++hits;
        if ((answer >> 8) & ActiveSockets()) return;
      }
    }
  }
}

// Result of the factory-mark scan.
enum class FactoryScan {
  kDone,        // every die scanned
  kReadFailed,  // a mark read timed out (the rest of that die was left out)
  kIdFailed,    // the safety identification failed: the scan ends
  kResetFailed  // the reset before a mark page failed
};

// Factory marks: the mark word of each mark page of every block from `from` on, compared in all
// sockets at once (info of the blocks below `from` is left as it is).
FactoryScan ScanFactoryMarks(RirEdur& r, u8* info, bool laneLow, u32 from = 0) {
  NANDHardwareAPI& bus = *r.m_nand_api_p;
  BadBlockMgr& scheme = *r.m_bb_mgr_p;
  const bool special = scheme.HasSpecialBBmark();
  const u16* codes = r.MarkCodeList();
  const bool useList = special || codes != nullptr;
  const bool large = r.LargePage();
  const bool zeroSense = (r.OptionWord4() & rir_opt::kW4ZeroMarkIsBad) != 0;
  u16 markMask = r.m_BBMarkCompMask;
  if (r.m_DataWidth == 16 && r.m_bUse8BitBadBlockMarking) markMask = laneLow ? 0xFF00 : 0x00FF;
  std::vector<u8> zeros;
  if (r.m_bFill00InitialBB) zeros.assign(r.m_PageBytes, 0);

  r.ChipEnable(true);
  FactoryScan result = FactoryScan::kDone;
  u32 hits = 0;
  for (u32 die = 0; die < r.Dies(); ++die) {
    r.SwitchToDie(die, nullptr);
    for (u32 b = std::max(r.DieFirstBlock(die), from); b < DieEnd(r, die); ++b) {
      if ((r.OptionWord4() & rir_opt::kW4RepeatStatus) && hits) {
        hits = 0;
      } else if (!r.m_bNoSafetyIDCheck) {
        const std::string prefix =
            Format("RirEdur::BadBlockMemUpdate(): ID read failed at blk=%d on socket(s): ", b);
        if (!r.IDCheckNoDieSwitch(prefix.c_str())) return FactoryScan::kIdFailed;
      }
      u32 dieBlocks[RirEdur::kSockets] = {};
      r.BlockNumTranslate(b, nullptr, dieBlocks, nullptr);

      u8 collected = 0;
      bool readFailed = false;
      const int markPages = r.GetBBMarkPages(static_cast<int>(b));
      for (int j = 0; j < markPages; ++j) {
        const int page = r.GetRealBBMarkPage(static_cast<int>(b), j);
        if (page < 0 || static_cast<u32>(page) >= r.m_PagesPerBlock) continue;
        // A code list, the scheme's or the module's x16 list, describes the spare words from
        // the first one on, as the image mark check reads it: its entry at the mark position
        // is the mark word.
        u32 column = useList ? 0 : r.m_BadBlkmarkOffset;
        if (large) column += r.m_PageMainSize;
        if (r.OptionWord3() & rir_opt::kW3ResetBeforeMarkPage) {
          r.PulseChipEnable();
          r.SendCommand(RirEdur::CMD_RESET);
          if (r.BusyWait(static_cast<int>(r.m_ResetTimeout), AlgorithmTypes::DEV_OP_MISC, 0, true))
            return FactoryScan::kResetFailed;
        }
        r.SendCommand(large ? RirEdur::CMD_READ : RirEdur::CMD_READ_SPARE);
        r.SendAddress(dieBlocks, static_cast<u32>(page), column, false);
        if (large) r.SendCommand(RirEdur::CMD_READ_CONFIRM);
        if (r.BusyWait(static_cast<int>(r.m_read_timeout), AlgorithmTypes::DEV_OP_MISC,
                       static_cast<int>(RirEdur::DeviceAddrCompute(dieBlocks[0], page)), true)) {
          readFailed = true;
          break;
        }
        RirEdur::LoopWait(10);
        if (large) {
          r.SendCommand(RirEdur::CMD_READ);
          if (r.OptionWord2() & rir_opt::kW2RepeatReadConfirm) {
            r.SendCommand(RirEdur::CMD_READ);
            r.SendCommand(RirEdur::CMD_READ_CONFIRM);
          }
        } else {
          r.SendCommand(RirEdur::CMD_READ_SPARE);
        }

        const u16 savedMask = bus.CompareMaskGet();
        bus.CompareMaskSet(markMask);
        bus.CompareValueSet(zeroSense ? 0 : 0xFFFF);
        u16 bad = useList ? r.SpecialBBmarkCompare(codes) : bus.DataCompareRead();
        bad &= 0x0F;
        if (zeroSense) bad = static_cast<u16>(ActiveSockets() & ~bad);
        bus.CompareMaskSet(savedMask);

        if (bad) {
          u16 values[RirEdur::kSockets] = {};
          r.GetDutsValue(values);
          for (int s = 0; s < RirEdur::kSockets; ++s)
            if ((bad >> s) & 1u && values[s])
              fc_printf("RirEdur::BadBlockMemUpdate(): read 0x%X on blk %d, page %d on DUT%d\n",
                        values[s], b, page, s + 1);
          ++hits;
          collected = static_cast<u8>(collected | bad);
        }
      }
      if (readFailed) {
        result = FactoryScan::kReadFailed;
        break;
      }
      if (r.m_bFill00InitialBB && collected) {
        for (int j = 0; j < markPages; ++j) {
          const int page = r.GetRealBBMarkPage(static_cast<int>(b), j);
          if (page < 0 || static_cast<u32>(page) >= r.m_PagesPerBlock) continue;
          for (int s = 0; s < RirEdur::kSockets; ++s)
            if ((collected >> s) & 1u)
              r.PageProgramDut(s, b, dieBlocks, page, zeros.data(), r.m_PageSize);
        }
      }
      info[b] = collected;
    }
    r.SetDutsState(RirEdur::kAllSockets);
  }
  return result;
}
}  // namespace

void rir_edur_module::ResetScanModuleState() { MarkPages() = MarkPageCache{}; }

// ---- mark pages -----------------------------------------------------------------------------

int RirEdur::GetBBMarkPages(int block) {
  (void)block;
  MarkPageCache& c = MarkPages();
  if (!c.valid) {
    const u32 w4 = OptionWord4();
    const int ppb = static_cast<int>(m_PagesPerBlock);
    const struct {
      u32 bit;
      int page;
    } kinds[4] = {{rir_opt::kW4MarkFirstPage, 0},
                  {rir_opt::kW4MarkSecondPage, 1},
                  {rir_opt::kW4MarkSecondToLastPage, ppb - 2},
                  {rir_opt::kW4MarkLastPage, ppb - 1}};
    c.count = 0;
    for (const auto& k : kinds)
      if (w4 & k.bit) c.pages[c.count++] = k.page;
    if (c.count == 0) {
      c.count = 2;
      c.pages[0] = 0;
      c.pages[1] = 1;
    }
    c.valid = true;
  }
  return c.count;
}

int RirEdur::GetRealBBMarkPage(int block, int j) {
  if (j < 0 || j > 3) {
    fc_printf("GetRealBBMarkPage non right condition met!\n");
    return j;
  }
  GetBBMarkPages(block);
  return MarkPages().pages[j];
}

const u16* RirEdur::MarkCodeList() {
  if (m_bb_mgr_p && m_bb_mgr_p->HasSpecialBBmark()) {
    // Without its list every block would pass as good.
    const u16* codes = m_bb_mgr_p->GetSpecialBBmark();
    if (!codes) Fail(553, __LINE__, "HasSpecialBBmark() is true but GetSpecialBBmark() is NULL");
    return codes;
  }
  if (m_DataWidth == 16 && m_PageMainSize < 1024) return rir_edur_module::MarkTable16();
  return nullptr;
}

// ---- the scan -------------------------------------------------------------------------------

u16 RirEdur::SpecialBBmarkCompare(const u16* codes) {
  NANDHardwareAPI& bus = *m_nand_api_p;
  const u16 savedMask = bus.CompareMaskGet();
  const bool flag = m_BBFlagType != 0;
  if (flag) bus.CompareValueSet(static_cast<u16>(m_SpecialBBFlag));
  // One word per code from spare word 0 on, where the scan put the column: a list without an
  // end code stops at the end of the spare area.
  const u32 limit = m_PageSpareSize;
  auto readWord = [&]() -> u16 {
    const u16 m = bus.DataCompareRead();
    return flag ? static_cast<u16>(~m & 0x0Fu) : static_cast<u16>(m & 0x0Fu);
  };
  auto finish = [&](u16 result) {
    bus.CompareMaskSet(savedMask);
    bus.CompareValueSet(0xFFFF);
    return result;
  };
  if (!codes) return finish(0);

  u32 i = 0;
  while (i < limit && codes[i] != kCodeEnd && !CodeCompares(codes[i])) {
    bus.DataCompareRead();
    ++i;
  }
  if (i >= limit || codes[i] == kCodeEnd) return finish(0);

  bus.CompareMaskSet(CodeMask(codes[i]));
  u16 result = readWord();
  if (CodeOdd(codes[i]) && result == 0) return finish(0);
  for (++i; i < limit && codes[i] != kCodeEnd; ++i) {
    const u16 code = codes[i];
    if (!CodeCompares(code)) {
      bus.DataCompareRead();
    } else {
      bus.CompareMaskSet(CodeMask(code));
      const u16 m = readWord();
      result = CodeOdd(code) ? static_cast<u16>(result & m) : static_cast<u16>(result | m);
    }
    if (flag) result = static_cast<u16>(result & HostActiveSockets(Host()));
    if (CodeCompares(code) && CodeOdd(code) && result == 0) break;
  }
  return finish(result);
}

int RirEdur::BadBlockMemUpdate(u8* info) {
  FlashProgAPI* host = Host();
  const bool laneLow = host->OptionGet(8);
  host->ScanNotice(0);
  LoopWait(5000);
  if (ResetDevice()) return 1;
  m_bb_mgr_p->BB_InitialHandleBBMark();

  bool factoryScan = true;
  u32 marksFrom = 0;  // the factory marks are read from this block on
  if (m_BBDetection != 0) {
    ChipEnable(true);
    const bool table = m_BBMarkStyle == BadBlockMgr::BBMARK_TABLE;
    if (table || m_BBMarkStyle == BadBlockMgr::BBMARK_PAGECHECK) {
      if (table)
        ScanTableStyle(*this);
      else
        ScanPageCheckStyle(*this);
      if (ActiveSockets() == 0) {
        fc_printf("No active sockets left!\n");
        host->ScanNotice(1);
        return 1;
      }
      if (m_bb_mgr_p->BB_GetBadBlockInfo(info)) {
        fc_printf("m_bb_mgr_p->BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE\n");
        // Tables that list the bad blocks only up to some block leave the ones past it to the
        // factory marks.
        const u32 reach = m_bb_mgr_p->BB_TableReach();
        factoryScan = reach < m_DevBlocks - 1 && m_DevBlocks != 0;
        if (factoryScan) {
          marksFrom = reach + 1;
          if (ResetDevice()) {
            host->ScanNotice(1);
            return 1;
          }
        }
      } else if (m_BBDetection < 2) {
        host->LogWrite("BB mark style As error met\n");
        MisCompare(AlgorithmTypes::DEV_OP_TABLE_STYLE, static_cast<u8>(ActiveSockets()), 0, 0);
        host->ScanNotice(1);
        return 1;
      } else {
        host->LogWrite("Use BBMARK_DEFAULT BB mark style As error met\n");
        if (ResetDevice()) {
          host->ScanNotice(1);
          return 1;
        }
      }
    }
  }

  int result = 0;
  if (factoryScan) {
    switch (ScanFactoryMarks(*this, info, laneLow, marksFrom)) {
      case FactoryScan::kDone:
        break;
      case FactoryScan::kReadFailed:
        result = 1;
        break;
      case FactoryScan::kIdFailed:
        host->ScanNotice(1);
        return 1;
      case FactoryScan::kResetFailed:
        return 1;
    }
  }
  if (ResetDevice()) result = 1;
  m_nand_api_p->CompareMaskSet(m_DefaultMarkMask);
  host->ScanNotice(1);
  return result;
}

bool RirEdur::IsBlockBad(u32 socket, u32 block) {
  if (block >= m_DevBlocks) Fail(32, __LINE__, "assert failed: nBlockNum<m_DevBlocks");
  if (socket >= kSockets || !m_PrimaryBadBlockInfo_p) return false;
  return (m_PrimaryBadBlockInfo_p[block] >> socket) & 1u;
}

void RirEdur::AddNewBadBlocksToTable(u8* info) {
  if (!info || !m_pMarkBadCount || !m_pMarkBadList) return;
  const u32 active = ActiveSockets();
  for (int s = 0; s < kSockets; ++s) {
    if (!((active >> s) & 1u) || !m_pMarkBadList[s]) continue;
    for (int k = 0; k < m_pMarkBadCount[s]; ++k) {
      const u32 block = m_pMarkBadList[s][k];
      if (block < m_DevBlocks) info[block] = static_cast<u8>(info[block] | (1u << s));
    }
  }
}

// ---- the image's own marks ------------------------------------------------------------------

u32 RirEdur::CheckDutlife(BadBlockMgr::DATA_MODE_E mode, u8* const* data) {
  if (mode == BadBlockMgr::common) return data[0] ? 0xFF : 0;
  u32 missing = 0;
  for (int s = 0; s < kSockets; ++s)
    if (!data[s]) missing |= 1u << s;
  if (missing == 0) return 0xFF;
  if (missing == 0x0F) return 0;
  const u32 active = ActiveDUTMaskGet();
  const u32 live = active & ~missing;
  return live == active ? 0xFF : live;
}

namespace {

// Whether the image page's spare data carries a good-block mark by the code list. `spare` holds
// `words` spare bus words. Sets `last` to the index of the last code read.
bool ImageMarkAcceptable(const u16* codes, const u8* spare, u32 words, bool x16, u32& last) {
  bool evenMet = false;
  bool provedBad = false;
  u32 i = 0;
  for (; i < words && codes[i] != kCodeEnd; ++i) {
    const u16 code = codes[i];
    if (!CodeCompares(code)) continue;
    bool ones;
    if (!x16)
      ones = spare[i] == 0xFF;  // the bus word is one byte
    else if (code <= 2)
      ones = load_be16(spare + 2 * i) == 0xFFFF;
    else
      ones = spare[2 * i + (code <= 4 ? 1 : 0)] == 0xFF;  // 3, 4: odd address; 5, 6: even
    if (CodeOdd(code)) {
      if (ones) return true;
    } else {
      evenMet = true;
      if (!ones) provedBad = true;
    }
  }
  // The end code, or the last code before the end of the spare area.
  last = i < words ? i : (words ? words - 1 : 0);
  return evenMet && !provedBad;
}

}  // namespace

void RirEdur::CheckImageBadBlkmark(u32 words, u8** data, BadBlockMgr::DATA_MODE_E mode, u32 block,
                                   u32 page, const u16* codes) {
  if (m_bProgramDone || words <= m_PageMainSize) return;
  // Only the spare words the image page holds are looked at (never more than a device page).
  const u32 spareWords = std::min(words, m_PageSize) - m_PageMainSize;
  const bool x16 = m_DataWidth == 16;
  const u32 wordBytes = x16 ? 2 : 1;
  const bool laneLow = Host()->OptionGet(8);

  for (int s = 0; s < kSockets; ++s) {
    // Mode 0 gives one page for all sockets (the pointers are all the same): look at it once.
    const u8* pageData = mode == BadBlockMgr::common ? (s == 0 ? data[3] : nullptr) : data[s];
    if (!pageData) continue;
    const u8* spare = pageData + m_PageMainSize * wordBytes;

    if (codes && codes[0] != kCodeEnd) {
      u32 last = 0;
      if (ImageMarkAcceptable(codes, spare, spareWords, x16, last)) continue;
      const std::string text =
          mode == BadBlockMgr::common
              ? Format(
                    "Datafile has invalid bad block mark: blk=%d, page=%d BBmark != NULL i =  "
                    "%d\n",
                    block, page, last)
              : Format(
                    "Datafile has invalid bad block mark: blk=%d, page=%d skt=%d BBmark != "
                    "NULL i =  %d\n",
                    block, page, BadBlockMgr::SocketNumChange(s + 1), last);
      Host()->LogWrite(text.c_str());
      Fail(553, __LINE__, text.c_str());
    }

    bool good = true;
    u32 adjusted = m_BadBlkmarkOffset;
    if (!x16) {
      good = m_BadBlkmarkOffset >= spareWords || spare[m_BadBlkmarkOffset] == 0xFF;
    } else if (m_bUse8BitBadBlockMarking) {
      adjusted = 2 * m_BadBlkmarkOffset + (laneLow ? 1 : 0);
      good = adjusted >= 2 * spareWords || spare[adjusted] == 0xFF;
    } else {
      good = m_BadBlkmarkOffset >= spareWords ||
             (load_be16(spare + 2 * m_BadBlkmarkOffset) | m_BBMarkCompMask) == 0xFFFF;
    }
    if (good) continue;
    const std::string text =
        Format("Datafile has invalid bad block mark: blk=%d, page=%d\n", block, page);
    Host()->LogWrite(text.c_str());
    Host()->LogWrite(Format("m_DataWidth = %d, m_bUse8BitBadBlockMarking = %d, "
                            "adjustedBBMarkOffset = %d, m_BadBlkmarkOffset = %d\n",
                            m_DataWidth, m_bUse8BitBadBlockMarking ? 1 : 0, adjusted,
                            m_BadBlkmarkOffset)
                         .c_str());
    Fail(553, __LINE__, text.c_str());
  }
}

// ---- marking and filling bad blocks ---------------------------------------------------------

void RirEdur::WriteNewBadBlocks() {
  fc_printf("RirEdur::WriteNewBadBlocks(): Marking New Bad Blocks:");
  if (ResetDevice()) Fail(553, __LINE__, "Unknown error calling ResetDie");
  const u32 programPolls = m_dev_parms_p->program_timeout;
  const u32 pages = std::min<u32>(static_cast<u32>(std::max(m_MarkPageCount, 0)), m_PagesPerBlock);
  const u32 active = ActiveSockets();
  for (int s = 0; s < kSockets && m_pMarkBadCount && m_pMarkBadList; ++s) {
    if (!((active >> s) & 1u) || !m_pMarkBadList[s]) continue;
    for (int k = 0; k < m_pMarkBadCount[s]; ++k) {
      const u32 b = m_pMarkBadList[s][k];
      if (b >= m_DevBlocks) continue;
      if (m_pInitialBadBlocks && ((m_pInitialBadBlocks[b] >> s) & 1u)) continue;
      fc_printf("DUT%d-%d, ", s, b);
      u32 dieBlocks[kSockets] = {};
      u32 dieIndex[kSockets] = {};
      BlockNumTranslate(b, nullptr, dieBlocks, dieIndex);
      for (u32 die = 0; die < Dies(); ++die) {
        if (!CheckDieExist(die, dieIndex) || !SwitchToDie(die, dieIndex)) continue;
        for (u32 p = 0; p < pages; ++p) {
          bool switched[kSockets] = {};
          ChipEnable(false);
          DisableAllDutsExcept(s, switched);
          ChipEnable(true);
          if (BlkAddSet(CMD_PROGRAM, false, b, dieBlocks, p, programPolls, false) == 0) {
            PageProgramGang(m_pMarkPageBuf, m_PageSize);
            SendCommand(CMD_PROGRAM_CONFIRM);
            LoopWait(10);
            BusyWait(static_cast<int>(programPolls), AlgorithmTypes::DEV_OP_PROGRAM,
                     static_cast<int>(DeviceAddrCompute(b, p)), true);
          }
          ChipEnable(false);
          EnableDutsExcept(s, switched);
          ChipEnable(true);
        }
      }
    }
  }
  fc_printf("\n");
  if (ResetDevice()) Fail(553, __LINE__, "Unknown error calling ResetDie");
}

void RirEdur::FillBadBlock() {
  std::vector<u8> zeros(m_PageBytes, 0);
  const u32 erasePolls = m_dev_parms_p->erase_timeout;
  ForEachBadBlock(*this, [&](u32 b, u32 bad, u32* dieBlocks) {
    if (m_bb_mgr_p->EraseBadBlockBeforeFillWithZeros()) {
      SendCommand(CMD_ERASE);
      SendAddress(dieBlocks, 0, 0, true);
      SendCommand(CMD_ERASE_CONFIRM);
      LoopWait(100);
      // A program command is ignored while the erase is still running.
      BusyWait(static_cast<int>(erasePolls), AlgorithmTypes::DEV_OP_ERASE,
               static_cast<int>(DeviceAddrCompute(b, 0)), false);
    }
    for (int s = 0; s < kSockets; ++s) {
      if (!((bad >> s) & 1u)) continue;
      for (int page = 0; page < 2 && static_cast<u32>(page) < m_PagesPerBlock; ++page) {
        PageProgramDut(s, b, dieBlocks, page, zeros.data(), m_PageSize);
        PulseChipEnable();
      }
    }
  });
}

void RirEdur::MarkBadBlock() {
  if (m_PageMainSize != 2048)
    Fail(552, __LINE__, "MarkBadBlock() can only run with large page device!");
  std::vector<u8> marked(m_PageBytes, 0xFF);
  for (u32 offset : {2053u, 2069u, 2085u, 2101u})
    if (offset < marked.size()) marked[offset] = 0x00;
  ForEachBadBlock(*this, [&](u32 b, u32 bad, u32* dieBlocks) {
    for (int s = 0; s < kSockets; ++s) {
      if (!((bad >> s) & 1u)) continue;
      for (u32 page = 0; page < m_PagesPerBlock; ++page)
        PageProgramDut(s, b, dieBlocks, static_cast<int>(page), marked.data(), m_PageSize);
    }
    ChipEnable(true);
  });
  ResetDevice();
  ChipEnable(true);
}

void RirEdur::SetBadBlockMarks() {
  HostArray<u8> pageBuf;
  if (pageBuf.Alloc(Host(), m_PageBytes)) pageBuf.FillBytes(0x01);
  m_bb_mgr_p->NewDevicesNotify();
  BadBlockMemUpdate(m_PrimaryBadBlockInfo_p);
  for (u32 b = 0; b < m_DevBlocks; ++b) {
    if (m_PrimaryBadBlockInfo_p[b] && m_bb_mgr_p->ReportBadBlock(m_PrimaryBadBlockInfo_p[b], b))
      Fail(553, __LINE__, "Unknown error calling ReportBadBlock");
  }
  m_bb_mgr_p->PostBadBlockInfo();
  if (m_bb_mgr_p->BadBlocksReadNotify())
    Fail(553, __LINE__, "unexpected number or position of bad blocks see eventlog");
  Erase();
  ChipEnable(true);
  if (ResetDevice()) Fail(553, __LINE__, "Unknown error calling ResetDie");
}

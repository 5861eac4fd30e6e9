// RirEdur: verify and the bit-error allowances.
//
// Verify reads back the programmed blocks of every socket and compares them with the pages the
// scheme hands out; the FPGA compares the four sockets at once and reports the sockets that
// differ. A page may hold a few bit errors that the product's ECC corrects, so a compare can
// tolerate differing bits per page (the smaller of the host's and the scheme's allowance), per
// block and per device (engine path only) and per 512-byte sector (FPGAs with bit-error memory).
// Every page that shows bit errors consumes the block and device allowances, whether it passes
// or not; an allowance never goes below zero. Pages with 1 to 4 bit errors are counted per
// socket for the power-down summary.
//
// The standard path reads each page on the bus itself; the engine path compares page p from one
// block-RAM bank while page p + 1 is copied into the other.
#include <algorithm>
#include <bit>
#include <climits>
#include <string>

#include "alg/rir_edur.h"
#include "alg/rir_edur_page_io.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

using hostif::Format;
using rir_edur_pages::ImagePage;
using rir_edur_pages::PendingPage;

namespace {

constexpr u32 kNoLimit = 0x0FFFFFFF;
constexpr u16 kPerSocketCompare = 0x8;  // strobe bit: compare each socket with its own register
constexpr int kMaxSectors = 128;        // 512-byte sectors of the largest main area (64 KiB)

// Host socket number of socket s in messages.
int Skt(int s) { return static_cast<int>(BadBlockMgr::SocketNumChange(static_cast<u32>(s) + 1)); }

int AsInt(u32 v) { return static_cast<int>(v); }

void Log(RirEdur& r, const std::string& text) { r.Host()->LogWrite(text.c_str()); }

int PageAllowance(const RirEdur& r) {
  return static_cast<int>(std::min<u32>(r.m_PageErrorBitsAllowed, INT_MAX));
}

// Bus words of a page compare: without the spare area when the block expects on-chip ECC.
u32 CompareWords(const ImagePage& p, u32 spare) { return p.words > spare ? p.words - spare : 0; }

u32 SpareLeftOut(RirEdur& r, u32 block) {
  return r.QueryExpOnChipECCState(static_cast<int>(block)) ? r.m_PageSpareSize : 0;
}

u32 VerifyPages(const RirEdur& r) {
  return r.m_VerifyDivisor ? r.m_PagesPerBlock / r.m_VerifyDivisor : r.m_PagesPerBlock;
}

// Running bit-error counts of one page compare. A socket's differing bits are counted while its
// count does not exceed the page allowance; `word` is where it was counted last, which is the
// word where it passed the allowance when it did.
struct BitCounts {
  int count[RirEdur::kSockets] = {};
  u32 word[RirEdur::kSockets] = {};
};

// Compares `words` bus words, one strobe each: compare(w, expected) sets up word w (the four
// sockets' expected words into `expected`) and returns the mismatch flags of its read. The
// mismatching sockets' own read-back registers give the differing bits. Returns the OR of the
// flags.
template <class Compare>
u16 CountingCompare(RirEdur& r, u32 words, BitCounts& bc, Compare compare) {
  const int allowed = PageAllowance(r);
  const u16 visible =
      static_cast<u16>(~r.m_DefaultMarkMask & (r.m_DataWidth == 16 ? 0xFFFF : 0x00FF));
  u16 expected[RirEdur::kSockets] = {};
  u16 flags = 0;
  for (u32 w = 0; w < words; ++w) {
    const u16 f = static_cast<u16>(compare(w, expected) & 0x0F);
    if (!f) continue;
    flags = static_cast<u16>(flags | f);
    for (int s = 0; s < RirEdur::kSockets; ++s) {
      if (!((f >> s) & 1u) || bc.count[s] > allowed) continue;
      const u16 got = *r.m_pSocketDataReg[s];
      bc.count[s] += std::popcount(static_cast<u16>((got ^ expected[s]) & visible));
      bc.word[s] = w;
    }
  }
  return flags;
}

u16 BusWord(const u8* data, u32 w, bool x16) { return x16 ? load_be16(data + 2 * w) : data[w]; }

// The lowest word at which one of `sockets` passed its allowance.
u32 FirstFailWord(const BitCounts& bc, u16 sockets) {
  u32 w = UINT32_MAX;
  for (int s = 0; s < RirEdur::kSockets; ++s)
    if ((sockets >> s) & 1u) w = std::min(w, bc.word[s]);
  return w == UINT32_MAX ? 0 : w;
}

// The engine's result of the compare started for `pending`, through the allowances; a failure
// left goes to the host. 0, or 11 when the host stops the operation.
int CollectEngineCompare(RirEdur& r, u32 block, PendingPage& pending) {
  u32 page = 0;
  if (!pending.Take(page)) return 0;
  u16 sockets = r.m_nand_api_p->SM_VerData_GetResult();
  if (sockets) sockets = r.ProcessVerifyBitFail(block, page, sockets, nullptr);
  if (!sockets) return 0;
  fc_printf("Verify fail, blk %d, page %d\n", AsInt(block), AsInt(page));
  return r.MisCompare(AlgorithmTypes::DEV_OP_VERIFY, static_cast<u8>(sockets),
                      RirEdur::DeviceAddrCompute(block, page), 0)
             ? 0
             : 11;
}

// Log lines of sockets that failed a counting compare.
void LogFoundErrors(RirEdur& r, u16 sockets, const int* count, const u32* word, u32 block, u32 page,
                    const char* format) {
  for (int s = 0; s < RirEdur::kSockets; ++s)
    if ((sockets >> s) & 1u)
      Log(r, Format(format, s, count[s], AsInt(word[s]), AsInt(block), AsInt(page)));
}

}  // namespace

// ---- the host operation --------------------------------------------------------------------

int RirEdur::Verify(ImagePageInfo& info) {
  struct VerifyRun {
    u8& firstCall;
    ~VerifyRun() { firstCall &= static_cast<u8>(~0x2u); }
  } run{m_FirstCall};

  SwitchToDie(0, nullptr);
  int result = 0;
  if (UseStandardPath())
    result = Verify_Std(info);
  else if (IsSupported(AlgorithmTypes::ALG_SUPPORT_ZV, nullptr) && info.imageKind == 4)
    result = PV_ZV(info, AlgorithmTypes::DEV_OP_VERIFY);
  else
    result = Verify_SM(info);

  if (result == 0) {
    if (m_pOtpInfo)
      if (const int r = VerifyOTP(info)) return r;
    if (ResetDevice()) result = 11;
  }
  return result;
}

u32 RirEdur::VerifyRangeEnd(const ImagePageInfo& info) {
  const u32* job = Host()->JobOpGet();
  const u32 limit =
      job && *job == 13 ? m_bb_mgr_p->NumBlocksReadGet() : m_bb_mgr_p->NumBlocksProgGet();
  return rir_edur_pages::BlockRangeEnd(info.firstBlock, info.blockCount, limit);
}

void RirEdur::SetPageAllowance(u32 block) {
  const u32 scheme = m_bb_mgr_p->ErrorBitsAllowedPerPage(static_cast<int>(block));
  m_PageErrorBitsAllowed = std::min(m_HostPageErrorBitsAllowed, scheme);
}

// ---- standard path -------------------------------------------------------------------------

int RirEdur::Verify_Std(ImagePageInfo& info) {
  const u32 first = info.firstBlock;
  fc_printf("RirEdur::Verify() blk %d to %d (same as paging end block)\n", AsInt(first),
            AsInt(first + info.blockCount - 1));
  ChipEnable(true);
  if (m_ChipErrorBitsAllowed > 0 && m_ChipErrorBitsAllowed < kNoLimit) {
    fc_printf("Error bits allowed per chip needs to run with FPGA.\n");
    Fail(552, __LINE__, "Error bits allowed per chip not supported on Quorvel");
  }
  const u32 end = VerifyRangeEnd(info);
  int result = 0;
  for (u32 b = first; result == 0 && b < end; ++b) {
    if (!Host()->BlockSelected(1, static_cast<u32>(b + m_SectorOffset))) continue;
    if (Host()->AbortCheck()) {
      result = 1;
      break;
    }
    if (rir_edur_pages::ForEachUsedDie(
            *this, b, [&](u32* dieBlocks) { return VerifyBlock_Std(info, b, dieBlocks); }))
      result = 11;
  }
  if (ResetDevice()) result = 11;
  return result;
}

int RirEdur::VerifyBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlocks) {
  SetPageAllowance(block);
  if (m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(static_cast<int>(block)) < kNoLimit) {
    fc_printf("TotallyErrorBitsAllowedInBlock needs to run with FPGA.\n");
    Fail(552, __LINE__, "TotallyErrorBitsAllowedInBlock not supported on Quorvel");
  }
  const u32 spare = SpareLeftOut(*this, block);
  const bool maskIrq = (OptionWord4() & rir_opt::kW4VerifyMaskIrq) != 0;
  int result = rir_edur_pages::ForEachImagePage(
      *this, info, block, m_PagesPerBlock, [](u32) { return false; },
      [&](u32 page, ImagePage& p) {
        if (PageReadSetup(block, dieBlocks, page, maskIrq)) return 2;
        const u32 words = CompareWords(p, spare);
        return p.common() ? PageVerifyGang(block, page, p.data[0], words)
                          : PageVerifySet(block, page, p.data, words);
      });
  if ((OptionWord3() & rir_opt::kW3ResetAfterVerifyBlock) && ResetDie() && result == 0) result = 11;
  return result;
}

int RirEdur::PageVerifyGang(u32 block, u32 page, u8* data, u32 words) {
  NANDHardwareAPI& api = *m_nand_api_p;
  rir_edur_pages::SetCompareMask(*this, m_DefaultMarkMask);
  const bool x16 = m_DataWidth == 16;
  const bool counting = m_PageErrorBitsAllowed != 0;
  u16 sockets = 0;
  BitCounts bc;
  if (!counting) {
    sockets = x16 ? api.DataCompareBuff16(reinterpret_cast<const u16*>(data), words)
                  : api.DataCompareBuff8(data, words);
  } else {
    u32 counts[kSockets] = {};
    if (x16)
      api.DataCompareBuff16(reinterpret_cast<const u16*>(data), words, PageAllowance(*this), counts,
                            bc.count);
    else
      api.DataCompareBuff8(data, words, PageAllowance(*this), counts, bc.count);
    for (int s = 0; s < kSockets; ++s) bc.word[s] = counts[s] & 0x00FFFFFF;
    sockets = ProcessVerifyBitFail(block, page, 0, bc.count);
  }
  if (!sockets) return 0;
  const bool goOn = MisCompare(AlgorithmTypes::DEV_OP_VERIFY, static_cast<u8>(sockets),
                               DeviceAddrCompute(block, page), 0);
  if (counting)
    LogFoundErrors(*this, sockets, bc.count, bc.word, block, page,
                   "Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page=#%d\n");
  return goOn ? 0 : 11;
}

int RirEdur::PageVerifySet(u32 block, u32 page, u8** data, u32 words) {
  NANDHardwareAPI& api = *m_nand_api_p;
  rir_edur_pages::SetCompareMask(*this, m_DefaultMarkMask);
  const bool x16 = m_DataWidth == 16;
  const u16 mode = *api.m_strobe_p;
  BitCounts bc;
  CountingCompare(*this, words, bc, [&](u32 w, u16* expected) -> u16 {
    for (int s = 0; s < kSockets; ++s) {
      // A socket without a page of its own is switched off; it is compared with erased data.
      expected[s] = data[s] ? BusWord(data[s], w, x16) : u16{0xFFFF};
      *api.m_dut_data_p[s] = expected[s];
    }
    *api.m_strobe_p = static_cast<u16>(mode | kPerSocketCompare);
    const u16 flags = *api.m_gang_port;
    *api.m_strobe_p = mode;
    return flags;
  });
  for (int s = 0; s < kSockets; ++s) *api.m_dut_data_p[s] = 0;

  const u16 sockets = ProcessVerifyBitFail(block, page, 0, bc.count);
  if (!sockets) return 0;
  if (m_PageErrorBitsAllowed)
    LogFoundErrors(*this, sockets, bc.count, bc.word, block, page,
                   "Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page =#%d\n");
  return MisCompare(AlgorithmTypes::DEV_OP_VERIFY, static_cast<u8>(sockets),
                    DeviceAddrCompute(block, page) + FirstFailWord(bc, sockets), 0)
             ? 0
             : 11;
}

// ---- the allowances ------------------------------------------------------------------------

u16 RirEdur::ProcessVerifyBitFail(u32 block, u32 page, u16 sockets, int* counts) {
  int errors[kSockets] = {};
  u16 examine = 0;
  u16 failures = 0;
  u8 sectors[kMaxSectors][kSockets] = {};
  u32 sectorCount = 0;
  const bool wide = m_nand_api_p->HasWideBitErrCounters();

  if (counts) {
    for (int s = 0; s < kSockets; ++s) {
      errors[s] = std::max(counts[s], 0);
      if (counts[s] > 0) examine = static_cast<u16>(examine | (1u << s));
    }
  } else {
    const u32 mainBytes = std::min<u32>(m_PageMainSize * m_DataWidth / 8, 0xFFFF);
    const u32 spareBytes = std::min<u32>(m_PageSpareSize * m_DataWidth / 8, 0xFFFF);
    // The bit-error memory holds one entry per 512-byte sector of the main area.
    sectorCount = std::min<u32>(mainBytes / 512, kMaxSectors);
    const u32 status = m_nand_api_p->GetBitErrStatus(
        sectors, static_cast<u16>(std::min<u32>(mainBytes, kMaxSectors * 512)),
        static_cast<u16>(spareBytes));
    if (status == 0) return sockets;
    failures = sockets;
    for (int s = 0; s < kSockets; ++s) {
      const bool failed = (sockets >> s) & 1u;
      const bool timedOut = (sockets >> (s + 4)) & 1u;
      if (!failed || timedOut) continue;
      errors[s] = static_cast<int>(wide ? (status >> (8 * s)) & 0xFF : (status >> (4 * s)) & 0xF);
      examine = static_cast<u16>(examine | (1u << s));
    }
  }

  for (int s = 0; s < kSockets; ++s) {
    if (!((examine >> s) & 1u)) continue;
    const auto e = static_cast<u32>(errors[s]);
    u32& blockLeft = m_pdwErrorBitsAllowLeftInBlock[s];
    u32& chipLeft = m_pErrorBitsAllowLeftPerChip[s];
    const int b = AsInt(block);
    const int p = AsInt(page);
    bool fail = false;
    if (e > m_PageErrorBitsAllowed) {
      Log(*this, Format("Verify blk %d page %d - fail Skt%d (%d bit-errors) - "
                        "PageErrorBitsAllowed %d\n",
                        b, p, Skt(s), AsInt(e), AsInt(m_HostPageErrorBitsAllowed)));
      fail = true;
    }
    if (e > blockLeft) {
      Log(*this, Format("Verify blk %d page %d - fail Skt%d (%d bit-errors) - "
                        "m_pdwErrorBitsAllowLeftInBlock left #%d\n",
                        b, p, Skt(s), AsInt(e), AsInt(blockLeft)));
      fail = true;
    }
    if (e > chipLeft) {
      Log(*this, Format("Verify blk %d page %d - fail Skt%d (%d bit-errors) - "
                        "m_pErrorBitsAllowLeftPerChip left #%d\n",
                        b, p, Skt(s), AsInt(e), AsInt(chipLeft)));
      fail = true;
    }
    if (fail) {
      if (counts) failures = static_cast<u16>(failures | (1u << s));
    } else {
      fc_printf("Verify blk %d page %d - pass Skt%d (%d bit-errors)\n", b, p, Skt(s), AsInt(e));
      failures = static_cast<u16>(failures & ~(1u << s));
    }
    if (e > blockLeft) {
      Log(*this, Format("Verify blk %d page %d - fail Skt%d (%d bit-errors, only %d bit-errors "
                        "left allowed in this block)\n",
                        b, p, Skt(s), AsInt(e), AsInt(blockLeft)));
      blockLeft = 0;
    } else {
      blockLeft -= e;
    }
    chipLeft = chipLeft > e ? chipLeft - e : 0;
    if (e >= 1 && e <= 4) ++m_BitErrorCount[e - 1][s];
  }

  // Sectors: only the engine's compare leaves per-sector counts.
  const u32 sectorLimit = m_nand_api_p->ErrBitsAllowedPerSectorGet();
  if (!counts && wide && sectorLimit) {
    for (int s = 0; s < kSockets; ++s) {
      for (u32 k = 0; k < sectorCount; ++k) {
        if (sectors[k][s] <= sectorLimit) continue;
        Log(*this,
            Format("Verify blk %d page %d sector %d - fail Skt%d (%d bit-errors)- "
                   "ErrBitsAllowedPerSector %d\n",
                   AsInt(block), AsInt(page), AsInt(k), Skt(s), sectors[k][s], AsInt(sectorLimit)));
        failures = static_cast<u16>(failures | (1u << s));
        break;
      }
    }
  }
  return failures;
}

// ---- engine path ---------------------------------------------------------------------------

int RirEdur::Verify_SM(ImagePageInfo& info) {
  const u32 first = info.firstBlock;
  const u32 pages = VerifyPages(*this);
  const u32 end = VerifyRangeEnd(info);
  fc_printf("RirEdur::Verify_SM() blk %d to %d (paging end block is %d)\n", AsInt(first),
            AsInt(end - 1), AsInt(first + info.blockCount - 1));
  if (pages != m_PagesPerBlock)
    fc_printf("RirEdur::Verify_SM() - Verifying %d device pages per device block\n", AsInt(pages));
  if (first >= end) return 0;
  const u32* job = Host()->JobOpGet();
  if (m_bVerifyAfterProg && job && *job == 10) {
    fc_printf("%s - Skip separate Verify\n", "Verify After Programming");
    return 0;
  }

  NANDHardwareAPI& api = *m_nand_api_p;
  const bool resetFailed = ResetDevice() != 0;
  const bool stop = Host()->AbortCheck() != 0;
  ChipEnable(true);
  api.SM_Clear();
  api.SM_SetSwitchMask(2, 1);
  rir_edur_pages::SetCompareMask(*this, m_DefaultMarkMask);
  int result = stop ? 1 : resetFailed ? 6 : 0;

  rir_edur_pages::SwitchMaskOnError restore(*this);
  for (u32 b = first; result == 0 && b < end; ++b) {
    if (!Host()->BlockSelected(1, b)) continue;
    if (Host()->AbortCheck()) {
      result = 1;
      break;
    }
    api.SM_ResetSwitchMask();
    api.SM_SetSwitchMask(2, 1);
    if (rir_edur_pages::ForEachUsedDie(
            *this, b, [&](u32* dieBlocks) { return VerifyBlock_SM(info, b, dieBlocks); }))
      result = 11;
  }
  api.SM_ResetSwitchMask();
  if (ResetDevice()) result = 11;
  return result;
}

int RirEdur::VerifyBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlocks) {
  NANDHardwareAPI& api = *m_nand_api_p;
  SetPageAllowance(block);
  const u32 blockAllowance = m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(static_cast<int>(block));
  for (u32& left : m_pdwErrorBitsAllowLeftInBlock) left = blockAllowance;
  const u32 pages = VerifyPages(*this);
  const u32 spare = SpareLeftOut(*this, block);
  const bool maskIrq = (OptionWord4() & rir_opt::kW4VerifyMaskIrq) != 0;
  bool bank = false;
  PendingPage pending;
  int result = rir_edur_pages::ForEachImagePage(
      *this, info, block, pages, [](u32) { return false; },
      [&](u32 p, ImagePage& page) {
        u32 record[5] = {};
        GenerateDevAddr(dieBlocks, p, record);
        api.SM_SetNandAddr(record, bank);
        if (page.common()) api.CopyData2BRAM(page.data[0], bank, page.words * m_DataWidth / 8);
        if (const int r = CollectEngineCompare(*this, block, pending)) return r;
        const u32 words = CompareWords(page, spare);
        int r = 0;
        if (page.common()) {
          api.SM_DataCompareBuff8(words, bank, true);
          pending.Start(p);
        } else {
          api.SM_ResetSwitchMask();
          r = PageReadSetup(block, dieBlocks, p, maskIrq)
                  ? 2
                  : PageVerifySet(block, p, page.data, words);
          api.SM_SetSwitchMask(2, 1);
        }
        bank = !bank;
        return r;
      });
  if (result == 0) result = CollectEngineCompare(*this, block, pending);
  return result;
}

#include "bbm/kit/gbbm.h"

#include <cstring>

#include "bbm/ecc/ecc_gen.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

namespace {

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

// The Hamming code of 512 bytes, complemented (EccGen3(data, true)), as a spare-layout codec.
void HammingCode(const u8* data, u32 len, u8* out, u32 wordSize) {
  (void)len;
  (void)wordSize;
  EccGen_S(data, out);
}

constexpr u8 kMarker[] = {0xFE, 0xFF, 0xFF};
constexpr u8 kFill[] = {0x00, 0x00};
constexpr u8 kLargeMarker[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};
constexpr u8 kFE[] = {0xFE};
constexpr u8 kZero[] = {0x00};

// Small pages: page number, marker, the code of the main area's first 512 bytes, fill.
constexpr SpareItem kSmallNumbered[] = {
    Value("page number", Spare(0), 3, 0),
    Bytes("marker", Spare(3), kMarker, 3),
    Code("main area code", HammingCode, 3, Main(0), 512, Spare(6)),
    Bytes("fill", Spare(9), kFill, 2),
};
// The same group without the page number, from spare byte 0.
constexpr SpareItem kSmallPlain[] = {
    Bytes("marker", Spare(0), kMarker, 3),
    Code("main area code", HammingCode, 3, Main(0), 512, Spare(3)),
    Bytes("fill", Spare(6), kFill, 2),
};
constexpr SpareItem kSmall16[] = {
    Bytes("marker", Spare(5), kFE, 1),
    Bytes("second marker", Spare(21), kFE, 1),
};
constexpr SpareItem kLarge[] = {Bytes("large page marker", Spare(0), kLargeMarker, 8)};

// Large pages: each half's two sectors (main 1024 h, stride 512) coded into bytes 8-10 of its two
// spare groups (spare 32 h + 8, stride 16), each code followed by 00.
constexpr SpareItem CodedHalf(u32 half) {
  return Code("sector code", HammingCode, 3, Main(1024 * half), 512, Spare(32 * half + 8), 2, 512,
              16);
}
constexpr SpareItem CodedHalfFill(u32 half) {
  SpareItem zero = Bytes("sector code fill", Spare(32 * half + 11), kZero, 1);
  zero.count = 2;
  zero.dstStride = 16;
  return zero;
}
constexpr SpareItem kCodedHalf0[] = {CodedHalf(0), CodedHalfFill(0)};
constexpr SpareItem kCodedHalf1[] = {CodedHalf(1), CodedHalfFill(1)};
constexpr PageGeometry kLargePage{kGbbmLargeMain, kGbbmLargeSpare, 1};

}  // namespace

void ReadGbbmAreas(BadBlockMgr& m, GbbmAreas& a, const char* file) {
  m.SFValueGetPrivate(BadBlockMgr::m_spec_func_RBA_start, &a.rbaStart, __LINE__, file);
  m.SFValueGetPrivate(BadBlockMgr::m_spec_func_RBA_size, &a.rbaAmount, __LINE__, file);
  m.m_api_p->LogWrite(hostif::Format("m_usRBAStartNo=%d, m_usRBABlkAmount=%d", AsInt(a.rbaStart),
                                     AsInt(a.rbaAmount))
                          .c_str());
  m.SFValueGetPrivate(BadBlockMgr::m_spec_func_UBA_start, &a.ubaStart, __LINE__, file);
  m.m_api_p->LogWrite(hostif::Format("m_usUBAStartNo=%d", AsInt(a.ubaStart)).c_str());
}

void LogGbbmUnlocked(BadBlockMgr& m, const GbbmAreas& a) {
  m.m_api_p->LogWrite(hostif::Format("m_UnlockedAreaStartBlk=%d", AsInt(a.unlockedStart)).c_str());
}

u32 CheckGbbmAreas(const BadBlockMgr& m, const GbbmAreas& a, u32 controlBlocks, const char* file) {
  auto fail = [&](const std::string& text) { RaiseFor(m, 553, __LINE__, file, text.c_str()); };
  const u64 rba_end = u64{a.rbaStart} + a.rbaAmount;
  if (m.m_img_blocks > m.m_dev_blocks) fail("Image blks exceed device blks");
  if (a.ubaStart >= m.m_dev_blocks) fail("UBA area exceeds device size.");
  if (rba_end > m.m_dev_blocks) fail("RBA area exceeds device size.");
  if (rba_end != m.m_dev_blocks) fail("RBA area is not at the end of the device");
  if (a.ubaStart >= a.rbaStart && rba_end >= a.ubaStart) fail("UBA start block is in RBA area.");
  if (a.unlockedStart < a.ubaStart) fail("Start of second partition is below UBA start");
  if (a.unlockedStart >= a.rbaStart) fail("Start of second partition overlaps with RBA area");
  // The control blocks come out of the RBA before any replacement does.
  if (a.rbaAmount < controlBlocks)
    fail(hostif::Format("%s = %u leaves no room for the %u control blocks",
                        BadBlockMgr::m_spec_func_RBA_size, a.rbaAmount, controlBlocks));
  const u64 outside = a.rbaStart > a.ubaStart ? u64{a.ubaStart} + a.rbaAmount : a.ubaStart;
  if (m.m_img_blocks < outside) fail("Image blks fewer than UBA start plus RBA blks");
  return static_cast<u32>(m.m_img_blocks - outside);
}

void GbbmTranslateUser(const BadBlockMgr& m, const GbbmAreas& a, u32 logical, u32* phys,
                       const char* file) {
  u64 p = u64{logical} + a.ubaStart;
  if (a.ubaStart <= a.rbaStart && a.rbaStart <= p) p += a.rbaAmount;
  if (p >= m.m_dev_blocks)
    RaiseFor(m, 553, __LINE__, file, "effective block number exceeds device size");
  const u32 blk = static_cast<u32>(p);
  for (u32 s = 0; s < BadBlockMgr::MAX_SOCKET_NUM; ++s) {
    const BadBlockMgr::BadBlkTable* e = BadList::Of(m, s).Find(blk);
    phys[s] = e ? e->replBlock : blk;
  }
}

bool GbbmFailSocket(BadBlockMgr& m, u32 socket, const std::string& text) {
  m.m_api_p->LogWrite(text.c_str());
  return SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, socket, 0, 1);
}

bool GbbmReserveShort(BadBlockMgr& m, u32 socket, bool* stop) {
  const u32 count = m.m_bb_count[socket];
  if (m.m_blk_bad_max >= count) return false;
  if (GbbmFailSocket(m, socket,
                     hostif::Format("Reserved block array too small, need:%d blocks on DUT%d \n",
                                    AsInt(count), AsInt(socket + 1))))
    *stop = true;
  return true;
}

void GbbmMapTooSmall(BadBlockMgr& m, u32 socket, bool* stop) {
  if (GbbmFailSocket(m, socket,
                     hostif::Format("Map table is too small for %d blocks on DUT%d \n",
                                    AsInt(m.m_bb_count[socket]), AsInt(socket + 1))))
    *stop = true;
}

GbbmControlBlocks PlaceGbbmBlocks(BadBlockMgr& m, u32 socket, const GbbmAreas& a, u32 nLow,
                                  u32 nHigh, const char* file, u32 lockedStart) {
  auto overflow = [&] { RaiseFor(m, 552, __LINE__, file, "RBA table overflow"); };
  const BadList list = BadList::Of(m, socket);
  GbbmControlBlocks c;
  s64 t = s64{m.m_dev_blocks} - 1;
  for (u32 i = 0; i < nHigh; ++i) {
    t = list.NextGoodDown(t);
    if (t < 0) overflow();
    c.high[i] = static_cast<u32>(t--);
  }
  u64 b = a.rbaStart;
  for (u32 i = 0; i < nLow; ++i) {
    b = list.NextGoodUp(b);
    c.low[i] = static_cast<u32>(b++);
  }
  if (u64{c.low[nLow - 1]} + 1 > u64{c.high[nHigh - 1]}) overflow();

  // top and bottom: the next candidates from each end.
  s64 top = s64{c.high[nHigh - 1]} - 1;
  s64 bottom = s64{c.low[nLow - 1]} + 1;
  for (u32 j = 0; j < list.size(); ++j) {
    BadBlockMgr::BadBlkTable& e = m.m_bb_table_p[socket][j];
    if (e.blockNum < lockedStart) continue;
    if (e.blockNum < a.unlockedStart) {
      top = list.NextGoodDown(top);
      if (top < 0) overflow();
      e.replBlock = static_cast<u32>(top--);
    } else if (e.blockNum < a.rbaStart) {
      bottom = static_cast<s64>(list.NextGoodUp(static_cast<u64>(bottom)));
      e.replBlock = static_cast<u32>(bottom++);
    } else {
      e.replBlock = e.blockNum;
    }
  }
  if (bottom - 1 >= top + 1) overflow();
  return c;
}

// ---- control pages ----------------------------------------------------------------------------

void WriteGbbmPcb(u8* page, const char* signature, u32 block) {
  std::memcpy(page, signature, 8);
  page[8] = 0x01;
  page[9] = 0x00;
  store_le16(page + 10, static_cast<u16>(block));
  std::memset(page + 12, 0x00, 8);
}

u32 GbbmMapEntries(const BadList& list, u32 lo, u32 hi) {
  u32 n = 0;
  for (const auto& e : list) n += e.blockNum >= lo && e.blockNum < hi;
  return n;
}

u32 WriteGbbmMap(u8* page, u32 parts, const BadList& list, u32 lo, u32 hi, u32 rbaStart) {
  static constexpr u8 kHeader[] = {0xFE, 0xFC, 0x01, 0x00};
  for (u32 p = 0; p < parts; ++p) std::memcpy(page + 512 * p, kHeader, sizeof kHeader);
  u32 n = 0;
  u32 lost = 0;
  for (const auto& e : list) {
    if (e.blockNum < lo || e.blockNum >= hi) continue;
    const u32 part = n / kGbbmMapEntriesPerPart;
    if (part < parts) {
      u8* at = page + 512 * part + 4 + 4 * (n % kGbbmMapEntriesPerPart);
      store_le16(at, static_cast<u16>(e.blockNum));
      store_le16(at + 2, static_cast<u16>(e.replBlock - rbaStart));
    } else {
      ++lost;
    }
    ++n;
  }
  return lost;
}

// ---- spare values -----------------------------------------------------------------------------

bool GbbmPageNumber(const BadBlockMgr& m, u8 kind, const GbbmAreas& a, u32* number) {
  switch (kind) {
    case kGbbmUpcb:
      *number = a.rbaStart * m.m_pages_per_block;
      return true;
    case kGbbmLpcb:
      *number = (m.m_dev_blocks - 1) * m.m_pages_per_block;
      return true;
    case kGbbmUbmp:
      *number = a.rbaStart * m.m_pages_per_block + 2;
      return true;
    default:
      return false;
  }
}

void WriteGbbmSpare(const BadBlockMgr& m, u8* page, GbbmSpare spare, u8 kind, u8 lastKind,
                    const GbbmAreas& a, const char* file) {
  const PageGeometry g = PageGeometryOf(m);
  switch (spare) {
    case GbbmSpare::kNone:
      return;
    case GbbmSpare::kSmall: {
      if (kind == kGbbmPartInfo) return;
      u32 number = 0;
      if (!GbbmPageNumber(m, kind, a, &number)) {
        SpareLayout(kSmallPlain).Apply(page, g);
        return;
      }
      const u32 values[] = {number};
      SpareLayout(kSmallNumbered).Apply(page, g, values);
      return;
    }
    case GbbmSpare::kSmall16:
      SpareLayout(kSmall16).Apply(page, g);
      return;
    case GbbmSpare::kLarge:
      if (kind > lastKind) {
        LM_Phapi::fc_printf("special_block = %d\n", static_cast<int>(kind));
        RaiseFor(m, 552, __LINE__, file, "Not a special block.");
      }
      SpareLayout(kLarge).Apply(page, g);
      return;
  }
}

void CheckGbbmSpare(const BadBlockMgr& m, GbbmSpare spare, const char* file) {
  switch (spare) {
    case GbbmSpare::kNone:
      return;
    case GbbmSpare::kSmall:
      SpareLayout(kSmallNumbered).Check(m, file);
      return;
    case GbbmSpare::kSmall16:
      SpareLayout(kSmall16).Check(m, file);
      return;
    case GbbmSpare::kLarge:
      SpareLayout(kLarge).Check(m, file);
      return;
  }
}

void GbbmUnsupportedPage(const BadBlockMgr& m, const char* file) {
  if (m.m_page_size == 256) RaiseFor(m, 552, __LINE__, file, "Under development.");
  LM_Phapi::fc_printf("m_page_size = %d\n", AsInt(m.m_page_size));
  RaiseFor(m, 552, __LINE__, file, "Not defined spare area.");
}

void GbbmLaneOrder(BadBlockMgr& m, u8* page, u32 bytes) {
  if (m.m_dev_word_size == 2 && !m.m_api_p->OptionGet(8)) SwapPairs(page, bytes);
}

// ---- large pages ------------------------------------------------------------------------------

void CheckGbbmLargePage(const BadBlockMgr& m, const char* file) {
  if (m.m_mainarea_sz_bytes == kGbbmLargeMain && m.m_spare_sz_bytes >= kGbbmLargeSpare) return;
  RaiseFor(
      m, 553, __LINE__, file,
      hostif::Format("A page of %u main and %u spare bytes does not hold the large page "
                     "composition (%u main and %u spare bytes)",
                     m.m_mainarea_sz_bytes, m.m_spare_sz_bytes, kGbbmLargeMain, kGbbmLargeSpare)
          .c_str());
}

void PutGbbmHalf(u8* page, u32 half, const u8* part, const u8* group) {
  for (u32 i = 0; i < 2; ++i) {
    std::memcpy(page + 512 * (2 * half + i), part, 512);
    std::memcpy(page + kGbbmLargeMain + 16 * (2 * half + i), group, 16);
  }
}

void BlankGbbmHalf(u8* page, u32 half) {
  std::memset(page + 1024 * half, 0xFF, 1024);
  std::memset(page + kGbbmLargeMain + 32 * half, 0xFF, 32);
}

void PutGbbmCodedHalf(u8* page, u32 half, const u8* src, u32 part) {
  PutGbbmHalf(page, half, src + 512 * part, src + kGbbmLargeMain);
  const SpareLayout codes = half == 0 ? SpareLayout(kCodedHalf0) : SpareLayout(kCodedHalf1);
  codes.Apply(page, kLargePage);
}

}  // namespace bbm::kit

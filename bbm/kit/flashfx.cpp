#include "bbm/kit/flashfx.h"

#include <bit>
#include <cstring>

#include "bbm/kit/socket_fail.h"

namespace bbm::kit {

namespace {

template <class T>
bool InsertParityT(T& value, int type, int bit) {
  constexpr int kBits = 8 * sizeof(T);
  if (bit < 0 || bit >= kBits) return false;
  const T mask = static_cast<T>(T{1} << bit);
  const T rest = static_cast<T>(value & ~mask);
  const bool even = (std::popcount(static_cast<u32>(rest)) & 1) == 0;
  const bool set = type == 1 ? even : !even;
  value = static_cast<T>(set ? rest | mask : rest);
  return true;
}

constexpr u8 kSignature[8] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C};

}  // namespace

bool InsertParity(u32& value, int type, int bit) { return InsertParityT(value, type, bit); }
bool InsertParity(u16& value, int type, int bit) { return InsertParityT(value, type, bit); }

u32 FfxBlockSizeCode(u64 bytes) {
  for (u32 e = 15; e <= 21; ++e)
    if (bytes == u64{1} << e) return e;
  return static_cast<u32>(bytes);
}

u32 FfxMapEntries(u32 mainBytes) { return mainBytes < 32 ? 0 : (mainBytes - 32) / 4; }

void BuildFfxMapPage(u8* page, const PageGeometry& g, const FfxHeader& h, u32 copy,
                     const FfxEntries& entries) {
  if (!page || g.mainBytes < 32) return;
  std::memcpy(page, kSignature, sizeof kSignature);
  store_le32(page + 8, h.ubaBlocks);
  store_le16(page + 12, h.blockCode);
  store_le16(page + 14, copy ? 0xFFFF : 0x0000);
  store_le32(page + 16, h.ubaBlocks);
  store_le16(page + 20, h.blockCode);
  store_le16(page + 22, g.mainBytes <= 512 ? 512 : 2048);
  store_le16(page + 24, 0xFFFF);
  store_le16(page + 26, h.rbaBlocks);
  store_le16(page + 28, h.rbaBlocks);
  store_le16(page + 30, 0xFFFF);
  const u32 n = FfxMapEntries(g.mainBytes);
  for (u32 k = 0; k < n; ++k) store_le32(page + 32 + 4 * k, entries.get(k));
  std::memset(page + g.mainBytes, 0xFF, g.spareBytes);
  if (g.wordSize == 2) SwapPairs(page, g.bytes());
}

FfxTopWalk FfxCopiesFromTop(const BadList& list, u32 last, FfxEntries& e) {
  FfxTopWalk w;
  w.t = last;
  auto copies = [&] {
    e.set(w.k, kFfxMapCopy);
    e.set(u64{w.k} + 1, kFfxMapCopy);
  };
  if (list.size() == 0) {
    copies();
    w.k = 2;
    return w;
  }
  for (u32 i = list.size(); i-- > 0;) {
    const u32 b = list[i].blockNum;
    if (b == w.t) {
      e.set(w.k, kFfxBadReserved);
      w.k += 1;
      w.t -= 1;
      w.used += 1;
      copies();
    } else if (b == w.t - 1) {
      e.set(w.k, kFfxBadReserved);
      e.set(u64{w.k} + 1, kFfxBadReserved);
      w.k += 2;
      w.t -= 2;
      w.used += 2;
      copies();
    } else {
      copies();
      w.k += 2;
      break;
    }
  }
  return w;
}

bool FfxCopiesWithin(u64 k, u32 entries) { return k + 2 <= entries; }

bool FfxReplaceDown(BadBlockMgr::BadBlkTable* list, u32 n, u32 devBlocks, u32 rbaBlocks,
                    u32 fsStart, const FfxTopWalk& top, FfxEntries& e, FfxEntryValue entry) {
  const s64 last = s64{devBlocks} - 1;
  const s64 rba_start = s64{devBlocks} - rbaBlocks;
  bool enough = true;
  u16 skipped = 0;  // listed blocks passed over on the way down, a 16-bit count
  u32 low = 0;      // entries below fsStart
  u32 k = top.k;
  for (u32 l = 0; l < n && list[l].blockNum <= rba_start; ++l) {
    const u32 b = list[l].blockNum;
    if (b < fsStart) {
      ++low;
      continue;
    }
    auto candidate = [&] { return last - top.used - (l - low) - skipped; };
    for (u32 i = n; i-- > 0;) {
      if (candidate() != list[i].blockNum) continue;
      e.set(k++, kFfxBadReserved);
      ++skipped;
    }
    const s64 r = candidate();
    if (r < rba_start) enough = false;
    list[l].replBlock = r >= 0 ? static_cast<u32>(r) : kFfxFree;
    if (b < rba_start) e.set(k++, entry(b, fsStart));
  }
  return enough;
}

bool FfxReserveTooSmall(u32 n, u32 rbaBlocks) {
  return n > rbaBlocks || s64{n} > s64{rbaBlocks} - 2;
}

bool FfxMapTooSmall(u32 n, u32 mainBytes) { return s64{n} > s64{FfxMapEntries(mainBytes)} - 2; }

bool FfxFailSocket(FlashProgAPI* api, FfxShortage what, u32 n, u32 socket) {
  const int count = static_cast<int>(n);
  const int dut = static_cast<int>(socket + 1);
  api->LogWrite(
      (what == FfxShortage::kReserve
           ? hostif::Format("Reserved block array too small, need:%d blocks on DUT%d \n", count,
                            dut)
           : hostif::Format("Map table is too small for %d blocks on DUT%d \n", count, dut))
          .c_str());
  return SocketFailStops(api, AlgorithmTypes::DEV_OP_MISC, socket, 0, 1);
}

}  // namespace bbm::kit

#include "bbm/kit/relocation.h"

#include "bbm/ecc/monahans_ecc.h"
#include "bbm/kit/raise.h"

namespace bbm::kit {

namespace {

// The rank of entry k: the entries whose block is at most its block (itself included).
s64 Rank(const BadList& list, u32 k) { return list.CountInRange(0, list[k].blockNum); }

constexpr SpareItem kMonahansTableEccItems[] = {Code(
    "relocation table ECC",
    [](const u8* d, u32, u8* out, u32 ws) { ECC_Monahans_6BYTE(d, out, static_cast<u8>(ws)); }, 6,
    Main(0), 512, Spare(40), kPerSector, 512, 6, true)};

constexpr SpareItem kOnChipEccGroupItems[] = {Code(
    "relocation table on-chip ECC bytes",
    [](const u8*, u32, u8* out, u32) { std::memset(out, 0xFF, 8); }, 8, Main(0), 512, Spare(8),
    kPerSector, 512, 16)};

}  // namespace

const SpareLayout kMonahansTableEcc{kMonahansTableEccItems};
const SpareLayout kOnChipEccGroups{kOnChipEccGroupItems};

u32 RelocateDown(const BadList& list, u32 k, u32 next) {
  const s64 top = next;
  const s64 r = Rank(list, k);
  // R = next - r - (listed blocks in [R, next)), iterated from R = next - r until it settles:
  // from above it stops exactly at the r-th good block below `next`.
  s64 repl = top - r;
  for (;;) {
    const s64 q = top > 0 ? list.CountInRange(static_cast<u32>(std::max<s64>(repl, 0)),
                                              static_cast<u32>(top - 1))
                          : 0;
    const s64 again = top - r - q;
    if (again == repl) break;
    repl = again;
  }
  return repl >= 0 ? static_cast<u32>(repl) : 0xFFFFFFFFu;
}

u32 RelocateUp(const BadList& list, u32 k, u32 start) {
  const s64 r = Rank(list, k);
  // R = start - 1 + r + (listed blocks in [start, R]), iterated from R = start - 1 + r (at
  // least `start`, as r counts entry k itself).
  s64 repl = s64{start} - 1 + r;
  for (;;) {
    const u32 hi = static_cast<u32>(std::min<s64>(repl, 0xFFFFFFFF));
    const s64 again = s64{start} - 1 + r + list.CountInRange(start, hi);
    if (again == repl) break;
    repl = again;
  }
  return repl >= 0 && repl <= 0xFFFFFFFF ? static_cast<u32>(repl) : 0xFFFFFFFFu;
}

void WriteRelocationTable(u8* page, u32 wordSize, const BadList& list, const u32* repl,
                          s64 areaStart) {
  auto word = [&](u32 i, u32 v) {
    if (wordSize == 1)
      store_le16(page + 2 * i, static_cast<u16>(v));
    else
      store_be16(page + 2 * i, static_cast<u16>(v));
  };
  word(0, 0x524E);
  word(1, list.size());
  for (u32 k = 0; k < list.size(); ++k) {
    word(2 + 2 * k, list[k].blockNum);
    word(3 + 2 * k, s64{list[k].blockNum} >= areaStart ? 0xFFFF : repl[k]);
  }
}

void StoreBootRomParity(u8* page, const PageGeometry& g, const u8* parity) {
  u8* spare = page + g.mainBytes;
  if (g.wordSize == 1) {
    for (u32 i = 0; i < 30; ++i) spare[32 + i] = parity[29 - i];
  } else if (g.wordSize == 2) {
    for (u32 j = 0; j < 15; ++j) {
      spare[32 + 2 * j] = parity[28 - 2 * j];
      spare[33 + 2 * j] = parity[29 - 2 * j];
    }
  }
}

void CheckBootRomParity(const BadBlockMgr& m, const char* file) {
  if (m.m_mainarea_sz_bytes != 2048 || m.m_spare_sz_bytes < 62)
    RaiseFor(m, 553, __LINE__, file,
             hostif::Format("Spare area layout: relocation table BCH parity does not fit a page "
                            "of %u main and %u spare bytes",
                            m.m_mainarea_sz_bytes, m.m_spare_sz_bytes)
                 .c_str());
}

}  // namespace bbm::kit

/*
 * Turns a table of layout items into bytes of one page buffer: each repetition of an item is
 * resolved to byte ranges, tested against the page and then written. Fits decides for both sides:
 * Check raises its error for an item it rejects, and Apply passes such an item over. Items run in
 * table order on the same buffer, so a later code covers what earlier items and Compose's image
 * and fields have put there.
 */
#include "bbm/kit/spare_layout.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "bbm/kit/raise.h"
#include "hostif/format.h"

namespace bbm::kit {

namespace {

// Where an item's repetition lands in the page buffer, all in 64 bits.
struct Span {
  u64 begin;
  u64 end;  // one past the last byte
};

u64 AreaBegin(Area a, const PageGeometry& g) { return a == Area::kSpare ? g.mainBytes : 0; }
u64 AreaSize(Area a, const PageGeometry& g) {
  switch (a) {
    case Area::kMain:
      return g.mainBytes;
    case Area::kSpare:
      return g.spareBytes;
    case Area::kPage:
      break;
  }
  return g.bytes();
}

// The first byte of `p` inside its area, or false when it lies outside.
bool Start(const Place& p, const PageGeometry& g, u64* at) {
  const u64 size = AreaSize(p.area, g);
  // Counted from the start, a destination offset equal to the size passes here; Locate then
  // refuses it, since Fits has ruled out width 0. Counted from the end, offset 2 in 64 spare bytes
  // gives 62.
  if (p.offset > size) return false;
  *at = p.fromEnd ? size - p.offset : p.offset;
  return true;
}

u32 Repetitions(const SpareItem& it, const PageGeometry& g) {
  if (it.count != kPerSector) return it.count;
  const u64 run = it.src.area == Area::kPage ? g.bytes() : g.mainBytes;
  // A srcLen of 0 would divide by zero; the 0 returned instead makes Fits refuse the item. 2048
  // main bytes at 512 each give 4 repetitions.
  return it.srcLen ? static_cast<u32>(run / it.srcLen) : 0;
}

// Repetition r's destination and (for a code) source, in page offsets; false when either leaves
// its area.
bool Locate(const SpareItem& it, const PageGeometry& g, u32 r, Span* dst, Span* src) {
  u64 d = 0;
  if (!Start(it.dst, g, &d)) return false;
  // Widened before multiplying, so a large stride cannot wrap round to an offset that looks valid.
  d += u64{r} * it.dstStride;
  if (d + it.width > AreaSize(it.dst.area, g)) return false;
  *dst = {AreaBegin(it.dst.area, g) + d, AreaBegin(it.dst.area, g) + d + it.width};
  if (it.kind != SpareItem::kCode) return true;
  u64 s = 0;
  if (!Start(it.src, g, &s)) return false;
  s += u64{r} * it.srcStride;
  u64 len = it.srcLen;
  if (len == kUpToDst) {
    // Both offsets count from their area's start, so their difference is a length only within one
    // area. From spare byte 0 to a destination 2 bytes before the end of 64 spare bytes it is 62.
    if (it.src.area != it.dst.area || s >= d) return false;
    len = d - s;
  }
  if (s + len > AreaSize(it.src.area, g)) return false;
  *src = {AreaBegin(it.src.area, g) + s, AreaBegin(it.src.area, g) + s + len};
  return true;
}

bool Fits(const SpareItem& it, const PageGeometry& g) {
  if (it.width == 0) return false;
  switch (it.kind) {
    case SpareItem::kCode:
      if (!it.codec) return false;
      break;
    case SpareItem::kBytes:
      if (!it.bytes) return false;
      break;
    case SpareItem::kValue:
      // Apply shifts a u32 by up to 8 * (width - 1) bits, which is defined only up to width 4.
      if (it.width > 4) return false;
      break;
  }
  const u32 n = Repetitions(it, g);
  if (n == 0) return false;
  Span dst{}, src{};
  // Strides only move forward, so the first and the last repetition bound all the others.
  for (u32 r : {0u, n - 1}) {
    if (!Locate(it, g, r, &dst, &src)) return false;
    if (it.swapPairs16 && g.wordSize == 2 && (dst.begin % 2 != 0 || it.width % 2 != 0))
      return false;
  }
  return true;
}

}  // namespace

PageGeometry PageGeometryOf(const BadBlockMgr& m) {
  return {m.m_mainarea_sz_bytes, m.m_spare_sz_bytes, static_cast<u32>(m.m_dev_word_size)};
}

const SpareItem* SpareLayout::FirstMisfit(const PageGeometry& g) const {
  for (const SpareItem& it : items_)
    if (!Fits(it, g)) return &it;
  return nullptr;
}

void SpareLayout::Check(const BadBlockMgr& m, const char* file) const {
  Check(m, PageGeometryOf(m), file);
}

void SpareLayout::Check(const BadBlockMgr& m, const PageGeometry& g, const char* file) const {
  if (const SpareItem* bad = FirstMisfit(g))
    RaiseFor(
        m, 553, __LINE__, file,
        hostif::Format("Spare area layout: %s does not fit a page of %u main and %u spare bytes",
                       bad->what, g.mainBytes, g.spareBytes)
            .c_str());
}

bool SpareLayout::Apply(u8* page, const PageGeometry& g, std::span<const u32> values) const {
  bool all = true;
  std::array<u8, 128> small{};
  std::vector<u8> large;
  for (const SpareItem& it : items_) {
    if (!page || !Fits(it, g) || (it.kind == SpareItem::kValue && it.valueIndex >= values.size())) {
      all = false;
      continue;
    }
    u8* out = small.data();
    if (it.width > small.size()) {
      large.resize(it.width);
      out = large.data();
    }
    const u32 n = Repetitions(it, g);
    for (u32 r = 0; r < n; ++r) {
      Span dst{}, src{};
      // The result can be ignored: Fits has already accepted this item for the same geometry.
      Locate(it, g, r, &dst, &src);
      switch (it.kind) {
        case SpareItem::kCode:
          // Clears the bytes in the page itself; the copy after the switch overwrites them with
          // the finished code.
          if (it.zeroDst) std::memset(page + dst.begin, 0, it.width);
          // Computed aside first: a code may cover bytes next to where it goes.
          it.codec(page + src.begin, static_cast<u32>(src.end - src.begin), out, g.wordSize);
          break;
        case SpareItem::kBytes:
          std::memcpy(out, it.bytes, it.width);
          break;
        case SpareItem::kValue: {
          const u32 v = values[it.valueIndex];
          for (u32 b = 0; b < it.width; ++b) {
            // For 0x1234 in 2 bytes the shifts 0 and 8 write 34 12; bigEndian takes 8, then 0, and
            // writes 12 34. Value bits above the width are dropped.
            const u32 shift = 8 * (it.bigEndian ? it.width - 1 - b : b);
            out[b] = static_cast<u8>(v >> shift);
          }
          break;
        }
      }
      if (it.swapPairs16 && g.wordSize == 2) SwapPairs(out, it.width);
      std::memcpy(page + dst.begin, out, it.width);
    }
  }
  return all;
}

bool SpareLayout::Compose(u8* page, const PageGeometry& g, const u8* image,
                          const std::function<void(u8* page)>& fields,
                          std::span<const u32> values) const {
  if (!page) return false;
  if (image)
    std::memcpy(page, image, g.bytes());
  else
    std::memset(page, 0xFF, g.bytes());
  if (fields) fields(page);
  return Apply(page, g, values);
}

void SwapPairs(u8* data, u32 len) {
  for (u32 i = 0; i + 1 < len; i += 2) std::swap(data[i], data[i + 1]);
}

}  // namespace bbm::kit

// Declarative spare-area layouts: which bytes of a page each code covers, where the code goes
// and which codec computes it, plus fixed bytes and per-page values, as a constexpr table in the
// scheme's file. One composer writes any layout; Check refuses at Initialize a layout that the
// device's page cannot hold (error 553 naming the item), so composing never overruns a buffer.
//
//   constexpr bbm::kit::SpareItem kLargePage[] = {
//       bbm::kit::Code("sector ECC", Ecc4, 4, bbm::kit::Main(0), 512, bbm::kit::Spare(44),
//                      bbm::kit::kPerSector, 512, 4),
//       bbm::kit::Code("spare checksum", Sum16, 2, bbm::kit::Spare(0), bbm::kit::kUpToDst,
//                      bbm::kit::SpareEnd(2)),
//   };
//   constexpr bbm::kit::SpareLayout kLayout{kLargePage};
//   kLayout.Check(*this, kSchemeFile);                    // in Initialize
//   kLayout.Compose(buf, geo, image, [&](u8* p) { ... }); // per page: image, fields, spare
//
// Ecc4 and Sum16 stand for the scheme's codec adapters (SpareCodec: a captureless lambda over a
// bbm/ecc function does). Items are written in table order, so a code over spare bytes (a
// checksum) sees the items before it.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "bbm/BadBlockMgr.h"

namespace bbm::kit {

// One page buffer: the main area followed by the spare area.
struct PageGeometry {
  u32 mainBytes = 0;
  u32 spareBytes = 0;
  u32 wordSize = 1;  // bytes per bus word, handed to the codecs
  u32 bytes() const { return mainBytes + spareBytes; }
};

// The scheme's page in bytes: m_mainarea_sz_bytes, m_spare_sz_bytes and m_dev_word_size.
PageGeometry PageGeometryOf(const BadBlockMgr& m);

enum class Area : u8 { kMain, kSpare, kPage };

// A byte position inside one area, counted from its start or back from its end.
struct Place {
  Area area = Area::kSpare;
  u32 offset = 0;
  bool fromEnd = false;
};
constexpr Place Main(u32 offset) { return {Area::kMain, offset, false}; }
constexpr Place Spare(u32 offset) { return {Area::kSpare, offset, false}; }
// `back` bytes before the end of the spare area.
constexpr Place SpareEnd(u32 back) { return {Area::kSpare, back, true}; }
// An offset into the whole page buffer (main then spare), for codes over runs that cross from
// the main into the spare area.
constexpr Place Page(u32 offset) { return {Area::kPage, offset, false}; }

// A code of `len` bytes at `data` into `out` (the item's width in bytes); `wordSize` is the
// page's bytes per bus word, for codes that depend on the bus.
using SpareCodec = void (*)(const u8* data, u32 len, u8* out, u32 wordSize);

// A repeat count of one code per `srcLen` bytes of the main area (main bytes / srcLen), or of
// the whole page for a source placed with Page() (page bytes / srcLen; a remainder gets none).
inline constexpr u32 kPerSector = 0;
// A source length reaching up to the item's own destination (in the same area).
inline constexpr u32 kUpToDst = 0;

struct SpareItem {
  enum Kind : u8 { kCode, kBytes, kValue };
  Kind kind = kBytes;
  const char* what = "";     // names the item in the geometry error
  Place dst{};               // where repetition 0 goes
  u32 dstStride = 0;         // how far each repetition moves its destination
  u32 count = 1;             // repetitions, or kPerSector
  u32 width = 0;             // bytes written per repetition
  bool swapPairs16 = false;  // on a 16-bit bus (wordSize 2) the output's byte pairs exchanged
  // kCode: what the code covers.
  Place src{};
  u32 srcLen = 0;  // or kUpToDst
  u32 srcStride = 0;
  SpareCodec codec = nullptr;
  bool zeroDst = false;  // the code's own bytes read as 0 while it is computed
  // kBytes: the bytes written (width of them).
  const u8* bytes = nullptr;
  // kValue: values[valueIndex] of the page, `width` bytes, little-endian unless bigEndian.
  u32 valueIndex = 0;
  bool bigEndian = false;
};

// A code: `width` bytes of codec over `srcLen` bytes at `src`, at `dst`; `count` repetitions
// move the source by `srcStride` and the destination by `dstStride`.
constexpr SpareItem Code(const char* what, SpareCodec codec, u32 width, Place src, u32 srcLen,
                         Place dst, u32 count = 1, u32 srcStride = 0, u32 dstStride = 0,
                         bool swapPairs16 = false) {
  return {.kind = SpareItem::kCode,
          .what = what,
          .dst = dst,
          .dstStride = dstStride,
          .count = count,
          .width = width,
          .swapPairs16 = swapPairs16,
          .src = src,
          .srcLen = srcLen,
          .srcStride = srcStride,
          .codec = codec};
}
// `code` computed with its own destination bytes set to 0 first, for a code stored inside the
// run it covers (each repetition sees the repetitions before it as already written).
constexpr SpareItem ZeroingOwnBytes(SpareItem code) {
  code.zeroDst = true;
  return code;
}
// Fixed bytes at `dst`.
constexpr SpareItem Bytes(const char* what, Place dst, const u8* bytes, u32 width) {
  return {.kind = SpareItem::kBytes, .what = what, .dst = dst, .width = width, .bytes = bytes};
}
// A per-page value (a page number, a header value): values[index], `width` bytes (1 to 4).
constexpr SpareItem Value(const char* what, Place dst, u32 width, u32 index,
                          bool bigEndian = false) {
  return {.kind = SpareItem::kValue,
          .what = what,
          .dst = dst,
          .width = width,
          .valueIndex = index,
          .bigEndian = bigEndian};
}

class SpareLayout {
 public:
  template <std::size_t N>
  constexpr SpareLayout(const SpareItem (&items)[N]) : items_(items, N) {}
  constexpr explicit SpareLayout(std::span<const SpareItem> items) : items_(items) {}
  constexpr SpareLayout() = default;

  std::span<const SpareItem> items() const { return items_; }

  // The first item that does not fit a page of `g` (a range outside its area, a source that
  // overlaps nothing, a value wider than 4 bytes or an odd pair exchange), or null.
  const SpareItem* FirstMisfit(const PageGeometry& g) const;
  // Error 553 "Spare area layout: <what> does not fit a page of %u main and %u spare bytes" for
  // the first item that does not fit the scheme's page (PageGeometryOf(m)) or `g`.
  void Check(const BadBlockMgr& m, const char* file) const;
  void Check(const BadBlockMgr& m, const PageGeometry& g, const char* file) const;

  // Writes every item into `page` (g.bytes() bytes), in order. `values` are the page's values
  // for Value items. An item that does not fit, or whose value is missing, is passed over and
  // the result is false; nothing is written outside the page.
  bool Apply(u8* page, const PageGeometry& g, std::span<const u32> values = {}) const;

  // The page composer: the image page copied into `page` (main and spare; 0xFF throughout when
  // `image` is null), then `fields(page)` (the scheme's own main-area fields), then Apply.
  bool Compose(u8* page, const PageGeometry& g, const u8* image,
               const std::function<void(u8* page)>& fields = {},
               std::span<const u32> values = {}) const;

 private:
  std::span<const SpareItem> items_;
};

// Exchanges the two bytes of every 16-bit pair of `len` bytes (a trailing odd byte stays).
void SwapPairs(u8* data, u32 len);

}  // namespace bbm::kit

// The Monahans relocation table page as the format states it, for the tests of the schemes that
// write it: the image's own page with the header and the entries in its first 4 + 4 x reserved
// bytes. Each scheme's test adds its own spare-area codes.
#pragma once

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "bbm/ecc/monahans_ecc.h"
#include "support/bbm/scheme_harness.h"

namespace relocation {

using Bytes = std::vector<u8>;
using Entries = std::vector<std::pair<u32, u32>>;  // bad block, replacement as the table shows it

// 1024 blocks of 64 pages of 2048 + 64 bytes; an image of eight blocks.
inline const bbmtest::Geometry kGeo{.dev_blocks = 1024,
                                    .img_blocks = 8,
                                    .pages_per_block = 64,
                                    .max_bad = 40,
                                    .main_words = 2048,
                                    .spare_words = 64};
// The same device on a 16-bit bus.
inline bbmtest::Geometry Wide(bbmtest::Geometry g = kGeo) {
  g.bus_width = 16, g.main_words = 1024, g.spare_words = 32;
  return g;
}

inline u32 MainBytes(const bbmtest::Geometry& g) { return g.main_words * g.word_bytes(); }

// Image blocks 0 .. n - 1 in place but for `moved`.
inline std::vector<u32> Moved(const Entries& moved, u32 n = 8) {
  std::vector<u32> v(n);
  std::iota(v.begin(), v.end(), 0u);
  for (auto [b, r] : moved) v[b] = r;
  return v;
}

// The header and entries as 16-bit words (low byte first on an 8-bit bus, high byte first on
// a 16-bit one), 0xFF up to byte 4 + 4 x reserved, the image's bytes after them.
inline Bytes TablePage(const bbmtest::Geometry& g, Bytes image, u32 reserved,
                       const Entries& entries) {
  const bool x16 = g.bus_width == 16;
  std::fill(image.begin(), image.begin() + 4 + 4 * reserved, 0xFF);
  auto word = [&](u32 i, u32 v) {
    image[2 * i + (x16 ? 1 : 0)] = static_cast<u8>(v);
    image[2 * i + (x16 ? 0 : 1)] = static_cast<u8>(v >> 8);
  };
  word(0, 0x524E);
  word(1, static_cast<u32>(entries.size()));
  for (u32 k = 0; k < entries.size(); ++k) {
    word(2 + 2 * k, entries[k].first);
    word(3 + 2 * k, entries[k].second);
  }
  return image;
}

// `page` with the Monahans code of each 512 main bytes at spare 40 + 6m (pairs exchanged on a
// 16-bit bus).
inline Bytes WithMonahansEcc(const bbmtest::Geometry& g, Bytes page) {
  const u32 main = MainBytes(g);
  for (u32 m = 0; m < main / 512; ++m) {
    u8 code[6];
    ECC_Monahans_6BYTE(&page[512 * m], code, static_cast<u8>(g.word_bytes()));
    for (u32 j = 0; j < 6; ++j) page[main + 40 + 6 * m + (g.bus_width == 16 ? j ^ 1 : j)] = code[j];
  }
  return page;
}

// `page` with the on-chip code bytes of each 512 main bytes erased: spare 16m + 8 .. 16m + 15.
inline Bytes WithErasedCodeGroups(const bbmtest::Geometry& g, Bytes page) {
  const u32 main = MainBytes(g);
  for (u32 m = 0; m < main / 512; ++m)
    std::fill(page.begin() + main + 16 * m + 8, page.begin() + main + 16 * m + 16, 0xFF);
  return page;
}

// The 30 boot-ROM parity bytes P as a table page stores them: spare 32 + i = P[29 - i] on an
// 8-bit bus, spare 32 + 2j = P[28 - 2j] and 33 + 2j = P[29 - 2j] on a 16-bit one.
inline Bytes StoredBootRomParity(const bbmtest::Geometry& g, const Bytes& page) {
  const u8* spare = &page[MainBytes(g)];
  Bytes p(30);
  for (u32 i = 0; i < 30; ++i)
    p[g.bus_width == 16 ? (i % 2 ? 29 - (i - 1) : 28 - i) : 29 - i] = spare[32 + i];
  return p;
}

// Whether `parity` is the boot-ROM BCH parity (t = 16 over GF(2^15), x^15 + x + 1) of the 2080
// bytes at `covered`: the codeword, each byte from bit 0 to bit 7 and then the parity bits
// highest first (bit k of parity[j] is x^(8j + 7 - k)), has zero syndromes.
inline bool IsBootRomParity(const u8* covered, const Bytes& parity) {
  ecc_ref::Bits word;
  ecc_ref::append_lsb_first(word, covered, 2080);
  for (int i = 239; i >= 0; --i)
    word.push_back(static_cast<u8>((parity[i / 8] >> (7 - i % 8)) & 1));
  return ecc_ref::syndromes_zero(ecc_ref::Field{15, 0x8003}, word, 16);
}

// Scheme `id` with "Spare area" set refuses a page of 4096 main and 64 spare bytes: its `codes`
// (the layout item the error names) fit the spare area only up to 2048 main bytes.
inline void ExpectCodesRefusedOn4096ByteMain(u32 id, const char* codes) {
  bbmtest::Geometry big = kGeo;
  big.main_words = 4096;
  bbmtest::SchemeHarness h(big);
  h.host().set_param("MON: Number of Reserved blocks", 16);
  h.host().set_param("Spare area", 1);
  h.ExpectError([&] { h.Create(id); }, 553,
                std::string("Spare area layout: ") + codes +
                    " does not fit a page of 4096 main and 64 spare bytes");
}

}  // namespace relocation

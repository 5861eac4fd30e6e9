// Shared by the tests of the UBI header-block schemes: images with a header block, the expected
// maps written out from the format's rule, the header checks every scheme of the family makes,
// and independent references for the header page (the UBI CRC by bitwise division, BCH
// codewords checked by their syndromes).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/ecc/crc_reflected_reference.h"
#include "support/bbm/scheme_harness.h"

namespace ubicases {

constexpr u32 kNone = 0xFFFFFFFFu;

struct Part {
  u32 lstart, lsize, pstart, psize;
  u8 ubi;
};

inline void PutLe(std::vector<u8>& v, std::size_t at, u32 x) {
  for (u32 k = 0; k < 4; ++k) v[at + k] = static_cast<u8>(x >> (8 * k));
}

// Writes the header into block 0 of `img`: `count` (default: the number of parts) at 4, the
// entries at 512 (pair-swapped on a 16-bit bus), the flags at 752.
inline void WriteHeader(std::vector<u8>& img, const std::vector<Part>& parts, bool bus16,
                        std::optional<u32> count = std::nullopt) {
  PutLe(img, 4, count ? *count : static_cast<u32>(parts.size()));
  std::vector<u8> table(240, 0);
  for (std::size_t i = 0; i < parts.size() && i < 15; ++i) {
    PutLe(table, 16 * i, parts[i].lstart);
    PutLe(table, 16 * i + 4, parts[i].lsize);
    PutLe(table, 16 * i + 8, parts[i].pstart);
    PutLe(table, 16 * i + 12, parts[i].psize);
    img[752 + i] = parts[i].ubi;
  }
  if (bus16)
    for (std::size_t i = 0; i < table.size(); i += 2) std::swap(table[i], table[i + 1]);
  std::copy(table.begin(), table.end(), img.begin() + 512);
}

// The harness's pattern image with the header in block 0.
inline std::vector<u8> Image(bbmtest::SchemeHarness& h, const std::vector<Part>& parts,
                             std::optional<u32> count = std::nullopt) {
  std::vector<u8> img = h.image();
  WriteHeader(img, parts, h.geometry().bus_width == 16, count);
  return img;
}

// Sets the image and builds the scheme.
inline BadBlockMgr& Create(bbmtest::SchemeHarness& h, u32 id, const std::vector<Part>& parts) {
  h.SetImage(Image(h, parts));
  return h.Create(id);
}

// The byte offset of page `page` of image block `blk`.
inline std::size_t PageAt(const bbmtest::Geometry& g, u32 blk, u32 page) {
  return (std::size_t{blk} * g.pages_per_block + page) * g.page_bytes();
}

// Fills image page (blk, page) with 0xFF.
inline void Blank(std::vector<u8>& img, const bbmtest::Geometry& g, u32 blk, u32 page) {
  std::fill_n(img.begin() + static_cast<std::ptrdiff_t>(PageAt(g, blk, page)), g.page_bytes(),
              0xFF);
}

// One socket's map written out: `img` entries of 0xFFFFFFFF, then runs {logical, phys...}.
struct Run {
  u32 logical;
  std::vector<u32> phys;
};
inline std::vector<u32> Map(u32 img, const std::vector<Run>& runs) {
  std::vector<u32> m(img, kNone);
  for (const Run& r : runs)
    for (std::size_t k = 0; k < r.phys.size(); ++k) m[r.logical + k] = r.phys[k];
  return m;
}
inline std::vector<u32> Seq(u32 from, u32 n) {
  std::vector<u32> v(n);
  for (u32 k = 0; k < n; ++k) v[k] = from + k;
  return v;
}

// The UBI CRC by long division: the IEEE 802.3 generator, bits reflected, preset all ones, no
// final inversion.
inline u32 UbiCrcReference(const u8* p, std::size_t n) {
  return crc_ref::Reflected32(p, n, 0x04C11DB7u, 0xFFFFFFFFu);
}

// The standard big-endian erase-counter header of image sequence `seq` (bytes as they stand),
// written out field by field, with its CRC.
inline std::vector<u8> BigEndianEcHeader(const std::array<u8, 4>& seq) {
  std::vector<u8> h = {0x55, 0x42, 0x49, 0x23, 0x01,   0,      0,      0,     0,    0,
                       0,    0,    0,    0,    0,      0,      0,      0,     0x08, 0,
                       0,    0,    0x10, 0,    seq[0], seq[1], seq[2], seq[3]};
  h.resize(60, 0);
  const u32 crc = UbiCrcReference(h.data(), 60);
  for (int k = 3; k >= 0; --k) h.push_back(static_cast<u8>(crc >> (8 * k)));
  return h;
}

// Whether the bit string (highest power first) is a codeword of the binary BCH code over
// GF(2^m) of primitive polynomial `poly` correcting t errors: its syndromes at alpha^1 ..
// alpha^2t are all zero.
inline bool IsBchCodeword(const std::vector<u8>& bits, u32 m, u32 poly, u32 t) {
  const u32 n = (1u << m) - 1;
  std::vector<u32> exp(2 * n), log(n + 1);
  u32 x = 1;
  for (u32 i = 0; i < n; ++i) {
    exp[i] = exp[i + n] = x;
    log[x] = i;
    x <<= 1;
    if (x & (1u << m)) x ^= poly;
  }
  for (u32 j = 1; j <= 2 * t; ++j) {
    u32 acc = 0;  // Horner: acc = acc * alpha^j + bit
    for (u8 b : bits) {
      if (acc) acc = exp[(log[acc] + j) % n];
      acc ^= b;
    }
    if (acc) return false;
  }
  return true;
}

// The bits of `bytes`, each byte from bit 7 (msbFirst) or from bit 0.
inline void AppendBits(std::vector<u8>& bits, const u8* bytes, std::size_t n, bool msbFirst) {
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 0; k < 8; ++k) bits.push_back((bytes[i] >> (msbFirst ? 7 - k : k)) & 1u);
}

// Checks a built header page (8-bit order) of image sequence `seq` as read from the image: the
// little-endian header with its CRC, 0xFF elsewhere, and in the spare area per 512-byte sector
// seven parity bytes at 16 * s + 9 that make the sector, nine 0xFF bytes and the parity a
// codeword of the 4-bit BCH code over GF(2^14).
inline void ExpectHumaxHeaderPage(const std::vector<u8>& page, const std::array<u8, 4>& seq,
                                  u32 main) {
  ASSERT_EQ(page.size(), main + 64);
  std::vector<u8> want = BigEndianEcHeader({seq[3], seq[2], seq[1], seq[0]});
  for (std::size_t w = 0; w < want.size(); w += 4)
    std::reverse(want.begin() + w, want.begin() + w + 4);
  EXPECT_EQ(std::vector<u8>(page.begin(), page.begin() + 64), want);
  for (u32 i = 64; i < main; ++i) ASSERT_EQ(page[i], 0xFF) << i;
  for (u32 s = 0; s < main / 512; ++s) {
    std::vector<u8> bits;
    AppendBits(bits, page.data() + 512 * s, 512, true);
    const u8 pad[9] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    AppendBits(bits, pad, 9, true);
    AppendBits(bits, page.data() + main + 16 * s + 9, 7, true);
    EXPECT_TRUE(IsBchCodeword(bits, 14, 0x5803, 4)) << "sector " << s;
    for (u32 k = 0; k < 9; ++k) EXPECT_EQ(page[main + 16 * s + k], 0xFF) << s << ":" << k;
  }
}

// The header checks of the family, each an error 553 (32 for the assertions) from `id`'s file,
// on a device of 32 blocks and an image of 32 blocks. `cutsAtEnd`: a blank range past the image
// is cut there, no error. `smallPages`: the scheme takes a page of 512 + 16 bytes.
inline void ExpectHeaderChecks(u32 id, bool cutsAtEnd = false,
                               const bbmtest::Geometry& geo = {.dev_blocks = 32,
                                                               .img_blocks = 32,
                                                               .main_words = 2048,
                                                               .spare_words = 64},
                               bool smallPages = true) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    std::optional<u32> count;
    u32 error;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a count of 0", {{0, 4, 0, 8, 1}}, 0, 553, "Image Error: Number of Partitions set to 0."},
      {"a count above 15",
       {{0, 4, 0, 8, 1}},
       16,
       553,
       "Image Error: Number of Partitions = 16 exceeds the 15 partitions supported."},
      {"PSize below LSize",
       {{0, 4, 0, 3, 1}},
       {},
       553,
       "Image Error: Partition 0 PSize 3 is below its LSize 4."},
      {"a physical range past the device",
       {{0, 4, 0, 8, 0}, {4, 4, 30, 4, 0}},
       {},
       553,
       "Image Error: Partition 1 PStart 30 + PSize 4 exceeds the device's 32 blocks."},
      {"a logical range past the image",
       {{0, 4, 0, 8, 0}, {0xFFFFFFF0u, 4, 8, 4, 0}},
       {},
       553,
       "Image Error: Partition 1 LStart 4294967280 + LSize 4 exceeds the image's 32 blocks."},
      {"a hole in the logical ranges",
       {{0, 4, 0, 8, 0}, {6, 4, 8, 4, 0}},
       {},
       553,
       "Image Error: Partition 1 LStart 6 + LSize 4 runs past the partitions' data of 8 blocks."},
      {"overlapping physical ranges",
       {{0, 4, 0, 8, 0}, {4, 4, 6, 4, 0}},
       {},
       553,
       "Image Error: Partition 1 overlaps partition 0."},
      {"a blank range reaching the image end",
       {{0, 4, 0, 8, 1}, {4, 4, 8, 24, 1}},
       {},
       32,
       "assert failed: dwEnd < m_img_blocks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bbmtest::SchemeHarness h(geo);
    h.SetImage(Image(h, c.parts, c.count));
    if (c.error == 32 && cutsAtEnd)
      h.Create(id);
    else
      h.ExpectError([&] { h.Create(id); }, c.error, c.text);
  }
  // Bytes of the header the host does not deliver although the image file holds them (on a
  // geometry whose image area ends inside the header).
  if (!smallPages) return;
  bbmtest::SchemeHarness h({.dev_blocks = 32,
                            .img_blocks = 1,
                            .pages_per_block = 1,
                            .main_words = 512,
                            .spare_words = 16});
  h.SetImage(std::vector<u8>(528, 0xFF));
  h.host().set_image_size(4096);
  h.ExpectError([&] { h.Create(id); }, 553, "ImageBufGet failed");
}

}  // namespace ubicases

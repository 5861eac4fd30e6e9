// Helpers of the two Voicemate2 scheme tests: the management page as the format states it, and
// images whose address tables hold chosen words.
#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "support/bbm/scheme_harness.h"

namespace vm2cases {

// 4 pages of 512 + 16 bytes: a block of 2112 image bytes, addresses in units of 2048.
inline bbmtest::Geometry Geometry(u32 blocks, u32 max_bad = 8) {
  return {.dev_blocks = blocks, .img_blocks = blocks, .pages_per_block = 4, .max_bad = max_bad};
}
inline u32 Unit(const bbmtest::Geometry& g) {
  return g.main_words * g.word_bytes() * g.pages_per_block;
}
inline u32 BlockBytes(const bbmtest::Geometry& g) { return g.page_bytes() * g.pages_per_block; }

// The management page: 0xFF, "Voicemate2", entry i (block x unit, big-endian) at 10 + 4i below
// 100 and at 128 + 4(i - 100) from 100, the parity of bytes 0-127 at 124 and of 128-255 at 252,
// then the bad blocks from byte 256.
inline std::vector<u8> ManagementPage(const bbmtest::Geometry& g, const std::map<u32, u32>& entries,
                                      const std::vector<u32>& bad) {
  std::vector<u8> p(g.page_bytes(), 0xFF);
  std::memcpy(p.data(), "Voicemate2", 10);
  for (auto [e, block] : entries)
    store_be32(&p[e < 100 ? 10 + 4 * e : 128 + 4 * (e - 100)], block * Unit(g));
  store_be32(&p[124], ecc_ref::voicemate_parity(p.data(), 128));
  store_be32(&p[252], ecc_ref::voicemate_parity(p.data() + 128, 128));
  for (std::size_t k = 0; k < bad.size(); ++k) store_be32(&p[256 + 4 * k], bad[k] * Unit(g));
  return p;
}

// The entries of one group: E = 100 + 6g holds u0, u1, G + 68, the first good block at or above
// G + 68, the next good one, G + 398.
inline void GroupEntries(std::map<u32, u32>& e, u32 g, u32 start, u32 u0, u32 u1, u32 v, u32 v1) {
  const u32 base = 100 + 6 * g;
  e[base] = u0;
  e[base + 1] = u1;
  e[base + 2] = start + 68;
  e[base + 3] = v;
  e[base + 4] = v1;
  e[base + 5] = start + 398;
}

// The harness's pattern image with the blocks `blank` all 0xFF.
inline std::vector<u8> ImageWithBlankBlocks(bbmtest::SchemeHarness& h,
                                            const std::vector<u32>& blank) {
  std::vector<u8> img = h.image();
  const u32 b = BlockBytes(h.geometry());
  for (u32 blk : blank) std::memset(&img[std::size_t{blk} * b], 0xFF, b);
  return img;
}
inline void PutWord(std::vector<u8>& img, const bbmtest::Geometry& g, u32 block, u32 offset,
                    u32 v) {
  store_be32(&img[std::size_t{block} * BlockBytes(g) + offset], v);
}

// Page `page` of image block `block` with the words `words` (offset in the block -> value).
inline std::vector<u8> PatchedPage(bbmtest::SchemeHarness& h, u32 block, u32 page,
                                   const std::map<u32, u32>& words) {
  std::vector<u8> p = h.ImagePage(block, page);
  const u32 first = page * h.geometry().page_bytes();
  for (auto [o, v] : words)
    if (o >= first && o < first + p.size()) store_be32(&p[o - first], v);
  return p;
}
// The code of an address word as the tables keep it.
inline u32 CodeOf(u32 word) {
  u8 b[4];
  store_be32(b, word);
  return ecc_ref::voicemate_parity(b, 4);
}

}  // namespace vm2cases

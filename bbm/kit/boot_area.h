// The PAN boot storage area: a fixed area at the start of the device whose size and reserve
// come from a table of page geometries, and the rule that replaces a bad block of its used
// part by a reserve block counted down from the top. No map is written: readers find the
// replacements by the same rule.
#pragma once

#include "bbm/kit/bad_list.h"

namespace bbm::kit {

struct BootArea {
  u32 blocks;   // B: blocks 0 .. B - 1
  u32 reserve;  // R: the top R blocks of the area; the used part is blocks 0 .. B - R - 1
  u32 used() const { return blocks - reserve; }
};

// findNumBootBlocks: the area of a device with `mainWords` main-area words per page and
// `pagesPerBlock` pages per block (512/32: 1024 and 32; 2048/64: 512 and 32; 4096/64: 256 and
// 16), or null for any other geometry.
const BootArea* FindBootArea(u32 mainWords, u32 pagesPerBlock);

// One socket's map of the area: map[k] = k for every block, except that the listed block at
// list position l in the used part gets c = B - l - 1, lowered once for every listed block at
// or above the current c and below B, the list taken from its last entry to its first. With
// the list ascending, the l-th bad block of the used part gets the (l + 1)-th good block down
// from B - 1. Returns false, the map filled up to that block, when a replacement would fall
// below the reserve.
bool MapBootArea(const BadList& list, const BootArea& area, u32* map);

}  // namespace bbm::kit

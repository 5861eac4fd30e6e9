// The bad-block info record of the three-region layouts (boot region of 32 blocks, program
// region with replacement blocks, two table blocks): 316 bytes, every field a 32-bit value
// stored little-endian, field by field:
//
//   0..3      magic 0x00009696          4..15   three reserved words, 0xFFFFFFFF
//   16..19    swap_count                20..27  two reserved words, 0
//   28..187   swap[20]: bad_addr, new_addr (block b as 0xA4000000 + b x 0x20000; unused 0)
//   188..315  boot_mark[32]: 0x00BADBAD for a bad boot block, 0 for a good one
//
// The info page is 2048 bytes: the record, then 0xFF; it is coded as two 1024-byte chunks
// (bbm/ecc/bch16_info.h).
#pragma once

#include <array>

#include "hostif/types.h"

namespace bbm::kit {

struct BmInfoData {
  static constexpr u32 kBytes = 316;
  static constexpr u32 kSwaps = 20;
  static constexpr u32 kBootBlocks = 32;
  static constexpr u32 kPageBytes = 2048;
  static constexpr u32 kMagic = 0x00009696;
  static constexpr u32 kBadBoot = 0x00BADBAD;

  struct Swap {
    u32 bad_addr = 0;
    u32 new_addr = 0;
  };

  u32 magic = kMagic;
  std::array<u32, 3> reserved = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  u32 swap_count = 0;
  std::array<u32, 2> reserved2{};
  std::array<Swap, kSwaps> swap{};
  std::array<u32, kBootBlocks> boot_mark{};

  // The address a swap entry names for block b.
  static constexpr u32 BlockAddress(u32 block) { return 0xA4000000u + block * 0x20000u; }

  // The record's 316 bytes into out.
  void Write(u8* out) const;
  // The 2048-byte info page: the record, then 0xFF.
  void WritePage(u8* page) const;
};

}  // namespace bbm::kit

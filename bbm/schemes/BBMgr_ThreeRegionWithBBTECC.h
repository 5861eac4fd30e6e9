// BBMgr_ThreeRegionWithBBTECC ("Three Region With BBT and ECC"): 1024-block devices of
// 2048 + 128-byte pages with 20 bad blocks allowed, in three regions per socket:
//   - boot, blocks 0..31: each block on itself; a bad block is not written on that socket;
//   - program, blocks 32 .. 31 + N (N = "The Number Of Block in Program Region", 943 when not
//     given): each block on itself, a bad one replaced from the reserve pool (blocks 1004..1023,
//     handed out from 1023 down; a bad reserve block is replaced by the next, each link recorded);
//   - table, logical blocks 1002 and 1003 on the first two good blocks from 1002 up, pages 0
//     and 1 carrying the socket's table page: the info record (bbm/kit/bm_info.h) with the
//     replacement links and the bad boot blocks, each 1024-byte chunk's BCH-16 parity after it.
// Blocks between the program region and 1002, and pages 2 and up of the table blocks, get no
// data. A socket with more bad blocks than allowed, or with eight bad blocks in a row in the
// boot region, fails.
#pragma once

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/scheme_registration.h"

class BBMgr_ThreeRegionWithBBTECC : public BadBlockMgr {
 public:
  BBMgr_ThreeRegionWithBBTECC(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  static constexpr u32 kBootBlocks = 32;
  static constexpr u32 kTableBlock = 1002;
  static constexpr u32 kDefaultProgBlocks = 943;
  static constexpr const char* kProgBlocksParam = "The Number Of Block in Program Region";

  u32 Initialize() override;
  // The socket's map entry; 0xFFFFFFFF (no block) beyond the map.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  // The smaller of the image blocks and the device blocks less the reserve pool.
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The socket checks, then the maps and table pages of the sockets that passed; true when the
  // host answered a socket failure with stop (nothing is mapped then).
  bool BadBlocksReadNotify() override;
  // Table pages and maps back to their state before a scan, the reserve pools full.
  void ResetVariantBeforeBBScan() override;
  bool BBMDisturbBlankCheck() override { return true; }
  ~BBMgr_ThreeRegionWithBBTECC() override;

  // The BCH-16 parity of the 1024 bytes at `data`, ORed into the 28 bytes at `parity`.
  static void ECC_Calculate(const u8* data, u8* parity);

  u32 m_prog_blocks = kDefaultProgBlocks;               // N
  bbm::kit::PageBuffers m_bbt_page;                     // per socket: the table page
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_block_map;  // per socket: logical -> physical
  bbm::kit::PerSocket<u32> m_next_reserve{};            // per socket: next reserve block

 private:
  // The socket's map, record and table page; false when the reserve pool cannot serve the
  // program region and the table blocks (the socket must fail).
  bool MapBlocks(u32 s);
  bool ListedBad(u32 s, u32 blk) const;
};

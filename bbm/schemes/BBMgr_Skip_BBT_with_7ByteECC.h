// BBMgr_SkipWithBBT7ByteECC ("Skip BBT With 7ByteECC"): the whole image skip-laid from block 0;
// per socket the first four logical blocks point at each other for the product's boot loader:
//   - every page of logical blocks 0 and 1 (the boot pages): bytes 514-516 = phys(1) x 64
//     (pages 0 to 7 only, 24 bits, low byte first), 517 = phys(2), 518 = phys(3);
//   - page 0 of logical blocks 2 and 3 (the two table copies): the socket's bad blocks from byte
//     0 as 16-bit numbers, low byte first (the 257th on at byte 528), bytes 514-515 the other
//     copy's block;
// each patched 512-byte sector with the 7-byte BCH-4 parity (GF(2^13), most significant bit
// first) of bytes 0-519 at 520-526 (and of 528-1039 at 1041-1047 when the list runs on).
// On re-programming the boot page points the scan at each socket's table, which gives the bad
// blocks back. 8-bit devices with 2048 + 64-byte pages and 64 pages per block.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_SkipWithBBT7ByteECC : public BBMgr_Skip {
 public:
  BBMgr_SkipWithBBT7ByteECC(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // The skip walk from block 0 (error 40 only on an active socket).
  void BlockNumTranslate(u32 logical, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  // The device's blocks less the most bad blocks an active socket reported (all of them before
  // the scan), and no more than the image's blocks: the skip walk of every block below it
  // stays on the device.
  u32 NumBlocksProgGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The framework's checks, an image larger than the good blocks of a socket (error 41), then
  // each active socket whose table blocks lie past block 255 (the boot page keeps their low 8
  // bits) or whose bad blocks overflow the table is failed.
  bool BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  // 0: page 0 of block 0; 1 to 4: page 0 of socket 0 .. 3's table block.
  int BB_TableQueryPage(int index, int& block, int& page) override;
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override { return 5; }
  // The blocks the tables listed; error 553 when programmed and fresh devices are mixed.
  bool BB_GetBadBlockInfo(u8* info) override;
  ~BBMgr_SkipWithBBT7ByteECC() override;

  // The parity of `length` (at most 520) bytes into parity[0..6]; -1 (nothing written) for a
  // longer run.
  static int ecc_caculator(const u8* data, u32 length, u8* parity);

  static constexpr u32 kListBytes = 512;      // first run of the list: bytes 0 .. 511
  static constexpr u32 kSecondRun = 528;      // the list goes on here
  static constexpr u32 kSecondRunEnd = 1024;  // the reader stops after bytes 1022-1023
  static constexpr u32 kTableEntries = (kListBytes + kSecondRunEnd - kSecondRun) / 2;

  u8 m_bbt_found[MAX_SOCKET_NUM] = {};
  u8 m_bbt_mask = 0;
  bbm::kit::PerSocket<hostif::HostArray<u8>> m_page_buf;  // the patched page per socket
  hostif::HostArray<u8> m_bb_flags;                       // per block, sockets listed bad
  u16 m_bbt_read_block[MAX_SOCKET_NUM] = {2, 2, 2, 2};
  bbm::kit::PerSocket<hostif::HostArray<u16>> m_bbt_read_page;  // table page read back
  u8 m_boot_page_ecc[64][8] = {};

 private:
  int CreateBootPage(u32 block, u32 page, u8** data);
  int CreateBBTablePage(u32 block, u32 page, u8** data);
  bool BBT_PageAnalyzeResult();
};

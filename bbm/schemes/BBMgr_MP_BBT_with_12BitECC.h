// BBMgr_MP_BBT_with_12BitECC ("MP BBT with 12BitECC"): partitions from the "MP BBT" settings,
// of which the third is the boot partition and the fourth the managed partition. Per socket:
//   - a reserve of R = 5 % of the device, the R highest good blocks, highest first;
//   - boot partition logical blocks 0 .. End - 1 skip-mapped from block 0, the pairs 7-8, 9-10,
//     11-12 and 13-14 each kept on two consecutive good blocks;
//   - managed partition blocks in place, each bad one replaced by the next reserve block;
//   - every other logical block without a block: deselected where the image is erased, error
//     553 where it holds data;
//   - the table page (page 0 of blocks 1 and 2, the other pages of these blocks left erased):
//     R entries of four 16-bit little-endian words (0, bad block, 0, its reserve block, then
//     EEEE, FFFE, 0, reserve block for the unused ones) in four 538-byte chunks of 512 table
//     bytes, six 0xFF bytes (the first two of chunk 0 the signature BB BB) and the BCH12 parity
//     of the 518 bytes before it; the page's last 24 bytes 0xFF.
// Bad blocks are found by the page check: byte 512 of pages 0 and 1 equal to 0x00 marks a block
// bad; on blocks 1 and 2 page 0 must carry the signature, or the check's answer is withdrawn
// (the factory marks decide). 8-bit devices with 2048 + 128-byte pages and at most 4096 blocks.
#pragma once

#include <memory>

#include "bbm/kit/host_mem.h"
#include "bbm/kit/page_mark_check.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_MP_BBT_with_12BitECC : public BBMgr_Skip {
 public:
  BBMgr_MP_BBT_with_12BitECC(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // One partition record: Start, End, Length, Attribute; a Start of all ones is unused.
  struct Partition {
    u32 start = 0xFFFFFFFFu;
    u32 end = 0xFFFFFFFFu;
    u32 length = 0xFFFFFFFFu;
    u32 attribute = 0xFFFFFFFFu;
  };
  static constexpr u32 kBootRecord = 2;     // keys numbered 3
  static constexpr u32 kManagedRecord = 3;  // keys numbered 4

  u32 Initialize() override;
  // The socket's map entry; 0xFFFFFFFF (no block) outside the map.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  // m_dev_blocks less 5 %.
  u32 NumBlocksProgGet() override;
  // The image page; page 0 of blocks 1 and 2 is each socket's table page, their other pages
  // are not programmed.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The framework's checks, blocks 0 to 2 good on every active socket, then the reserves, the
  // maps and the table pages. True when the host asked to stop, or when a socket's boot or
  // managed partition holds more bad blocks than it can take (that socket failed, no table
  // page then).
  bool BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  bool BB_InitialHandleBBMark() override;
  int BB_MarkQueryPage(int query, int block, int& page, u16* expected, u16* mask) override;
  u16 BB_MarkAnalyzePageResult(int query, int block, u16* results) override;
  int BB_MarkGetNumPages(int block) override {
    (void)block;
    return 2;
  }
  // The marks, unless a table signature was missing in this scan.
  bool BB_GetBadBlockInfo(u8* info) override;
  ~BBMgr_MP_BBT_with_12BitECC() override;

  bbm::kit::PageMarks m_bb_marks;                             // per block, the sockets found bad
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_dwBlockMap;       // logical -> physical block
  bbm::kit::PerSocket<hostif::HostArray<u8>> m_bBBTPageBuff;  // the table page
  bbm::kit::PerSocket<hostif::HostArray<u32>> m_BB_RP_Table;  // reserve blocks, highest first
  std::unique_ptr<Partition[]> m_part_p;
  u32 m_part_count = 0;    // N
  u32 m_reserve_blks = 0;  // R
  u32 m_total_blks = 0;
  u8 m_bb_info_valid = 1;

 private:
  u32 m_part_records = 0;  // records m_part_p holds
  static constexpr u32 kMarkPos = 512;
  // The image blocks below NumBlocksProgGet that the host programs and MapBlock gives no block
  // (outside the boot walk and the managed partition): deselected when the image holds only
  // 0xFF there; error 553 when it holds data there or the block is a table block.
  void LeaveOutUnplacedBlocks();
  // Fills each socket's reserve; a socket with more bad blocks than R fails. True: stop.
  bool MakeBRTable();
  // The maps; fails (log line, code 6) and answers the mask of the sockets not failed already
  // whose boot or managed partition holds too many bad blocks, or whose programmed image blocks
  // would not each have a block of their own.
  u32 MapBlock();
  void GenBBTPage();
  // The first programmed image block of socket s that shares a physical block with an earlier
  // one or lies past the device, or -1.
  s64 SharesABlock(u32 s) const;
  u32 m_failed = 0;  // the sockets MakeBRTable failed
  // Whether `blk` is listed bad on socket s.
  bool IsBad(u32 s, u64 blk) const;
  static bool IsTableBlock(int block) { return block == 1 || block == 2; }
};

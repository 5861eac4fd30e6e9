// BBMgr_Skip_iMX51_2Kpage ("Skip_iMX51_2Kpage", 197): a whole-device image on 2048-byte pages in
// the i.MX51 controller's chunk format, laid into the good blocks by plain skipping from block 0;
// "SMP Partition <n> Start/End/Length" (image bytes, in ascending order: 553 otherwise) decide
// which blocks carry data. Each socket gets a bad-block table in page 0 of image block D - 1
// (main, "Bbt0") and D - 2 (mirror, "1tbB"): two bits per block for blocks 0 .. 2047 in chunk 0,
// the pattern and version in its spare bytes, its t = 4 BCH code (bbm/ecc/bch_mx51.h); the rest
// of the page erased. Image blocks D - max .. D - 3 go to no block: a partition whose data
// reach them (or the table blocks) is refused (553), and they leave the selection.
//
// The two table blocks go to each socket's highest good blocks (D - 1 on the highest, D - 2 on
// the next), whatever the upward map gives them; a socket whose upward data reaches them fails.
#pragma once

#include <algorithm>

#include "bbm/kit/page_buffers.h"
#include "bbm/kit/partition.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_iMX51_2Kpage : public BBMgr_Skip {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr u32 kTableBlocks = 2048;  // blocks the 512 table bytes describe
  static constexpr u32 kTablePage = 2112;

  BBMgr_Skip_iMX51_2Kpage(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // phys[s] = m_blockMap[s][block] (0xFFFFFFFF past the maps).
  void BlockNumTranslate(u32 block, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // Each socket's mirror and main table pages for page 0 of image blocks D - 2 and D - 1.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, the maps and each socket's tables. True when either asked to stop.
  bool BadBlocksReadNotify() override;
  ~BBMgr_Skip_iMX51_2Kpage() override;

  // pos = block / 4, mask = the byte with the block's two bits cleared.
  static void ParseBlockNum(u32 block, u32& pos, u32& mask);

  bbm::kit::PerSocket<bbm::kit::BlockMap> m_blockMap;
  u32 m_partCount = 0;
  u32 m_partStart[kPartitions] = {};
  u32 m_partEnd[kPartitions] = {};
  u32 m_partLength[kPartitions] = {};
  // Per socket the mirror and the main table page (at least 2112 bytes each).
  bbm::kit::PageBuffers m_mirrorPage, m_mainPage;

 private:
  // Partition i's flags in blocks, signed as the layout counts them: data from start up to
  // dataEnd, room for skipping from there to end (inclusive); the flags stop before next().
  struct Flags {
    s64 start, dataEnd, end;
    s64 next() const { return std::max(dataEnd, end + 1); }
  };
  Flags FlagsOf(u32 i) const;
  // Error 553 when partition i (from 1) would take back data of partition i - 1: its Start
  // address not above that one's End, or its data ending below that one's.
  void RefuseBelowPrevious(u32 i) const;
  // Error 553 naming partition i's Length and Start when its data reach image block D - max
  // (or D - 2 when fewer than two bad blocks are allowed): from there on no data is placed.
  void RefuseDataOnTop(u32 i) const;
  void BuildTable(u8* page, const u8* pattern, u32 socket);
  bbm::kit::PartitionSet m_parts{kFormat, kPartitions};
  static constexpr bbm::kit::PartitionFormat kFormat{{"SMP Partition %d Start"},
                                                     {"SMP Partition %d End"},
                                                     {"SMP Partition %d Length"},
                                                     {},
                                                     1,
                                                     false};
};

// BBMgr_SG_BBT_MPF ("Skip_SG_BBT_MPF", 244): the two-copy top-block tables of Skip_SG_BBT with
// the image in up to 16 partitions ("QMP Partition %d Start/End/Length/Attribute"): bad blocks
// are skipped within each partition from its start, and only each partition's first Length
// blocks and the two table blocks are selected. Windows that overlap, end below their start or
// hold less than their Length are refused (553): their walks would give two data blocks one
// device block. So is a partition whose data reach image block D - 2, whose first pages are the
// tables; a socket whose bad blocks push data onto a table block fails.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/kit/sg_bbt_partitions.h"
#include "bbm/kit/two_copy_bbt.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_SG_BBT_MPF : public BBMgr_Skip {
 public:
  static constexpr u32 kParts = 16;

  BBMgr_SG_BBT_MPF(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // phys[s] = m_blockMap[s][block] (0xFFFFFFFF past the maps).
  void BlockNumTranslate(u32 block, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // Pages 0 and 1 of image blocks D - 1 and D - 2 from the tables, else the image page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  // The base checks, the partition maps, the top blocks and the tables; true when either asked
  // to stop.
  bool BadBlocksReadNotify() override;
  ~BBMgr_SG_BBT_MPF() override;

  bool IsPartitionUsed(u32 i) const { return m_parts[i].used(); }

  u32 m_pageDataSize;
  u32 m_pageSpareSize;
  u32 m_pageSize;
  u32 m_blockSize;
  // Start, End and Length of each partition (Window::size() its size), the attribute as
  // extra(i).
  bbm::kit::PartitionSet m_parts{bbm::kit::kSgBbtPartitions, kParts};
  u32 m_partBadCount[kMaxSockets][kParts] = {};
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_blockMap;
  u32 m_hardwareEcc = 0;
  bbm::kit::TwoCopyBbt m_bbt;
};

// BBMgr_Visteon_UBI ("BBM_Visteon_UBI"): the 256-entry Visteon partition scheme for UBI areas.
// A partition never spills past its End: a logical block whose good block would lie beyond End
// gets none, and its pages are withheld from that socket. A window short of good blocks is
// reported only for partitions that start below "MTD1 Start block". Main areas of 512, 2048,
// 4096 and 8192 bytes.
#pragma once

#include "bbm/kit/qmp_template.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Visteon_UBI : public bbm::kit::QmpTemplate<BBMgr_Visteon_UBI, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 256;
  static constexpr const bbm::kit::PartitionFormat& kKeys = bbm::kit::kQmpKeys;

  using QmpTemplate::QmpTemplate;
  BBM_SCHEME_MEMBERS;

  // The template's keys, gaps and maps, the page size check, on the first call the mark list,
  // then "MTD1 Start block" when the host has it.
  u32 Initialize() override;
  // Error 40 past the device's blocks or a block's pages; the image page, withheld from each
  // socket whose map gives the block no physical block.
  int PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_Visteon_UBI() override;

  // The template's walk without spill past End; shortage (a Length above its window included)
  // reported only below m_MTD1_StartBLK.
  bool MapBlocks();

  u32 m_MTD1_StartBLK = 0;  // first block of the first MTD/UBI area
};

// BBMgr_Skip_DBBT_MPF_iMX6_D3_EB ("Skip DBBT MPF iMX6 D3 EB"): "Skip DBBT MPF iMX6 D3" with three
// additions. The host is told which blocks lie outside the partitions' image data (they receive
// nothing); each partition's "QMP Partition %d Attribute" gives, in its low byte, the bit errors
// allowed per page in its blocks (0 outside every partition); and a socket with more than one
// bad block in partition 0 is failed.
#pragma once

#include <array>
#include <utility>

#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_iMX6_D3.h"

class BBMgr_Skip_DBBT_MPF_iMX6_D3_EB : public BBMgr_Skip_DBBT_MPF_iMX6_D3 {
 public:
  template <class... Args>
  explicit BBMgr_Skip_DBBT_MPF_iMX6_D3_EB(Args&&... args)
      : BBMgr_Skip_DBBT_MPF_iMX6_D3(std::forward<Args>(args)...) {
    m_imx.SetFile(kSchemeFile);
  }
  BBM_SCHEME_MEMBERS;
  ~BBMgr_Skip_DBBT_MPF_iMX6_D3_EB() override;

  // The inherited Initialize, then the 16 attributes, then the blocks outside the partitions'
  // data deselected (partition index 15 down to 0, each committed).
  u32 Initialize() override;
  u32 ErrorBitsAllowedPerPage(int block) override;
  bool MapBlocks() override;

  std::array<u32, 16> m_part_attr{};
  std::vector<u32> m_part_gap_blocks = std::vector<u32>(16, 0);
};

// BBMgr_QualcommMPF_21 ("Qualcomm Multiple Partition v2.1"): the multiple-partition layout of
// the generic scheme with "QMP Max Partitions" partitions numbered from 0 ("QMP Partition 0
// Start", ...) and an image that may begin with "QMP Data Offset" words of whole blocks (OB
// blocks of pages x (main + spare) words). Image blocks below OB and every block outside the
// partitions' data are deselected; partition j's data is image blocks OB + Start .. OB + Start +
// Length - 1. Each socket's map walks the logical blocks Start .. End from physical block Start -
// OB, skipping the bad blocks of the window, so the data lands in the window's good blocks. The
// special bad-block mark record has a configurable mark position ("BB Mark position").
//
// Other schemes build this one through the registry and use its operations; its members:
//   m_parts[j].start / .end / .length / .size()  of partition j (Start 0xFFFFFFFF: not used)
//   m_block_map_p[s][L], m_block_map_p.bad(s, j), m_special_mark_p, m_num_parts,
//   m_data_offset, m_offset_blocks
#pragma once

#include <optional>

#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_QualcommMPF_21
    : public bbm::kit::PartitionMapLayout<BBMgr_QualcommMPF_21, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kMarkCodes = 64;

  using PartitionMapLayout::PartitionMapLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the partition count, the data offset and the partitions, selects the partitions'
  // data (one BlockSelectDone), obtains the maps and the mark record.
  u32 Initialize() override;
  // Translation, counts and the notification are the partition layout's (m_block_map_p).
  bool HasSpecialBBmark() override { return true; }
  ~BBMgr_QualcommMPF_21() override;

  // Rebuilds the four maps; a window with too few good blocks fails its socket. True when the
  // host asked to stop.
  bool MapBlocks();
  bool IsPartitionUsed(u32 i) const {
    return m_parts && i < m_parts->count() && (*m_parts)[i].used();
  }

  std::optional<bbm::kit::PartitionSet> m_parts;  // m_num_parts partitions, from Initialize
  u32 m_num_parts = 0;                            // "QMP Max Partitions"
  u32 m_data_offset = 0;                          // "QMP Data Offset", in words of the image
  u32 m_offset_blocks = 0;                        // m_data_offset in blocks (OB)

 private:
  void BuildMarkRecord();
};

// BBMgr_QualcommMPF_21_MaxBB ("QMP v2.1 with Max Bad Blocks"): the QMP v2.1 arrangement
// ("QMP Max Partitions" partitions numbered from 0, an image header of "QMP Data Offset" words
// of whole blocks, partition j's data at image blocks header + Start ..) with a limit of bad
// blocks per partition ("QMP Partition %d Attribute"; all ones: none). A socket whose bad blocks
// in a window leave too few good blocks for its Length, or exceed its limit, fails ("Not enough
// blocks in partition %d on Skt%d \n"). Only the active sockets' maps are rebuilt. The scan gets
// the 64-entry mark list of "BB Mark position". The pages are the image's.
#pragma once

#include "bbm/kit/qmp_offset.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_QualcommMPF_21_MaxBB
    : public bbm::kit::QmpOffsetLayout<BBMgr_QualcommMPF_21_MaxBB, BBMgr_Qualcomm> {
 public:
  static constexpr const char* kShortText = "Not enough blocks in partition %d on Skt%d \n";

  using QmpOffsetLayout::QmpOffsetLayout;
  BBM_SCHEME_MEMBERS;

  // The count, the offset (its header blocks deselected), the partitions with their limits,
  // the selection of the partitions' data (one BlockSelectDone), the maps, the mark list.
  u32 Initialize() override;
  // The walk of every used partition for the active sockets; the others keep their maps. True
  // when the host asked to stop.
  bool MapBlocks();
  ~BBMgr_QualcommMPF_21_MaxBB() override;

  // The most bad blocks partition j's window may hold on a socket.
  u32 MaxBad(u32 j) const { return m_parts ? m_parts->extra(j) : 0xFFFFFFFFu; }
};

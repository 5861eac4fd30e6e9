// The sixteen-partition model of the Qualcomm-style schemes: a whole-device image laid into up
// to 16 partitions, partition i given by the required parameters "QMP Partition <i+1> Start",
// "... End" and "... Length" (block numbers and a count of image blocks; Start 0xFFFFFFFF: not
// used). Image block L is meant for device block L; inside its window [Start, End] a
// partition's data skips the socket's bad blocks, and a window whose bad blocks outnumber its
// spare blocks (Size - Length) fails its socket. The image blocks that hold no partition data
// are taken out of the host's block list 1, partition index by index from 15 down to 0, each
// index committed with BlockSelectDone.
//
//   class BBMgr_HarmanMPF
//       : public bbm::kit::SixteenPartitionLayout<BBMgr_HarmanMPF, BBMgr_Qualcomm> {
//    public:
//     using SixteenPartitionLayout::SixteenPartitionLayout;
//     BBM_SCHEME_MEMBERS;
//     u32 Initialize() override;  // BadBlockMgr::Initialize, SetUpPartitions (ReadPartitions,
//                                 // DeselectPartitionGaps, AllocMaps), the mark list
//     bool MapBlocks() { return MapPartitions("Not enough blocks in partition %d on DUT%d \n"); }
//   };
//
// The supported layout is the one the selection and the walks assume: the used partitions are
// indexes 0 .. k in ascending block order, each window holding its data. Any other layout (a
// used index after an unused one, End below Start, a Length above its window, windows that
// overlap or run downward) would put image blocks of one partition onto blocks of another, so
// ReadPartitions refuses it with error 553 naming the partition's parameters.
//
// Members, under the names the derived schemes use: m_parts[i] (start, end, length, size()),
// m_parts.StartName(i) / EndName(i) / LengthName(i), m_part_gap[i] (the blocks deselected just
// below partition i), and those of PartitionMapLayout (m_block_map_p, m_special_mark_p).
#pragma once

#include <vector>

#include "bbm/kit/mark_codes.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/partition_formats.h"
#include "bbm/kit/partition_scheme.h"

namespace bbm::kit {

template <class Self, class Base>
class SixteenPartitionLayout : public PartitionMapLayout<Self, Base> {
 public:
  static constexpr u32 kPartitions = 16;

  using PartitionMapLayout<Self, Base>::PartitionMapLayout;

  bool IsPartitionUsed(u32 i) const { return i < kPartitions && m_parts[i].used(); }

  PartitionSet m_parts{kQmpPartitions, kPartitions};
  std::vector<u32> m_part_gap = std::vector<u32>(kPartitions, 0);

 protected:
  // The 48 parameters (error 553 "Missing parameter: %s" for any of them, and "Partition End
  // Address exceeds device size." after each partition), then the layout checks.
  void ReadPartitions() {
    ReadOrderedPartitions(*this, m_parts, kPartitions, Self::kSchemeFile);
  }
  // The gap selection from index 15 down, one BlockSelectDone per index; keeps the gaps.
  void DeselectPartitionGaps() {
    m_part_gap = m_parts.DeselectGaps(this->m_api_p, this->m_dev_blocks);
  }
  // The three steps in their order, for schemes with nothing between them.
  void SetUpPartitions() {
    ReadPartitions();
    DeselectPartitionGaps();
    this->AllocMaps();
  }
  // The special mark list of `entries` codes (0: one per spare byte) by the Qualcomm rules,
  // unless the derived scheme filled it before.
  void BuildPartitionMarks(u32 entries) {
    if (this->m_special_mark_p.empty())
      BuildMarkCodes(*this, this->m_special_mark_p, QmpMarkRules(entries), Self::kSchemeFile);
  }
  // Rebuilds the four maps by the window walk; a short window logs `text` (partition index,
  // socket number 4 - s) and fails its socket. True when the host asked to stop.
  bool MapPartitions(const char* text) { return this->BuildMaps(m_parts, {}, text); }
};

}  // namespace bbm::kit

// The QMP v2.1 arrangement shared by its schemes: a partition count from the host ("QMP Max
// Partitions", partitions numbered from 0), an image that begins with a header of whole blocks
// ("QMP Data Offset", in image words), and the host selection of the partitions' data behind
// that header.
//
//   const u32 n = bbm::kit::ReadQmpPartitionCount(*this, kSchemeFile);
//   const u32 offset = bbm::kit::ReadQmpDataOffset(*this, kSchemeFile);
//   const u32 header = bbm::kit::QmpOffsetBlocks(*this, offset, kSchemeFile);
//   ... read the partitions ...
//   bbm::kit::SelectQmpOffsetData(m_api_p, parts, header, m_dev_blocks);
//
// The maps walk each partition with the cursor moved down by the header (MapRules::cursorBack).
#pragma once

#include <functional>
#include <optional>

#include "bbm/kit/partition_scheme.h"
#include "bbm/kit/qmp_keys.h"
#include "bbm/kit/qmp_marks.h"

namespace bbm::kit {

inline constexpr const char* kQmpMaxPartitions = "QMP Max Partitions";
inline constexpr const char* kQmpDataOffset = "QMP Data Offset";

// "QMP Max Partitions" (required), posted with `log` (one %d) first when given. 0 is error 553
// "Image Error: Number of Partitions set to 0."; a count above the device's blocks is error 553
// naming the key (windows of at least one block cannot outnumber the blocks, and the count sizes
// the partition tables).
u32 ReadQmpPartitionCount(BadBlockMgr& m, const char* file, const char* log = nullptr);
// "QMP Data Offset" (required, image words), posted with `log` (one %d) when given.
u32 ReadQmpDataOffset(BadBlockMgr& m, const char* file, const char* log = nullptr);
// The offset in blocks of pages x (main + spare) words; error 553 "This algorithm only supports
// data beginning at a block offset." when it is not a whole number of them.
u32 QmpOffsetBlocks(const BadBlockMgr& m, u32 offset, const char* file);
// BlockSelect(1, b, 0) for every block b below devBlocks that lies below `header` or outside the
// data of every used partition (header + Start .. header + Start + Length - 1), then one
// BlockSelectDone. The ranges are marked first, so the pass costs the same for any number of
// partitions.
void SelectQmpOffsetData(FlashProgAPI* api, const PartitionSet& set, u32 header, u32 devBlocks);

// The checks of used partition j that the walk from Start - header needs: its End may not lie
// below its Start (no walk would reach the data the selection keeps, and the window's size
// would wrap past the shortage test); with a header, its data pushed up by the header must stay
// inside its window (Length + header <= Size); no two windows may share a block. Error 553
// naming the partition's parameters.
void RefuseOffsetWindow(const BadBlockMgr& m, const PartitionSet& set, u32 j, u32 header,
                        const char* file);

// The v2.1 schemes that keep their partitions in a set of the host's count: maps preset to
// 0xFFFFFFFF, each used partition walked with the cursor at Start - header, "Not enough blocks
// in partition %d on DUT%d \n" when its bad blocks leave too few for its Length, the 64-entry
// mark list of "BB Mark position". Self declares `bool MapBlocks()` (usually MapPartitions with
// its rules).
template <class Self, class Base>
class QmpOffsetLayout : public PartitionMapLayout<Self, Base> {
 public:
  using PartitionMapLayout<Self, Base>::PartitionMapLayout;

  bool HasSpecialBBmark() override { return true; }
  bool IsPartitionUsed(u32 i) const {
    return m_parts && i < m_parts->count() && (*m_parts)[i].used();
  }

  std::optional<PartitionSet> m_parts;  // m_num_partitions entries, from Initialize
  u32 m_num_partitions = 0;             // "QMP Max Partitions"
  u32 m_data_offset = 0;                // "QMP Data Offset", image words
  u32 m_data_offset_blocks = 0;         // the header in blocks: the data of partition j begin
                                        // at image block header + Start

 protected:
  // A set for `count` partitions numbered from 0 (the QMP keys, or `format` with a fourth value),
  // and the blocks of the header deselected.
  void StartPartitions(u32 count, u32 header, const PartitionFormat& format = kQmpKeysFrom0) {
    m_num_partitions = count;
    m_parts.emplace(format, count);
    m_data_offset_blocks = header;
    for (u32 b = 0; b < header && b < this->m_dev_blocks; ++b) this->m_api_p->BlockSelect(1, b, 0);
  }
  // The selection of the partitions' data behind the header, the maps, and on the first call the
  // mark list.
  void FinishPartitions() {
    SelectQmpOffsetData(this->m_api_p, *m_parts, m_data_offset_blocks, this->m_dev_blocks);
    this->AllocMaps("Malloc is not successful.");
    if (this->m_special_mark_p.empty())
      BuildPositionMarks(*this, this->m_special_mark_p, 64, "BB Mark position",
                         "device data width specified niether 16 nor 8!?", Self::kSchemeFile);
  }
  // The walk of every used partition with `rules` besides the family's: the signed shortage
  // test (a Length above its window short on every socket, also where the signed count wraps)
  // and no selected block left past the device. True when the host asked to stop.
  bool MapPartitions(MapRules rules) {
    if (!m_parts) return false;
    constexpr const char* kText = "Not enough blocks in partition %d on DUT%d \n";
    const MapRules fit = this->FitRules(Shortage::kSignedOverSpare);
    rules.shortage = fit.shortage;
    rules.cursorBack = m_data_offset_blocks;
    rules.socketDone = Both(rules.socketDone, fit.socketDone);
    return this->BuildMaps(*m_parts, rules, kText);
  }

 private:
  // Calls `first` (when set), then `second`; true when either asked to stop.
  template <class... Args>
  static std::function<bool(Args...)> Both(std::function<bool(Args...)> first,
                                           std::function<bool(Args...)> second) {
    if (!first) return second;
    return [first, second](Args... args) {
      const bool stop = first(args...);
      return second(args...) || stop;
    };
  }
};

}  // namespace bbm::kit

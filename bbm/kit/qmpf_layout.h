// The numbered-partition skip body ("Qualcomm Multiple Partition style" and the schemes that
// repeat it under their own names, with 16 or 256 partitions): the partition parameters of
// Self::kFormat with the End check, the layout check, the blocks outside the partitions' data
// deselected from the top index down (one BlockSelectDone per index), the maps, and each window
// walked past its socket's bad blocks (Self::kShortText for a short window). With
// Self::kMarkTable the page size must be 512, 2048, 4096 or 8192 bytes and the scan gets the
// special bad-block mark list; without it the base's mark check and any page size apply.
//
//   class BBMgr_X : public bbm::kit::QmpfLayout<BBMgr_X, BBMgr_Qualcomm> {
//    public:
//     static constexpr u32 kPartitions = 16;
//     static constexpr const bbm::kit::PartitionFormat& kFormat = bbm::kit::kQmpPartitions;
//     static constexpr bool kMarkTable = true;
//     static constexpr const char* kShortText = "Not enough blocks in partition %d on SKT %d \n";
//     using QmpfLayout::QmpfLayout;
//     BBM_SCHEME_MEMBERS;
//     ~BBMgr_X() override;
//   };
//
// The mixin adds no destructor line: the class chain stays Self on Base.
#pragma once

#include <vector>

#include "bbm/kit/mark_codes.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/partition_formats.h"
#include "bbm/kit/partition_scheme.h"

namespace bbm::kit {

template <class Self, class Base>
class QmpfLayout : public PartitionMapLayout<Self, Base> {
 public:
  using PartitionMapLayout<Self, Base>::PartitionMapLayout;

  u32 Initialize() override {
    BadBlockMgr::Initialize();
    m_parts.Read(*this, Self::kPartitions, 1, Self::kSchemeFile,
                 [this](u32 j) { static_cast<Self*>(this)->PartitionRead(j); });
    // The selection below and the walks assume used partitions 1 to k in ascending block
    // order, each window holding its data; any other layout would have image blocks of one
    // partition land on blocks of another.
    RefuseUnorderedLayout(*this, m_parts, Self::kSchemeFile);
    m_part_gap = m_parts.DeselectGaps(this->m_api_p, this->m_dev_blocks);
    this->AllocMaps();
    if constexpr (Self::kMarkTable) {
      RefusePageSize();
      if (this->m_special_mark_p.empty()) BuildMarkList();
    }
    return 0;
  }
  bool HasSpecialBBmark() override { return Self::kMarkTable; }
  u16* GetSpecialBBmark() override {
    return Self::kMarkTable ? this->m_special_mark_p.get() : nullptr;
  }

  // Rebuilds the four maps; a window with too few good blocks fails its socket. True when the
  // host asked to stop.
  bool MapBlocks() { return this->BuildMaps(m_parts, {}, Self::kShortText); }
  // Run right after partition j's parameters (and the End check of kFormat): a scheme's own
  // checks of the partition, in the same place. None here.
  void PartitionRead(u32 /*j*/) {}
  bool IsPartitionUsed(u32 i) const { return i < Self::kPartitions && m_parts[i].used(); }

  PartitionSet m_parts{Self::kFormat, Self::kPartitions};
  std::vector<u32> m_part_gap = std::vector<u32>(Self::kPartitions, 0);

 protected:
  // Error 553 "Page Size is not supported" unless the main area is 512, 2048, 4096 or 8192 bytes.
  void RefusePageSize() const {
    const u32 main_bytes = static_cast<u32>(this->m_dev_word_size) * this->m_page_size;
    if (main_bytes != 512 && main_bytes != 2048 && main_bytes != 4096 && main_bytes != 8192)
      this->Raise(553, __LINE__, Self::kSchemeFile, "Page Size is not supported");
  }

 private:
  // One code per spare byte, all "skip" but the default mark positions (0, and 5 on small
  // pages) and, when "Special BB Mark Valid" is set, "Bad Block Marker Offset"; the last entry
  // ends the list. The code tests the whole word (1), its low byte (3) or its first byte (5),
  // by the bus and "Bad Block Mark Masks". A derived class that filled the list before
  // Initialize keeps its own.
  void BuildMarkList() {
    constexpr MarkCodeRules kRules{
        .widthError = "device data width specified niether 16 nor 8!?",
        .allocError = "Allocation of the special bad block mark list failed."};
    BuildMarkCodes(*this, this->m_special_mark_p, kRules, Self::kSchemeFile);
  }
};

}  // namespace bbm::kit

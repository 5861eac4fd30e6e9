// The QMP partition template (the "Skip with mixed ECC" family): QMP partition keys with the End
// check only, the gaps below and behind the partitions' data taken out of the program selection
// from the last entry down (one BlockSelectDone per entry, the gaps kept in m_dwPad), each
// socket's map preset to 0xFFFFFFFF and walked window by window, "Not enough blocks in partition
// %d on SKT %d \n" for a window short of good blocks, a Length above its window short on every
// socket (FitRules), no block at or past the device end for a selected block, and a socket on
// which overlapping windows put two selected blocks on one block failed.
// Translation is a bounded lookup and the image is the whole device (PartitionMapLayout).
//
//   class BBMgr_X : public bbm::kit::QmpTemplate<BBMgr_X, BBMgr_Qualcomm> {
//    public:
//     static constexpr u32 kPartitions = 16;
//     static constexpr const bbm::kit::PartitionFormat& kKeys = bbm::kit::kQmpKeys;
//     using QmpTemplate::QmpTemplate;
//     BBM_SCHEME_MEMBERS;
//     u32 Initialize() override { InitializePartitions(); ...; return 0; }
//   };
//
// A scheme with a walk of its own declares `bool MapBlocks()` (BuildMaps with FitRules() and its
// own rules added); the template's is found otherwise.
#pragma once

#include <vector>

#include "bbm/kit/partition_scheme.h"
#include "bbm/kit/qmp_keys.h"
#include "bbm/kit/socket_fail.h"

namespace bbm::kit {

template <class Self, class Base>
class QmpTemplate : public PartitionMapLayout<Self, Base> {
 public:
  using PartitionMapLayout<Self, Base>::PartitionMapLayout;

  // The template's walk: maps preset to 0xFFFFFFFF, every used entry walked, the shortage
  // reported with the family's text, a Length its window cannot hold reported too, nothing
  // past the device (FitRules). True when the host asked to stop.
  bool MapBlocks() { return this->BuildMaps(m_parts, FitRules(), kShortText); }
  bool IsPartitionUsed(u32 i) const { return i < m_parts.count() && m_parts[i].used(); }

  PartitionSet m_parts{Self::kKeys, Self::kPartitions};
  std::vector<u32> m_dwPad = std::vector<u32>(Self::kPartitions, 0);  // gap below entry i

  static constexpr const char* kShortText = "Not enough blocks in partition %d on SKT %d \n";

 protected:
  // The template's rules, for every scheme on it: the unsigned spare count, with a Length above
  // its window short on every socket (the walk maps only Start .. End, so the selected blocks
  // behind End would be skipped with the socket passing); nothing selected is left past the
  // device. Windows may overlap: a socket on which two selected blocks come out on one device
  // block fails (one of them would be left out), naming both.
  MapRules FitRules() const {
    MapRules r = PartitionMapLayout<Self, Base>::FitRules(Shortage::kLengthOrOverSpare);
    r.lostClaim = [this](u32 s, u32 first, u32 second, u32 block) {
      return FailSharedBlock(this->m_api_p, s, first, second, block);
    };
    return r;
  }
  // BadBlockMgr::Initialize, the keys of every entry with the End check, the gap deselection,
  // the maps (error 553 "Malloc is not successful." when the host has no memory for them).
  void InitializePartitions() {
    BadBlockMgr::Initialize();
    ReadQmp(*this, m_parts, Self::kPartitions, QmpChecks::EndOnly(), Self::kSchemeFile);
    m_dwPad = m_parts.DeselectGaps(this->m_api_p, this->m_dev_blocks);
    this->AllocMaps("Malloc is not successful.");
  }
};

}  // namespace bbm::kit

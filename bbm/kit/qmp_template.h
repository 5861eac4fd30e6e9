// The QMP partition template (the "Skip with mixed ECC" family): QMP partition keys with the End
// check only, the gaps below and behind the partitions' data taken out of the program selection
// from the last entry down (one BlockSelectDone per entry, the gaps kept in m_dwPad), each
// socket's map preset to 0xFFFFFFFF and walked window by window, "Not enough blocks in partition
// %d on SKT %d \n" for a window short of good blocks, also when a Length above its window would
// wrap the spare count (FitRules), and no block at or past the device end for a selected block.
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
  // The template's rules, for every scheme on it: a socket whose window cannot hold a
  // partition's data when the family's unsigned spare count wraps (a Length above the window's
  // size with bad blocks in the window: its walk would push data past End, past the device,
  // with the socket passing) is reported short; after each socket's walks, DropPastDevice.
  MapRules FitRules() {
    MapRules r;
    r.partitionCheck = [this](u32 s, u32 i) {
      const Window& w = m_parts[i];
      const u32 bad = this->m_block_map_p.bad(s, i);
      if (w.start > w.end || w.length <= w.size() || bad == 0) return false;
      return NotEnoughBlocks(this->m_api_p, kShortText)(s, i, bad);
    };
    r.socketDone = [this](u32, BlockMap& map) {
      DropPastDevice(map);
      return false;
    };
    return r;
  }
  // Blocks selected for programming that a walk over overlapping or oversized windows put at or
  // past the device end name no block: 0xFFFFFFFF (nothing is programmed there). Blocks out of
  // the selection keep the walk's value.
  void DropPastDevice(BlockMap& map) const {
    for (u32 l = 0; l < map.size(); ++l)
      if (map[l] >= this->m_dev_blocks && map[l] != 0xFFFFFFFFu &&
          this->m_api_p->BlockSelected(1, l))
        map[l] = 0xFFFFFFFFu;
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

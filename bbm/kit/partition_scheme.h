// What the multiple-partition schemes share around their maps (the Qualcomm and generic
// sixteen-partition schemes and the v2.1 scheme, each on BBMgr_Qualcomm): the image is a
// whole-device image (NumBlocksProgGet = m_dev_blocks), each socket's map is rebuilt after the
// base checks of the scan, translation is a lookup, and the scan gets the scheme's mark list.
//
//   class BBMgr_GenericMPF : public bbm::kit::PartitionMapLayout<BBMgr_GenericMPF, BBMgr_Qualcomm>
//   {
//    public:
//     using PartitionMapLayout::PartitionMapLayout;
//     BBM_SCHEME_MEMBERS;
//     bool MapBlocks();  // the scheme's walk: BuildMaps(m_parts, rules, text)
//     ...
//   };
//
// The mixin adds no destructor line: the class chain stays Self on Base. Its members keep their
// names in the derived schemes: m_special_mark_p (the mark list) and m_block_map_p (socket s's
// physical block of image block L is m_block_map_p[s][L]; m_block_map_p.bad(s, i) the listed
// bad blocks of socket s in partition i's window).
#pragma once

#include "bbm/kit/mark_list.h"
#include "bbm/kit/partition.h"

namespace bbm::kit {

template <class Self, class Base>
class PartitionMapLayout : public Base {
 public:
  using Base::Base;

  // phys[s] = m_block_map_p[s][logical] (0xFFFFFFFF past the maps or before Initialize).
  void BlockNumTranslate(u32 logical, u32* phys) override {
    m_block_map_p.Translate(logical, phys);
  }
  using Base::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return this->m_dev_blocks; }
  // BadBlockMgr's checks; when they pass, Self::MapBlocks. True when either asked to stop.
  bool BadBlocksReadNotify() override {
    if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
    return static_cast<Self*>(this)->MapBlocks();
  }
  u16* GetSpecialBBmark() override { return m_special_mark_p.get(); }

  MarkList m_special_mark_p;
  PartitionMaps m_block_map_p;

 protected:
  // Rebuilds the four maps from `parts`; a short window logs `text` (partition from 0, socket
  // shown as 4 - s) and fails its socket. True when the host asked to stop.
  bool BuildMaps(const PartitionSet& parts, const MapRules& rules, const char* text) {
    return m_block_map_p.Build(*this, parts, rules, NotEnoughBlocks(this->m_api_p, text),
                               Self::kSchemeFile);
  }
  // Rules for layouts whose Length may lie above its window: `shortage`, the family's test, must
  // count such a Length short on every socket (kLengthOrOverSpare, kSignedOverSpare), as the walk
  // maps only Start .. End and the selected blocks behind End would never be written with the
  // socket passing; after each socket's walks, DropPastDevice.
  MapRules FitRules(Shortage shortage = Shortage::kLengthOrOverSpare) const {
    MapRules r;
    r.shortage = shortage;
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
  // After a page has been fetched for image block `blk`: the sockets whose map gives it no
  // physical block get no page (mode per_socket, their entry null), so nothing is programmed or
  // verified for them; the others keep theirs.
  void WithholdUnmapped(u32 blk, BadBlockMgr::DATA_MODE_E& mode, u8** data) const {
    u32 phys[kMaxSockets];
    m_block_map_p.Translate(blk, phys);
    for (u32 s = 0; s < kMaxSockets; ++s) {
      if (phys[s] != 0xFFFFFFFFu) continue;
      if (mode == BadBlockMgr::common)
        for (u32 k = 1; k < kMaxSockets; ++k) data[k] = data[0];
      mode = BadBlockMgr::per_socket;
      data[s] = nullptr;
    }
  }
  // Obtains the maps that are still empty (m_dev_blocks entries); error 553 with `text` when the
  // host has no memory for them.
  void AllocMaps(const char* text = "Allocation of the block maps failed.") {
    if (!m_block_map_p.Alloc(this->m_api_p, this->m_dev_blocks))
      this->Raise(553, __LINE__, Self::kSchemeFile, text);
  }
};

}  // namespace bbm::kit

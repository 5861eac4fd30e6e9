// The QMP partition template (the "Skip with mixed ECC" family): QMP partition keys with the End
// check only, the gaps below and behind the partitions' data taken out of the program selection
// from the last entry down (one BlockSelectDone per entry, the gaps kept in m_dwPad), each
// socket's map preset to 0xFFFFFFFF and walked window by window, "Not enough blocks in partition
// %d on SKT %d \n" for a window short of good blocks, a Length above its window short on every
// socket (FitRules) and so a window running downward with data (BuildMaps), no block at or past
// the device end for a selected block, and a socket failed where overlapping windows put two
// selected blocks on one block or a later entry's walk pushed an earlier one's data out of the
// device (BuildMaps).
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
  // past the device (FitRules), data pushed out of it reported (BuildMaps). True when the host
  // asked to stop.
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
  // PartitionMapLayout::BuildMaps with the template's rules around the scheme's `rules`
  // (FitRules and its own). A window running downward (End below Start) with data is short on
  // every socket, as a Length above its window is: the gap selection keeps its Start ..
  // Start + Length - 1 selected and no walk gives them a block. A selected block that the
  // socket's walks left with no block, or at or past the device end, and that the scheme's
  // socket rule gives none either, fails the socket short, naming the partition whose walk
  // placed it last. Such a block lies in the window of an entry walked after its own over the
  // same blocks, whose walk pushed it out (a window whose own bad blocks push its data out is
  // short by the count already). It is reported after the scheme's socket rule, for a socket
  // that no shortage failed and that is still active (a socket the scheme's rules failed has
  // left the job); a claim is reported only for such a socket too. True when the host asked to
  // stop.
  bool BuildMaps(const PartitionSet& parts, MapRules rules, const char* text) {
    u32 failed = 0;  // sockets a shortage or the rule below failed
    const ShortageHook report = NotEnoughBlocks(this->m_api_p, text);
    const ShortageHook hook = [&failed, report](u32 s, u32 i, u32 bad) {
      failed |= 1u << s;
      return report(s, i, bad);
    };
    rules.partitionCheck = [this, &parts, &rules, hook, own = rules.partitionCheck](u32 s, u32 i) {
      bool stop = own && own(s, i);
      const Window& w = parts[i];
      const u32 bad = this->m_block_map_p.bad(s, i);
      if (w.end < w.start && w.length != 0 && (!rules.shortageFor || rules.shortageFor(i)) &&
          !IsShort(i < rules.keepEntries ? rules.keepShortage : rules.shortage, w, bad) &&
          hook(s, i, bad))
        stop = true;
      return stop;
    };
    rules.socketDone = [this, &parts, &rules, &failed, hook, own = rules.socketDone](
                           u32 s, BlockMap& map) {
      const std::vector<Dropped> dropped =
          (failed >> s) & 1u ? std::vector<Dropped>{} : DroppedBlocks(parts, rules, map);
      bool stop = own && own(s, map);
      if ((failed >> s) & 1u || !((this->ActiveSockets() >> s) & 1u)) return stop;
      for (const Dropped& d : dropped) {
        if (map[d.logical] < this->m_dev_blocks) continue;  // the scheme's rule gave it one
        if (hook(s, d.partition, this->m_block_map_p.bad(s, d.partition))) stop = true;
        break;
      }
      return stop;
    };
    if (rules.lostClaim)
      rules.lostClaim = [this, &failed, own = rules.lostClaim](u32 s, u32 first, u32 second,
                                                               u32 block) {
        return !((failed >> s) & 1u) && ((this->ActiveSockets() >> s) & 1u) &&
               own(s, first, second, block);
      };
    return this->m_block_map_p.Build(*this, parts, rules, hook, Self::kSchemeFile);
  }
  struct Dropped {
    u32 logical, partition;
  };
  // The selected blocks of `map` with no block (0xFFFFFFFF) or one at or past the device end,
  // each with the partition whose walk placed it (the last walked window holding it) where that
  // partition's shortage is tested, in ascending order.
  std::vector<Dropped> DroppedBlocks(const PartitionSet& parts, const MapRules& rules,
                                     const BlockMap& map) const {
    std::vector<Dropped> out;
    const u32 walked = parts.count() < rules.partitionLimit ? parts.count() : rules.partitionLimit;
    for (u32 l = 0; l < map.size(); ++l) {
      if (map[l] < this->m_dev_blocks || !this->m_api_p->BlockSelected(1, l)) continue;
      for (u32 i = walked; i-- > 0;) {
        const Window& w = parts[i];
        if (!w.used() || w.start > l || w.end < l) continue;
        if (!rules.shortageFor || rules.shortageFor(i)) out.push_back({l, i});
        break;
      }
    }
    return out;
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

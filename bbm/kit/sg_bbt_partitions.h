// The partition layout of the "SG BBT" skip family (the schemes that keep a two-block table in
// the top good blocks, and their table-less reference): N numbered partitions, each given by the
// required parameters "QMP Partition %d Start", "... End", "... Length" and "... Attribute"
// (%d from 1; Start all ones: not used; the attribute is read and not used). Inside each window
// [Start, End] the partition's logical blocks skip the socket's bad blocks; a window holding
// more bad blocks than Size - Length fails its socket. Image blocks outside the partitions'
// data are taken out of the host's program selection from partition N - 1 down. Windows that
// overlap, run downward or cannot hold their data are refused (553).
//
//   class BBMgr_X : public bbm::kit::SgBbtPartitions<BBMgr_X, BBMgr_Skip, 16> {
//     u32 Initialize() override;  // OnePageCheck, ReadPartitions, AllocMaps, FlagGaps
//     bool BadBlocksReadNotify() override;  // base checks, then BuildMaps(hook)
//   };
//
// Members under the family's names: m_blk_sz_bytes, m_parts (m_parts[j].start/end/length,
// m_parts.extra(j) the attribute), m_part_gap_blocks, m_dwBlockMap (per socket).
#pragma once

#include <vector>

#include "bbm/kit/partition.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/raise.h"
#include "hostif/format.h"

namespace bbm::kit {

inline constexpr PartitionFormat kSgBbtPartitions{
    {"QMP Partition %d Start"},
    {"QMP Partition %d End"},
    {"QMP Partition %d Length"},
    {"QMP Partition %d Attribute"},
};

inline constexpr const char* kSgBbtNotEnough = "Not enough blocks in partition %d on DUT%d \n";

template <class Self, class Base, u32 N>
class SgBbtPartitions : public Base {
 public:
  static constexpr u32 kPartitions = N;

  explicit SgBbtPartitions(BBM_CTOR_PARAMS)
      : Base(BBM_CTOR_ARGS),
        m_blk_sz_bytes(u64{this->m_mainarea_sz_bytes + this->m_spare_sz_bytes} *
                       this->m_pages_per_block) {}

  using Base::BlockNumTranslate;
  // phys[s] = socket s's map entry (0xFFFFFFFF outside the map).
  void BlockNumTranslate(u32 blk, u32* phys) override { m_dwBlockMap.Translate(blk, phys); }
  u32 NumBlocksProgGet() override { return this->m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

  bool IsPartitionUsed(u32 j) const { return j < N && m_parts[j].used(); }

  u64 m_blk_sz_bytes;  // (main + spare bytes) x pages per block
  PartitionSet m_parts{kSgBbtPartitions, N};
  std::vector<u32> m_part_gap_blocks = std::vector<u32>(N, 0);
  PartitionMaps m_dwBlockMap;

 protected:
  // The table bitmap (a quarter byte per block) must fit one page's main area: the text goes to
  // the event log and is raised as error 553.
  void OnePageCheck() {
    if (this->m_mainarea_sz_bytes >= this->m_dev_blocks / 4) return;
    const std::string text = hostif::Format(
        "Current only support BBT 1 page,Device block is %d, page main area size is %d\n",
        static_cast<int>(this->m_dev_blocks), static_cast<int>(this->m_mainarea_sz_bytes));
    this->m_api_p->LogWrite(text.c_str());
    RaiseFor(*this, 553, __LINE__, Self::kSchemeFile, text.c_str());
  }
  // The 4 N parameters, partition by partition, with the End check after each. The selection
  // and the walks hold for used windows in ascending block order, each holding its data (an
  // unused partition between used ones is fine); any other layout would claim blocks twice or
  // leave pushed-out blocks selected, and is refused with 553 naming the parameters.
  void ReadPartitions() {
    m_parts.Read(*this, N, 1, Self::kSchemeFile);
    RefuseUnordered(*this, m_parts, Self::kSchemeFile);
    for (u32 i = 0; i < N; ++i) RefuseOverlap(*this, m_parts, i, Self::kSchemeFile);
  }
  // Every socket's map that is still missing: error 545 when the host has no memory.
  void AllocMaps() {
    if (!m_dwBlockMap.Alloc(this->m_api_p, this->m_dev_blocks))
      RaiseFor(*this, 545, __LINE__, Self::kSchemeFile, "No engoht memory for m_dwBlockMap\n");
  }
  // The blocks outside the partitions' data, from partition N - 1 down; with `commitEach` a
  // BlockSelectDone after each partition. Keeps the gap counts.
  void FlagGaps(bool commitEach) {
    m_part_gap_blocks = m_parts.DeselectGaps(this->m_api_p, this->m_dev_blocks, commitEach);
  }
  // The four maps by the window walk (both asserts before each walk); a short window goes to
  // `hook`; `partitionCheck` (when set) is a scheme's own test of socket s's partition i, made
  // after the count of its bad blocks; `socketDone` (when set) its test of socket s after the
  // socket's walks. True when the host asked to stop.
  bool BuildMaps(const ShortageHook& hook,
                 const std::function<bool(u32 socket, u32 partition)>& partitionCheck = {},
                 const std::function<bool(u32 socket)>& socketDone = {}) {
    MapRules rules;
    rules.partitionCheck = partitionCheck;
    if (socketDone) rules.socketDone = [socketDone](u32 s, BlockMap&) { return socketDone(s); };
    return m_dwBlockMap.Build(*this, m_parts, rules, hook, Self::kSchemeFile);
  }
};

}  // namespace bbm::kit

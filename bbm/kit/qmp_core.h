// The QMP partition core (the "MPF IECC" family): sixteen QMP partition keys with all four
// checks, only the partitions' data selected (one BlockSelectDone), each socket's map the
// identity outside the partitions and the window walk inside them, translation past the device
// an error 552, the 64-word mark list of "Special BB Mark Valid", "Bad Block Marker Offset" and
// "Bad Block Mark Masks" (entry 5 in place of 0 on 8-bit small pages), the table scan style,
// and the logs after mapping.
//
//   class BBMgr_X : public bbm::kit::QmpCore<BBMgr_X, BBMgr_Qualcomm> {
//    public:
//     using QmpCore::QmpCore;
//     BBM_SCHEME_MEMBERS;
//     u32 Initialize() override { /* own settings, banner */ InitializeCore(); return 0; }
//     bool BadBlocksReadNotify() override { return NotifyAndLog(bbm::kit::SameBlock::kNumber); }
//     bool MapBlocks();  // BuildMaps with presetIdentity and the scheme's own rules
//   };
#pragma once

#include "bbm/kit/mark_codes.h"
#include "bbm/kit/partition_scheme.h"
#include "bbm/kit/qmp_keys.h"
#include "bbm/kit/qmp_logs.h"

namespace bbm::kit {

template <class Self, class Base>
class QmpCore : public PartitionMapLayout<Self, Base> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr u32 kMarkCodes = 64;
  // 64 codes, the 8-bit small page's mark at entry 5 alone.
  static constexpr MarkCodeRules kMarkRules{
      .entries = kMarkCodes,
      .smallPageMarkOnly5 = true,
      .widthError = "device data width specified nither 16 nor 8!?",
      .allocError = "Malloc is not successful."};

  using PartitionMapLayout<Self, Base>::PartitionMapLayout;

  // The socket maps; error 552 "Wrong Block # Passed In" for a block past the device.
  void BlockNumTranslate(u32 logical, u32* phys) override {
    if (logical > this->m_dev_blocks - 1)
      this->Raise(552, __LINE__, Self::kSchemeFile, "Wrong Block # Passed In");
    this->m_block_map_p.Translate(logical, phys);
  }
  using PartitionMapLayout<Self, Base>::BlockNumTranslate;
  bool HasSpecialBBmark() override { return true; }
  int BB_QueryStyle() override { return BadBlockMgr::BBMARK_TABLE; }
  bool IsPartitionUsed(u32 n) const { return n < kPartitions && m_parts[n].used(); }

  PartitionSet m_parts{kQmpKeys, kPartitions};
  u32 m_num_partitions = 0;  // 1 + the last used entry

 protected:
  // BadBlockMgr::Initialize, the keys with their four checks, the data selection, the maps
  // (error 553 "Malloc is not successful." when the host has no memory) and, on the first call,
  // the mark list.
  void InitializeCore() {
    BadBlockMgr::Initialize();
    ReadQmp(*this, m_parts, kPartitions, QmpChecks::All(), Self::kSchemeFile);
    m_num_partitions = UsedEntries(m_parts);
    SelectQmpData(this->m_api_p, m_parts, m_num_partitions, this->m_dev_blocks);
    this->m_api_p->BlockSelectDone();
    this->AllocMaps("Malloc is not successful.");
    if (this->m_special_mark_p.empty())
      BuildMarkCodes(*this, this->m_special_mark_p, kMarkRules, Self::kSchemeFile);
  }
  // The framework's checks (their stop returned at once), Self::MapBlocks, the partition table
  // of each active socket and where each socket's bad blocks went. True when the host asked to
  // stop.
  bool NotifyAndLog(SameBlock same) {
    if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
    const bool stop = static_cast<Self*>(this)->MapBlocks();
    LogPartitionTable(this->m_api_p, m_parts, m_num_partitions, this->m_block_map_p);
    LogMappedBlocks(*this, this->m_block_map_p, same);
    return stop;
  }
};

}  // namespace bbm::kit

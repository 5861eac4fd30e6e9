// BBMgr_BBM_GXO ("BBM GXO"): the QMP partition template under the "GXO Partition N Start / End /
// Size / ID" keys, with one region replaced block by block instead of skip-mapped and a table
// page per socket. Partition IDs name the special partitions: 0x4D42 the table partition (every
// block of it carries the table page at page 0 and nothing else; the partition after it is the
// IPL, whose first two blocks must be good), 0x534F the start R of the replaced region, 0x524F the
// partition before the spare partition [S, E]. Bad blocks from R up to S (below 340) take the
// spare partition's good blocks in turn. The table page records, for blocks 0 to 339, which are
// bad (BBT: 0xFF good, 0x01 replaced, 0x00 bad) and which spare block stands in for which (SBT),
// little-endian, with byte sums; its spare area carries a marker, the table size, the 3-byte
// Hamming code of each 512-byte chunk and a sum.
#pragma once

#include <vector>

#include "bbm/kit/qmp_template.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_BBM_GXO : public bbm::kit::QmpTemplate<BBMgr_BBM_GXO, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static const bbm::kit::PartitionFormat kKeys;
  static constexpr u32 kEntries = 340;  // blocks the BBT and SBT cover
  static constexpr u32 kBbtAt = 32;     // the BBT's offset in the page
  static constexpr u32 kSbtAt = 372;    // the SBT's offset
  static constexpr u32 kTableBytes = 1052;

  using QmpTemplate::QmpTemplate;
  BBM_SCHEME_MEMBERS;

  // The keys (with the IDs), the special partitions, the gaps, the maps and pages, the data of
  // every used partition selected again.
  u32 Initialize() override;
  // Page 0 of every block of the table partition: the socket's table page; its other pages
  // nothing.
  int PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // BadBlockMgr's checks, the IPL check, the template's walk, the replacement and the pages.
  bool BadBlocksReadNotify() override;

  int m_bbt_part_idx = -1;    // the table partition (ID 0x4D42)
  int m_ipl_part_idx = -1;    // the partition after it
  int m_remap_part_idx = -1;  // the replaced region starts at its Start (ID 0x534F)
  int m_sbt_part_idx = -1;    // the spare partition (the entry after ID 0x524F)
  bbm::kit::PerSocket<std::vector<u8>> m_bbt_page;  // the table pages, m_page_sz_bytes
  bbm::kit::PerSocket<std::vector<u8>> m_bbt;       // per block below 340: 0xFF, 0x01 or 0x00
  bbm::kit::PerSocket<std::vector<u16>> m_sbt;      // per block below 340: partner or 0xFFFF

 private:
  bool CheckIplIsBad();
  bool MakeBbtSbtAndMap();
  void GenBbtPage(u32 s);
};

#include "bbm/schemes/BBMgr_Marvell.h"

#include <algorithm>

#include "bbm/kit/block_select.h"
#include "bbm/kit/mark_record.h"
#include "bbm/kit/partition_checks.h"

BBM_SCHEME_DTOR(BBMgr_Marvell)

u32 BBMgr_Marvell::Initialize() {
  BadBlockMgr::Initialize();
  // The gaps and the walks take used partitions 1 to k in ascending block order, each window
  // holding its data; any other layout would have image blocks of one partition land on blocks
  // of another.
  bbm::kit::ReadOrderedPartitions(*this, m_parts, kPartitions, kSchemeFile);
  DeselectGaps();
  AllocMaps();
  // Words 0 and 5 test the mark; word 6 ends the record.
  if (m_special_mark_p.empty())
    bbm::kit::BuildMarkRecord(*this, m_special_mark_p, 9, {{0, 5}, 6}, {{0, 5}, 6}, kSchemeFile);
  return 0;
}

// For i = 15 down to 0: a used partition deselects the blocks below its Start down to the end
// of the previous partition's data (block 0 for the first), highest first; an unused partition
// after a used one deselects everything behind that one's data. The host applies the
// deselection at the BlockSelectDone that follows.
void BBMgr_Marvell::DeselectGaps() {
  for (u32 i = kPartitions; i-- > 0;) {
    const bbm::kit::Window& w = m_parts[i];
    s64 top = 0;
    s64 gap = 0;
    if (!w.used()) {
      if (i > 0 && m_parts[i - 1].used()) {
        top = m_dev_blocks;
        gap = top - (s64{m_parts[i - 1].start} + m_parts[i - 1].length);
      }
    } else {
      top = w.start;
      gap = i == 0 ? top : top - (s64{m_parts[i - 1].start} + m_parts[i - 1].length);
    }
    m_part_gap[i] = gap > 0 ? static_cast<u32>(gap) : 0;
    if (gap <= 0) continue;
    const s64 hi = std::min<s64>(top, m_dev_blocks);
    if (top - gap < hi)
      bbm::kit::SelectDescending(m_api_p, 1, static_cast<u32>(top - gap), static_cast<u32>(hi), 0);
  }
  m_api_p->BlockSelectDone();
}

bool BBMgr_Marvell::MapBlocks() {
  return BuildMaps(m_parts, {}, "Not enough blocks in partition %d on DUT%d \n");
}

BBM_SCHEME(BBMgr_Marvell, "Marvell File System", 105, "BBMgr_Marvell");

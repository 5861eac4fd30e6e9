#include "bbm/schemes/BBMgr_QualcommMPF.h"

#include "bbm/kit/mark_codes.h"
#include "bbm/kit/partition_checks.h"

BBM_SCHEME_DTOR(BBMgr_QualcommMPF)

u32 BBMgr_QualcommMPF::Initialize() {
  BadBlockMgr::Initialize();
  m_parts.Read(*this, kPartitions, 1, kSchemeFile);
  // The selection below and the walks assume used partitions 1 to k in ascending block order,
  // each window holding its data; any other layout would have image blocks of one partition
  // land on blocks of another.
  bbm::kit::RefuseUnorderedLayout(*this, m_parts, kSchemeFile);
  m_part_gap = m_parts.DeselectGaps(m_api_p, m_dev_blocks);
  AllocMaps();
  const u32 main_bytes = static_cast<u32>(m_dev_word_size) * m_page_size;
  if (main_bytes != 512 && main_bytes != 2048 && main_bytes != 4096 && main_bytes != 8192)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  if (m_special_mark_p.empty()) BuildMarkList();
  return 0;
}

// One code per spare byte, all "skip" but the default mark positions (0, and 5 on small pages)
// and, when "Special BB Mark Valid" is set, "Bad Block Marker Offset"; the last entry ends the
// list. The code tests the whole word (1), its low byte (3) or its first byte (5), by the bus
// and "Bad Block Mark Masks".
void BBMgr_QualcommMPF::BuildMarkList() {
  constexpr bbm::kit::MarkCodeRules kRules{
      .widthError = "device data width specified niether 16 nor 8!?",
      .allocError = "Allocation of the special bad block mark list failed."};
  bbm::kit::BuildMarkCodes(*this, m_special_mark_p, kRules, kSchemeFile);
}

bool BBMgr_QualcommMPF::MapBlocks() {
  return BuildMaps(m_parts, {}, "Not enough blocks in partition %d on SKT %d \n");
}

BBM_SCHEME(BBMgr_QualcommMPF, "Qualcomm Multiple Partition style", 26, "BBMgr_QualcommMPF");

#include "bbm/schemes/BBMgr_QualcommMPF.h"

#include "bbm/kit/mark_position.h"
#include "bbm/kit/partition_checks.h"

namespace {

constexpr const char* kMarkValid = "Special BB Mark Valid";
constexpr const char* kMarkOffset = "Bad Block Marker Offset";
constexpr const char* kMarkMasks = "Bad Block Mark Masks";

}  // namespace

BBM_SCHEME_DTOR(BBMgr_QualcommMPF)

u32 BBMgr_QualcommMPF::Initialize() {
  BadBlockMgr::Initialize();
  m_parts.Read(*this, kPartitions, 1, kSchemeFile);
  // The selection below and the walks assume used partitions 1 to k in ascending block order,
  // each window holding its data; any other layout would have image blocks of one partition
  // land on blocks of another.
  bbm::kit::RefuseHoles(*this, m_parts, kSchemeFile);
  for (u32 i = 0; i < kPartitions; ++i) {
    bbm::kit::RefuseInverted(*this, m_parts, i, kSchemeFile);
    bbm::kit::RefuseOverLength(*this, m_parts, i, 0, kSchemeFile);
    bbm::kit::RefuseNotAscending(*this, m_parts, i, kSchemeFile);
  }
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
  const u32 entries = m_spare_size * static_cast<u32>(m_dev_word_size);
  if (entries == 0 || !m_special_mark_p.Alloc(m_api_p, entries))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the special bad block mark list failed.");
  m_special_mark_p.End(entries - 1);
  u32 valid = 0, offset = 0, masks = 0;
  if (!m_api_p->ParamValueGet(kMarkValid, &valid)) valid = 0;
  if (!m_api_p->ParamValueGet(kMarkOffset, &offset)) offset = 0;
  if (!m_api_p->ParamValueGet(kMarkMasks, &masks)) masks = 0;

  u16 code = bbm::kit::MarkList::kWordGood;
  u32 small_page = 256;  // main words of the page size that also marks entry 5
  if (m_dev_word_size == 1) {
    code = bbm::kit::MarkList::kLowGood;
    small_page = 512;
  } else if (m_dev_word_size == 2) {
    if (valid != 0 && masks == 1) code = bbm::kit::MarkList::kLowGood;
    if (valid != 0 && masks == 2) code = bbm::kit::MarkList::kFirstGood;
  } else {
    Raise(553, __LINE__, kSchemeFile, "device data width specified niether 16 nor 8!?");
  }
  bbm::kit::SetMarkCode(*this, m_special_mark_p, 0, code, nullptr, kSchemeFile);
  if (m_page_size == small_page)
    bbm::kit::SetMarkCode(*this, m_special_mark_p, 5, code, nullptr, kSchemeFile);
  if (valid != 0)
    bbm::kit::SetMarkCode(*this, m_special_mark_p, offset, code, kMarkOffset, kSchemeFile);
}

bool BBMgr_QualcommMPF::MapBlocks() {
  return BuildMaps(m_parts, {}, "Not enough blocks in partition %d on SKT %d \n");
}

BBM_SCHEME(BBMgr_QualcommMPF, "Qualcomm Multiple Partition style", 26, "BBMgr_QualcommMPF");

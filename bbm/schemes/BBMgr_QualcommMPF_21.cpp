#include "bbm/schemes/BBMgr_QualcommMPF_21.h"

#include <algorithm>
#include <vector>

#include "bbm/kit/mark_position.h"
#include "bbm/kit/partition_checks.h"
#include "hostif/format.h"

namespace {

constexpr const char* kMaxPartitions = "QMP Max Partitions";
constexpr const char* kDataOffset = "QMP Data Offset";
constexpr const char* kMarkPosition = "BB Mark position";
constexpr bbm::kit::PartitionFormat kFormat{
    {"QMP Partition %d Start"}, {"QMP Partition %d End"}, {"QMP Partition %d Length"}, {}, 0};

}  // namespace

BBM_SCHEME_DTOR(BBMgr_QualcommMPF_21)

u32 BBMgr_QualcommMPF_21::Initialize() {
  BadBlockMgr::Initialize();
  SFValueGetPrivate(kMaxPartitions, &m_num_parts, __LINE__, kSchemeFile);
  if (m_num_parts == 0)
    Raise(553, __LINE__, kSchemeFile, "Image Error: Number of Partitions set to 0.");
  // Windows of at least one block each cannot outnumber the device's blocks; the count sizes
  // the partition tables, so it is bounded before anything is allocated.
  if (m_num_parts > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u exceeds the device's %u blocks", kMaxPartitions, m_num_parts,
                         m_dev_blocks)
              .c_str());
  SFValueGetPrivate(kDataOffset, &m_data_offset, __LINE__, kSchemeFile);
  m_parts.emplace(kFormat, m_num_parts);

  const u64 block_words = u64{m_pages_per_block} * (m_page_size + m_spare_size);
  if (block_words == 0 || m_data_offset % block_words != 0)
    Raise(553, __LINE__, kSchemeFile,
          "This algorithm only supports data beginning at a block offset.");
  m_offset_blocks = static_cast<u32>(m_data_offset / block_words);
  for (u64 b = 0; b < m_offset_blocks; ++b) m_api_p->BlockSelect(1, static_cast<u32>(b), 0);

  m_parts->Read(*this, m_num_parts, 1, kSchemeFile, [&](u32 j) {
    const bbm::kit::Window& w = (*m_parts)[j];
    if (!w.used()) return;
    // The walk starts at Start - OB: a partition below the offset would get negative blocks.
    if (w.start < m_offset_blocks)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("%s = %u lies below the data offset of %u blocks", m_parts->StartName(j),
                           w.start, m_offset_blocks)
                .c_str());
    // The data's last image block must stay inside the logical blocks the walk maps, and no
    // two windows may share a block.
    if (m_offset_blocks > 0)
      bbm::kit::RefuseOverLength(*this, *m_parts, j, m_offset_blocks, kSchemeFile);
    bbm::kit::RefuseOverlap(*this, *m_parts, j, kSchemeFile);
  });
  SelectPartitions();
  AllocMaps();
  if (m_special_mark_p.empty()) BuildMarkRecord();
  return 0;
}

// Block b stays selected when b >= OB and it holds data of a used partition: OB + Start <= b <=
// OB + Start + Length - 1. Every other block is deselected; the series is committed once. The
// ranges are marked first (a count per block through their ends), so the pass over the device
// costs the same for any number of partitions.
void BBMgr_QualcommMPF_21::SelectPartitions() {
  std::vector<s32> edges(u64{m_dev_blocks} + 1, 0);
  for (u32 j = 0; j < m_num_parts; ++j) {
    const bbm::kit::Window& w = (*m_parts)[j];
    // A partition that is not used holds no data, whatever its Length says.
    if (!w.used() || w.length == 0) continue;
    const u64 first = u64{m_offset_blocks} + w.start;
    const u64 last = std::min<u64>(first + w.length - 1, u64{m_dev_blocks} - 1);
    if (first > last) continue;
    ++edges[first];
    --edges[last + 1];
  }
  s32 inside = 0;
  for (u32 b = 0; b < m_dev_blocks; ++b) {
    inside += edges[b];
    if (b < m_offset_blocks || inside == 0) m_api_p->BlockSelect(1, b, 0);
  }
  m_api_p->BlockSelectDone();
}

// 64 words: 0 but for the mark words, word 63 the end. The default mark word D is 5 on an 8-bit
// small-page device, else 0; "BB Mark position" M gives the second one (word M on an 8-bit bus,
// M / 2 on a 16-bit bus).
void BBMgr_QualcommMPF_21::BuildMarkRecord() {
  if (!m_special_mark_p.Alloc(m_api_p, kMarkCodes))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the special bad block mark failed.");
  m_special_mark_p.End(kMarkCodes - 1);
  const u32 deflt = (m_page_size == 512 && m_dev_word_size == 1) ? 5 : 0;
  u32 position = deflt;
  if (!m_api_p->ParamValueGet(kMarkPosition, &position)) position = deflt;
  if (m_dev_word_size == 1) {
    m_special_mark_p.Set(deflt, bbm::kit::MarkList::kLowGood);
    bbm::kit::SetMarkCode(*this, m_special_mark_p, position, bbm::kit::MarkList::kLowGood,
                          kMarkPosition, kSchemeFile);
  } else if (m_dev_word_size == 2) {
    m_special_mark_p.Set(deflt, bbm::kit::MarkList::kWordGood);
    bbm::kit::SetMarkCode(*this, m_special_mark_p, position / 2, bbm::kit::MarkList::kWordGood,
                          kMarkPosition, kSchemeFile);
  } else {
    Raise(553, __LINE__, kSchemeFile, "device data width specified niether 16 nor 8!?");
  }
}

bool BBMgr_QualcommMPF_21::MapBlocks() {
  if (!m_parts) return false;
  bbm::kit::MapRules rules;
  rules.shortage = bbm::kit::Shortage::kSignedOverSpare;
  rules.cursorBack = m_offset_blocks;
  return BuildMaps(*m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
}

BBM_SCHEME(BBMgr_QualcommMPF_21, "Qualcomm Multiple Partition v2.1", 115, "BBMgr_QualcommMPF_21");

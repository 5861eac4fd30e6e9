#include "bbm/schemes/BBMgr_QualcommMPF_21.h"

#include "bbm/kit/mark_position.h"
#include "bbm/kit/partition_checks.h"
#include "bbm/kit/qmp_offset.h"
#include "hostif/format.h"

namespace {

constexpr const char* kMarkPosition = "BB Mark position";
constexpr bbm::kit::PartitionFormat kFormat{
    {"QMP Partition %d Start"}, {"QMP Partition %d End"}, {"QMP Partition %d Length"}, {}, 0};

}  // namespace

BBM_SCHEME_DTOR(BBMgr_QualcommMPF_21)

u32 BBMgr_QualcommMPF_21::Initialize() {
  BadBlockMgr::Initialize();
  m_num_parts = bbm::kit::ReadQmpPartitionCount(*this, kSchemeFile);
  m_data_offset = bbm::kit::ReadQmpDataOffset(*this, kSchemeFile);
  m_parts.emplace(kFormat, m_num_parts);

  m_offset_blocks = bbm::kit::QmpOffsetBlocks(*this, m_data_offset, kSchemeFile);
  // An offset past the device deselects the device's blocks only: no block past it goes to the
  // host.
  for (u32 b = 0; b < m_offset_blocks && b < m_dev_blocks; ++b) m_api_p->BlockSelect(1, b, 0);

  m_parts->Read(*this, m_num_parts, 1, kSchemeFile, [&](u32 j) {
    const bbm::kit::Window& w = (*m_parts)[j];
    if (!w.used()) return;
    // The walk starts at Start - OB: a partition below the offset would get negative blocks.
    if (w.start < m_offset_blocks)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("%s = %u lies below the data offset of %u blocks", m_parts->StartName(j),
                           w.start, m_offset_blocks)
                .c_str());
    // The window must run upward, the data's last image block must stay inside the logical
    // blocks the walk maps, and no two windows may share a block.
    bbm::kit::RefuseOffsetWindow(*this, *m_parts, j, m_offset_blocks, kSchemeFile);
  });
  // Block b stays selected when b >= OB and it holds data of a used partition: OB + Start <= b
  // <= OB + Start + Length - 1; the series is committed once.
  bbm::kit::SelectQmpOffsetData(m_api_p, *m_parts, m_offset_blocks, m_dev_blocks);
  AllocMaps();
  if (m_special_mark_p.empty()) BuildMarkRecord();
  return 0;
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
  // A Length above its window is short on every socket, also where the signed spare count
  // wraps; no walk leaves selected data past the device.
  constexpr const char* kShortText = "Not enough blocks in partition %d on DUT%d \n";
  bbm::kit::MapRules rules = FitRules(bbm::kit::Shortage::kSignedOverSpare);
  rules.cursorBack = m_offset_blocks;
  return BuildMaps(*m_parts, rules, kShortText);
}

BBM_SCHEME(BBMgr_QualcommMPF_21, "Qualcomm Multiple Partition v2.1", 115, "BBMgr_QualcommMPF_21");

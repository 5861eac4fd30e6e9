#include "bbm/schemes/BBMgr_GenericMPF.h"

#include "bbm/kit/block_select.h"
#include "bbm/kit/partition_checks.h"
#include "hostif/format.h"

BBM_SCHEME_DTOR(BBMgr_GenericMPF)

u32 BBMgr_GenericMPF::Initialize() {
  BadBlockMgr::Initialize();
  m_api_p->LogWrite(
      hostif::Format("Generic Multiple Partition was built on %s %s", __DATE__, __TIME__).c_str());
  m_parts.Read(*this, kPartitions, 1, kSchemeFile);
  SelectPartitions();
  AllocMaps();
  if (m_special_mark_p.empty()) {
    if (!m_special_mark_p.Alloc(m_api_p, 9))
      Raise(553, __LINE__, kSchemeFile, "Allocation of the special bad block mark failed.");
    // Words 0 and 5 test the mark (the low byte on an 8-bit bus, the word on a 16-bit bus);
    // word 6 ends the record.
    u16 code = 0;
    if (m_dev_word_size == 1)
      code = bbm::kit::MarkList::kLowGood;
    else if (m_dev_word_size == 2)
      code = bbm::kit::MarkList::kWordGood;
    else
      Raise(553, __LINE__, kSchemeFile, "device data width specified niether 16 nor 8!?");
    m_special_mark_p.Set(0, code);
    m_special_mark_p.Set(5, code);
    m_special_mark_p.End(6);
  }
  return 0;
}

// Every block deselected, then each used partition's data blocks [Start, Start + Length)
// selected, committed once.
void BBMgr_GenericMPF::SelectPartitions() {
  bbm::kit::SelectAscending(m_api_p, 1, 0, m_dev_blocks, 0);
  for (u32 i = 0; i < kPartitions; ++i) {
    const bbm::kit::Window& w = m_parts[i];
    if (!w.used()) continue;
    if (static_cast<s32>(w.start) < 0 || w.start > m_dev_blocks)
      Raise(553, __LINE__, kSchemeFile, "Partition Start Address is invalid value.");
    const u32 data_end = w.start + w.length;
    if (static_cast<s32>(data_end) < 0 || data_end > m_dev_blocks)
      Raise(553, __LINE__, kSchemeFile, "Partition Length is invalid value.");
    // A window with End below Start maps no block for its selected data, and windows sharing
    // blocks would put image blocks of two partitions on one device block.
    bbm::kit::RefuseInverted(*this, m_parts, i, kSchemeFile);
    bbm::kit::RefuseOverlap(*this, m_parts, i, kSchemeFile);
    bbm::kit::SelectAscending(m_api_p, 1, w.start, data_end, 1);
  }
  m_api_p->BlockSelectDone();
}

bool BBMgr_GenericMPF::MapBlocks() {
  bbm::kit::MapRules rules;
  rules.shortage = bbm::kit::Shortage::kLengthOrOverSpare;
  return BuildMaps(m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
}

BBM_SCHEME(BBMgr_GenericMPF, "Generic Multiple Partition", 116, "BBMgr_GenericMPF");

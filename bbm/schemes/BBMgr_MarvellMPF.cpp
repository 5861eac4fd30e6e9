#include "bbm/schemes/BBMgr_MarvellMPF.h"

#include "bbm/kit/qmp_marks.h"

u32 MarvellMPF::Initialize() {
  InitializePartitions();
  if (m_special_mark_p.empty()) {
    // 8-bit: spare bytes 0 and 90 of 224; 16-bit: spare words 0 and 45 of 112.
    u32 entries = 0, second = 0;
    u16 code = 0;
    if (m_dev_word_size == 1) {
      entries = 225, second = 90, code = bbm::kit::MarkList::kLowGood;
    } else if (m_dev_word_size == 2) {
      entries = 113, second = 45, code = bbm::kit::MarkList::kWordGood;
    } else {
      Raise(553, __LINE__, kSchemeFile, "device data width specified niether 16 nor 8!?");
    }
    bbm::kit::AllocMarks(*this, m_special_mark_p, entries, kSchemeFile);
    m_special_mark_p.Set(0, code);
    m_special_mark_p.Set(second, code);
  }
  return 0;
}

BBM_SCHEME(MarvellMPF, "Marvell Multiple Partition style", 283, "BBMgr_MarvellMPF");

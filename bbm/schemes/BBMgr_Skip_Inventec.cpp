#include "bbm/schemes/BBMgr_Skip_Inventec.h"

#include "bbm/kit/good_area.h"

using Code = bbm::kit::MarkList::Code;

namespace {
constexpr u32 kLargePageSpareWords = 64;
constexpr u32 kGoodBlocks = 10;
constexpr u32 kMarkWords[] = {5, 21, 37, 53};  // the low byte of each sector's spare mark
}  // namespace

BBMgr_Skip_Inventec::BBMgr_Skip_Inventec(BBM_CTOR_PARAMS)
    : SkipRules(BBM_CTOR_ARGS), m_good_area_start(0), m_good_area_count(0) {}

BBM_SCHEME_DTOR(BBMgr_Skip_Inventec)

u32 BBMgr_Skip_Inventec::Initialize() {
  LM_Phapi::fc_printf("BBMgr_PalmMP::Initialize ()\n");
  BadBlockMgr::Initialize();
  if (m_spare_size != kLargePageSpareWords)
    Raise(553, __LINE__, kSchemeFile, "Only Large page devices supportted by this BBM now");
  m_good_area_start = 0;
  m_good_area_count = kGoodBlocks;

  if (!m_special_mark_p.empty() || !m_special_mark_p.Alloc(m_api_p, m_spare_size)) return 0;
  if (m_dev_word_size != 1)
    Raise(553, __LINE__, kSchemeFile, "device data width specified niether 16 nor 8!?");
  m_special_mark_p.Set(0, Code::kWordGood);
  for (u32 w : kMarkWords) m_special_mark_p.Set(w, Code::kLowBad);
  m_special_mark_p.End(m_spare_size - 1);
  return 0;
}

int BBMgr_Skip_Inventec::ReportBadBlock(u16 socketMask, u32 blk) {
  return bbm::kit::ReportOutsideGoodArea(
      *this, socketMask, blk, {m_good_area_start, m_good_area_count},
      "BBMgr_Skip_Inventec::ReportBadBlock() ERROR:  badblk#%d found within the block#%d~#%d is "
      "not allowed\n",
      false, kSchemeFile);
}

BBM_SCHEME(BBMgr_Skip_Inventec, "Skip_Inventec", 88, "BBMgr_Skip_Inventec");

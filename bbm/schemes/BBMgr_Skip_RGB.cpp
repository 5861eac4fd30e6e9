#include "bbm/schemes/BBMgr_Skip_RGB.h"

#include "bbm/kit/good_area.h"

using Code = bbm::kit::MarkList::Code;

namespace {
constexpr u32 kLargePageSpareWords = 64;
}  // namespace

BBMgr_Skip_RGB::BBMgr_Skip_RGB(BBM_CTOR_PARAMS)
    : SkipRules(BBM_CTOR_ARGS), m_rgb_start(0), m_rgb_count(0) {}

BBM_SCHEME_DTOR(BBMgr_Skip_RGB)

u32 BBMgr_Skip_RGB::Initialize() {
  BadBlockMgr::Initialize();
  if (m_spare_size != kLargePageSpareWords)
    Raise(553, __LINE__, kSchemeFile, "Only Large page devices supportted by this BBM now");
  if (!m_api_p->ParamValueGet(m_spec_func_needed_good_blk_start, &m_rgb_start))
    Raise(553, __LINE__, kSchemeFile,
          "Missed Special Feature 'Required good block area: Start block'");
  if (!m_api_p->ParamValueGet(m_spec_func_needed_good_blk_size, &m_rgb_count))
    Raise(553, __LINE__, kSchemeFile,
          "Missed Special Feature 'Required good block area: Number of blocks'");
  LM_Phapi::fc_printf("RequiredGood Block start=#%d, Number of Required good block=#%d\n",
                      static_cast<int>(m_rgb_start), static_cast<int>(m_rgb_count));

  if (!m_special_mark_p.empty() || !m_special_mark_p.Alloc(m_api_p, m_spare_size)) return 0;
  if (m_dev_word_size == 1)
    m_special_mark_p.Set(5, Code::kLowGood);
  else if (m_dev_word_size == 2)
    m_special_mark_p.Set(0, Code::kWordGood);
  else
    Raise(553, __LINE__, kSchemeFile, "device data width specified niether 16 nor 8!?");
  m_special_mark_p.End(m_spare_size - 1);
  return 0;
}

int BBMgr_Skip_RGB::ReportBadBlock(u16 socketMask, u32 blk) {
  return bbm::kit::ReportOutsideGoodArea(
      *this, socketMask, blk, {m_rgb_start, m_rgb_count},
      "BBMgr_Skip_RGB::ReportBadBlock() ERROR:  badblk#%d found within the block#%d~#%d is not "
      "allowed\n",
      true, kSchemeFile);
}

BBM_SCHEME(BBMgr_Skip_RGB, "Skip with Required Good Blocks", 94, "BBMgr_Skip_RGB");

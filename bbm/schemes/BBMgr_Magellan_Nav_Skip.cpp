#include "bbm/schemes/BBMgr_Magellan_Nav_Skip.h"

namespace {
constexpr u32 kCodes = 64;
constexpr u32 kMarkWord = 5;
}  // namespace

BBM_SCHEME_DTOR(BBMgr_Magellan_Nav_Skip)

u32 BBMgr_Magellan_Nav_Skip::Initialize() {
  // Without memory from the host there is no list (and no width test); the scan then refuses
  // the scheme's empty list.
  if (m_special_mark_p.empty() && m_special_mark_p.Alloc(m_api_p, kCodes)) {
    m_special_mark_p.End(kCodes - 1);
    if (m_dev_word_size != 1)
      Raise(553, __LINE__, kSchemeFile, "device data width specified niether 16 nor 8!?");
    m_special_mark_p.Set(kMarkWord, bbm::kit::MarkList::kLowGood);
  }
  return BadBlockMgr::Initialize();
}

BBM_SCHEME(BBMgr_Magellan_Nav_Skip, "Magellan Navigation large blocks", 150,
           "BBMgr_Magellan_Nav_Skip");

#include "bbm/schemes/BBMgr_Voicemate2_1.h"

BBM_SCHEME_DTOR(BBMgr_Voicemate2_1)

u32 BBMgr_Voicemate2_1::Initialize() {
  SFValueGetPrivate(m_spec_func_language_cnt, &m_language_cnt, __LINE__, kSchemeFile);
  if (m_language_cnt != 4 && m_language_cnt != 5)
    Raise(553, __LINE__, kSchemeFile, "Parameter out of range: Voicemate2 - language cnt ");
  return InitializeLayout(m_language_cnt);
}

BBM_SCHEME(BBMgr_Voicemate2_1, "Voicemate2", 65, "BBMgr_Voicemate2_1_27");

// BBMgr_Voicemate2_1 ("Voicemate2", 65): the management-block layout of BBMgr_Voicemate2 with
// four or five language groups of 398 blocks ending at the device end ("Voicemate2 - language
// cnt") and no tail area; image blocks 80 and 84 carry the fixed address tables.
#pragma once

#include "bbm/kit/voicemate2.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Voicemate2_1 : public bbm::kit::Voicemate2Rules<BBMgr_Voicemate2_1, BBMgr_Skip> {
 public:
  using Voicemate2Rules::Voicemate2Rules;
  BBM_SCHEME_MEMBERS;
  static constexpr auto kKind = bbm::kit::Voicemate2Layout::kLanguageGroups;
  static constexpr const char* m_spec_func_language_cnt = "Voicemate2 - language cnt";

  // The language count (4 or 5, error 553 otherwise), then as BBMgr_Voicemate2.
  u32 Initialize() override;
  ~BBMgr_Voicemate2_1() override;

  u32 m_language_cnt = 0;
};

// BBMgr_Voicemate2 ("Voicemate2", 51): the voice recorder's management-block layout with three
// groups of 398 blocks and a tail area of 330 blocks at the device end. Per socket the areas go
// into good blocks, the management page (page 0 of image blocks 0 and 65) names them, and the
// address tables of the groups and of image block 79 are rewritten to the blocks used there
// (bbm/kit/voicemate2.h holds the layout).
#pragma once

#include "bbm/kit/voicemate2.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Voicemate2 : public bbm::kit::Voicemate2Rules<BBMgr_Voicemate2, BBMgr_Skip> {
 public:
  using Voicemate2Rules::Voicemate2Rules;
  BBM_SCHEME_MEMBERS;
  static constexpr auto kKind = bbm::kit::Voicemate2Layout::kThreeGroups;

  // The management pages and the staged table blocks, block 65 selected, then the base.
  u32 Initialize() override;
  ~BBMgr_Voicemate2() override;
};

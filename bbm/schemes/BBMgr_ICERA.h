// BBMgr_ICERA ("BBM ICERA"): the ICERA baseband boot layout (bbm/kit/icera_boot.h): header
// blocks, the boot-code area and up to five file-system partitions. The header and bitmap pages
// of the header blocks carry a 2-byte code per 528-byte fragment.
#pragma once

#include "bbm/kit/icera_boot.h"

class BBMgr_ICERA : public bbm::kit::IceraBootLayout<BBMgr_ICERA> {
 public:
  static constexpr const char* kClassName = "BBMgr_ICERA";
  static constexpr bool kTotalCheck = false;
  static constexpr u32 kCopyFields = 4;

  using IceraBootLayout::IceraBootLayout;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_ICERA() override;

  u32 mphalnand_ECCCalculate(u8* buf, u32 len);  // bbm/ecc/icera_ecc.h

  // The layout's hooks: the fragment codes and their check.
  void CheckPageCode();
  void PageCode(u8* view);
  bool PageCodeOk(u8* view, int index, u32 s);
};

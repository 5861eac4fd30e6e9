// BBMgr_GBBM2_PIA_RFS121 ("Samsung GBBM2.2 For PIA File"): the image's user blocks from the UBA
// start (locked area, then the unlocked area from "Unlocked area: Start block"), bad blocks of
// the locked area replaced from the top of the device down and those of the unlocked area from
// the RBA up, and six PCB image blocks after the user data (U = m_img_blocks - UBA start - RBA
// blocks) on the control blocks of bbm/kit/gbbm_pia.h, with the UPCB and LPCB pages and the
// XSR partition table of up to 31 "Partition %d ..." features.
#pragma once

#include "bbm/kit/gbbm_pia.h"
#include "bbm/scheme_registration.h"

class BBMgr_GBBM2_PIA_RFS121 : public bbm::kit::GbbmPiaLayout<BBMgr_GBBM2_PIA_RFS121> {
 public:
  BBMgr_GBBM2_PIA_RFS121(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;
  static constexpr u32 kPartInfoVersion = 0x00011000;
  static constexpr bool kLpcbShowsSecond = false;
  static constexpr u32 kLockedFrom = 0;
  static constexpr bool kEmptyBmp = false;
  // The PIA code of the page's first 512 bytes; error 552 "Not a special block." for a kind
  // past the locked BMP.
  static void LargePageCode(const BadBlockMgr& m, const u8* page, u8 kind, u8* g);

  u32 Initialize() override;
  ~BBMgr_GBBM2_PIA_RFS121() override;

  // The partitions, then m_partition_num: one more than the entries whose start is not 0.
  void InitializePartInfo();
};

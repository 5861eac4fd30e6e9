// BBMgr_GBBM2 ("Samsung GBBM2"): the GBBM replacement layout with three control blocks (two
// unlocked PCB blocks at the bottom of the reserved block area, the locked PCB in the last good
// block of the device) and the bad-block maps of the locked and unlocked areas (bbm/kit/gbbm2.h).
// Image block i goes to device block "UBA area: Start block" + i; a bad one is replaced by a
// good block of the reserved area.
#pragma once

#include "bbm/kit/gbbm2.h"
#include "bbm/scheme_registration.h"

class BBMgr_GBBM2 : public bbm::kit::Gbbm2Layout<BBMgr_GBBM2> {
 public:
  using Gbbm2Layout::Gbbm2Layout;
  BBM_SCHEME_MEMBERS;
  static constexpr bbm::kit::Gbbm2Traits kTraits{.spareOn16BitSmall = false,
                                                 .composes2048 = false,
                                                 .imageUnderUpcb = false,
                                                 .commonBlankLarge = false};
  ~BBMgr_GBBM2() override;

  u8 m_busBits = static_cast<u8>(m_bus_width);  // bus width in bits
};

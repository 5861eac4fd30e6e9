// BBMgr_GBBM22_AMAX ("AMAX GBBM v2.2"): the GBBM v2.2 replacement layout with six control blocks,
// the PCB and map pages, the "XSRPARTI" partition table and the EPIA page (bbm/kit/gbbm22.h).
// The control pages are built in the scheme's own buffers, so the rebuild that a layout in the
// host's image memory needed when image block 0 is fetched is not made.
#pragma once

#include "bbm/kit/gbbm22.h"
#include "bbm/scheme_registration.h"

class BBMgr_GBBM22_AMAX : public bbm::kit::Gbbm22Layout<BBMgr_GBBM22_AMAX> {
 public:
  BBMgr_GBBM22_AMAX(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;
  ~BBMgr_GBBM22_AMAX() override;
};

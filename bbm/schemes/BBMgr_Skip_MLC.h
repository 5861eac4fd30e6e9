// BBMgr_Skip_MLC ("Skip Bad Blocks for MLC"): image block n goes to the (n+1)-th good block of
// each socket, and pages 2 to 5, 126 and 127 of image block 0 are programmed on no socket.
#pragma once

#include "bbm/kit/block0_holes.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip_MLC : public bbm::kit::Block0Holes<BBMgr_Skip_MLC, bbm::kit::MlcHoles> {
 public:
  using Block0Holes::Block0Holes;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_Skip_MLC() override;
};

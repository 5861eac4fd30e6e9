// BBMgr_Skip_MLC5 ("Skip bad blocks MLC5"): the skip layout of the MLC variants (image block n
// in the (n+1)-th good block of each socket); pages 4 to 9, 126 and 127 of image block 0 are
// programmed on no socket.
#pragma once

#include "bbm/kit/block0_holes.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip_MLC5 : public bbm::kit::Block0Holes<BBMgr_Skip_MLC5, bbm::kit::Mlc2Holes> {
 public:
  using Block0Holes::Block0Holes;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_Skip_MLC5() override;
};

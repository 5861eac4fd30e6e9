// BBMgrRBALGE22 ("RBALGE22"): the RBALGE25 layout for larger devices, 1976 blocks further up:
// user area 0 to 3951, table window 3952 to 3967, reserved block area from block 3968. Only the
// layout constants differ; mapping, table pages and codes are those of BBMgrRBALGE25.
#pragma once

#include "bbm/schemes/BBMgr_RBA_LGE25.h"

class BBMgrRBALGE22 : public BBMgrRBALGE25 {
 public:
  using BBMgrRBALGE25::BBMgrRBALGE25;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  ~BBMgrRBALGE22() override;

 private:
  static constexpr Layout kLayout22{3952, 3968};
};

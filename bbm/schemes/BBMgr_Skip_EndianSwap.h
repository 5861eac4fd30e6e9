// BBMgr_Skip_EndianSwap ("BBM Skip Endian SWap"): the plain skip layout under a name of its own.
// Nothing is reordered here: a byte swap chosen by this name belongs to the host's or the
// device's setup.
#pragma once

#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_EndianSwap : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  BBM_SCHEME_MEMBERS;
  u32 Initialize() override { return BadBlockMgr::Initialize(); }
  ~BBMgr_Skip_EndianSwap() override;
};

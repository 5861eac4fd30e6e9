// BBMgr_Skip_BCH24EC ("Skip BCH24-EC"): the plain skip scheme under a name and class of its
// own; the BCH code the name refers to is in the image's spare areas already.
#pragma once

#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_BCH24EC : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_Skip_BCH24EC() override;
};

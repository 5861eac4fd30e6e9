// BBMgr_XLoader_Skip ("X-Loader Skip"): the generic multiple-partition scheme under another name
// and ID; it adds nothing, and its destructor prints no line of its own.
#pragma once

#include "bbm/schemes/BBMgr_GenericMPF.h"

class BBMgr_XLoader_Skip : public BBMgr_GenericMPF {
 public:
  using BBMgr_GenericMPF::BBMgr_GenericMPF;
  BBM_SCHEME_MEMBERS;
};

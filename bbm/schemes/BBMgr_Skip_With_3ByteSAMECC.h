// BBMgr_Skip_With_3ByteSAMECC ("Skip With 3ByteSAMECC"): the QMP partition template (End check
// only, gaps deselected from the last entry down, maps preset to 0xFFFFFFFF and walked window by
// window) with a special mark list of one entry per spare byte; the pages are the image's own.
#pragma once

#include "bbm/kit/qmp_spare_marks.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Skip_With_3ByteSAMECC
    : public bbm::kit::QmpSpareMarkTemplate<BBMgr_Skip_With_3ByteSAMECC, BBMgr_Qualcomm> {
 public:
  using QmpSpareMarkTemplate::QmpSpareMarkTemplate;
  BBM_SCHEME_MEMBERS;
  ~BBMgr_Skip_With_3ByteSAMECC() override;
};

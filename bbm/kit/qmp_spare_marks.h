// The QMP partition template (bbm/kit/qmp_template.h) with a special mark list of one entry per
// spare byte for main areas of 512, 2048 and 4096 bytes, built on the first Initialize from
// "Special BB Mark Valid", "Bad Block Marker Offset" and "Bad Block Mark Masks"; the pages are
// the image's own.
//
//   class BBMgr_X : public bbm::kit::QmpSpareMarkTemplate<BBMgr_X, BBMgr_Qualcomm> {
//    public:
//     using QmpSpareMarkTemplate::QmpSpareMarkTemplate;
//     BBM_SCHEME_MEMBERS;
//   };
#pragma once

#include "bbm/kit/qmp_marks.h"
#include "bbm/kit/qmp_template.h"

namespace bbm::kit {

template <class Self, class Base>
class QmpSpareMarkTemplate : public QmpTemplate<Self, Base> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr const PartitionFormat& kKeys = kQmpKeys;

  using QmpTemplate<Self, Base>::QmpTemplate;

  // The template's keys, gaps and maps; on the first call the mark list.
  u32 Initialize() override {
    this->InitializePartitions();
    if (this->m_special_mark_p.empty())
      BuildSpareByteMarks(*this, this->m_special_mark_p, {512, 2048, 4096},
                          "device data width specified niether 16 nor 8!?", Self::kSchemeFile);
    return 0;
  }
  bool HasSpecialBBmark() override { return true; }
};

}  // namespace bbm::kit

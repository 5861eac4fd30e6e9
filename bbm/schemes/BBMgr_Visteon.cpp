#include "bbm/schemes/BBMgr_Visteon.h"

#include "bbm/kit/qmp_marks.h"

BBM_SCHEME_DTOR(BBMgr_Visteon)

u32 BBMgr_Visteon::Initialize() {
  InitializePartitions();
  if (m_special_mark_p.empty())
    bbm::kit::BuildSpareByteMarks(*this, m_special_mark_p, {512, 2048, 4096},
                                  "device data width specified niether 16 nor 8!?", kSchemeFile);
  return 0;
}

BBM_SCHEME(BBMgr_Visteon, "BBM_Visteon", 265, "BBMgr_Visteon");

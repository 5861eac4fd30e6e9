#include "bbm/schemes/BBMgr_HumaxHDRMPF.h"

#include "bbm/kit/qmp_marks.h"

u32 BBMgr_HumaxHDRMPF::Initialize() {
  InitializePartitions();
  if (m_special_mark_p.empty())
    bbm::kit::BuildSpareByteMarks(*this, m_special_mark_p, {512, 2048, 4096},
                                  "device data width specified niether 16 nor 8!?", kSchemeFile);
  return 0;
}

BBM_SCHEME(BBMgr_HumaxHDRMPF, "Humax Multiple Partition style", 154, "BBMgr_HumaxHDRMPF");

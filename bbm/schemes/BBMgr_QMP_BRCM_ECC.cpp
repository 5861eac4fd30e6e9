#include "bbm/schemes/BBMgr_QMP_BRCM_ECC.h"

BBMgr_QMP_BRCM_ECC::BBMgr_QMP_BRCM_ECC(BBM_CTOR_PARAMS) : BBMgr_QualcommMPF(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_QMP_BRCM_ECC construct\n");
}

BBMgr_QMP_BRCM_ECC::~BBMgr_QMP_BRCM_ECC() {
  LM_Phapi::fc_printf("BBMgr_QMP_BRCM_ECC Destruct()\n");
}

u32 BBMgr_QMP_BRCM_ECC::Initialize() {
  LM_Phapi::fc_printf("BBMgr_QMP_BRCM_ECC Initialize()\n");
  return BBMgr_QualcommMPF::Initialize();
}

BBM_SCHEME(BBMgr_QMP_BRCM_ECC, "QMP with BRCM ECC", 231, "BBMgr_QMPBRCMECC");

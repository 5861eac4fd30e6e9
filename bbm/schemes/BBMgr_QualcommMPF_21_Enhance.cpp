// "QMP v2.1 Enhance" (ID 266): the Qualcomm multiple-partition scheme v2.1, registered under
// another name and ID. The object built is a BBMgr_QualcommMPF_21 as its own ID builds it.
#include "bbm/schemes/BBMgr_QualcommMPF_21.h"

BBM_REGISTER_ALIAS(BBMgr_QualcommMPF_21_Enhance, "QMP v2.1 Enhance", 266,
                   "BBMgr_QualcommMPF_21_Enhance", &BBMgr_QualcommMPF_21::Construct);

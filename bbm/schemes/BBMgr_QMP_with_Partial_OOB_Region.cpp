// "QMP with Partial OOB Region" (ID 293): the Qualcomm multiple-partition scheme v2.1, registered
// under another name and ID. The object built is a BBMgr_QualcommMPF_21 as its own ID builds it.
#include "bbm/schemes/BBMgr_QualcommMPF_21.h"

BBM_REGISTER_ALIAS(BBMgr_QMP_with_Partial_OOB_Region, "QMP with Partial OOB Region", 293,
                   "BBMgr_QMP_with_Partial_OOB_Region", &BBMgr_QualcommMPF_21::Construct);

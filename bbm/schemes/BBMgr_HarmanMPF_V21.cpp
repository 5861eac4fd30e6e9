// "Harman Multiple Partition V2.1" (ID 167): the Qualcomm multiple-partition scheme, registered
// under another name and ID. The object built is a BBMgr_QualcommMPF as its own ID builds it.
#include "bbm/schemes/BBMgr_QualcommMPF.h"

BBM_REGISTER_ALIAS(BBMgr_HarmanMPF_V21, "Harman Multiple Partition V2.1", 167,
                   "BBMgr_HarmanMPF_V21", &BBMgr_QualcommMPF::Construct);

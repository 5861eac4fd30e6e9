// "Harman Multiple Partition V3 Qoros" (ID 256): the Qualcomm multiple-partition scheme, registered
// under another name and ID. The object built is a BBMgr_QualcommMPF as its own ID builds it.
#include "bbm/schemes/BBMgr_QualcommMPF.h"

BBM_REGISTER_ALIAS(BBMgr_HarmanMPF_V3, "Harman Multiple Partition V3 Qoros", 256,
                   "BBMgr_HarmanMPF_V3", &BBMgr_QualcommMPF::Construct);

// "Harman Multiple Partition v4.1" (ID 294): the Qualcomm multiple-partition scheme, registered
// under another name and ID. The object built is a BBMgr_QualcommMPF as its own ID builds it.
#include "bbm/schemes/BBMgr_QualcommMPF.h"

BBM_REGISTER_ALIAS(BBMgr_HarmanMPF_V41, "Harman Multiple Partition v4.1", 294,
                   "BBMgr_HarmanMPF_V41", &BBMgr_QualcommMPF::Construct);

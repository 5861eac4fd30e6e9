// "MP with MX6 BCH ECC" (ID 296): the Qualcomm multiple-partition scheme; no BCH code is added,
// registered under another name and ID. The object built is a BBMgr_QualcommMPF as its own ID
// builds it.
#include "bbm/schemes/BBMgr_QualcommMPF.h"

BBM_REGISTER_ALIAS(BBMgr_MP_with_MX6BCH_ECC, "MP with MX6 BCH ECC", 296, "BBMgr_MP_with_MX6BCH_ECC",
                   &BBMgr_QualcommMPF::Construct);

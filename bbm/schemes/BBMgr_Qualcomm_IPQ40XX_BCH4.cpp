// "Qualcomm IPQ40XX BCH4" (ID 0x14b): the sixteen-partition skip scheme; registered under another
// name and ID, it adds nothing of its own (the image carries whatever codes or tables the product
// needs). The object built is a BBMgr_QualcommMPF as its own ID builds it.
#include "bbm/schemes/BBMgr_QualcommMPF.h"

BBM_REGISTER_ALIAS(BBMgr_Qualcomm_IPQ40XX_BCH4, "Qualcomm IPQ40XX BCH4", 0x14b,
                   "BBMgr_Qualcomm_IPQ40XX_BCH4", &BBMgr_QualcommMPF::Construct);

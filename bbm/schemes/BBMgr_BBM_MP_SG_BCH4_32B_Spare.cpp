// "MP SG BCH4 32B Spare" (ID 0x14c): the sixteen-partition skip scheme; registered under another
// name and ID, it adds nothing of its own (the image carries whatever codes or tables the product
// needs). The object built is a BBMgr_QualcommMPF as its own ID builds it.
#include "bbm/schemes/BBMgr_QualcommMPF.h"

BBM_REGISTER_ALIAS(BBMgr_BBM_MP_SG_BCH4_32B_Spare, "MP SG BCH4 32B Spare", 0x14c,
                   "BBMgr_BBM_MP_SG_BCH4_32B_Spare", &BBMgr_QualcommMPF::Construct);

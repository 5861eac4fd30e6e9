// "Skip SG BCH4 32B Spare" (ID 0x149): the plain skip scheme; registered under another name and ID,
// it adds nothing of its own (the image carries whatever codes or tables the product needs). The
// object built is a BBMgr_Skip as its own ID builds it.
#include "bbm/schemes/BBMgr_Skip.h"

BBM_REGISTER_ALIAS(BBMgr_BBM_Skip_SG_BCH4_32B_Spare, "Skip SG BCH4 32B Spare", 0x149,
                   "BBMgr_BBM_Skip_SG_BCH4_32B_Spare", &BBMgr_Skip::Construct);

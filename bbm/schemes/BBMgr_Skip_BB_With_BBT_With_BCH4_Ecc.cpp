// "Skip BB With BBT With BCH4 Ecc" (ID 0x142): the plain skip scheme; registered under another name
// and ID, it adds nothing of its own (the image carries whatever codes or tables the product
// needs). The object built is a BBMgr_Skip as its own ID builds it.
#include "bbm/schemes/BBMgr_Skip.h"

BBM_REGISTER_ALIAS(BBMgr_Skip_BB_With_BBT_With_BCH4_Ecc, "Skip BB With BBT With BCH4 Ecc", 0x142,
                   "BBMgr_Skip_BB_With_BBT_With_BCH4_Ecc", &BBMgr_Skip::Construct);

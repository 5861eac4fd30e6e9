// "Skip BB With Hamming Ecc" (ID 0x13b): the plain skip scheme; registered under another name and
// ID, it adds nothing of its own (the image carries whatever codes or tables the product needs).
// The object built is a BBMgr_Skip as its own ID builds it.
#include "bbm/schemes/BBMgr_Skip.h"

BBM_REGISTER_ALIAS(BBMgr_Skip_BB_With_Hamming_Ecc, "Skip BB With Hamming Ecc", 0x13b,
                   "BBMgr_Skip_BB_With_Hamming_Ecc", &BBMgr_Skip::Construct);

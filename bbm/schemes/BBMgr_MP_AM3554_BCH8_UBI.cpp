// "MP AM3354 BCH8 UBI" (ID 0x14a, the module name "BBMgr_MP_AM3554_BCH8_UBI" differs by one digit
// and is kept as the products know it): the sixteen-partition skip scheme; registered under another
// name and ID, it adds nothing of its own (the image carries whatever codes or tables the product
// needs). The object built is a BBMgr_QualcommMPF as its own ID builds it.
#include "bbm/schemes/BBMgr_QualcommMPF.h"

BBM_REGISTER_ALIAS(BBMgr_MP_AM3554_BCH8_UBI, "MP AM3354 BCH8 UBI", 0x14a,
                   "BBMgr_MP_AM3554_BCH8_UBI", &BBMgr_QualcommMPF::Construct);

// "MP SG BCH4BCMV72" (ID 0x163): the sixteen-partition skip scheme; registered under another name
// and ID, it adds nothing of its own (the image carries whatever codes or tables the product
// needs). The object built is a BBMgr_QualcommMPF as its own ID builds it.
#include "bbm/schemes/BBMgr_QualcommMPF.h"

BBM_REGISTER_ALIAS(BBMgr_MP_SG_BCH4BCMV72, "MP SG BCH4BCMV72", 0x163, "BBMgr_MP_SG_BCH4BCMV72",
                   &BBMgr_QualcommMPF::Construct);

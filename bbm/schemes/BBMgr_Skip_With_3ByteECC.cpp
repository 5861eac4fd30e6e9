// "Skip With 3 ByteECC" (ID 278): the plain skip scheme; no ECC is added, registered under
// another name and ID. The object built is a BBMgr_Skip as its own ID builds it.
#include "bbm/schemes/BBMgr_Skip.h"

BBM_REGISTER_ALIAS(BBMgr_Skip_With_3ByteECC, "Skip With 3 ByteECC", 278, "BBMgr_Skip_With_3ByteECC",
                   &BBMgr_Skip::Construct);

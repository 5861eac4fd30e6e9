// "Skip Bad Blocks with ECC" (ID 299): the plain skip scheme; no ECC is added, registered under
// another name and ID. The object built is a BBMgr_Skip as its own ID builds it.
#include "bbm/schemes/BBMgr_Skip.h"

BBM_REGISTER_ALIAS(BBMgr_SkipWithECC, "Skip Bad Blocks with ECC", 299, "BBMgr_SkipWithECC",
                   &BBMgr_Skip::Construct);

// "Skip with Atmel BBM Largepage": a second name and ID for the plain skip scheme. A device that
// names ID 181 gets a BBMgr_Skip object, with its layout, checks and destructor line.
#include "bbm/schemes/BBMgr_Skip.h"

BBM_REGISTER_ALIAS(BBMgr_Skip_Atmel_Largepage, "Skip with Atmel BBM Largepage", 181,
                   "BBMgr_Skip_Atmel_Largepage", &BBMgr_Skip::Construct);

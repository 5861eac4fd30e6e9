#include "bbm/schemes/BBMgr_Skip_BCH4.h"

BBM_SCHEME_DTOR(BBMgr_Skip_BCH4)

BBM_SCHEME(BBMgr_Skip_BCH4, "Skip BCH4", 0x137, "BBMgr_Skip_BCH4");

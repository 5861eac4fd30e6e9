#include "bbm/schemes/BBMgr_Skip_BCH24EC.h"

BBM_SCHEME_DTOR(BBMgr_Skip_BCH24EC)

BBM_SCHEME(BBMgr_Skip_BCH24EC, "Skip BCH24-EC", 251, "BBMgr_Skip_BCH24EC");

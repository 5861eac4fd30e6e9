#include "bbm/schemes/BBMgr_GBBM2.h"

BBM_SCHEME_DTOR(BBMgr_GBBM2)

BBM_SCHEME(BBMgr_GBBM2, "Samsung GBBM2", 33, "BBMgr_GBBM2");

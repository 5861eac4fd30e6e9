#include "bbm/schemes/BBMgr_Skip_MLC2.h"

BBM_SCHEME_DTOR(BBMgr_Skip_MLC2)

BBM_SCHEME(BBMgr_Skip_MLC2, "Skip bad blocks MLC2", 138, "BBMgr_Skip_MLC2");

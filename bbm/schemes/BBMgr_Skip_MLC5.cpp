#include "bbm/schemes/BBMgr_Skip_MLC5.h"

BBM_SCHEME_DTOR(BBMgr_Skip_MLC5)

BBM_SCHEME(BBMgr_Skip_MLC5, "Skip bad blocks MLC5", 186, "BBMgr_Skip_MLC5");

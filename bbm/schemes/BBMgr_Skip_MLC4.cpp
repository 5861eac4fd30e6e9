#include "bbm/schemes/BBMgr_Skip_MLC4.h"

BBM_SCHEME_DTOR(BBMgr_Skip_MLC4)

BBM_SCHEME(BBMgr_Skip_MLC4, "Skip bad blocks MLC4", 176, "BBMgr_Skip_MLC4");

#include "bbm/schemes/BBMgr_Skip_MLC.h"

BBM_SCHEME_DTOR(BBMgr_Skip_MLC)

BBM_SCHEME(BBMgr_Skip_MLC, "Skip Bad Blocks for MLC", 98, "BBMgr_Skip_MLC");

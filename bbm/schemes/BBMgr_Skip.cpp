#include "bbm/schemes/BBMgr_Skip.h"

BBM_SCHEME_DTOR(BBMgr_Skip)

BBM_SCHEME(BBMgr_Skip, "Skip Bad Blocks", 1, "BBMgr_Skip");

#include "bbm/schemes/BBMgr_XLoader_Skip.h"

BBM_SCHEME(BBMgr_XLoader_Skip, "X-Loader Skip", 114, "BBMgr_X-Loader_Skip");

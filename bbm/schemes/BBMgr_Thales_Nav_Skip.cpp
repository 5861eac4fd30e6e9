#include "bbm/schemes/BBMgr_Thales_Nav_Skip.h"

BBM_SCHEME_DTOR(BBMgr_Thales_Nav_Skip)

BBM_SCHEME(BBMgr_Thales_Nav_Skip, "Thales Navigation Skip", 23, "BBMgr_Thales_Nav_Skip");

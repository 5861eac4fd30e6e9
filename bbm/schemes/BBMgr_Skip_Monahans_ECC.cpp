#include "bbm/schemes/BBMgr_Skip_Monahans_ECC.h"

BBM_SCHEME_DTOR(BBMgr_Skip_Monahans_ECC)

BBM_SCHEME(BBMgr_Skip_Monahans_ECC, "Skip With Monahans ECC", 192, "BBMgr_Skip_Monahans_ECC");

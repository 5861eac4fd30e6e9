#include "bbm/schemes/BBMgr_Qualcomm.h"

BBM_SCHEME_DTOR(BBMgr_Qualcomm)

BBM_SCHEME(BBMgr_Qualcomm, "Qualcomm MSM6100 style", 6, "BBMgr_Qualcomm");

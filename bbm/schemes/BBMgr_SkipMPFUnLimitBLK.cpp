#include "bbm/schemes/BBMgr_SkipMPFUnLimitBLK.h"

BBM_SCHEME_DTOR(BBMgr_SkipMPFUnLimitBLK)

BBM_SCHEME(BBMgr_SkipMPFUnLimitBLK, "Skip MPF unlimit BLK", 0x147, "BBMgr_SkipMPF_UnlimitBLK");

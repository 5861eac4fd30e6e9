#include "bbm/schemes/BBMgr_Skip_SG_BBT_MPF_V2.h"

BBM_SCHEME_DTOR(BBMgr_Skip_SG_BBT_MPF_V2)

BBM_SCHEME(BBMgr_Skip_SG_BBT_MPF_V2, "Skip SG BBT MPF V2", 272, "BBMgr_Skip_SG_BBT_MPF_V2");

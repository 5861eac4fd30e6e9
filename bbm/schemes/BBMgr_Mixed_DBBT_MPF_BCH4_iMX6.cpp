#include "bbm/schemes/BBMgr_Mixed_DBBT_MPF_BCH4_iMX6.h"

// The buffers go back and "IMX6 dtor %x" is written by the body.
BBMgr_Mixed_DBBT_MPF_BCH4_iMX6::~BBMgr_Mixed_DBBT_MPF_BCH4_iMX6() = default;

BBM_SCHEME(BBMgr_Mixed_DBBT_MPF_BCH4_iMX6, "Mixed DBBT MPF BCH4 iMX6", 0x15a,
           "BBMgr_Mixed_DBBT_MPF_BCH4_iMX6");

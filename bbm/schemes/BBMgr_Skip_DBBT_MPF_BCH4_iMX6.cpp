#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_BCH4_iMX6.h"

// The buffers go back and "IMX6 dtor %x" is written by the body.
BBMgr_Skip_DBBT_MPF_BCH4_iMX6::~BBMgr_Skip_DBBT_MPF_BCH4_iMX6() = default;

BBM_SCHEME(BBMgr_Skip_DBBT_MPF_BCH4_iMX6, "Skip DBBT MPF BCH4 iMX6", 0x152,
           "BBMgr_Skip_DBBT_MPF_BCH4_iMX6");

#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_iMX6_D3.h"

// The buffers and the codec go back and "IMX6 dtor %x" is written by the body.
BBMgr_Skip_DBBT_MPF_iMX6_D3::~BBMgr_Skip_DBBT_MPF_iMX6_D3() = default;

BBM_SCHEME(BBMgr_Skip_DBBT_MPF_iMX6_D3, "Skip DBBT MPF iMX6 D3", 0x156,
           "BBMgr_Skip_DBBT_MPF_iMX6_D3");

#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B.h"

// The buffers and the codec go back and "IMX6 dtor %x" is written by the body.
BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B::~BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B() = default;

BBM_SCHEME(BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B, "Skip DBBT MPF BCH16 iMX6 B", 0x15D,
           "BBMgr_Skip_DBBT_MPF_BCH8_iMX6_B");

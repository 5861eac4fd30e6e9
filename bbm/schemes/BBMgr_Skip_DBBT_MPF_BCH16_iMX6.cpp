#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_BCH16_iMX6.h"

// The buffers and the codec go back and "IMX6 dtor %x" is written by the body.
BBMgr_Skip_DBBT_MPF_BCH16_iMX6::~BBMgr_Skip_DBBT_MPF_BCH16_iMX6() = default;

BBM_SCHEME(BBMgr_Skip_DBBT_MPF_BCH16_iMX6, "Skip DBBT MPF BCH16 iMX6", 0x14D,
           "BBMgr_Skip_DBBT_MPF_BCH16_iMX6");

#include "bbm/schemes/BBMgr_Skip_DBBT_MPF_BCH8_iMX6.h"

// The buffers go back and "IMX28 dtor %x" is written by the body; no line of its own.
BBMgr_Skip_DBBT_MPF_BCH8_iMX6::~BBMgr_Skip_DBBT_MPF_BCH8_iMX6() = default;

BBM_SCHEME(BBMgr_Skip_DBBT_MPF_BCH8_iMX6, "Skip DBBT MPF BCH8 iMX6", 0x145,
           "BBMgr_Skip_DBBT_MPF_BCH8_iMX6");

#include "bbm/schemes/BBMgr_GMPF_NFC_IMX6_BBT.h"

// The buffers go back and "IMX6 dtor %x" is written by the body; no line of its own.
BBMgr_GMPF_NFC_IMX6_BBT::~BBMgr_GMPF_NFC_IMX6_BBT() = default;

BBM_SCHEME(BBMgr_GMPF_NFC_IMX6_BBT, "Generic MPF NFC IMX6 BBT", 0x146, "BBMgr_GMPF_NFC_IMX6_BBT");

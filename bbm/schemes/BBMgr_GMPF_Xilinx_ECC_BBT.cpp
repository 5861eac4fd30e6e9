#include "bbm/schemes/BBMgr_GMPF_Xilinx_ECC_BBT.h"

BBM_SCHEME(BBMgr_GMPF_Xilinx_ECC_BBT, "Generic MPF NFC BBT ECC", 289, "BBMgr_GMPF_Xilinx_ECC_BBT");

#include "bbm/schemes/BBMgr_HumaxHDRMPF.h"

BBM_SCHEME(BBMgr_HumaxHDRMPF, "Humax Multiple Partition style", 154, "BBMgr_HumaxHDRMPF");

#include "bbm/schemes/BBMgr_Skip_EndianSwap.h"

BBM_SCHEME_DTOR(BBMgr_Skip_EndianSwap)

BBM_SCHEME(BBMgr_Skip_EndianSwap, "BBM Skip Endian SWap", 0x159, "BBMgr_Skip_EndianSWap");

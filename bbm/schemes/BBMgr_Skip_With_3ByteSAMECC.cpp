#include "bbm/schemes/BBMgr_Skip_With_3ByteSAMECC.h"

BBM_SCHEME_DTOR(BBMgr_Skip_With_3ByteSAMECC)

BBM_SCHEME(BBMgr_Skip_With_3ByteSAMECC, "Skip With 3ByteSAMECC", 295,
           "BBMgr_Skip_With_3ByteSAMECC");

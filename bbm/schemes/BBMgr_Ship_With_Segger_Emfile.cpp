#include "bbm/schemes/BBMgr_Ship_With_Segger_Emfile.h"

BBMgr_Ship_With_Segger_Emfile::BBMgr_Ship_With_Segger_Emfile(BBM_CTOR_PARAMS)
    : SeggerSkip(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_Ship_With_Segger_Emfile: Ctor\n");
}

BBM_SCHEME_DTOR(BBMgr_Ship_With_Segger_Emfile)

BBM_SCHEME(BBMgr_Ship_With_Segger_Emfile, "Skip with Segger Emfile", 0x13d,
           "BBMgr_Ship_With_Segger_Emfile");

#include "bbm/schemes/BBMgr_RBA_LGE22.h"

BBMgrRBALGE22::~BBMgrRBALGE22() = default;

u32 BBMgrRBALGE22::Initialize() { return InitializeLayout(kLayout22, kSchemeFile); }

BBM_SCHEME(BBMgrRBALGE22, "RBALGE22", 280, "BBMgr_RBA_LGE22");

#include "bbm/schemes/BBMgr_Voicemate2.h"

BBM_SCHEME_DTOR(BBMgr_Voicemate2)

u32 BBMgr_Voicemate2::Initialize() { return InitializeLayout(3); }

BBM_SCHEME(BBMgr_Voicemate2, "Voicemate2", 51, "BBMgr_Voicemate2");

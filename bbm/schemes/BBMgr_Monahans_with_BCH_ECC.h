// BBMgr_Monahans_with_BCH_ECC ("Monahans with BCH ECC"): the Monahans relocation layout
// (bbm/kit/relocation.h) for boot code that checks the relocation table page with the boot-ROM
// BCH code. With "Spare area" set, the 30 parity bytes over the page's 2048 main bytes and first
// 32 spare bytes (on a 16-bit bus over the page with its byte pairs exchanged) go into spare
// bytes 32-61 in reverse order (pairs reversed, each pair in its own order, on 16 bits). The
// parity needs 2048 main bytes.
#pragma once

#include "bbm/kit/relocation.h"
#include "bbm/scheme_registration.h"

class BBMgr_Monahans_with_BCH_ECC : public bbm::kit::RelocationRules<BBMgr_Monahans_with_BCH_ECC> {
 public:
  using RelocationRules::RelocationRules;
  BBM_SCHEME_MEMBERS;

  // The geometry, the reserve, the options, the deselection of the top reserved blocks and the
  // per-socket buffers.
  u32 Initialize() override;
  ~BBMgr_Monahans_with_BCH_ECC() override;

  // The BCH parity when "Spare area" is set.
  void TableEcc(u8* page);
};

// BBMgr_Reserve_BBT ("BBM_Reserve_BBT"): the Monahans relocation layout (bbm/kit/relocation.h):
// every image block stays on its own block unless it is bad, a bad block is replaced by a good
// block counted down from the reserved area's top ("MON: Next Block of Reserved Area", the
// device's end by default), and each socket's relocation table goes into the last page of
// block 0, with the 6-byte Monahans code of every 512 main bytes in its spare area when "Spare
// area" is set. A socket whose block 4015 is bad is failed (its table is still built). Large-page
// devices (64 spare bytes) of at most 65536 blocks: the table keeps 16-bit block numbers.
#pragma once

#include "bbm/kit/relocation.h"
#include "bbm/scheme_registration.h"

class BBMgr_Reserve_BBT : public bbm::kit::RelocationRules<BBMgr_Reserve_BBT> {
 public:
  using RelocationRules::RelocationRules;
  BBM_SCHEME_MEMBERS;

  // The geometry, the reserve and its options, the deselection of the top reserved blocks and
  // the per-socket buffers.
  u32 Initialize() override;
  ~BBMgr_Reserve_BBT() override;

  // Sockets with block 4015 bad: logged and failed (operation 6).
  bool AfterFrameworkCheck();
  // The Monahans code of every 512 bytes when "Spare area" is set.
  void TableEcc(u8* page);
};

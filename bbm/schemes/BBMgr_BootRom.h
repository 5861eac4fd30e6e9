// BBMgr_BootRom ("Boot Rom"): the Monahans relocation layout (bbm/kit/relocation.h) for boot
// ROMs that read the relocation table from the last page of block 0 and check it with the
// boot-ROM BCH code. The reserved area is "RBA area: Number of blocks" blocks (2 % of the device
// by default) from "RBA area: Start block"; replacements are counted down from its top or, with
// "Reserved block direction" other than 1, up from its start. The table page always carries the
// 30 parity bytes over its 2048 main and first 32 spare bytes in spare bytes 32-61 (reversed;
// pairs reversed on a 16-bit bus); the pages before it are always the image's.
#pragma once

#include "bbm/kit/relocation.h"
#include "bbm/scheme_registration.h"

class BBMgr_BootRom : public bbm::kit::RelocationRules<BBMgr_BootRom> {
 public:
  BBMgr_BootRom(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The geometry, the reserved area and its direction, the deselection of the top reserved
  // blocks and the per-socket buffers.
  u32 Initialize() override;
  ~BBMgr_BootRom() override;

  // Counted down from the area's top, or up from its start.
  u32 RelocationOf(const bbm::kit::BadList& list, u32 k);
  // The debug line with the socket's bad-block count.
  void BeforeSocketTable(u32 s);
  // The BCH parity, always.
  void TableEcc(u8* page);
  // A bus of another word size cannot carry the table: error 553.
  void TableWordSizeUnsupported();

  u32 m_reserved_start;  // the area's first block (bottom-up replacements start here)
  u8 m_ecc_enable = 1;   // the table page carries the parity
  u8 m_top_down = 1;     // replacements counted down from the area's top
};

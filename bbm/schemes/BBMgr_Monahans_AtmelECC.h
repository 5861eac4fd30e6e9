// BBMgr_Monahans_AtmelECC ("Monahans with AtmelECC"): the Monahans relocation layout (bad
// blocks replaced from a reserved area at the top, each socket's relocation table in the last
// page of block 0; bbm/kit/relocation.h) whose table page carries, when "Spare area" is set, the
// two Atmel-style 3-byte Hamming codes of every 512 main bytes at spare bytes 40 + 6k. On a
// 16-bit bus the code bytes go out pair by pair exchanged unless "ECC Byte Swap Enable" is set.
// Large-page devices (64 spare bytes) of at most 2048 main bytes when the codes are written.
#pragma once

#include "bbm/kit/relocation.h"
#include "bbm/scheme_registration.h"

class BBMgr_Monahans_AtmelECC : public bbm::kit::RelocationRules<BBMgr_Monahans_AtmelECC> {
 public:
  using RelocationRules::RelocationRules;
  BBM_SCHEME_MEMBERS;

  // The geometry, the reserve, the options, the deselection of the top reserved blocks and the
  // per-socket buffers.
  u32 Initialize() override;
  ~BBMgr_Monahans_AtmelECC() override;

  // The Atmel-style codes of every 512 bytes when "Spare area" is set.
  void TableEcc(u8* page);

  u8 m_ecc_byte_swap = 0;  // "ECC Byte Swap Enable": the codes in their own order on 16 bits
};

// BBMgrDatalight_v3 ("Datalight FlashFX Pro 3.0"): the device as a user block area with the
// image block for block and a reserved block area of 24/1024 of the device at its top. A bad
// user block is replaced by a good reserved block counted from the top down; the first two
// neighbouring good reserved blocks hold the two copies of the bad-block map page, programmed as
// the two image blocks after the user data (layout in bbm/kit/flashfx.h).
//
// The class is a base of the later Datalight schemes: they call its constructor, destructor,
// Initialize, PageDataGet, BadBlocksReadNotify and DclEccGenerate, inherit the rest and read
// m_dataBlocks, m_pageBytes and m_bmpPage (per socket and copy, m_bmpPage[s][j].get()).
#pragma once

#include "bbm/kit/flashfx.h"
#include "bbm/scheme_registration.h"

class BBMgrDatalight_v3 : public bbm::kit::Datalight3Rules<BBMgrDatalight_v3> {
 public:
  using Datalight3Rules::Datalight3Rules;
  BBM_SCHEME_MEMBERS;
  ~BBMgrDatalight_v3() override;

  // Per socket: the map copies by BlockMapGenerate, then the header, entries and spare 0xFF of
  // both pages. A socket with more bad blocks than the reserve or the map page holds, or whose
  // reserve has no two neighbouring good blocks for the copies, is failed (operation 6) and still
  // gets its pages. 1 when the host asked to stop.
  int BMPBufferGenerate() override;
  // Fills the socket's entries (m_mainarea_sz_bytes - 32) / 4 of them): the bad reserved blocks,
  // the map copies at the first two neighbouring free entries, then a replacement for every bad
  // user block from the top down (fromTop) or from below the copies; error 553 "BlockMapGenerate
  // found too many blocks!\n" when the reserve runs out. Returns the upper map block.
  virtual u32 BlockMapGenerate(int socket, u32* map, bool fromTop);

  // The 32-bit Hamming code of `count` bytes (bbm/ecc/dcl_ecc.h).
  u32 DclEccGenerate(const u8* data, u32 count);
};

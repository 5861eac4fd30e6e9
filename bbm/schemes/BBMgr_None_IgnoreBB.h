// BBMgr_None_IgnoreBB ("None_IgnoreBB"): image block b goes to device block b on every socket; a
// block that is bad on a socket is left out there (its pages are handed over without data for
// that socket, its map entry is 0) and nothing is shifted. Block 0 is programmed even when bad.
// The framework's checks of the bad-block lists are not made.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgr_None_IgnoreBB : public BadBlockMgr {
 public:
  // After the base: "Bad Block Marker Offset" = 1 moves the mark offset to 48 on a page of 2048
  // main words and is refused (error 553) on any other page size.
  BBMgr_None_IgnoreBB(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The base Initialize, then the four maps (error 553 "Malloc is not successful." when the host
  // has no memory for them).
  u32 Initialize() override;
  // phys[s] = the socket's map entry: the block, 0 where it is bad; 0xFFFFFFFF past the maps.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_dev_blocks, m_img_blocks)
  u32 NumBlocksReadGet() override;  // m_img_blocks
  // The image page; a block other than 0 whose map entry is 0 on a socket gets no data there.
  int PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // Builds the maps from the lists; no checks. False.
  bool BadBlocksReadNotify() override;

  bbm::kit::PerSocket<bbm::kit::BlockMap> m_dwBlockMap;
};

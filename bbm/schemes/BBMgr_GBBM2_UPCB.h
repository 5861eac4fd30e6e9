// BBMgr_GBBM2_UPCB ("Samsung GBBM2_UPCB"): the GBBM2 layout as the second UPCB variant lays it.
// The control blocks are read back and verified with the image (NumBlocksReadGet is U + 3),
// small pages on a 16-bit bus carry the spare values, 2048-word pages are composed as 1024-word
// ones, the PCB sectors of large page 0 lie over the image page of their block, and the image
// page under the locked PCB may come from the device image's last block ("LPCB location in image
// file" 1).
#pragma once

#include "bbm/kit/gbbm2.h"
#include "bbm/scheme_registration.h"

class BBMgr_GBBM2_UPCB : public bbm::kit::Gbbm2Layout<BBMgr_GBBM2_UPCB> {
 public:
  using Gbbm2Layout::Gbbm2Layout;
  BBM_SCHEME_MEMBERS;
  static constexpr bbm::kit::Gbbm2Traits kTraits{.spareOn16BitSmall = true,
                                                 .composes2048 = true,
                                                 .imageUnderUpcb = true,
                                                 .commonBlankLarge = true};

  // U + 3: the control blocks too.
  u32 NumBlocksReadGet() override;
  // With the LPCB taken from the device image's last block, the LPCB block reads back into that
  // block's page; otherwise the base's.
  int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) override;
  ~BBMgr_GBBM2_UPCB() override;

  // Added slot: image page (blk, page) for every socket (mode common), from the window when it
  // holds the page, else through the host's ImageBufGet. Error 40 for a page beyond the image or
  // one the host does not deliver whole.
  virtual int PageDataGetExtra(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                               ImagePageInfo& info);

  // "LPCB location in image file", after "OS: Number of blocks".
  void ReadVariantParams();
  // The image page under the LPCB sectors: image block U + 2 (location 0) or the device image's
  // last block (location 1), page 0.
  u8* LpcbImage(ImagePageInfo& info);

  u32 m_LPCB_Location = 0;  // 0: the block after the UPCB blocks; 1: the device's last block

 private:
  bbm::kit::GbbmPage m_extraPage;  // an image page ImageBufGet delivers
};

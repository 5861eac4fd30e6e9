// BBMgr_H4XX_UBIFS ("H4XX UBIFS Style"): the HUMAX UBI layout whose erase-counter header page is
// taken whole from the image, partition i's from image byte 2112 * (i + 1) (the page stride of
// a 2048 + 64-byte page, whatever the device's page size), written as it stands.
#pragma once

#include "bbm/kit/ubi_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_H4XX_UBIFS : public bbm::kit::UbiLayout<BBMgr_H4XX_UBIFS, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kHeaderStride = 2112;

  using UbiLayout::UbiLayout;
  BBM_SCHEME_MEMBERS;

  // The image table, program flags, maps, and each UBI partition's header page read again from
  // the image.
  u32 Initialize() override;
  ~BBMgr_H4XX_UBIFS() override;
};

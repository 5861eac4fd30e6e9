// BBMgr_HUMAXUBI ("HUMAX UBI Style"): the UBI header-block layout (bbm/kit/ubi_image.h) whose
// erase-counter header page is built by the scheme: little-endian words with the image's own
// image sequence number, the UBI CRC-32, and a 4-bit BCH code over GF(2^14) per 512-byte sector
// in the spare area (7 bytes at 16 * s + 9).
#pragma once

#include "bbm/kit/ubi_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_HUMAXUBI : public bbm::kit::UbiLayout<BBMgr_HUMAXUBI, BBMgr_Qualcomm> {
 public:
  using UbiLayout::UbiLayout;
  BBM_SCHEME_MEMBERS;

  // The image table, program flags, maps and, where still missing, each UBI partition's header
  // page. Error 553 for a page whose spare area cannot hold 16 bytes per 512-byte sector.
  u32 Initialize() override;
  ~BBMgr_HUMAXUBI() override;

  // The spare bytes of a page: 7 BCH parity bytes of each 512-byte sector (extended by nine
  // 0xFF bytes) at spare offset 16 * s + 9.
  void CalculateSpareData(const u8* main, u8* spare) const;
};

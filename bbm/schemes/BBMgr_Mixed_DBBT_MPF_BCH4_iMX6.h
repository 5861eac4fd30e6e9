// BBMgr_Mixed_DBBT_MPF_BCH4_iMX6 ("Mixed DBBT MPF BCH4 iMX6"): NAND images of i.MX6 systems with up
// to sixteen partitions whose boot ROM reads its tables through the BCH-4 layout. The FCB copies
// carry the image's pages (block 0 page 0 verified as an FCB page); every block between them and
// "iMX FW Starting Block #" gets, per socket, a DBBT page at page 0 and a bad-block list page at
// page 4, built here and encoded in the BCH-4 raw layout; the first two partitions are laid block
// for block, the later ones skip the socket's bad blocks. The marker position of the raw layout is
// the 16-bit value at bytes 136 and 137 of image page 0 (byte 124 of the FCB).
//
// The body is bbm/kit/imx_bch4.h; the state is m_imx.
#pragma once

#include "bbm/kit/imx_bch4.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Mixed_DBBT_MPF_BCH4_iMX6
    : public bbm::kit::ImxBch4Layout<BBMgr_Mixed_DBBT_MPF_BCH4_iMX6, BBMgr_Qualcomm> {
 public:
  using ImxBch4Layout::ImxBch4Layout;
  BBM_SCHEME_MEMBERS;
  static constexpr u32 kMarkerOffset = 136;
  ~BBMgr_Mixed_DBBT_MPF_BCH4_iMX6() override;
};

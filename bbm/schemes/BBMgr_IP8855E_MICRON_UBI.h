// BBMgr_IP8855E_MICRON_UBI ("HUMAX IP8855E Ubi Style"): the HUMAX UBI layout for devices of
// 2048 + 64-byte pages and 64 pages per block, with the standard big-endian erase-counter header,
// an 8-bit BCH code over GF(2^13) per 512-byte sector in the spare area (13 bytes at 12 + 13 * s,
// i.MX bit order), and a boot record page per socket as page 0 of logical block 0 giving the
// bad-block adjusted page addresses of partition entries 1 and 2. A partition whose physical
// range starts on block 0 is refused unless the host leaves its first data block out.
#pragma once

#include "bbm/ecc/bch_imx.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/kit/ubi_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_IP8855E_MICRON_UBI
    : public bbm::kit::UbiLayout<BBMgr_IP8855E_MICRON_UBI, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPageBytes = 2112;
  static constexpr u32 kMainBytes = 2048;
  static constexpr u32 kPagesPerBlock = 64;
  static constexpr u32 kBootRecordBytes = 60;

  using UbiLayout::UbiLayout;
  BBM_SCHEME_MEMBERS;

  // Error 553 for another geometry; the image table, the program flags (blocks 0 and 1 off,
  // block 0 on again after the UBI partitions), maps, boot pages and header pages.
  u32 Initialize() override;
  // Block 0: page 0 the socket's boot record page, later pages none; otherwise the family's
  // header-page rule.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_IP8855E_MICRON_UBI() override;

  // The family's passes, each socket's boot record page, and logical block 0 on block 0.
  bool MapBlocks();
  // The spare bytes of a page: the 13 parity bytes of each 512-byte sector at 12 + 13 * s.
  void CalculateSpareData(const u8* main, u8* spare);

  bbm::kit::PageBuffers m_blk0_page;
  bbm::kit::PerSocket<std::array<u8, kBootRecordBytes>> m_boot_rec{};
  u32 m_zero_blk = 0;

 private:
  BCH_ECC_IMX m_bch{m_api_p};
};

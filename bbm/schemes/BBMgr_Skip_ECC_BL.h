// BBMgr_Skip_ECC_BL ("Skip ECC BL"): the QMP partition template of "Skip with mixed ECC" (keys
// with the End check only, the gaps deselected from entry 16 down, maps preset to 0xFFFFFFFF and
// walked window by window), with the image's first page rebuilt for every socket: bytes 8 to 39
// hold the low byte of the physical block of image blocks 1 to 32 on that socket (the boot
// loader's block table; 0xFF for a block outside every partition), and the spare area the
// SmartMedia Hamming code of each 256-byte chunk of the first 2048 bytes (ECC byte 1, byte 0,
// byte 2, then 0xFF). The rebuild is laid out for 8-bit devices with main areas of at least 2048
// bytes; others are refused.
#pragma once

#include <vector>

#include "bbm/kit/qmp_template.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_Skip_ECC_BL : public bbm::kit::QmpTemplate<BBMgr_Skip_ECC_BL, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr const bbm::kit::PartitionFormat& kKeys = bbm::kit::kQmpKeys;
  static constexpr u32 kTableBytes = 34;

  using QmpTemplate::QmpTemplate;
  BBM_SCHEME_MEMBERS;

  // The template's keys, gaps and maps, the width check (first call), the geometry check and
  // the tables and page buffers.
  u32 Initialize() override;
  // Page 0 of image block 0: one rebuilt page per socket; every other page the image's.
  int PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The template's notification, then the block tables from the maps whatever it answered.
  bool BadBlocksReadNotify() override;

  bbm::kit::PerSocket<std::vector<u8>> m_bl_table;  // 34 bytes: image blocks 1 to 33
  bbm::kit::PerSocket<std::vector<u8>> m_bl_page;   // the rebuilt first page

 private:
  bool m_width_checked = false;
};

// BBMgr_ADI_XSR ("XSR with ADI solution"): the GBBM 2.2 / XSR control blocks and pages of
// bbm/kit/gbbm_pia.h over a whole-device image whose first eight blocks are a boot loader area:
// image blocks 0-7 are laid by skipping bad blocks (block 0 is never skipped), the user area
// from block 8 keeps its block numbers with replacements (locked-area bad blocks from the top
// down, unlocked-area ones from the RBA up), and the image blocks at the RBA's position are the
// six control blocks. Large pages carry this format's own 3-byte code and two empty BMP sectors.
#pragma once

#include "bbm/kit/gbbm_pia.h"
#include "bbm/scheme_registration.h"

class BBMgr_ADI_XSR : public bbm::kit::GbbmPiaLayout<BBMgr_ADI_XSR> {
 public:
  using GbbmPiaLayout::GbbmPiaLayout;
  BBM_SCHEME_MEMBERS;
  static constexpr u32 kPartInfoVersion = 0x00010000;
  static constexpr bool kLpcbShowsSecond = true;
  static constexpr u32 kLockedFrom = 8;  // the boot loader area lies below
  static constexpr bool kEmptyBmp = true;
  static constexpr u32 kBootBlocks = 8;
  // GetECC of the page's first 512 bytes, then FF.
  static void LargePageCode(const BadBlockMgr& m, const u8* page, u8 kind, u8* g);

  u32 Initialize() override;
  void BlockNumTranslate(u32 logical, u32* phys) override;
  bool BadBlocksReadNotify() override;
  ~BBMgr_ADI_XSR() override;

  // The partitions; m_partition_num is the number read.
  void InitializePartInfo();
  // The 3-byte code of 512 bytes by the bus width (bbm/ecc/position_parity.h).
  void GetECC(const u8* data, u8* code) const;
  // Width 2: the bytes of every pair exchanged; width 4: every 4-byte group reversed.
  static void SwapEndianBuff(u8* buf, u32 length, u32 width);

  u32 m_dwBootLoaderBlks = 0;  // "BootCode SizeBlock"
};

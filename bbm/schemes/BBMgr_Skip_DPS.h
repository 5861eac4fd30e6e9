// BBMgr_Skip_DPS ("Skip with DPS", 84): the image ends with four blocks holding a descriptor
// structure (the DPS blocks). The other image blocks are laid into good blocks from the bottom
// of the device, skipping bad blocks as the skip layout does; the four DPS blocks go to the four
// highest good blocks of each socket. Page 0 of each DPS block carries block numbers and a
// bad-block count: each socket is given its own copy with those block numbers moved through the
// socket's bad blocks, its bad-block count entered and the Hamming codes of the page's four
// sectors computed again. For 8-bit devices with pages of 2048 + 64 bytes.
#pragma once

#include "bbm/kit/mark_list.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip_DPS : public bbm::kit::SkipRules<BBMgr_Skip_DPS> {
 public:
  static constexpr u32 kDpsBlocks = 4;

  using SkipRules::SkipRules;
  BBM_SCHEME_MEMBERS;

  // The mark record, the geometry check and one page buffer per socket.
  u32 Initialize() override;
  // The DPS blocks are not read back.
  u32 NumBlocksReadGet() override { return NumBlocksProgGet() - kDpsBlocks; }
  // Page 0 of a DPS block: each socket's patched copy (mode per_socket). Every other page: the
  // image's.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool HasSpecialBBmark() override { return true; }
  u16* GetSpecialBBmark() override { return m_special_mark_p.get(); }
  ~BBMgr_Skip_DPS() override;
  // Ordinary image blocks: the skip walk from block 0 (error 40 past the device). DPS block
  // N - k (k = 1 .. 4): the k-th good block counted down from the device's last block.
  void BlockNumTranslate(u32 blk, u32* phys, u32 first) override;
  using SkipRules::BlockNumTranslate;

  // The sector code of 256 words, in the low 24 bits.
  static u32 make_ecc_256word(const u16* words);

  bbm::kit::PageBuffers m_dps_page_p;
  bbm::kit::MarkList m_special_mark_p;

 private:
  void PatchDpsPage(u32 socket, u8* page) const;
};

// BBMgr_Motorola_NAND ("Motorola NAND"): image blocks of the user area keep their numbers; a
// listed bad block of the user area is replaced by the next good block of a reserve area that
// starts just above it (reserveLimit - 4 = m_dev_blocks - m_blk_bad_max - 5). Five table blocks
// (image blocks tableEnd - 5 .. tableEnd - 1, tableEnd = m_img_blocks - m_blk_bad_max) go to
// the five highest good blocks of each device, the NFI block on the highest: NFI, BBT0 and BBT1
// carry the bad-block table (two bits per block, 00 bad), BBM0 and BBM1 the block map (one
// 16-bit reserve index per block, 0xFFFF not remapped). Every table page carries the 3-byte
// Hamming code of each 512-byte chunk from spare byte 40; page 0 of a table block 0x00 at spare
// byte 1 and the block's four-character marker in the page's last four bytes.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/kit/mark_list.h"
#include "bbm/scheme_registration.h"

class BBMgr_Motorola_NAND : public BadBlockMgr {
 public:
  BBMgr_Motorola_NAND(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // User blocks to themselves or their replacement, table blocks to the top good blocks, image
  // blocks from tableEnd up to no block (0xFFFFFFFF).
  void BlockNumTranslate(u32 blk, u32* phys) override;
  // min(m_img_blocks, m_dev_blocks - m_blk_bad_max).
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  u16* GetSpecialBBmark() override { return specialMarkTable.get(); }
  ~BBMgr_Motorola_NAND() override;

  // Added slots.
  // Every socket's BBT and BBM images and replacement blocks.
  virtual void MapTableGenerate();
  // The (index + 1)-th good block of socket `socket`'s reserve area.
  virtual u32 FindReplacement(u32 block, u16 index, int socket);
  // Marks `block` bad in the BBT image; error 553 "Bad BBT table" past the image.
  virtual void UPDATE_BBT(u32 block, u8* image);
  // The BBM entry of `block`: the reserve index of `replacement`.
  virtual void UPDATE_BBM(u32 block, u8* image, u32 replacement);
  // 0x00 at spare byte 1 and the table block's marker in the page's last four bytes.
  virtual void InsertTableMarker(u32 block, u8* page);

  // The code of the 512 bytes at `data` (bbm/ecc/position_parity.h).
  static void ECC_Hamming_3BYTE(const u8* data, u8* code, u8 wordBytes);

  static const char* const NFI_MARKER;
  static const char* const BBT0_MARKER;
  static const char* const BBT1_MARKER;
  static const char* const BBM0_MARKER;
  static const char* const BBM1_MARKER;

  hostif::HostArray<u8> blankPage;
  u32 bbtPages = 0;
  u16 markerLength;
  u32 reserveLimit;
  hostif::HostArray<u8> bbtImage[MAX_SOCKET_NUM];
  hostif::HostArray<u8> bbmImage[MAX_SOCKET_NUM];
  bbm::kit::MarkList specialMarkTable;

 private:
  u32 TableEnd() const { return m_img_blocks - m_blk_bad_max; }
  u32 BbmPages() const;
  // The Hamming codes of the table page at `page` into its spare area.
  void WriteCodes(u8* page) const;
};

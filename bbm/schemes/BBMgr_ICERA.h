// BBMgr_ICERA ("BBM ICERA"): the ICERA baseband boot layout. Three areas in block order:
//   header blocks 0 .. copies - 1, one header copy each, never remapped;
//   the boot-code area up to the file-system start, its copies skip-walked from its first block;
//   up to five file-system partitions, each skip-walked from its own first block, followed by
//   its reserve for bad blocks.
// Each socket's header page (page 0 of every header block) is the image page with the device's
// block count, the copy index and the socket's physical blocks of the four boot-code copies
// filled in and a checksum; page 1 of every header block is the socket's bad-block bitmap. Both
// carry a 2-byte code per 528-byte fragment. The bad-block scan reads the bitmaps back (table
// style) to learn the bad blocks of a programmed device.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgr_ICERA : public BadBlockMgr {
 public:
  BBMgr_ICERA(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The areas from the host parameters and their checks, the buffers and the host's selection
  // (boot-code reserve and partition reserves deselected).
  u32 Initialize() override;
  // Header blocks in place; the boot-code area and each partition skip-walked from its start.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_img_blocks, m_dev_blocks - m_blk_bad_max)
  u32 NumBlocksReadGet() override;  // NumBlocksProgGet()
  // The image page; per socket the header page (page 0) and the bitmap page (page 1) of the
  // header blocks, and none for a header block that is bad on a socket when bad header blocks
  // are allowed.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, then the bad blocks allowed in each area per socket.
  bool BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override;  // bad header blocks allowed
  int BB_QueryStyle() override;          // the table style
  bool BB_InitialHandleBBMark() override;
  // Table page `index`: page 1 of header block `index`.
  int BB_TableQueryPage(int index, int& block, int& page) override;
  // A bitmap page read back: checked fragment by fragment, then its bad blocks joined to the
  // information; false (the table ends) on a wrong code.
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override;  // the header copies
  // The information read back, once every header block's bitmap was accepted.
  bool BB_GetBadBlockInfo(u8* info) override;
  ~BBMgr_ICERA() override;

  u32 CalculateChecksumI4(u8* buf, int len);     // bbm/ecc/icera_ecc.h
  u32 mphalnand_ECCCalculate(u8* buf, u32 len);  // bbm/ecc/icera_ecc.h
  // The first active partition holding `block` in its data blocks, or -1.
  int FindFSPartition(int block);

  static constexpr u32 kPartitions = 5;

  u32 m_rba_start;
  u32 m_rba_size;
  u32 m_uba_start;
  s32 m_last_table_page;                     // the last table page accepted; -1 before the first
  bbm::kit::HostArray<u8> m_BadBlockInfo_p;  // per device block: bit s = bad on socket s
  u32 m_dwNumHeaderCpy = 4;
  u32 m_dwMaxBBallowedWithinHeaderArea = 0;
  u32 m_dwBootCodeBlocks = 1;
  u32 m_dwBootCodeCopies = 4;
  u32 m_dwImageFSStartBlock = 16;
  u32 m_fs_start[kPartitions] = {};
  u32 m_fs_blocks[kPartitions] = {};
  s32 m_fs_bb_max[kPartitions] = {};
  u32 m_boot_bb_max = 0;
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_hdr_page_p;  // the header page
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_bbt_page_p;  // the bitmap page
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_ecc_page_p;  // the page with its codes

 private:
  bool Active(u32 i);
  // To the page's byte view on a 16-bit bus and back (the two bytes of every unit exchanged).
  void ByteView(u8* page);
};

// BBMgr_BBM_ZIMG ("BBM ZIMG"): the QMP partition template (End check only, gaps deselected from
// the last entry down, each partition walked over its socket's good blocks) with
//  - a bad-block table in page 0 of each socket's two highest good blocks (logical D - 1 with
//    "Bbt0", D - 2 with "1tbB"): a two-bit map (11 good, 00 bad) of up to 8192 blocks, read back
//    by the table scan style on devices programmed before;
//  - two block heads, KFS0 and KFS1, in the first three blocks of partitions H and H + 1
//    ("ZIMG: BlockHeadStartPartition", 2 by default): per socket 32768 little-endian words, the
//    software version, the distance of each following logical block's physical block from the
//    head's first block, and a CRC;
//  - a 22-bit Hamming code with the letters "AFM" and a line-parity byte per 512-byte sector in
//    the spare area of the table and head pages.
#pragma once

#include "bbm/kit/flash_bbt.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/kit/qmp_template.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_BBM_ZIMG : public bbm::kit::QmpTemplate<BBMgr_BBM_ZIMG, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr const bbm::kit::PartitionFormat& kKeys = bbm::kit::kQmpKeys;
  static constexpr u32 kMapBytes = 2048;  // two bits for each of 8192 blocks
  static constexpr u32 kHeadBytes = 131072;
  static constexpr u32 kHeadWords = kHeadBytes / 4;
  static constexpr u32 kHeadBlocks = 3;

  using QmpTemplate::QmpTemplate;
  BBM_SCHEME_MEMBERS;

  // The keys, gaps (every block when no partition is used), maps, the table and head blocks
  // selected, the ZIMG settings (checked against the device and the head) and the buffers.
  u32 Initialize() override;
  // The base checks; when they pass, the maps with the table blocks. Then, whatever the checks
  // said, the table maps and the heads. True when the checks or a socket failure asked to stop.
  bool BadBlocksReadNotify() override;
  void NewDevicesNotify() override;
  // The table blocks, D - 1 then D - 2, programmed first.
  u32 GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32* phys) override;
  // Page 0 of the table blocks: the socket's table page; pages of the head blocks: the socket's
  // head; every other page the image's.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;

  // The table read-back: page 0 of blocks D - 1 and D - 2.
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_TableGetNumPages() override { return 2; }
  int BB_TableQueryPage(int index, int& block, int& page) override;
  bool BB_InitialHandleBBMark() override;
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  bool BB_GetBadBlockInfo(u8* info) override { return m_read.Info(*this, info); }
  ~BBMgr_BBM_ZIMG() override;

  // The template's walk, then each socket's two table blocks.
  bool MapBlocks();
  // Socket s's table block for logical `block` (D - 1: the highest good block, D - 2: the next
  // one); error 553 for another block. A block below D - 4 is logged and reported (the socket
  // failed, while it is in the job).
  u32 GETBBTBLOCK(u32 s, u32 block, bool* stop);
  // Each socket's two-bit map, held with every group of four bytes reversed.
  int mapBBT();
  // Each socket's two heads.
  int GenerateBlockHead();
  // The ECC, "AFM" and line-parity byte of each sector of the page at `page` (main then spare).
  void SetSpareECC(u8* page) const;
  // "Bbt0" 01 (block D - 1) or "1tbB" 01 (block D - 2) at spare byte 8.
  void SetSpareBBTSignature(u8* page, u32 block) const;

  u32 m_SwVersion = 0;
  u32 m_TotalBlocks = 0;
  u32 m_BlockHeadStartPartition = 2;
  bbm::kit::PageBuffers m_bbt_map;
  bbm::kit::PageBuffers m_page_buf;
  bbm::kit::PageBuffers m_kfs0_head;
  bbm::kit::PageBuffers m_kfs1_head;
  bbm::kit::FlashBbtReader m_read;  // m_bbt_page_idx, m_bb_flags (the marks), m_bbt_block
  bbm::kit::PageBuffers m_read_buf;
  u32 m_debug = 0;  // "Debug Messages in Eventlog", kept while the key is absent

 private:
  // The Start of the head partition of head k (0: KFS0, 1: KFS1); 0xFFFFFFFF when not defined.
  u32 HeadStart(u32 k) const;
  // Page `page` of socket s's head k into `buf` with its spare bytes.
  void HeadPage(u8* buf, const u8* head, u32 page) const;
};

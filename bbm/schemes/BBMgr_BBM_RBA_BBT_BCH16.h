// BBMgr_BBM_RBA_BBT_BCH16 ("RBA BBT BCH16"): a 1024-block device of 2048 + 64 byte pages in
// three regions, with P = NumBlocksProgGet() (1004 for a whole-device image):
//
//   logical 0..31        boot: in place; a bad block 1..31 is not written on that socket
//                        (block 0 always is)
//   logical 32..P-3      program: in place; a bad block takes the next good reserve block,
//                        counting down from the device's last block
//   logical P-2, P-1     table: the first two good blocks from P-2 up; pages 0 and 1 carry
//                        the socket's info page
//   P..1023              reserve pool
//
// The info page is the bad-block info record (bbm/kit/bm_info.h) as the raw page of a
// controller that codes each 1024-byte chunk with the BCH-16 chunk code and keeps 8 bytes of
// its own at the factory mark position (bytes 2048..2055). A socket on which a whole aligned
// group of eight boot blocks is bad is failed: the boot ROM could not find its loader.
#pragma once

#include "bbm/kit/bm_info.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/replacement_regions.h"
#include "bbm/scheme_registration.h"

class BBMgr_BBM_RBA_BBT_BCH16 : public BadBlockMgr {
 public:
  // Error 553 on a device that is not 1024 blocks.
  BBMgr_BBM_RBA_BBT_BCH16(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // Maps and info pages, the two table blocks selected, the page geometry checked.
  u32 Initialize() override;
  // Error 40 for a logical block at or beyond the device.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_img_blocks, m_dev_blocks - m_reserve_blocks)
  u32 NumBlocksReadGet() override;  // m_img_blocks
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // Complete lists, table places, maps, info pages, boot-ROM check; true when the host stops.
  bool BadBlocksReadNotify() override;
  ~BBMgr_BBM_RBA_BBT_BCH16() override;

  // The steps of BadBlocksReadNotify, each 0 to go on and 1 when the host asked to stop.
  int CheckCompleteLists();
  int InitDutBbRecord();
  int MapBlocks();
  int MakeBBinfoPage();
  int CheckBootRomBadBlock();

  static constexpr u32 kPageMain = 2048;
  static constexpr u32 kPageSpare = 64;
  static constexpr u32 kDevBlocks = 1024;
  // The raw table page: info chunk 0, its code, info bytes 1024..2019, the controller's 8
  // bytes, info bytes 2020..2047, the code of info chunk 1.
  static constexpr u32 kRawPageBytes = bbm::kit::kInfoRawPageBytes;
  static constexpr u32 kOwnBytesAt = 2048;
  static constexpr u8 kOwnBytes[8] = {0xFF, 0xFF, 0xAA, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF};
  // The info page's 2048 bytes (with its two codes) into the raw page layout at `raw`.
  static void BuildRawPage(const bbm::kit::BmInfoData& rec, u8* raw);

  bbm::kit::PerSocket<bbm::kit::BlockMap> m_block_map;  // logical -> physical, 0 = dropped
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_bbt_page;
  u32 m_bbt_next[MAX_SOCKET_NUM] = {};
  u32 m_next_reserve[MAX_SOCKET_NUM] = {};
  u32 m_bbt_span[MAX_SOCKET_NUM] = {};
  u32 m_reserve_blocks = 20;
  u32 m_info_next_reserve[MAX_SOCKET_NUM] = {};

 private:
  // The first program-region block past the region: P - 2 (never below 32).
  u32 ProgramEnd();
  // The lowest block the reserve pool of socket s may hand out: above its table blocks.
  s64 PoolBottom(u32 s);
};

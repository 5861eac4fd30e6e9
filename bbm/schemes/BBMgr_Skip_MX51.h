// BBMgr_Skip_MX51 ("Skip_MX51", 177): a whole-device image on 4096 + 224 byte pages in the
// i.MX51 controller's chunk format (538-byte chunks: 512 data bytes, 12 more, a 14-byte t = 8
// BCH code, bbm/ecc/bch_mx51.h). Image blocks from 0 up are laid by plain skipping; the last
// four image blocks go from the top of the device down into its four highest good blocks, the
// first four pages of each taken from the DPS structure the image holds at the start of block
// D - 4. Each socket's copy of that structure (in the host work space) carries the socket's
// physical block numbers and bad-block count with the codes of the changed chunks; page 0 of the
// bad-block table block the structure names carries the socket's bad-block list.
#pragma once

#include <algorithm>
#include <string>

#include "bbm/kit/mark_list.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_MX51 : public BBMgr_Skip {
 public:
  static constexpr u32 kDpsBytes = 17280;  // four pages of 4320 bytes
  static constexpr u32 kDpsEntries = 16;
  static constexpr u32 kMarkCodes = 200;
  static constexpr u32 kWorkSpace = 5 * kDpsBytes;  // the structure and four copies

  BBMgr_Skip_MX51(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // phys[s] = m_blockMap[s][block] (0xFFFFFFFF past the maps).
  void BlockNumTranslate(u32 block, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The DPS pages and the bad-block table page per socket, else the image page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  // The base checks, the maps and each socket's DPS copy. True when either asked to stop.
  bool BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  u16* GetSpecialBBmark() override { return m_specialBBMark.get(); }
  ~BBMgr_Skip_MX51() override;

  // Page offset of DPS entry i (the 26 bytes behind the first 512 data bytes push the later
  // entries back).
  static u32 EntryOffset(u32 i) { return 96 + 48 * i + (i >= 9 ? 26 : 0); }

  struct DpsEntry {
    u32 tag;    // 255: not used
    u32 block;  // an image block
  };

  bbm::kit::MarkList m_specialBBMark;
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_blockMap;
  DpsEntry m_dpsEntry[kDpsEntries] = {};
  u8* m_workspace = nullptr;
  u32 m_bbtBlock = 0xFFFFFFFFu;
  bbm::kit::PageBuffers m_pageBuf;

 private:
  u8* Copy(u32 s) const { return m_workspace + kDpsBytes * (s + 1); }
  // The highest image block the upward skip walk programs: D - max - 4, the block below the
  // deselected gap under the top blocks, but never a top block itself (with an allowance of 0,
  // D - 4 is the lowest of the four DPS blocks).
  u32 LastUpwardBlock() const {
    return std::min(m_dev_blocks - m_blk_bad_max - 4, m_dev_blocks - 5);
  }
  void CompareWordOutOfWorkspace(u32 value, u32 offset);
  // The code of the 524 bytes of the chunk at `chunk` into its bytes 524 .. 537.
  static void ChunkCode(u8* chunk);
  // Builds socket s's table page from the image page; the log text when its signature check
  // failed, empty otherwise.
  std::string BuildTablePage(u32 s, const u8* image, bool& stopped);
};

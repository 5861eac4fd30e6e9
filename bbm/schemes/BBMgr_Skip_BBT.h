// BBMgr_Skip_BBT ("Skip BBT"): the plain skip layout, with block 0 of each socket holding a
// translation table in place of the image's block 0: entry n, 16 bits high byte first, is the
// physical block of image block n, for the m_mappedBlocks = N - M image blocks the scheme can
// place. The entries fill the data areas of pages 0 to L of block 0, E = data bytes / 2 to a
// page (L = ceil((m_mappedBlocks + 1) / E) - 1); the rest of those pages and every later page
// of block 0 are 0xFF. Image blocks from "Special partition end block" on are not programmed.
#pragma once

#include "bbm/kit/page_buffers.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_BBT : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  BBM_SCHEME_MEMBERS;

  // The table's size and geometry checks, the host block selection, the buffers.
  u32 Initialize() override;
  // Block 0: the socket's table pages (per socket); any other block: the image page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, then every socket's translation table.
  bool BadBlocksReadNotify() override;

  // Rebuilds the translation tables as BadBlocksReadNotify does; returns 1.
  int mapblock();

  u32 m_specialEnd = 0;              // first image block taken out of the host's program list
  bbm::kit::PageBuffers m_bbtTable;  // per socket: 2 x m_mappedBlocks + 2 bytes
  bbm::kit::PageBuffers m_pageBuf;   // per socket: a table page handed out
  u32 m_mappedBlocks = 0;            // N - M entries

 private:
  u32 EntriesPerPage() const { return m_mainarea_sz_bytes / 2; }
  // The last table page, L.
  u32 LastTablePage() const { return m_mappedBlocks / EntriesPerPage(); }
  void BuildTables();
};

// BBMgr_Skip_PalmOne ("Skip PalmOne"): the plain skip layout, with each socket's bad-block list
// written into the device: page 15 of image block 0 is replaced, per socket, by a table page
// (magic CE FA AD BA, the entry count and one 32-bit entry per bad block, least significant
// byte first, magic AF DE FE CA, 0xFF to the end of the main area) whose CRC sits in the spare
// area. A socket with more than two bad blocks among blocks 0 to 3 is failed.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"

class BBMgr_Skip_PalmOne : public bbm::kit::SkipRules<BBMgr_Skip_PalmOne> {
 public:
  using SkipRules::SkipRules;
  BBM_SCHEME_MEMBERS;

  // The magic words, the per-socket buffers (once), the mark offset, then the base Initialize.
  u32 Initialize() override;
  // Image block 0 page 15: each socket's table page (per socket); any other page: the image's.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, then MapBlocks whatever they found.
  bool BadBlocksReadNotify() override;
  ~BBMgr_Skip_PalmOne() override;

  // Records each socket's bad blocks for its table and fails the sockets with too many early
  // bad blocks (or more than the table page holds); true when the host asked to stop.
  bool MapBlocks();

  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_tbl_hi_p;    // bits 8-15 of each bad block
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_tbl_lo_p;    // bits 0-7 of each bad block
  bbm::kit::PerSocket<bbm::kit::HostArray<u32>> m_tbl_p;      // the table: low 16 bits each
  u32 m_tbl_magic_head = 0;                                   // 0xCEFAADBA
  u32 m_tbl_magic_tail = 0;                                   // 0xAFDEFECA
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_tbl_page_p;  // one whole page per socket
  bbm::kit::PerSocket<u32> m_tbl_count{};                     // entries in each table

 private:
  u32 TableCapacity() const;  // entries the main area holds between the magic words
  u32 CrcOffset() const;      // buffer offset of the CRC
  void ComposeTablePage(u32 socket);
};

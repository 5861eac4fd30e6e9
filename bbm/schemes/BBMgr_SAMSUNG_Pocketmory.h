// BBMgr_SAMSUNG_Pocketmory ("Samsung PocketMory Filesystem", 111): the device in 1, 2 or 4
// banks, each with the same seven partitions (1 TOC, 3 pairs of good blocks, 4 and 7 data, 5
// the virtual-flash-layer context and plane flags, 6 the reserve that replaces bad data blocks).
// Per socket and bank the scheme builds the context record that lists the bank's bad blocks,
// writes it into page 0 of the bank's context block and the plane flags into page 126 of the
// bank's first block (each with a 7-byte spare code, bbm/ecc/pocketmory_ecc.h), and sends the
// image blocks of the data partitions that meet a bad block to the reserve block its record
// names. Image pages that are all 0xFF are not programmed. A socket whose bad data blocks the
// record cannot name (no free reserve entry, or a block number above the 16-bit entries) fails;
// other bad blocks the record cannot name are left out of its list, never stored cut.
#pragma once

#include <array>
#include <vector>

#include "bbm/kit/host_mem.h"
#include "bbm/kit/partition.h"
#include "bbm/scheme_registration.h"

class BBMgr_SAMSUNG_Pocketmory : public BadBlockMgr {
 public:
  static constexpr u32 kParts = 7;
  static constexpr u32 kMaxBanks = 4;
  static constexpr u32 kRecordBytes = 2012;
  static constexpr u32 kListEntries = 800;
  static constexpr u32 kBitmapBytes = 256;
  // Offsets in the context record.
  static constexpr u32 kListAt = 152;
  static constexpr u32 kBitmapAt = 1752;
  static constexpr u32 kPlaneFlagsAt = 2008;
  static constexpr u32 kSelectorAt = 140;

  BBMgr_SAMSUNG_Pocketmory(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // Partitions, banks, the host selection of the pads, buffers.
  u32 Initialize() override;
  // The socket's map (0xFFFFFFFF: no block, for an image block whose place is bad); 40 past it.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;  // m_img_blocks
  u32 NumBlocksReadGet() override;  // m_img_blocks
  // The plane-flag and context pages per socket; a blank image page is not programmed.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, each bank's first block, then MapBlocks.
  bool BadBlocksReadNotify() override;
  ~BBMgr_SAMSUNG_Pocketmory() override;

  // Builds every context record, then every socket's map; true when the host asked to stop.
  bool MapBlocks();
  void MakeVFLCxtLs();
  // 0 when `block` is in the socket's list, else 1.
  u32 CheckInitialBad(u32 block, u32 socket) const;
  // The spare area of a built page: kind 0 the plane-flag page, 1 the context page.
  void MakeSpareData(const u8* main, u8* spare, u8 kind) const;

  u32 Start(u32 i) const { return m_parts[i].start; }
  u32 End(u32 i) const { return m_parts[i].end; }
  u32 Length(u32 i) const { return m_parts[i].length; }
  u32 Option(u32 i) const { return m_parts.extra(i); }
  u32 Planes() const { return (Option(0) & 0x000F0000u) ? 2 : 1; }
  // Socket s's record of bank b.
  const u8* Record(u32 s, u32 b) const { return m_vfl_ctx_p[s][b].get(); }

  u32 m_dwPad[kParts] = {};
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_block_map_p;
  bbm::kit::PerSocket<std::vector<u8>> m_page_buf_p;
  std::vector<u8> m_blankPage;
  bbm::kit::PartitionSet m_parts;
  // Per socket and bank: the context record.
  bbm::kit::PerSocket<std::array<bbm::kit::HostArray<u8>, kMaxBanks>> m_vfl_ctx_p;
  u32 m_bank_start[kMaxBanks] = {};
  u32 m_bank_logical[kMaxBanks] = {};
  u32 m_dwTotBankNum = 1;

 private:
  u8* RecordOf(u32 s, u32 b) { return m_vfl_ctx_p[s][b].get(); }
  void SetMap(u32 s, u64 logical, u64 phys);
  bool Bad(u32 s, u64 block) const;
  // Partition 3 in pairs of good blocks; false when the window runs out of pairs.
  bool MapPairs(u32 s, u32 b);
  // Partition i's bad blocks to the reserve blocks the bank's record names; a data block without
  // an entry fails the socket. True when the host asked to stop.
  bool Redirect(u32 s, u32 i);
  bool FailSocket(u32 s, const char* format);

  bbm::kit::PerSocket<std::vector<u8>> m_bad;  // per socket: 1 for each listed block
  bool m_failed[MAX_SOCKET_NUM] = {};          // failed by MapBlocks' own checks
  // Per socket and bank, from MakeVFLCxtLs: a bad block of partition 4's or 7's data found no
  // free list entry; such a block's number (or the bad-block count) does not fit its 16-bit
  // field.
  bool m_no_entry[MAX_SOCKET_NUM][kMaxBanks] = {};
  bool m_unnamed[MAX_SOCKET_NUM][kMaxBanks] = {};
};

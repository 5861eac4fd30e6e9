// BBMgr_Skip_MX31 ("Skip_MX31"): the skip layout for devices an i.MX31-style NAND flash
// controller reads (pages of 528-byte sectors, 512 data and 16 spare bytes, each sector with a
// Hamming code in its spare bytes). Image blocks 0 to m_dev_blocks - m_blk_bad_max - 1 go to the
// good blocks from block 0 up; the last four image blocks go to the four highest good blocks,
// from the top down. The blocks just below the top four are not programmed.
//
// Pages 0 to 7 of image block m_dev_blocks - 4 hold the block-info area (32-bit words
// little-endian): the signature B1 B1 0D 40 at 0, a physical block at 52, the bad-block count at
// 68 and 16 entries (kind, block) at E(i) + 4 and E(i) + 8, E(i) = 96 + 48 i (+ 16 past the first
// sector's data). Each socket gets its own copy with its physical blocks and count, the codes of
// its first twelve sectors recomputed, programmed as pages 0 to 7 of each of the four top blocks.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_MX31 : public BBMgr_Skip {
 public:
  // The page sizes; "Bad Block Marker Offset" = 1 moves the mark to spare byte 48 on pages of
  // 2048 main words and is refused (553) on others.
  BBMgr_Skip_MX31(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;
  static constexpr u32 kAreaBytes = 16896;  // the block-info area: eight pages of 2112 bytes
  static constexpr u32 kSignature = 0x400DB1B1;
  static constexpr u32 kEntries = 16;
  static constexpr u32 kEmptyEntry = 255;
  static constexpr u32 kCodedSectors = 12;

  // The maps, the host selection (the m_blk_bad_max blocks below the top four are not
  // programmed), the block-info area read from the image and its entries.
  u32 Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  // phys[s] = the socket's map entry (0xFFFFFFFF: unmapped); error 40 past the device.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;  // m_dev_blocks
  u32 NumBlocksReadGet() override;  // NumBlocksProgGet()
  // Pages 0-7 of the top four blocks: the socket's copy of the block-info area; else the image.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base's, then fresh socket copies of the block-info area.
  void NewDevicesNotify() override;
  // The base checks, then the maps and the patched copies.
  bool BadBlocksReadNotify() override;
  ~BBMgr_Skip_MX31() override;

  // Little-endian words of the workspace; a compare raises error 40 at the first byte that
  // differs.
  u32 GetWordOutOfWorkspace(u32 offset) const { return load_le32(m_workspace_p.get() + offset); }
  void PutWordIntoWorkspace(u32 value, u32 offset) {
    store_le32(m_workspace_p.get() + offset, value);
  }
  void CompareWordOutOfWorkspace(u32 value, u32 offset) const;
  void MapBlocks() {}
  // Where entry i lies in the block-info area.
  static u32 EntryPosition(u32 i) {
    const u32 e = 96 + 48 * i;
    return e <= 512 ? e : e + 16;
  }

  u32 m_main_bytes;                                       // m_dev_word_size x m_page_size
  u32 m_spare_bytes;                                      // m_dev_word_size x m_spare_size
  u32 m_page_total_bytes;                                 // main and spare bytes of a page
  u32 m_block_bytes;                                      // m_pages_per_block x m_page_total_bytes
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_block_map_p;  // logical -> physical, per socket
  u32 m_xlat[MAX_SOCKET_NUM] = {};
  struct InfoEntry {
    u32 kind = 0;
    u32 block = 0;
  };
  InfoEntry m_info_entry[kEntries];
  // Five areas of kAreaBytes: the block-info area as read, then the copy of each socket.
  bbm::kit::HostArray<u8> m_workspace_p;

 private:
  bool m_ready = false;  // Initialize completed: maps, block-info area and entries are there
  u8* Area(u32 n) const { return m_workspace_p.get() + u64{n} * kAreaBytes; }
};

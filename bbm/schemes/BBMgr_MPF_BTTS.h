// BBMgr_MPF_BTTS ("Skip MPF BTSS"): the sixteen-partition skip layout of a whole-device image
// ("QMP Partition <n> Start", "... End", "... Length", "... Attribute", n = 1 .. 16), in which
// only the partitions' data blocks and block 0 are programmed, and block 0's first four pages
// are built per socket after the scan: pages 0-2 a list of the socket's bad blocks, page 3 a
// status page, each with a CRC-16 and BCH-8 parity of its four 512-byte chunks in the spare
// area. The pages are built in the host's work space (socket s: the list page at 2s x 2112, the
// status page right after it). Every other page comes from the image.
//
// The layout is defined for pages of 2048 data and 64 spare bytes only; other geometries are
// refused at Initialize. A list page holds at most 1020 bad blocks before its CRC would reach
// the spare area: a socket with more fails instead.
#pragma once

#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MPF_BTTS : public bbm::kit::PartitionMapLayout<BBMgr_MPF_BTTS, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr u32 kDataBytes = 2048;
  static constexpr u32 kSpareBytes = 64;
  static constexpr u32 kPageBytes = kDataBytes + kSpareBytes;
  static constexpr u32 kWorkSpaceBytes = 8 * kPageBytes;   // 16896: two pages per socket
  static constexpr u32 kMaxListed = (kDataBytes - 8) / 2;  // 1020 bad blocks and the CRC
  static constexpr u32 kStatusCrcAt = 2020;

  using PartitionMapLayout::PartitionMapLayout;
  BBM_SCHEME_MEMBERS;

  // Checks the page geometry, reads the 64 partition parameters, selects block 0 and the
  // partitions' data (one BlockSelectDone), takes the work space (error 545 under 16896 bytes)
  // and obtains the maps.
  u32 Initialize() override;
  // Block 0 pages 0-2: each socket's list page; page 3: its status page (mode per_socket);
  // every other page the image's.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, the maps when they pass, then the page set of every socket.
  bool BadBlocksReadNotify() override;
  // The base defaults: no special mark list.
  bool HasSpecialBBmark() override { return false; }
  u16* GetSpecialBBmark() override { return nullptr; }
  ~BBMgr_MPF_BTTS() override;

  // Rebuilds the four maps by the window walk ("Not enough blocks in partition %d on DUT%d \n"
  // for a short window, its socket failed). Image block 0 stays on device block 0 in every
  // socket where no partition maps it, so that the page set is written. True when the host
  // asked to stop.
  bool MapBlocks();
  bool IsPartitionUsed(u32 i) const { return i < kPartitions && m_parts[i].used(); }

  // The socket's two pages in the work space.
  u8* ListPage(u32 s) const { return m_workSpace + 2 * s * m_pageSize; }
  u8* StatusPage(u32 s) const { return ListPage(s) + m_pageSize; }

  const u32 m_pageDataSize = static_cast<u32>(m_dev_word_size) * m_page_size;
  const u32 m_pageSpareSize = static_cast<u32>(m_dev_word_size) * m_spare_size;
  const u32 m_pageSize = m_pageDataSize + m_pageSpareSize;
  const u32 m_blockSize = m_pages_per_block * m_pageSize;
  // Start, End, Length and (kept, not used further) Attribute of each partition.
  bbm::kit::PartitionSet m_parts{kFormat, kPartitions};
  u32 m_workSpaceSize = 0;
  u8* m_workSpace = nullptr;

 private:
  static constexpr bbm::kit::PartitionFormat kFormat{{"QMP Partition %d Start"},
                                                     {"QMP Partition %d End"},
                                                     {"QMP Partition %d Length"},
                                                     {"QMP Partition %d Attribute"}};
  // Both pages of socket s; false (pages left 0xFF) when its list does not fit the page.
  bool BuildPages(u32 s);
  // The 13 parity bytes of each 512-byte chunk of `page` into its spare area.
  static void CalcECC(u8* page);
};

// BBMgr_SkipMPF_OMAP ("Skip with Partition style", 120): a whole-device image laid into up to 16
// partitions whose bounds the host gives in pages ("SMP Partition Number", "SMP Partition <n>
// Start", "... End", "... Length"), each a window of device blocks whose data skips the window's
// own bad blocks. Partition 1 is the boot partition: every block of its window but the last
// receives the pages of the image's first block (the boot loader looks for a good copy); the
// last one is left unprogrammed. The other partitions' windows hold their Length of image
// blocks and the rest of each window is left unprogrammed.
//
// The boot pages come from a copy of the image's first block that the scheme takes at
// Initialize, so a later refill of the host's image window cannot change what the boot
// partition receives.
#pragma once

#include "bbm/kit/partition_formats.h"
#include "bbm/kit/partition_scheme.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_SkipMPF_OMAP : public bbm::kit::PartitionMapLayout<BBMgr_SkipMPF_OMAP, BBMgr_Skip> {
 public:
  static constexpr u32 kPartitions = 16;

  BBMgr_SkipMPF_OMAP(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // Reads the partitions, selects the boot copies, deselects the boot partition's last block and
  // the other windows' tails (one BlockSelectDone), obtains the maps and copies the image's
  // first block.
  u32 Initialize() override;
  // Blocks up to the boot partition's end: every socket gets page `page` of the copy of image
  // block 0 (mode per_socket). Other blocks: the image's page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_SkipMPF_OMAP() override;

  // Rebuilds the four maps; a window with too few good blocks fails its socket ("Not enough
  // blocks in partition %d on DUT%d \n"). True when the host asked to stop.
  bool MapBlocks();

  u8* m_imageBase = nullptr;  // the host's image window (ImageBaseGet)
  u32 m_mainBytes;
  u32 m_spareBytes;
  u32 m_pageBytes;
  bbm::kit::PartitionSet m_parts{bbm::kit::kSmpPartitions, kPartitions};
  bbm::kit::HostArray<u8> m_boot_copy;  // image block 0, m_pages_per_block pages
};

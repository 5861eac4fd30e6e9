// BBMgr_MTK_FDM45 ("MTK NAND FDM 4.5", 157): MediaTek's layout for the FDM 4.5 flash device
// manager. Up to 16 partitions ("MTK Partition %d Start/Size/CodeFlag/MRFlag/Max blocks"); the
// leading ones hold code, the first one that is not code is the file-system area in units of
// 256 blocks, each with a header in its first good block (bbm/kit/mtk.h). Per socket the map
// follows the plain skip below the partitions that reserve room ("Max blocks"), each of those
// continuing where the one before it ends; the scheme rewrites block 0's table, the super-block
// header and partition tables of partition 2's first block (or, with "Feature set" bit 0, its
// partition table page), the block lists of the "MR" code partitions and the unit headers, with
// spare values of layout 1 or ("Version" 2) layout 2.
#pragma once

#include <vector>

#include "bbm/kit/host_mem.h"
#include "bbm/kit/mtk.h"
#include "bbm/kit/window.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MTK_FDM45 : public BBMgr_Qualcomm {
 public:
  static constexpr u32 kParts = 16;

  BBMgr_MTK_FDM45(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // Partitions, "Version", "Feature set", buffers and the host selection.
  u32 Initialize() override;
  // The socket's map; an image block without a mapping goes to the device's last block.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  using BBMgr_Qualcomm::BlockNumTranslate;
  u32 NumBlocksProgGet() override;  // m_dev_blocks - m_blk_bad_max
  // The rewritten pages per socket; every other page is the image's.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, the file-system allowance, then MapBlocks.
  bool BadBlocksReadNotify() override;
  ~BBMgr_MTK_FDM45() override;

  // The maps of every socket; true when the host asked to stop.
  bool MapBlocks();
  bool IsPartitionUsed(u32 i) const { return i < kParts && m_part_start[i] != 0xFFFFFFFFu; }

  u32 m_part_start[kParts] = {};
  u32 m_part_blocks[kParts] = {};
  u32 m_part_code[kParts] = {};
  u32 m_part_mr[kParts] = {};
  u32 m_part_max_blocks[kParts] = {};
  u32 m_fdm_version = 0;
  u32 m_feature_set = 0;
  // Per socket: the map (image block -> physical block, 0xFFFFFFFF not mapped) and the page
  // buffer of the pages the scheme builds.
  bbm::kit::MtkMaps m_maps;
  u32 m_fdm_index = 0;
  u32 m_fdm_start = 0;
  u32 m_fdm_units = 0;
  u32 m_fdm_max_blocks = 0;
  bbm::kit::PerSocket<std::vector<u32>> m_fdm_unit_bad_p;
  u8 m_fdm_valid = 0;

 private:
  bbm::kit::MtkFsArea Area() const { return {m_fdm_start, m_fdm_units, m_fdm_max_blocks}; }
  u32 GapStart() const;
  // The sockets failed since the bad-block scan: not failed again, nor clash-checked.
  u32 m_failed = 0;
  // The partitions the map walks one after another: [first, end) (first == end: none; the plain
  // skip reaches up to the first one's Start).
  struct Walked {
    u32 first, end;
  };
  Walked WalkedPartitions() const;
  bool Programmed(u32 logical) const;
  // The spare values of a rewritten page (the header flag with its value).
  void SpareValues(u8* page, bool header, u32 value) const;
  // Partition 2's super-block pages 0 to 2 (feature set bit 0 clear).
  void SuperBlockPage(u8* buf, u32 page, const bbm::kit::MtkMap& map) const;

  bbm::kit::NumberedNames m_start_names{"MTK Partition %d Start", 1, kParts};
  bbm::kit::NumberedNames m_size_names{"MTK Partition %d Size", 1, kParts};
  bbm::kit::NumberedNames m_code_names{"MTK Partition %d CodeFlag", 1, kParts};
  bbm::kit::NumberedNames m_mr_names{"MTK Partition %d MRFlag", 1, kParts};
  bbm::kit::NumberedNames m_max_names{"MTK Partition %d Max blocks", 1, kParts};
};

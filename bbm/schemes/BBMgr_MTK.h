// BBMgr_MTK ("MTK File Trans format", 99): a whole-device image in the MTK file-transfer layout.
// Up to 16 partitions ("MTK Partition %d Start/Size/CodeFlag/MFlag"); the code partitions come
// first and are laid with the plain skip over bad blocks; the first partition that is not code
// is the file-system (FS) area in regions of 256 blocks, each starting with a pattern block
// that records how many of its blocks are unusable (bbm/kit/mtk.h). The scheme rewrites, per
// socket, the boot header (block 0 page 0), the partition table (last page of partition 2's
// first block), the block tables of the "ENFB" code partitions and the pattern pages, each
// with a 4-byte code per 512 bytes and a spare checksum.
#pragma once

#include <vector>

#include "bbm/kit/host_mem.h"
#include "bbm/kit/mtk.h"
#include "bbm/kit/window.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MTK : public BBMgr_Qualcomm {
 public:
  static constexpr u32 kParts = 16;

  BBMgr_MTK(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // Partitions, buffers and the host selection.
  u32 Initialize() override;
  // The socket's map; an image block without a mapping goes to the device's last block.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  using BBMgr_Qualcomm::BlockNumTranslate;
  u32 NumBlocksProgGet() override;  // m_dev_blocks - m_blk_bad_max
  // The pages the scheme builds, per socket; every other page is the image's.
  int PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, the allowances, then MapBlocks.
  bool BadBlocksReadNotify() override;
  ~BBMgr_MTK() override;

  // The maps of every socket; true when the host asked to stop.
  bool MapBlocks();
  // The spare values of a built page (`pattern` with its value: a pattern page).
  void SetSpareAreaValues(u8* page, bool pattern, int value);

  u32 m_part_start[kParts] = {};
  u32 m_part_size[kParts] = {};
  u32 m_part_code_flag[kParts] = {};
  u32 m_part_mflag[kParts] = {};
  // Per socket: the map (image block -> physical block, 0xFFFFFFFF not mapped) and the page
  // buffer of the pages the scheme builds.
  bbm::kit::MtkMaps m_maps;
  u32 m_Codepart_num = 0;
  u32 m_FS_Start = 0;
  u32 m_region_num = 0;
  u32 m_logical_blk_num = 0;
  bbm::kit::PerSocket<std::vector<u32>> m_BadBlksInRegion;
  u8 m_fs_present = 0;

 private:
  bbm::kit::MtkFsArea Area() const { return {m_FS_Start, m_region_num, m_logical_blk_num}; }
  // The image blocks the host programs: below the gap before the FS area, and the FS area's
  // data and pattern blocks.
  bool Programmed(u32 logical) const;
  u32 GapStart() const;
  // The sockets failed since the bad-block scan: not failed again, nor clash-checked.
  u32 m_failed = 0;

  bbm::kit::NumberedNames m_start_names{"MTK Partition %d Start", 1, kParts};
  bbm::kit::NumberedNames m_size_names{"MTK Partition %d Size", 1, kParts};
  bbm::kit::NumberedNames m_code_names{"MTK Partition %d CodeFlag", 1, kParts};
  bbm::kit::NumberedNames m_mflag_names{"MTK Partition %d MFlag", 1, kParts};
};

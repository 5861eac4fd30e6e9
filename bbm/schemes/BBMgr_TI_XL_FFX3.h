// BBMgr_TI_XL_FFX3 ("TI X-Loader and FFX3.0"): two boot images, each skip-mapped into its own
// blocks with a padding behind it for bad blocks, then a Datalight FlashFX 3.0 file system from
// "TI Partition: FS Image Start Block" to the end of the device (the FlashFX layout of
// bbm/kit/flashfx.h: image block i at block i, bad blocks replaced from the top, two map copies
// whose header describes the file-system partition and whose entries count from its start).
//
//   image 1: "TI Parition: 1st Image Start Block" (0), "TI Partition: 1st Image Code Size
//            (blocks)" (52) blocks; padding 1 up to image 2 (deselected)
//   image 2: "TI Partition: 2nd Image Start Block" (53), "... 2nd Image Code Size (blocks)" (56);
//            padding 2 up to the file system (deselected)
//   file system: "TI Partition: FS Image Start Block" (165)
#pragma once

#include "bbm/kit/flashfx.h"
#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgr_TI_XL_FFX3 : public bbm::kit::FlashFxLayout<BBMgr_TI_XL_FFX3> {
 public:
  BBMgr_TI_XL_FFX3(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The partitions and their checks, the block maps, the paddings deselected, the map pages and
  // the file system's areas.
  u32 Initialize() override;
  // Below the file system the socket's block map; the map copies; else the FlashFX rule.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  // The base checks, the allowance and the two paddings per socket; when no socket failed, the
  // boot images' maps and BMPBufferGenerate().
  bool BadBlocksReadNotify() override;
  ~BBMgr_TI_XL_FFX3() override;
  // Per socket: the map copies from the top down, the replacements of bad file-system blocks,
  // the host checks, then both map pages. 1 when the host asked to stop.
  int BMPBufferGenerate() override;

  // The skip walks of the two boot images (and of the blocks before image 1) into every
  // socket's block map; padding blocks map to block 0.
  void MapBlocks();

  bbm::kit::PerSocket<bbm::kit::BlockMap> m_block_map_p;  // logical -> physical below the FS
  u32 m_img1_padding = 0;  // image-2 start - image-1 start - image-1 size
  u32 m_img2_padding = 0;  // FS start - image-2 start - image-2 size
  u32 m_img1_start = 0;
  u32 m_img2_start = 53;
  u32 m_fs_start = 165;
  u32 m_img1_blocks = 52;
  u32 m_img2_blocks = 56;
  const char* m_img1_start_name;
  const char* m_img2_start_name;
  const char* m_fs_start_name;
  const char* m_img1_blocks_name;
  const char* m_img2_blocks_name;
  u32 m_last_block;  // m_dev_blocks - 1
};

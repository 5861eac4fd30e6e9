// BBMgrFS ("File System style"): no skipping. Image block i goes to device block i in the user
// block area (UBA, from block 0); the top m_blk_bad_max blocks form the reserved block area
// (RBA). Each listed bad block gets a replacement from the good RBA blocks in ascending order,
// and the pairs (bad block, replacement) are written as a map into page 0 of block 0 from byte 8
// on, so the target's file system finds the replacements. Block 0 must be good.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgrFS : public BadBlockMgr {
 public:
  BBMgrFS(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // Checks the geometry and returns UserDataSizeCheck of the largest user image.
  u32 Initialize() override;
  // A listed block goes to its replacement; others to themselves below the RBA, else past it.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_img_blocks, m_dev_blocks - m_usRBABlkAmount)
  u32 NumBlocksReadGet() override;  // NumBlocksProgGet()
  // Page 0 of block 0 per socket: the image's first 8 bytes followed by the socket's map.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The image page without the map.
  int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;  // the base checks, then BMPBufferGenerate()
  ~BBMgrFS() override;

  // Assigns the replacements and builds each socket's map; true when the host asked to stop
  // after a socket failure.
  bool BMPBufferGenerate();

  u32 m_usRBAStartNo;    // first RBA block: m_dev_blocks - m_usRBABlkAmount
  u32 m_usRBABlkAmount;  // RBA blocks: m_blk_bad_max
  u32 m_bufBytes;        // one full page: m_dev_word_size x (m_page_size + m_spare_size)
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_mapPage;    // per socket: the map page
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_page0Copy;  // per socket: page 0 with the map
};

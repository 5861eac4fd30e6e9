// BBMgr_MODE5 ("Techsonic Mode5 style"): the twin of BBMgr_MODE4, with a 16-bit count field, a
// different block count and a host block selection of the table block at Initialize. The skip
// layout with the first good block of every device reserved for a bad-block table page listing
// that device's bad blocks; with a "device blocks offset" K > 0 no table is written and the image
// starts at good-block rank K + 1. With K = 0 and an image smaller than the space, the table
// block is the image's last block, so the table takes that block's place.
#pragma once

#include <memory>

#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_MODE5 : public BBMgr_Skip {
 public:
  BBMgr_MODE5(BBM_CTOR_PARAMS);

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  using BBMgr_Skip::BlockNumTranslate;
  u32 Initialize() override;
  // K = 0: logical N - 1 (the table) goes to the first good block, image block i to good-block
  // rank i + 1; K > 0: image block i to rank i + K + 1.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;  // image < available ? image : available + (K == 0)
  u32 NumBlocksReadGet() override;  // min(image, available)
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;  // the base checks, then the four table pages
  ~BBMgr_MODE5() override;

  static const char* m_spec_func_offset;  // "device blocks offset"

  // Per socket: the table page, m_dev_word_size x (m_page_size + m_spare_size) bytes.
  std::unique_ptr<u8[]> m_tablePage[MAX_SOCKET_NUM];
  u32 m_blocksOffset;  // K
};

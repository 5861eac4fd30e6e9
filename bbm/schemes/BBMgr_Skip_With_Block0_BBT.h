// BBMgr_Skip_With_Block0_BBT ("Skip With Block0 BBT", 307): image block 0 stays in block 0, the
// rest of the image skips bad blocks from block 5 on (blocks 1 to 4 carry no image data). Each
// socket's table of its bad blocks (one byte per block: 0xA5 bad, 0xFF good) goes into the user
// data of block 0's first pages, after the socket's bad-block count, and those pages get their
// sector parity recomputed: pages of M / 512 sectors, 12 metadata bytes, then per sector 512
// user bytes and 13 bytes of the 8-bit BCH code over GF(2^13) (sector 0's code covers the
// metadata too).
#pragma once

#include "bbm/ecc/bch_sector_lsb.h"
#include "bbm/kit/host_mem.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_With_Block0_BBT : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // Logical 0 on block 0, logical L > 0 on the (L)-th good block from block 5.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  ~BBMgr_Skip_With_Block0_BBT() override;
  // The skip walk from `start`; error 40 with this scheme's file past the device, except on a
  // socket failed for too few good blocks from block 5, which gets no block (0xFFFFFFFF).
  void BlockNumTranslate(u32 logical, u32* phys, u32 start) override;

  // Recomputes the parity of every sector of a page image.
  void GenECC4WholePage(u8* page);

  bbm::kit::HostArray<u8> m_bbt_map[kMaxSockets];
  bbm::kit::HostArray<u8> m_page_buf[kMaxSockets];
  u32 m_BBTPages = 0;
  u8 m_gen_ecc = 0;

 private:
  BchSectorLsb m_code{m_api_p};
  u32 m_short = 0;  // sockets whose image runs past the device (bit s = socket s)
};

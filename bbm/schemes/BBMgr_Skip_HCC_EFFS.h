// BBMgr_Skip_HCC_EFFS ("Skip HCC EFFS"): the plain skip layout, every page from the image
// except the last page of block 0, which on each socket is a table page of that socket's bad
// blocks (handed out per socket):
//
//   0     signature 42 23 1A BB          2048  FF FF FF FF (the mark bytes stay erased)
//   4     checksum of bytes 8..2047      2052  position code of bytes 0..2047
//   8     count (16 bits)                2056  signature 53 74 98 78
//   10    block numbers (16 bits each)   2060  FF to the end of the page
//
// Multi-byte values least significant byte first; the list holds at most 1019 blocks. The
// layout needs a page of at least 2060 bytes.
#pragma once

#include "bbm/kit/page_buffers.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_HCC_EFFS : public BBMgr_Skip {
 public:
  static constexpr u32 kPageBytesNeeded = 2060;
  static constexpr u32 kMaxEntries = 1019;

  BBMgr_Skip_HCC_EFFS(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The base's Initialize, the geometry check, the four table page buffers.
  u32 Initialize() override;
  // The table page for block 0's last page (per socket), else the image page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, then the four table pages (failed sockets included). A socket listing
  // more blocks than the page holds fails; one listing a block past 65535 fails with its page
  // left erased.
  bool BadBlocksReadNotify() override;
  ~BBMgr_Skip_HCC_EFFS() override;

  // The position code of `len` bytes into out[0..3].
  void CalculateECC_SpareArea(u8* out, const u8* data, u32 len);
  // One byte step of the checksum.
  u32 CRC32Helper(u32 crc, u8 byte);
  // The checksum of `len` bytes into out[0..3] (least significant first), returned too.
  u32 CalculateECC_Page63_CRC32(u8* out, const u8* data, u32 len);

  u32 m_tablePageSize;                // data and spare bytes of one page
  bbm::kit::PageBuffers m_tablePage;  // per socket

 private:
  // Builds socket s's table page; true when the host asked to stop.
  bool BuildTablePage(u32 s);
};

// BBMgrDatalight_v33 ("Datalight FlashFX Pro 3.3"): the image block for block at its own block
// numbers; the top m_blk_bad_max blocks (24/1024 of the device, or "BB: max allowed") are the
// reserved area and are not programmed from the image. A bad image block is replaced by the
// highest free block of the device (counting down, past the header blocks and the listed bad
// blocks). Each socket's block-map header ("dBBM5.00", CRC-32, one map entry per top block)
// replaces the first pages of image block m_img_blocks - 2, which goes to the second-highest
// good block; the highest good block is named in the header as the next header location.
//
// Header (little-endian fields, bytes not listed 0xFF; byte pairs exchanged on a 16-bit bus):
//   0 "dBBM5.00"   8 serial number   12 12   16 pages per block (16 bits)   18 page shift
//   19 0   20 m_ReservedAreaBlocks (16 bits)   22 0 (16 bits)   24 N - m_ReservedAreaBlocks
//   28 m_ReservedAreaBlocks   32 1   36 next header block (24 bits)   39 0   40 0
//   44 CRC-32 of the header with these four bytes 0
//   48 + 4i the entry of block N - 1 - i: bits 0-27 a block, bits 28-31 the kind (0: the
//          replacement of that bad block, or a bad reserved block itself; 1: a header block)
#pragma once

#include <string>

#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgrDatalight_v33 : public BadBlockMgr {
 public:
  BBMgrDatalight_v33(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The reserve from the device size or "BB: max allowed", the serial number, the base, the
  // header buffers, the warnings and the selection (the reserved image blocks out, the header
  // image block in).
  u32 Initialize() override;
  // The header image block to the socket's header block, a listed bad block to its
  // replacement, any other block to itself.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_img_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The image page; the first pages of the header image block carry the socket's header.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // Per socket the two header blocks and the replacements, then the headers. A socket without
  // room for a header block or a replacement is failed (operation 6); true when the host asked
  // to stop.
  bool BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgrDatalight_v33() override;
  // Builds the four headers; 0.
  virtual int BMPBufferGenerate();

  u32 m_BmpBufferSize = 0;  // header bytes: 48 + 4 x m_ReservedAreaBlocks
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_pBmpBuffer;   // the header (and a page of 0xFF)
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_pPageBuffer;  // a header page as handed out
  u32 m_ReservedAreaBlocks = 0;                                // map entries: m_blk_bad_max + 2
  u32 m_SerialNumber = 0;                                      // "Serial Number"
  u32 m_HeaderPhyBlock[MAX_SOCKET_NUM];                        // the block that receives the header
  u32 m_HeaderPhyBlockNext[MAX_SOCKET_NUM];  // the highest good block: the next header location

 protected:
  // Whether page `page` of block `blk` is a header page.
  bool IsHeaderPage(u32 blk, u32 page) const;

 private:
  // Socket s's header blocks and replacements; false when the socket was failed and the host
  // asked to stop.
  bool PlaceSocket(u32 s);
  // Logs `text` and fails socket s; true when the host asked to stop.
  bool FailSocket(u32 s, const std::string& text);
};

// BBMgr_SamMS ("Samsung Windows CE style"): every image block stays at its own device block and a
// bad block is replaced by a block of a reserve at the top of the device, counted downwards. The
// replacements go into a bad-block fix-up table that the table block (the topmost good block of
// each socket) holds behind a copy of the image's first page: the image starts with that header
// page and every other image page moves one page down (image page n + 1 is programmed as page n).
//
// Fix-up table, pages 1 onwards of the table block (16-bit fields little-endian, all 0xFF first):
//   byte 0                   the fix count
//   2 + 2 (l + floor((l + 1) / W) S)   block l's replacement, 0xFFFF when the block is good
//                            (W main words and S spare words per page: the positions follow
//                            the page layout of a 16-bit bus)
//   spare area of each full page: the header page's spare bytes, with make_ecc_512 of the 512
//                            bytes before it at its bytes 8-10.
// Logical block m_dev_blocks - m_blk_bad_max - 1 is the table block on every path (translation
// and page data), so the table lands in the table block of each socket even when the top block
// of a device is bad.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgr_SamMS : public BadBlockMgr {
 public:
  BBMgr_SamMS(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // Checks that the table fits the table block, obtains the buffers, reads image page 0 (the
  // header page) and its spare bytes, then the base's Initialize.
  u32 Initialize() override;
  // The table block for logical m_dev_blocks - m_blk_bad_max - 1; otherwise the socket's table
  // entry (the block itself when it is 0xFFFF).
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_img_blocks, m_dev_blocks - m_blk_bad_max)
  u32 NumBlocksReadGet() override;  // NumBlocksProgGet()
  // The table block: the header page, then the table pages (per socket); other blocks: the image
  // page one further on.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, then each socket's table block and fix-up table.
  bool BadBlocksReadNotify() override;
  ~BBMgr_SamMS() override;

  // Where block l's entry lies in a table buffer.
  u8* GetPointerToBlockInBBFI(u8* table, u32 l) const { return table + EntryOffset(l); }

  struct SmFix {
    u32 tableBlock = 0;
    u32 fixCount = 0;
    bbm::kit::HostArray<u8> table_p;  // m_table_bytes
  };
  SmFix m_smfix[MAX_SOCKET_NUM];
  bbm::kit::HostArray<u8> m_hdr_page_p;   // image page 0
  bbm::kit::HostArray<u8> m_next_page_p;  // the image page after the call's last block
  bbm::kit::HostArray<u8> m_hdr_spare_p;  // the spare bytes of image page 0
  u32 m_table_bytes = 0;                  // m_page_sz_bytes x (m_pages_per_block - 1)
  u32 m_spare_bytes;                      // m_spare_size x m_dev_word_size

 private:
  u64 EntryOffset(u32 l) const {
    return 2 + 2 * (u64{l} + u64{(l + u64{1}) / m_page_size} * m_spare_size);
  }
  // Byte offset in a table buffer where page j's spare area starts.
  u64 SpareOffset(u32 j) const { return 2 * (u64{j} * (m_page_size + m_spare_size) + m_page_size); }
  void CheckTableGeometry() const;
  // Error 32 "not intialized" until Initialize has obtained the buffers and read the header.
  void RequireReady() const;
  bool FailSocket(u32 s);
};

// The MLC blank-page rule: while the host programs, an image page whose bytes are all 0xFF is
// programmed on no socket, so that pages blank in the image stay erased on MLC devices. Verify
// and read are handed the image page unchanged; its 0xFF bytes match the erased page.
//
//   bbm::kit::BlankPageRule m_blank_page_p{m_page_sz_bytes};   // a member of the scheme
//   int X::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
//     BadBlockMgr::PageDataGet(blk, page, mode, data, info);
//     mode = common;
//     m_blank_page_p.Apply(m_api_p, blk, page, data);
//     return 0;
//   }
#pragma once

#include <vector>

#include "hostif/prog_api.h"

namespace bbm::kit {

class BlankPageRule {
 public:
  // A blank page of `pageBytes` bytes: every byte the algorithm programs into a page, spare
  // area included, so that a page is skipped only when all of it is blank.
  explicit BlankPageRule(u32 pageBytes) : blank_(pageBytes, 0xFF) {}

  // After the base PageDataGet has pointed data[0..3] at the image page (mode common): when the
  // running job is a program job (JobOpGet answers 3) and data[0] holds a blank page, nulls the
  // four pointers, prints "Page Skip on Blk = %d, Page = %d\n" on the debug console and returns
  // true.
  bool Apply(FlashProgAPI* api, u32 blk, u32 page, u8** data) const;

  u32 bytes() const { return static_cast<u32>(blank_.size()); }

 private:
  std::vector<u8> blank_;  // the bytes a blank page holds, compared as one buffer
};

}  // namespace bbm::kit

// The table-block layout of the Techsonic-style schemes: the skip translation of BBMgr_Skip with
// the first good block of every device holding a table page (written to every page of that
// block) and the image from good-block rank 1, or, with a block offset K > 0, no table and the
// image from good-block rank K + 1.
//
// TableBlockLayout holds the whole layout (the per-socket table pages, K and the operations
// that serve them), so the schemes keep only their differences:
//
//   class BBMgr_MODE4 : public bbm::kit::TableBlockLayout<BBMgr_MODE4, BBMgr_Skip> {
//    public:
//     using TableBlockLayout::TableBlockLayout;
//     BBM_SCHEME_MEMBERS;
//     static constexpr bbm::kit::ListTableFormat kFormat{"NAND128MMODE4", 1};
//     u32 NumBlocksProgGet() override;  // the scheme's own count
//     ~BBMgr_MODE4() override;
//   };
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "bbm/kit/list_table.h"
#include "bbm/kit/raise.h"

namespace bbm::kit {

using TablePages = std::unique_ptr<u8[]>[kMaxSockets];

// Blocks left for the image: m_dev_blocks - K - m_blk_bad_max (32-bit unsigned).
inline u32 TableLayoutAvailable(const BadBlockMgr& m, u32 k) {
  return m.m_dev_blocks - k - m.m_blk_bad_max;
}

// The good-block rank logical block `logical` goes to, with N blocks in all: the table block
// N - 1 (when K = 0) goes to rank 0, every other block to logical + K + 1.
inline u64 TableLayoutRank(u32 logical, u32 k, u32 n) {
  if (k == 0 && logical == n - 1) return 0;
  return u64{logical} + k + 1;
}

// Bytes of one table page buffer: m_dev_word_size x (m_page_size + m_spare_size).
inline u32 TablePageBytes(const BadBlockMgr& m) {
  return static_cast<u32>(m.m_dev_word_size) * (m.m_page_size + m.m_spare_size);
}

// Allocates every page that is still empty, filled with 0xFF.
void AllocTablePages(const BadBlockMgr& m, TablePages& pages);

// True when the table of `list` can be written as it is: its count + 1 fits the count field and
// every block fits the 16-bit entries.
bool ListTableFits(const ListTableFormat& f, const BadList& list);

// Fails every socket whose count of listed blocks + 1 does not fit the format's count field: its
// table would give a wrong count. Log "Too many bad blocks for the count of the bad block table
// on Skt%d", then SocketFail(6, 1 << s, 0, 1). A socket in the job listing a block past 65535
// (the entries are 16 bits) fails likewise (FailUnfitList). True when the host asked to stop.
bool FailUncountedSockets(const BadBlockMgr& m, const ListTableFormat& f);

// Builds each socket's table page from its list; the table takes m_page_size + m_spare_size
// bytes and the rest of a (16-bit bus) buffer is 0xFF. Sockets whose table does not fit its
// fields (ListTableFits) are passed over. Returns the first socket whose table does not fit the
// page (nothing is written for it or after it), or -1.
int BuildTablePages(const BadBlockMgr& m, TablePages& pages, const ListTableFormat& f);

// The error text for a table that does not fit its page on socket `socket`.
std::string TableOverflowText(int socket);

// With K = 0 and `blk` the table block N - 1: mode per_socket, data[s] = socket s's page, true.
// Otherwise false and nothing is touched.
bool TablePageData(TablePages& pages, u32 k, u32 n, u32 blk, BadBlockMgr::DATA_MODE_E& mode,
                   u8** data);

// The layout on a skip base (BBMgr_Skip: its three-argument BlockNumTranslate places a rank).
// Self supplies kSchemeFile, kFormat (the table page's signature and count field) and
// NumBlocksProgGet. The mixin adds no destructor line: the class chain stays Self on Base.
template <class Self, class Base>
class TableBlockLayout : public Base {
 public:
  using Base::Base;
  using Base::BlockNumTranslate;

  static constexpr const char* m_spec_func_offset = "device blocks offset";

  // BadBlockMgr::Initialize; allocates every table page that is still empty (pages are kept
  // across repeated calls); reads "device blocks offset" into K (0 when absent).
  u32 Initialize() override {
    BadBlockMgr::Initialize();
    AllocTablePages(*this, m_tablePage);
    if (!this->m_api_p->ParamValueGet(m_spec_func_offset, &m_blocksOffset)) m_blocksOffset = 0;
    return 0;
  }
  // K = 0: logical N - 1 (the table) goes to the first good block, image block i to good-block
  // rank i + 1; K > 0: image block i to rank i + K + 1. Error 40 for a rank beyond 32 bits.
  void BlockNumTranslate(u32 logical, u32* phys) override {
    const u64 rank = TableLayoutRank(logical, m_blocksOffset, this->NumBlocksProgGet());
    if (rank > 0xFFFFFFFFu) RaiseFor(*this, 40, __LINE__, Self::kSchemeFile);
    this->BlockNumTranslate(static_cast<u32>(rank), phys, 0);
  }
  // min(image, available).
  u32 NumBlocksReadGet() override { return std::min(this->m_img_blocks, Available()); }
  // Error 40 (no text) when N < blk or m_pages_per_block < page; the table page of each socket
  // (mode per_socket) for every page of the table block; the image page otherwise.
  int PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                  ImagePageInfo& info) override {
    const u32 n = this->NumBlocksProgGet();
    if (n < blk || this->m_pages_per_block < page) RaiseFor(*this, 40, __LINE__, Self::kSchemeFile);
    if (TablePageData(m_tablePage, m_blocksOffset, n, blk, mode, data)) return 0;
    return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  }
  // The base checks; when they pass, the sockets whose count does not fit the count field fail;
  // then the table pages (error 553 when one does not fit its page).
  bool BadBlocksReadNotify() override {
    if (BadBlockMgr::BadBlocksReadNotify()) return true;
    if (FailUncountedSockets(*this, Self::kFormat)) return true;
    const int s = BuildTablePages(*this, m_tablePage, Self::kFormat);
    if (s >= 0) RaiseFor(*this, 553, __LINE__, Self::kSchemeFile, TableOverflowText(s).c_str());
    return false;
  }

  // Blocks left for the image: m_dev_blocks - K - m_blk_bad_max (32-bit unsigned).
  u32 Available() const { return TableLayoutAvailable(*this, m_blocksOffset); }

  // Per socket: the table page, m_dev_word_size x (m_page_size + m_spare_size) bytes.
  TablePages m_tablePage;
  u32 m_blocksOffset = 0;  // K
};

}  // namespace bbm::kit

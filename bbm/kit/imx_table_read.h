// The table-page step of the i.MX DBBT schemes' search: the pages the scan read (big-endian bus
// words) into each socket's buffer in byte order, then one ImxTableSearch step.
#pragma once

#include <functional>

#include "bbm/kit/imx_boot.h"
#include "bbm/kit/page_buffers.h"

namespace bbm::kit {

// n bus words of a table page into bytes: width 8 (dst[i] = src[2i + 1], the low byte of each
// word) or 16 (2n bytes as they stand); width 0 is the bus width, n 0 a whole page. Another
// width raises 553 with `error`.
void ImxFlexmemcpy(BadBlockMgr& m, u8* dst, const u8* src, u32 n, u8 width, const char* error,
                   const char* file);

struct ImxTableRead {
  const ImxTexts& texts;
  u32 trace;
  ImxTableLayout layout;
  const char* flexmemcpyError;
  const char* file;
};

// BB_TableAnalyzeResult: the search lines of the trace level, then for index < 25 every active
// socket's page through ImxFlexmemcpy and the base's byte swap into pageData[s] and the
// search's step. False past the 25 pages, without pages or without buffers.
bool ImxReadTablePage(BadBlockMgr& m, ImxTableSearch& search, PageBuffers& pageData,
                      const ImxTableRead& how, int index, u16** pages);
// The same with a search of the scheme's own: `analyze` gets the pages in byte order (null for a
// socket not read).
bool ImxReadTablePage(
    BadBlockMgr& m, PageBuffers& pageData, const ImxTableRead& how, int index, u16** pages,
    const std::function<void(const std::array<const u8*, kMaxSockets>& bytes)>& analyze);

// The operations every i.MX DBBT scheme hands to its body: `Layout` (the mixin that derives
// from this one) holds the body as m_imx, with Initialize, BlockNumTranslate, PageDataGet,
// BadBlocksReadNotify and the table search's operations. Table style, 25 table pages, no
// pre-programmed block, the blank check disturbed by the boot pages.
template <class Layout, class Base>
class ImxBodyOps : public Base {
 public:
  using Base::Base;

  u32 Initialize() override {
    body().Initialize();
    return 0;
  }
  void BlockNumTranslate(u32 logBlock, u32* phys) override {
    body().BlockNumTranslate(logBlock, phys);
  }
  using Base::BlockNumTranslate;
  u32 NumBlocksReadGet() override { return this->NumBlocksProgGet(); }
  int PageDataGet(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                  ImagePageInfo& info) override {
    return body().PageDataGet(block, page, mode, data, info);
  }
  bool BadBlocksReadNotify() override { return body().BadBlocksReadNotify(); }
  u32 GetNumBlocksPreProg() override { return 0; }
  bool BBMDisturbBlankCheck() override { return true; }
  int BB_QueryStyle() override { return BadBlockMgr::BBMARK_TABLE; }
  bool BB_InitialHandleBBMark() override { return body().BB_InitialHandleBBMark(); }
  int BB_TableQueryPage(int index, int& block, int& page) override {
    return body().BB_TableQueryPage(index, block, page);
  }
  bool BB_TableAnalyzeResult(int index, u16** pages) override {
    return body().BB_TableAnalyzeResult(index, pages);
  }
  int BB_TableGetNumPages() override { return kImxTablePages; }
  bool BB_GetBadBlockInfo(u8* info) override { return body().BB_GetBadBlockInfo(info); }
  u32 BB_TableReach() override { return body().m_search.Reach(); }
  void ResetVariantBeforeBBScan() override {
    Base::ResetVariantBeforeBBScan();
    body().m_search.NewCycle();
  }

 private:
  auto& body() { return static_cast<Layout&>(*this).m_imx; }
};

}  // namespace bbm::kit

// What the UBI header-block schemes share around the image table (bbm/kit/ubi_image.h): one map
// per socket of m_img_blocks entries, translation as a bounded lookup, every logical image block
// walked (NumBlocksProgGet = m_img_blocks, the program flags choose), the maps rebuilt after the
// base checks of each scan, and one header page per UBI partition.
//
//   class BBMgr_X : public bbm::kit::UbiLayout<BBMgr_X, BBMgr_Qualcomm> {
//    public:
//     using UbiLayout::UbiLayout;
//     BBM_SCHEME_MEMBERS;
//     u32 Initialize() override { InitializeLayout({}); /* header pages */ return 0; }
//   };
//
// The mixin adds no destructor line: the class chain stays Self on Base.
#pragma once

#include <array>

#include "bbm/kit/map_lookup.h"
#include "bbm/kit/ubi_image.h"

namespace bbm::kit {

template <class Self, class Base>
class UbiLayout : public Base {
 public:
  using Base::Base;

  // phys[s] = m_dwBlockMap[s][logical]; 0xFFFFFFFF past the maps.
  void BlockNumTranslate(u32 logical, u32* phys) override {
    LookUpMaps(m_dwBlockMap, logical, phys);
  }
  using Base::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return this->m_img_blocks; }
  // The base checks; when they pass, Self::MapBlocks; the page rule's finding cleared. True
  // when either asked to stop.
  bool BadBlocksReadNotify() override {
    const bool failed = BadBlockMgr::BadBlocksReadNotify();
    const bool stop = !failed && static_cast<Self*>(this)->MapBlocks();
    m_ubi.ResetBlankCheck();
    return failed || stop;
  }
  // The image page, with the header-page rule of blank UBI image blocks and appended blank
  // blocks (UbiImageTable::ServeBlankUbi over the page's P bytes).
  int PageDataGet(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                  ImagePageInfo& info) override {
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    mode = BadBlockMgr::common;
    m_ubi.ServeBlankUbi(blk, page, mode, data, m_dwBlockMap, HeaderPages().data(),
                        this->m_page_sz_bytes);
    return 0;
  }

  PerSocket<BlockMap> m_dwBlockMap;
  std::array<HostArray<u8>, UbiImageTable::kMaxPartitions> m_ubi_hdr_page;
  UbiImageTable m_ubi;

  static constexpr const char* kShortText = "Not enough blocks in partition %d on SKT %d \n";

 protected:
  // BadBlockMgr::Initialize, the image table, the program flags and the maps (error 553 when
  // the host has no memory for them). Returns true when a blank range was cut at the image end.
  bool InitializeLayout(const UbiSelectRules& rules) {
    BadBlockMgr::Initialize();
    m_ubi.ResetBlankCheck();
    m_ubi.Read(*this, Self::kSchemeFile);
    const bool cut = m_ubi.SelectBlocks(*this, rules, Self::kSchemeFile);
    if (!AllocEmptyMaps(m_dwBlockMap, this->m_api_p, this->m_img_blocks))
      this->Raise(553, __LINE__, Self::kSchemeFile, "Allocation of the block maps failed.");
    return cut;
  }
  // The data and blank-block passes of the family.
  bool MapBlocks() { return m_ubi.MapBlocks(*this, m_dwBlockMap, kShortText, Self::kSchemeFile); }
  // Partition i's header page of `bytes` bytes, obtained (all 0xFF) when still empty; the bool
  // tells whether it was obtained now. Error 553 when the host has no memory.
  std::pair<u8*, bool> HeaderPage(u32 i, u32 bytes) {
    HostArray<u8>& p = m_ubi_hdr_page[i];
    if (!p.empty()) return {p.get(), false};
    if (!p.Alloc(this->m_api_p, bytes))
      this->Raise(553, __LINE__, Self::kSchemeFile, "Allocation of a UBI header page failed.");
    p.FillBytes(0xFF);
    return {p.get(), true};
  }
  // The header pages as the page rules take them (null where none).
  std::array<const u8*, UbiImageTable::kMaxPartitions> HeaderPages() const {
    std::array<const u8*, UbiImageTable::kMaxPartitions> h{};
    for (u32 i = 0; i < h.size(); ++i) h[i] = m_ubi_hdr_page[i].get();
    return h;
  }
};

}  // namespace bbm::kit

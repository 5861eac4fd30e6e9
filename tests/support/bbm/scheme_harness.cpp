#include "support/bbm/scheme_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "hw/lm_phapi.h"

namespace bbmtest {

void HarnessHost::BlockSelect(u32 kind, u32 block, u32 selected) {
  select_log.push_back(std::to_string(kind) + ":" + std::to_string(block) + ":" +
                       std::to_string(selected));
  SimHost::BlockSelect(kind, block, selected);
}

void HarnessHost::BlockSelectDone() {
  select_log.emplace_back("done");
  SimHost::BlockSelectDone();
}

SchemeHarness::SchemeHarness(const Geometry& g) : geo_(g) {
  board_.install();
  LM_Phapi::LMRegisterAPI(&host_);
  SetActiveSockets(0xF);
  // The image size the host reports (EnvStringGet(18)) is the full image's from the start.
  host_.set_image_size(u64{g.img_blocks} * g.pages_per_block * (g.bus_width / 8u) *
                       (g.main_words + g.spare_words));
}

std::vector<u8>& SchemeHarness::image() {
  if (!image_built_) {
    image_built_ = true;
    const u64 page_bytes = u64{geo_.bus_width / 8u} * (geo_.main_words + geo_.spare_words);
    std::vector<u8> img(
        static_cast<std::size_t>(u64{geo_.img_blocks} * geo_.pages_per_block * page_bytes));
    for (std::size_t i = 0; i < img.size(); ++i) img[i] = PatternByte(i);
    host_.set_image(std::move(img));
  }
  return host_.image();
}

SchemeHarness::~SchemeHarness() {
  Destroy();
  LM_Phapi::ResetModuleState();
}

BadBlockMgr::BB_SCHEME_PARAMS SchemeHarness::Params() {
  return BadBlockMgr::BB_SCHEME_PARAMS{geo_.dev_blocks,    geo_.img_blocks,   geo_.pages_per_block,
                                       geo_.max_bad,       geo_.main_words,   geo_.spare_words,
                                       &host_,             geo_.bus_width,    geo_.die_area_start,
                                       geo_.die_img_start, geo_.die_area_end, geo_.die_img_end,
                                       geo_.whole_max_size};
}

void SchemeHarness::SetActiveSockets(u32 mask) {
  theLM_Phapi.SetGangSktMode(static_cast<u16>(mask & 0xF));
}

BadBlockMgr& SchemeHarness::Construct(u32 id) {
  Destroy();
  host_.set_param(BadBlockMgr::m_spec_func_BB_type, id);
  BadBlockMgr::BB_SCHEME_PARAMS p = Params();
  scheme_ = BadBlockMgr::Construct(&p);
  return *scheme_;
}

BadBlockMgr& SchemeHarness::Create(u32 id) {
  Construct(id);
  scheme_->Initialize();
  scheme_->NewImageDataNotify();
  return *scheme_;
}

void SchemeHarness::Destroy() {
  if (!scheme_) return;
  scheme_->DeleteObj();
  scheme_ = nullptr;
}

void SchemeHarness::Report(const SocketLists& bad) {
  scheme_->ResetVariantBeforeBBScan();
  scheme_->NewDevicesNotify();
  std::map<u32, u16> masks;
  for (u32 s = 0; s < 4; ++s)
    for (u32 b : bad[s]) masks[b] = static_cast<u16>(masks[b] | (1u << s));
  for (const auto& [block, mask] : masks) scheme_->ReportBadBlock(mask, block);
}

bool SchemeHarness::Scan(const SocketLists& bad) {
  Report(bad);
  std::vector<u8> info(geo_.dev_blocks, 0);
  for (u32 s = 0; s < 4; ++s)
    for (u32 b : bad[s])
      if (b < info.size()) info[b] = static_cast<u8>(info[b] | (1u << s));
  scheme_->ReportBackBadBlock(info.data());
  scheme_->PostBadBlockInfo();
  return scheme_->BadBlocksReadNotify();
}

std::vector<u8> SchemeHarness::ImagePage(u32 blk, u32 page) {
  const u64 bytes = u64{geo_.bus_width / 8u} * (geo_.main_words + geo_.spare_words);
  const u64 off = (u64{blk} * geo_.pages_per_block + page) * bytes;
  return std::vector<u8>(image().begin() + static_cast<std::ptrdiff_t>(off),
                         image().begin() + static_cast<std::ptrdiff_t>(off + bytes));
}

ImagePageInfo SchemeHarness::Window() {
  ImagePageInfo info;
  info.data = image().data();
  info.dataEnd = image().empty() ? nullptr : image().data() + image().size() - 1;
  info.SetImageOffset(0);
  info.firstBlock = 0;
  info.blockCount = geo_.img_blocks;
  return info;
}

SocketLists SchemeHarness::Translation(std::optional<u32> blocks) {
  const u32 n = blocks ? *blocks : scheme_->NumBlocksProgGet();
  SocketLists out;
  for (u32 b = 0; b < n; ++b) {
    u32 phys[4] = {};
    scheme_->BlockNumTranslate(b, phys);
    for (u32 s = 0; s < 4; ++s) out[s].push_back(phys[s]);
  }
  return out;
}

std::array<DeviceImage, 4> SchemeHarness::Program(bool honour_selection) {
  std::array<DeviceImage, 4> dev;
  ImagePageInfo info = Window();
  const u32 n = scheme_->NumBlocksProgGet();
  const u32 word = geo_.bus_width / 8u;
  for (u32 b = 0; b < n; ++b) {
    if (honour_selection && !host_.BlockSelected(1, b)) continue;
    u32 phys[4] = {};
    scheme_->BlockNumTranslate(b, phys);
    for (u32 p = 0; p < geo_.pages_per_block; ++p) {
      BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::common;
      u8* data[4] = {};
      scheme_->PageDataGet(b, p, mode, data, info);
      const u32 bytes = scheme_->NumWordsProgPerPageGet(b, p) * word;
      for (u32 s = 0; s < 4; ++s) {
        const u8* d = mode == BadBlockMgr::common ? data[0] : data[s];
        if (d) dev[s][{phys[s], p}] = std::vector<u8>(d, d + bytes);
      }
    }
  }
  return dev;
}

host::HostError CatchHostError(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const host::HostError& e) {
    return e;
  }
  ADD_FAILURE() << "no host error was raised";
  return host::HostError(0, 0, "", "");
}

}  // namespace bbmtest

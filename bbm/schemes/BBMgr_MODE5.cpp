#include "bbm/schemes/BBMgr_MODE5.h"

#include <algorithm>

#include "bbm/kit/table_block.h"
#include "bbm/scheme_registration.h"
#include "hw/lm_phapi.h"

namespace {
constexpr const char* kFile = "..\\BBMgr_MODE5";
// Count field: count + 1 as 16 bits little-endian at bytes 16-17; the list from byte 20.
constexpr bbm::kit::ListTableFormat kFormat{"NAND002GMODE5", 2};
}  // namespace

const char* BBMgr_MODE5::m_spec_func_offset = "device blocks offset";

BBMgr_MODE5::BBMgr_MODE5(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS), m_blocksOffset(0) {}

BBMgr_MODE5::~BBMgr_MODE5() { LM_Phapi::fc_printf("BBMgr_MODE5: dtor\n"); }

u32 BBMgr_MODE5::Initialize() {
  BadBlockMgr::Initialize();
  bbm::kit::AllocTablePages(*this, m_tablePage);
  if (!m_api_p->ParamValueGet(m_spec_func_offset, &m_blocksOffset)) m_blocksOffset = 0;
  const u32 table = NumBlocksProgGet() - 1;
  m_api_p->BlockSelect(1, table, 1);
  m_api_p->BlockSelect(0, table, 1);
  m_api_p->BlockSelectDone();
  return 0;
}

void BBMgr_MODE5::BlockNumTranslate(u32 logical, u32* phys) {
  const u64 rank = bbm::kit::TableLayoutRank(logical, m_blocksOffset, NumBlocksProgGet());
  if (rank > 0xFFFFFFFFu) Raise(40, __LINE__, kFile);
  BlockNumTranslate(static_cast<u32>(rank), phys, 0);
}

u32 BBMgr_MODE5::NumBlocksProgGet() {
  const u32 available = bbm::kit::TableLayoutAvailable(*this, m_blocksOffset);
  if (m_img_blocks < available) return m_img_blocks;
  return available + (m_blocksOffset == 0 ? 1 : 0);
}

u32 BBMgr_MODE5::NumBlocksReadGet() {
  return std::min(m_img_blocks, bbm::kit::TableLayoutAvailable(*this, m_blocksOffset));
}

int BBMgr_MODE5::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  const u32 n = NumBlocksProgGet();
  if (n < blk || m_pages_per_block < page) Raise(40, __LINE__, kFile);
  if (bbm::kit::TablePageData(m_tablePage, m_blocksOffset, n, blk, mode, data)) return 0;
  return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
}

bool BBMgr_MODE5::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  const int s = bbm::kit::BuildTablePages(*this, m_tablePage, kFormat);
  if (s >= 0) Raise(553, __LINE__, kFile, bbm::kit::TableOverflowText(s).c_str());
  return false;
}

BBM_REGISTER_SCHEME(BBMgr_MODE5, "Techsonic Mode5 style", 72, "BBMgr_MODE5");

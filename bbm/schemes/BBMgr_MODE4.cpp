#include "bbm/schemes/BBMgr_MODE4.h"

#include <algorithm>

#include "bbm/kit/table_block.h"
#include "bbm/scheme_registration.h"
#include "hw/lm_phapi.h"

namespace {
constexpr const char* kFile = "..\\BBMgr_MODE4";
// Count field: the low 8 bits of count + 1 at byte 16; the list from byte 19.
constexpr bbm::kit::ListTableFormat kFormat{"NAND128MMODE4", 1};
}  // namespace

const char* BBMgr_MODE4::m_spec_func_offset = "device blocks offset";

BBMgr_MODE4::BBMgr_MODE4(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS), m_blocksOffset(0) {}

BBMgr_MODE4::~BBMgr_MODE4() { LM_Phapi::fc_printf("BBMgr_MODE4: dtor\n"); }

u32 BBMgr_MODE4::Initialize() {
  BadBlockMgr::Initialize();
  bbm::kit::AllocTablePages(*this, m_tablePage);
  if (!m_api_p->ParamValueGet(m_spec_func_offset, &m_blocksOffset)) m_blocksOffset = 0;
  return 0;
}

void BBMgr_MODE4::BlockNumTranslate(u32 logical, u32* phys) {
  const u64 rank = bbm::kit::TableLayoutRank(logical, m_blocksOffset, NumBlocksProgGet());
  if (rank > 0xFFFFFFFFu) Raise(40, __LINE__, kFile);
  BlockNumTranslate(static_cast<u32>(rank), phys, 0);
}

u32 BBMgr_MODE4::NumBlocksProgGet() {
  return std::min(m_img_blocks, bbm::kit::TableLayoutAvailable(*this, m_blocksOffset)) +
         (m_blocksOffset == 0 ? 1 : 0);
}

u32 BBMgr_MODE4::NumBlocksReadGet() {
  return std::min(m_img_blocks, bbm::kit::TableLayoutAvailable(*this, m_blocksOffset));
}

int BBMgr_MODE4::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  const u32 n = NumBlocksProgGet();
  if (n < blk || m_pages_per_block < page) Raise(40, __LINE__, kFile);
  if (bbm::kit::TablePageData(m_tablePage, m_blocksOffset, n, blk, mode, data)) return 0;
  return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
}

bool BBMgr_MODE4::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  const int s = bbm::kit::BuildTablePages(*this, m_tablePage, kFormat);
  if (s >= 0) Raise(553, __LINE__, kFile, bbm::kit::TableOverflowText(s).c_str());
  return false;
}

BBM_REGISTER_SCHEME(BBMgr_MODE4, "Techsonic Mode4 style", 53, "BBMgr_MODE4");

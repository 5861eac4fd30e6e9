#include "bbm/schemes/BBMgr_Skip_SNS.h"

#include <algorithm>
#include <cstring>

#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr u32 kSpareCovered = 9;  // spare bytes of a chunk under its code
constexpr u32 kOff = 0xFFFFFFFFu;

}  // namespace

BBMgr_Skip_SNS::~BBMgr_Skip_SNS() {
  LM_Phapi::fc_printf("BBMgr_Skip: dtor\n");
  m_work_page.reset();
  m_blank_page.reset();
}

bool BBMgr_Skip_SNS::SnUpdate::Contains(u32 block, u32 page) const {
  if (StartBlock == kOff || block < StartBlock || block > EndBlock) return false;
  if (StartBlock == EndBlock) return page >= StartPage && page <= EndPage;
  if (block == StartBlock) return page >= StartPage;
  if (block == EndBlock) return page <= EndPage;
  return true;
}

u32 BBMgr_Skip_SNS::Initialize() {
  BadBlockMgr::Initialize();
  const u64 w = m_page_size;
  const u64 wp = w * m_pages_per_block;
  bool any = false;
  for (u32 i = 0; i < kAreas; ++i) {
    const std::string start = hostif::Format("SNS Partition %d Start", static_cast<int>(i + 1));
    const std::string size = hostif::Format("SNS Partition %d Size", static_cast<int>(i + 1));
    SFValueGetPrivate(start.c_str(), &m_sn_start[i], __LINE__, kSchemeFile);
    SFValueGetPrivate(size.c_str(), &m_sn_size[i], __LINE__, kSchemeFile);
    SnUpdate& u = SnUpdateinfo[i];
    u = SnUpdate{};
    const u64 s = m_sn_start[i];
    const u64 z = m_sn_size[i];
    if (s != kOff && wp != 0) {
      // An area of more than one page's main area would leave pages without their code.
      if (z > w)
        Raise(553, __LINE__, kSchemeFile,
              hostif::Format("%s = %u exceeds the %u main-area words of a page", size.c_str(),
                             m_sn_size[i], m_page_size)
                  .c_str());
      u64 startBlock = s / wp;
      u64 startPage = (s - startBlock * wp) / w;
      u64 endBlock = startBlock + z / wp;
      u64 endPage = startPage + (z % wp) / w;
      while (endPage >= m_pages_per_block) endPage -= m_pages_per_block, ++endBlock;
      // The page of the area's last word may lie past that end (an area that starts inside a
      // page and runs into the next): the area ends there instead.
      const u64 last = s + std::max<u64>(z, 1) - 1;
      const u64 lastBlock = last / wp;
      const u64 lastPage = (last % wp) / w;
      if (lastBlock > endBlock || (lastBlock == endBlock && lastPage > endPage))
        endBlock = lastBlock, endPage = lastPage;
      u.StartBlock = static_cast<u32>(startBlock);
      u.StartPage = static_cast<u32>(startPage);
      u.EndBlock = static_cast<u32>(endBlock);
      u.EndPage = static_cast<u32>(endPage);
      any = true;
    }
    LM_Phapi::fc_printf("SnUpdateinfo[%d].StartBlock = %X\n", static_cast<int>(i), u.StartBlock);
    LM_Phapi::fc_printf("SnUpdateinfo[%d].EndBlock = %X\n", static_cast<int>(i), u.EndBlock);
    LM_Phapi::fc_printf("SnUpdateinfo[%d].StartPage = %X\n", static_cast<int>(i), u.StartPage);
    LM_Phapi::fc_printf("SnUpdateinfo[%d].EndPage = %X\n", static_cast<int>(i), u.EndPage);
  }
  for (const SnUpdate& u : SnUpdateinfo) {
    if (u.StartBlock == kOff) continue;
    for (u64 b = u.StartBlock; b <= u.EndBlock; ++b)
      LM_Phapi::fc_printf("PROGRAM_SECTOR_OP = %x\n", static_cast<u32>(b));
  }
  m_api_p->BlockSelectDone();

  // Each 1024 main bytes need a whole 1056-byte chunk of the page.
  const u64 chunks = (u64{m_mainarea_sz_bytes} + kSector - 1) / kSector;
  if (any && chunks * kChunk > m_page_bytes)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  const u32 pageBytes = m_page_bytes;
  if ((m_work_page.empty() && !m_work_page.Alloc(m_api_p, pageBytes)) ||
      (m_blank_page.empty() && !m_blank_page.Alloc(m_api_p, pageBytes)))
    Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
  m_work_page.FillBytes(0xFF);
  m_blank_page.FillBytes(0xFF);
  if (!m_code.ready() && !m_code.Init(14, 12, 0x4443))
    Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
  return 0;
}

void BBMgr_Skip_SNS::SetSpareAreaValues(u8* page) const {
  const u32 chunks = (m_mainarea_sz_bytes + kSector - 1) / kSector;
  for (u32 c = 0; c < chunks; ++c) {
    u8* chunk = page + kChunk * c;
    std::memset(chunk + kSector, 0xFF, kChunk - kSector);
    m_code(chunk, kSector + kSpareCovered, chunk + kSector + kSpareCovered);
  }
}

int BBMgr_Skip_SNS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                ImagePageInfo& info) {
  mode = common;
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const SnUpdate* area = nullptr;
  for (const SnUpdate& u : SnUpdateinfo) {
    if (u.Contains(blk, page)) {
      area = &u;
      break;
    }
  }
  if (!area || !data[0]) return 0;
  const u32 bytes = m_work_page.size();
  if (std::memcmp(data[0], m_blank_page.get(), bytes) == 0) {
    if (area->StartBlock == area->EndBlock)
      LM_Phapi::fc_printf("SN Data is blank : block = %d, page = %d\n", blk, page);
    return 0;
  }
  LM_Phapi::fc_printf("update ECC : block = %d, page = %d\n", blk, page);
  std::memcpy(m_work_page.get(), data[0], bytes);
  SetSpareAreaValues(m_work_page.get());
  data[0] = m_work_page.get();
  return 0;
}

BBM_SCHEME(BBMgr_Skip_SNS, "Skip SNS", 269, "BBMgr_Skip_SNS");

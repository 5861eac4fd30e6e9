#include "bbm/BadBlockMgr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/list_checks.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

const char* BadBlockMgr::m_spec_func_RBA_start = "RBA area: Start block";
const char* BadBlockMgr::m_spec_func_RBA_size = "RBA area: Number of blocks";
const char* BadBlockMgr::m_spec_func_UBA_start = "UBA area: Start block";
const char* BadBlockMgr::m_spec_func_BB_type = "Bad block handling type";
const char* BadBlockMgr::m_spec_func_spare_area_type = "Spare area";
const char* BadBlockMgr::m_spec_func_needed_good_blk_start =
    "Required good block area: Start block";
const char* BadBlockMgr::m_spec_func_needed_good_blk_size =
    "Required good block area: Number of blocks";

namespace {

const char* SpareAreaSettingName(u32 v) {
  switch (v) {
    case 0:
      return "unused";
    case 1:
      return "enabled";
    case 2:
      return "ecc";
    case 3:
      return "ecc linux";
    case 4:
      return "update ecc field";
    case 5:
      return "ecc imx31";
    default:
      return "unkonw option";
  }
}

// printf's %d of a 32-bit word, as the log texts show numbers.
int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

}  // namespace

// ---- construction and memory ----------------------------------------------------------------

BadBlockMgr::BadBlockMgr(BBM_CTOR_PARAMS)
    : m_dev_blocks(numDevBlocks),
      m_img_blocks(numImgBlocks),
      m_die_area_start(dieAreaStart),
      m_die_img_start(dieImgStart),
      m_whole_max_size(wholeMaxSize),
      m_die_area_end(dieAreaEnd),
      m_die_img_end(dieImgEnd),
      m_pages_per_block(pagesPerBlock),
      m_page_size(mainWords),
      m_page_size_copy(mainWords),
      m_spare_size(spareWords),
      m_total_page_size(mainWords + spareWords),
      m_mainarea_sz_bytes(mainWords * busWidth / 8),
      m_spare_sz_bytes(spareWords * busWidth / 8),
      m_page_bytes((busWidth / 8) * (mainWords + spareWords)),
      m_page_sz_bytes((busWidth / 8) * (mainWords + spareWords)),
      m_dev_word_size(busWidth / 8),
      m_bus_width(busWidth),
      m_prog_spare(0),
      m_blk_bad_max(maxBadBlocks),
      m_needed_good_start(0),
      m_needed_good_size(0),
      m_initialized(false),
      m_api_p(progApi),
      m_bb_table_p{},
      m_bb_list_p(nullptr),
      m_bb_count{},
      m_bb_found{},
      m_bb_mark_offset(bbMarkOffset),
      m_post_count(0) {}

BadBlockMgr::~BadBlockMgr() {
  LM_Phapi::fc_printf("BadBlockMgr: dtor\n");
  FreeLists();
}

void* BadBlockMgr::operator new(std::size_t size, ALIGNED_BUF_E) {
  if (size > 0xFFFFFFFFu) throw std::bad_alloc();
  void* p = LM_Phapi::AlignedBufGet(static_cast<u32>(size));
  // The pool raises its own error toward the host; without a host it can only refuse.
  if (!p) throw std::bad_alloc();
  return p;
}

void BadBlockMgr::operator delete(void* p, ALIGNED_BUF_E) { LM_Phapi::AlignedBufFree(p); }

void BadBlockMgr::operator delete(void* p) { LM_Phapi::AlignedBufFree(p); }

void BadBlockMgr::DeleteObj() {
  this->~BadBlockMgr();
  LM_Phapi::AlignedBufFree(this);
}

void BadBlockMgr::FreeLists() {
  for (auto& t : m_bb_table_p) {
    delete[] t;
    t = nullptr;
  }
  delete[] m_bb_list_p;
  m_bb_list_p = nullptr;
  m_bb_table_entries = 0;
}

void BadBlockMgr::Raise(u32 error, u32 line, const char* file, const char* text) const {
  if (m_api_p) m_api_p->ErrorRaise(error, line, file, text);
  ExcErrorMsg(error, line, file, text);
}

u32 BadBlockMgr::ActiveSockets() { return ::ActiveDUTMaskGet() & 0xFFu; }

// ---- initialisation and the bad-block lists -------------------------------------------------

u32 BadBlockMgr::Initialize() {
  u32 start = 0;
  u32 size = 0;
  if (!m_api_p->ParamValueGet(m_spec_func_needed_good_blk_start, &start)) start = 0;
  if (!m_api_p->ParamValueGet(m_spec_func_needed_good_blk_size, &size)) size = 0;
  m_needed_good_start = start;
  m_needed_good_size = size;
  if (u64{m_dev_blocks} < u64{start} + size)
    Raise(553, __LINE__, kBadBlockMgrFile, "NeededGoodBlock area exceeds device size.");

  m_prog_spare = 1;

  u32 spare = 0;
  if (m_api_p->ParamValueGet(m_spec_func_spare_area_type, &spare)) {
    const std::string line = std::string("Spare Area settings = ") + SpareAreaSettingName(spare);
    m_api_p->LogWrite(line.c_str());
    LM_Phapi::fc_printf(
        "Please note spare area will normally programmed even set as DISABLED unless BBM has "
        "other handling\n");
  }
  LM_Phapi::fc_printf("BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n");

  // Each list holds m_blk_bad_max + 1 entries. No socket can list more blocks than the device
  // has, so an allowance beyond the device does not make the lists larger than that.
  FreeLists();
  const u64 entries = std::min<u64>(u64{m_blk_bad_max}, m_dev_blocks) + 1;
  for (auto& t : m_bb_table_p) {
    t = new (std::nothrow) BadBlkTable[entries]();
    if (!t) {
      FreeLists();
      Raise(31, __LINE__, kBadBlockMgrFile, "unable to alloc bad block lists");
    }
  }
  m_bb_list_p = new (std::nothrow) u32[entries]();
  if (!m_bb_list_p) {
    FreeLists();
    Raise(31, __LINE__, kBadBlockMgrFile, "unable to alloc bad block lists");
  }
  m_bb_table_entries = static_cast<u32>(entries);
  // Fresh lists hold nothing, so neither do their counts (a repeated Initialize included).
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_bb_count[s] = m_bb_found[s] = 0;
  m_post_count = 0;
  m_initialized = true;

  if (!LM_Phapi::m_initialized) theLM_Phapi.Initialize();
  LM_Phapi::RegisterAPI(this);
  return 0;
}

void BadBlockMgr::NewDevicesNotify() {
  if (!m_initialized) Raise(32, __LINE__, kBadBlockMgrFile, "not intialized");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::fill_n(m_bb_table_p[s], m_bb_table_entries, BadBlkTable{0, 0});
    m_bb_count[s] = 0;
    m_bb_found[s] = 0;
  }
}

int BadBlockMgr::ReportBadBlock(u16 socketMask, u32 blk) {
  if (!m_initialized) Raise(32, __LINE__, kBadBlockMgrFile, "not intialized");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(socketMask & (1u << s))) continue;
    if (m_bb_count[s] <= m_blk_bad_max && m_bb_count[s] < m_bb_table_entries) {
      m_bb_table_p[s][m_bb_count[s]] = BadBlkTable{blk, 0};
      ++m_bb_count[s];
    }
    ++m_bb_found[s];
  }
  return 0;
}

void BadBlockMgr::PostBadBlockInfo() {
  ++m_post_count;
  constexpr std::size_t kMaxLine = 85;
  const u32 active = ActiveSockets();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::string line = hostif::Format("Skt%d bad blocks= ", AsInt(bbm::kit::SktNumber(s)));
    if (active & (1u << s)) {
      line += hostif::Format("<%2d>", AsInt(m_bb_found[s]));
      if (m_bb_count[s] < m_bb_found[s])
        line += hostif::Format(" found(only %2d listed)", AsInt(m_bb_count[s]));
    } else {
      line += "<disabled> ";
    }
    for (const auto& e : bbm::kit::BadList::Of(*this, s)) {
      const std::string item = hostif::Format(" %d,", AsInt(e.blockNum));
      if (line.size() + item.size() > kMaxLine) {
        m_api_p->LogWrite(line.c_str());
        line.clear();
      }
      line += item;
    }
    m_api_p->LogWrite(line.c_str());
  }
}

bool BadBlockMgr::BadBlocksReadNotify() {
  return bbm::kit::CheckBadBlockLists(*this, bbm::kit::Block0::kFails);
}

u32 BadBlockMgr::GetBadBlockTable(u32 socket, u32** list) {
  if (!list) Raise(32, __LINE__, kBadBlockMgrFile, "assert failed: pBBTable != NULL");
  if (socket >= MAX_SOCKET_NUM)
    Raise(32, __LINE__, kBadBlockMgrFile, "assert failed: nDUT < MAX_SOCKET_NUM");
  if (!m_initialized) Raise(32, __LINE__, kBadBlockMgrFile, "not intialized");
  std::fill_n(m_bb_list_p, m_bb_table_entries, 0u);
  const u32 n = m_bb_count[socket];
  for (u32 i = 0; i < n; ++i) m_bb_list_p[i] = m_bb_table_p[socket][i].blockNum;
  *list = m_bb_list_p;
  return n;
}

// ---- page data ------------------------------------------------------------------------------

int BadBlockMgr::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  mode = common;
  const u64 offset = (u64{blk} * m_pages_per_block + page) * m_page_sz_bytes;
  const u64 image_bytes = u64{m_img_blocks} * m_pages_per_block * m_page_sz_bytes;
  if (offset >= image_bytes || (blk > NumBlocksProgGet() && blk > NumBlocksReadGet()) ||
      page > m_pages_per_block)
    Raise(40, __LINE__, kBadBlockMgrFile);

  // The page must lie wholly inside the window: at or after its first byte and ending at or
  // before its last valid byte.
  const u64 window_offset = info.ImageOffset();
  if (!info.data || !info.dataEnd || info.dataEnd < info.data || offset < window_offset)
    Raise(40, __LINE__, kBadBlockMgrFile);
  const u64 rel = offset - window_offset;
  const u64 window_last = static_cast<u64>(info.dataEnd - info.data);
  if (m_page_sz_bytes == 0 || rel > window_last || m_page_sz_bytes - 1 > window_last - rel)
    Raise(40, __LINE__, kBadBlockMgrFile);

  u8* p = info.data + rel;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = p;
  return 0;
}

int BadBlockMgr::PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) {
  DATA_MODE_E mode = common;
  u8* d[MAX_SOCKET_NUM] = {};
  BadBlockMgr::PageDataGet(blk, page, mode, d, info);
  data = d[0];
  return 0;
}

// ---- translation ----------------------------------------------------------------------------

void BadBlockMgr::BlockNumTranslate_Skip(u32 blk, u32* phys, u32 from) {
  const u32 past_end = bbm::kit::SkipTranslate(*this, blk, phys, from);
  if (past_end && (past_end & ActiveSockets())) Raise(40, __LINE__, kBadBlockMgrFile);
}

// ---- size check and parameters --------------------------------------------------------------

u32 BadBlockMgr::UserDataSizeCheck(u64 limit) {
  const char* env = m_api_p->EnvStringGet(18);
  const u64 image = env ? std::strtoull(env, nullptr, 10) : 0;
  const char* what = nullptr;
  u64 provided = 0;
  u64 max = 0;
  if (m_whole_max_size == 0) {
    if (image > limit) {
      what = "User data image size exceeds maximum available size";
      provided = image;
      max = limit;
    }
  } else if (image > m_whole_max_size) {
    what = "Whole user data image size exceeds whole maximum available size on the devic";
    provided = image;
    max = m_whole_max_size;
  } else {
    const u32 die_image = m_die_img_end - m_die_img_start;
    const u32 die_area = m_die_area_end - m_die_area_start;
    if (die_image > die_area) {
      what = "User data image size for the Die exceeds maximum available size on the Die";
      provided = die_image;
      max = die_area;
    } else if (die_area > limit) {
      what =
          "User data image size exceeds maximum available size on the Die for the requirement "
          "of the BadBlockScheme";
      provided = die_area;
      max = limit;
    }
  }
  if (what) {
    const std::string text =
        hostif::Format("%s (%d bytes provided, %d bytes max)", what, AsInt(provided), AsInt(max));
    Raise(41, __LINE__, kBadBlockMgrFile, text.c_str());
  }
  return static_cast<u32>(image);
}

bool BadBlockMgr::SFValueGetPrivate(const char* name, u32* value, u16 line, const char* file) {
  if (!m_api_p->ParamValueGet(name, value)) {
    const std::string text = hostif::Format("Missing parameter: %s", name ? name : "");
    Raise(553, line, file, text.c_str());
  }
  return true;
}

// ---- byte helpers ---------------------------------------------------------------------------

void BadBlockMgr::BBMgr_SwapEndian(u8* src, u32 len, u8* dst, u8 width) {
  if (!dst) dst = src;
  if (!src) Raise(553, __LINE__, kBadBlockMgrFile, "wrong parameters 1\n");
  if (width == 0) width = static_cast<u8>(m_dev_word_size * 8);
  if (len == 0) len = m_page_sz_bytes;
  switch (width) {
    case 8:
      if (src != dst) std::memmove(dst, src, len);
      return;
    case 16:
    case 32: {
      const u32 group = width / 8;
      if (len % group) Raise(553, __LINE__, kBadBlockMgrFile, "wrong parameters A\n");
      // Group by group through a small copy, so overlapping or equal buffers work.
      for (u32 i = 0; i < len; i += group) {
        u8 g[4];
        std::memcpy(g, src + i, group);
        for (u32 j = 0; j < group; ++j) dst[i + j] = g[group - 1 - j];
      }
      return;
    }
    default:
      Raise(553, __LINE__, kBadBlockMgrFile, "wrong parameters 2\n");
  }
}

void BadBlockMgr::BBTable_Flexmemcpy(u8* dst, u8* src, u32 n, u8 width) {
  if (width == 0) width = static_cast<u8>(m_dev_word_size * 8);
  if (n == 0) n = m_page_size + m_spare_size;
  if (!dst || !src || (width != 8 && width != 16))
    Raise(553, __LINE__, kBadBlockMgrFile, "BBTable_Flexmemcpy Error\n");
  if (width == 16) {
    std::memmove(dst, src, u64{n} * 2);
  } else {
    for (u32 i = 0; i < n; ++i) dst[i] = src[2 * u64{i} + 1];
  }
}

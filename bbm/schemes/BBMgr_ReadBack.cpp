#include "bbm/schemes/BBMgr_ReadBack.h"

#include <algorithm>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr const char* kBang = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";

}  // namespace

BBM_SCHEME_DTOR(BBMgr_ReadBack)

u32 BBMgr_ReadBack::Initialize() {
  FlashProgAPI* api = m_api_p;
  auto log = [api](const std::string& text) { api->LogWrite(text.c_str()); };
  log("BBMgr_ReadBack::Initialize()\n");
  log(std::string("\n") + kBang + "\n");
  log("This BBM can only be used for 'Load Master' or 'Read Job'\n");
  log("If you machine get dead while read or verify, Please ask Quillmark Algo Engineer\n");
  log("wether the algo had handled the NULL return of data_p of PageDataGet() and "
      "PageDataGetRead() properly\n");
  log("\nAnd, it's prefered to close the 'partial download' feature\n");
  log(std::string(kBang) + "\n\n");
  BadBlockMgr::Initialize();

  m_read_bad = false;
  m_move_blocks = false;
  m_read_start = 0;
  m_read_count = std::min(m_dev_blocks, m_img_blocks);
  m_default_mark = true;

  u32 v = 0;
  if (api->ParamValueGet("BBM RB: Read Bad Blocks", &v)) m_read_bad = v != 0;
  if (api->ParamValueGet("BBM RB: Move Read Blocks", &v)) m_move_blocks = v != 0;
  if (api->ParamValueGet("BBM RB: Read Chip Blocks From", &v)) {
    const u32 limit = m_move_blocks ? m_dev_blocks : m_read_count;
    m_read_start = v < limit ? v : 0;
  }
  // The window is compared in 64 bits: a count near 2^32 must not wrap past the checks.
  if (api->ParamValueGet("BBM RB: Total Read Blocks", &v)) {
    if (m_move_blocks) {
      m_read_count = v != 0 && v <= m_img_blocks && u64{v} + m_read_start <= m_dev_blocks
                         ? v
                         : m_dev_blocks - m_read_start;
      m_read_count = std::min(m_read_count, m_img_blocks);
    } else {
      m_read_count =
          v != 0 && u64{v} + m_read_start <= m_read_count ? v : m_read_count - m_read_start;
    }
  }
  // A moved window from a start near the device's end, with no count given, would keep the
  // default count and read chip blocks past the device: it ends at the last block.
  if (m_move_blocks) m_read_count = std::min(m_read_count, m_dev_blocks - m_read_start);
  if (api->ParamValueGet("BBM RB: BB Mark Style", &v)) {
    m_default_mark = v == 0;
    if (v != 0) {
      const u32 style = v;
      u32 loc = 0;
      if (!api->ParamValueGet("BBM RB: BB Mark Location", &loc))
        Raise(553, __LINE__, kSchemeFile, "'BBM RB: BB Mark Location' missed");
      if (loc >= m_spare_size)
        Raise(553, __LINE__, kSchemeFile, "'BBM RB: BB Mark Location' has bad value");
      // m_spare_size x 2 + 20 bytes: codes 0 .. loc - 1 skip, loc is the style, loc + 1 to
      // m_spare_size end the list.
      if (!m_special_mark_p.Alloc(api, m_spare_size + 10))
        Raise(553, __LINE__, kSchemeFile, "Allocation of the special bad block mark failed.");
      m_special_mark_p.Set(loc, static_cast<u16>(style));
      for (u32 i = loc + 1; i <= m_spare_size; ++i) m_special_mark_p.End(i);
      log(hostif::Format("BB mark located at #%dth of spare area, style is 0x%X\n",
                         static_cast<int>(loc), style));
    }
  }

  log("\nAccording the default settings and/or the special feature settings, \n");
  log("This BBM will work as below information: \n");
  if (m_read_bad) {
    log("As enabled to read the bad block, Please pay attention to the below settings:\n");
    log("___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware "
        "ECC';\n");
    log("___2nd, Verify may have errors because of the error-bits;\n\n");
  }
  const int first = static_cast<int>(m_read_start);
  const int last = static_cast<int>(m_read_start + m_read_count - 1);
  log(
      hostif::Format("Only blocks #%dth ~ #%dth of the chip will be read and other location of "
                     "the image file is meaningless\n",
                     first, last));
  if (m_move_blocks)
    log(
        hostif::Format("#%dth ~ #%dth blocks of the chip will located from 0th ~ #%dth blocks "
                       "of the image file.\n",
                       first, last, static_cast<int>(m_read_count - 1)));
  else
    log(
        hostif::Format("#%dth ~ #%dth blocks of the chip will located at the same location of "
                       "the image file.\n",
                       first, last));
  log("\nPlease Note that this BBM may automatically adjust some parameters if you settings had "
      "been over range!\n");
  return 0;
}

void BBMgr_ReadBack::BlockNumTranslate(u32 blk, u32* phys) {
  const u32 chip = ChipBlock(blk);
  for (u32 s = 0; s < kMaxSockets; ++s) phys[s] = chip;
  if (m_read_bad) return;
  for (u32 j = 0; j < kMaxSockets; ++j) {
    if (!bbm::kit::BadList::Of(*this, j).Contains(chip)) continue;
    phys[j] = 0;
    LM_Phapi::fc_printf("BlockNumTranslate Bad block at dut #%d, block #%d\n", static_cast<int>(j),
                        static_cast<int>(chip));
  }
}

bool BBMgr_ReadBack::BadBlocksReadNotify() {
  if (m_read_bad) return false;
  bool stop = false;
  const u32 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (!(active & (1u << s)) || m_bb_found[s] <= m_bb_count[s]) continue;
    m_api_p->LogWrite(hostif::Format("Skt%d: %d bad blocks found, only %d listed\n",
                                     static_cast<int>(bbm::kit::SktNumber(s)),
                                     static_cast<int>(m_bb_found[s]),
                                     static_cast<int>(m_bb_count[s]))
                          .c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  return stop;
}

u32 BBMgr_ReadBack::NumBlocksProgGet() {
  return m_move_blocks ? m_read_count : std::min(m_dev_blocks, m_img_blocks);
}

int BBMgr_ReadBack::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                ImagePageInfo& info) {
  mode = common;
  u8* p = nullptr;
  PageDataGetRead(blk, page, p, info);
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = p;
  return 0;
}

int BBMgr_ReadBack::PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) {
  // The page must lie wholly inside the host's window, at or after its first byte.
  const u64 offset = (u64{blk} * m_pages_per_block + page) * m_page_sz_bytes;
  const u64 base = info.ImageOffset();
  if (!info.data || !info.dataEnd || info.dataEnd < info.data || offset < base ||
      m_page_sz_bytes == 0 ||
      offset - base + m_page_sz_bytes - 1 > static_cast<u64>(info.dataEnd - info.data))
    Raise(40, __LINE__, kSchemeFile);
  data = info.data + (offset - base);

  if (!m_move_blocks) {
    if (blk < m_read_start || u64{blk} >= u64{m_read_start} + m_read_count) {
      data = nullptr;
      if (page == 0)
        LM_Phapi::fc_printf("PageDataGetRead Block #%d over range A\n", static_cast<int>(blk));
    }
  } else if (blk >= m_read_count) {
    data = nullptr;
    if (page == 0)
      LM_Phapi::fc_printf("PageDataGetRead Block #%d over range B\n", static_cast<int>(blk));
  }
  if (m_read_bad) return 0;
  const u32 chip = ChipBlock(blk);
  for (u32 i = 0; i < kMaxSockets && data; ++i) {
    if (!bbm::kit::BadList::Of(*this, i).Contains(chip)) continue;
    data = nullptr;
    if (page == 0)
      LM_Phapi::fc_printf("PageDataGetRead Bad block at dut #%d, block #%d\n", static_cast<int>(i),
                          static_cast<int>(chip));
  }
  return 0;
}

BBM_SCHEME(BBMgr_ReadBack, "BBM_ReadBack", 140, "BBMgr_ReadBack");

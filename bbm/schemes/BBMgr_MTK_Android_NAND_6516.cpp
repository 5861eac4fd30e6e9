/*
 * Programs an image with the plain skip and adds a mark block whose pages are built here instead
 * of taken from the image. Initialize fixes that block's image number and selects it, and
 * BlockNumTranslate and PageDataGet recognise it by that number. BadBlocksReadNotify raises
 * m_bSetBBTable after the scan, and only then does the block's last page list each socket's bad
 * blocks, so the scan has to come before programming.
 */
#include "bbm/schemes/BBMgr_MTK_Android_NAND_6516.h"

#include <algorithm>
#include <cstring>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

// The terminating zero belongs to the mark, since PageDataGet copies sizeof MARK bytes, 41 in all.
const u8 BBMgr_MTK6516::MARK[41] = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";

namespace {
constexpr u32 kDefaultMarkPos = 24;
constexpr u32 kTextBytes = 42;  // MARK and, on a 16-bit bus, the byte its last pair swaps in
}  // namespace

BBM_SCHEME_DTOR(BBMgr_MTK6516)

u32 BBMgr_MTK6516::Initialize() {
  BadBlockMgr::Initialize();
  u32 value = 0;
  if (m_api_p->ParamValueGet("BB: mark position", &value))
    m_markPos = value == 0x0FFFFFFFu ? kDefaultMarkPos : value;
  // The mark block's number is kept in 16 bits.
  if (m_dev_blocks >= 0x10000u)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Devices of %u blocks are not supported (at most 65535)", m_dev_blocks)
              .c_str());
  if (m_page_sz_bytes < kTextBytes)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("A page of %u bytes cannot hold the mark text", m_page_sz_bytes).c_str());
  // The position counts byte pairs from the start of the spare area. With 2048 main and 64 spare
  // bytes, 24 gives byte 2096 and 31 is the highest accepted. The 64-bit sum keeps a huge setting
  // from wrapping into range.
  if (2 * (u64{m_mainarea_sz_bytes / 2} + m_markPos) >= m_page_sz_bytes)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("BB: mark position = %u lies outside the spare area of %u bytes",
                         m_markPos, m_spare_sz_bytes)
              .c_str());
  if (!bbm::kit::AllocPageBuffers(m_bbListBuf, m_api_p, m_page_sz_bytes, 0x00) ||
      (m_textPage.empty() && !m_textPage.Alloc(m_api_p, m_page_sz_bytes)) ||
      (m_blankPage.empty() && !m_blankPage.Alloc(m_api_p, m_page_sz_bytes)))
    Raise(553, __LINE__, kSchemeFile, "Allocation of mark block pages Failed.");
  m_blankPage.FillBytes(0xFF);
  m_markBlock = static_cast<u16>(NumBlocksProgGet() - 1);
  m_api_p->BlockSelect(1, NumBlocksProgGet() - 1, 1);
  m_api_p->BlockSelectDone();
  LM_Phapi::fc_printf("BBMgr_MTK6516::Initialize\n");
  return 0;
}

// An image of 1000 blocks on a 1024-block device with 20 allowed bad gives 1001, which makes image
// block 1000 the mark block.
u32 BBMgr_MTK6516::NumBlocksProgGet() {
  return std::min(m_img_blocks, m_dev_blocks - m_blk_bad_max) + 1;
}

void BBMgr_MTK6516::BlockNumTranslate(u32 blk, u32* phys, u32 from) {
  if (blk == m_markBlock) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_dev_blocks - 1;
    return;
  }
  // The last block is the mark block's: a data block there would be overwritten by it.
  if (bbm::kit::SkipTranslate(*this, blk, phys, from)) Raise(40, __LINE__, kSchemeFile);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (phys[s] == m_dev_blocks - 1) Raise(40, __LINE__, kSchemeFile);
}

int BBMgr_MTK6516::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                               ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  // One buffer serves all sockets, except for the list page, which switches to per_socket below.
  mode = common;
  if (blk != m_markBlock) return 0;
  const u32 p = m_pages_per_block;
  u8* out = nullptr;
  if (page == 0 || page == 1 || page == p - 4 || page == p - 2) {
    out = m_textPage.get();
    if (!out) return 0;
    std::memset(out, 0xFF, m_page_sz_bytes);
    std::memcpy(out, MARK, sizeof MARK);
    out[2 * (m_mainarea_sz_bytes / 2 + m_markPos)] = 0x00;
    // The length is odd, so the last exchange moves the text's zero byte to offset 41 and brings a
    // 0xFF to offset 40.
    if (m_dev_word_size == 2) SwapBuff(out, sizeof MARK);
  } else if (page == p - 1) {
    if (!m_bSetBBTable) return 0;  // the image page
    mode = per_socket;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* list = m_bbListBuf[s].get();
      data[s] = list;
      if (!list) continue;
      // Cleared on each request so that zeros follow the last number: bad blocks 5 and 260 give 00
      // 00 00 05 00 00 01 04, then zeros.
      std::memset(list, 0x00, m_page_sz_bytes);
      const bbm::kit::BadList bad = bbm::kit::BadList::Of(*this, s);
      const u32 n = std::min(bad.size(), ListCapacity());
      for (u32 i = 0; i < n; ++i) store_be32(list + 4 * i, bad[i].blockNum);
    }
    return 0;
  } else {
    out = m_blankPage.get();
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = out;
  return 0;
}

bool BBMgr_MTK6516::BadBlocksReadNotify() {
  // Lowered while a new scan is judged, and raised again at the end even if sockets failed or the
  // host asked to stop.
  m_bSetBBTable = 0;
  bool stop = BadBlockMgr::BadBlocksReadNotify();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // A page of 2112 bytes holds 528 numbers, so the 529th bad block fails the socket.
    if (m_bb_count[s] <= ListCapacity()) continue;
    m_api_p->LogWrite(hostif::Format("%u bad blocks on Skt%u exceed the %u of the bad block list "
                                     "page",
                                     m_bb_count[s], bbm::kit::SktNumber(s), ListCapacity())
                          .c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  LM_Phapi::fc_printf("MARK = %s\n", reinterpret_cast<const char*>(MARK));
  m_bSetBBTable = 1;
  LM_Phapi::fc_printf("m_bSetBBTable = %d\n", 1);
  return stop;
}

void BBMgr_MTK6516::SwapBuff(u8* buf, u32 count) {
  if (!buf) return;
  for (u32 i = 0; i < count; i += 2) std::swap(buf[i], buf[i + 1]);
}

BBM_SCHEME(BBMgr_MTK6516, "MTK Android Nand Writer 6516", 238, "BBMgr_MTK_Android_NAND_6516");

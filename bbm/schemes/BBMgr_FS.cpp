#include "bbm/schemes/BBMgr_FS.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/replacement.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {
constexpr u32 kMapStart = 8;  // the map starts after the image's first 8 bytes
constexpr u32 kMapEntryBytes = 4;
}  // namespace

BBMgrFS::BBMgrFS(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS), m_usRBAStartNo(0), m_usRBABlkAmount(0), m_bufBytes(0) {}

BBMgrFS::~BBMgrFS() {
  LM_Phapi::fc_printf("BBMgrFS: dtor\n");
  for (auto& b : m_mapPage) b.reset();
  for (auto& b : m_page0Copy) b.reset();
}

u32 BBMgrFS::Initialize() {
  m_api_p->LogWrite("No image page get.\n");
  m_usRBABlkAmount = m_blk_bad_max;
  const u32 buf_bytes = static_cast<u32>(m_dev_word_size) * (m_page_size + m_spare_size);
  BadBlockMgr::Initialize();
  m_bufBytes = buf_bytes;

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_mapPage[s].empty()) {
      if (!m_mapPage[s].Alloc(m_api_p, m_bufBytes))
        Raise(553, __LINE__, kSchemeFile, "Allocation of FS map Failed.");
      m_mapPage[s].FillBytes(0xFF);
    }
    if (m_page0Copy[s].empty() && !m_page0Copy[s].Alloc(m_api_p, m_bufBytes))
      Raise(553, __LINE__, kSchemeFile, "Allocation of FS map page 0 Failed.");
  }

  m_needed_good_start = 0;
  m_needed_good_size = 1;
  for (auto& c : m_bb_count) c = 0;

  m_usRBAStartNo = m_dev_blocks - m_usRBABlkAmount;
  m_api_p->LogWrite(hostif::Format("m_usRBAStartNo=%d, m_usRBABlkAmount=%d",
                                   static_cast<int>(m_usRBAStartNo),
                                   static_cast<int>(m_usRBABlkAmount))
                        .c_str());
  m_api_p->LogWrite(hostif::Format("m_usUBAStartNo=%d", 0).c_str());

  if (m_img_blocks > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile, "Image blks exceed device blks");
  if (m_dev_blocks == 0) Raise(553, __LINE__, kSchemeFile, "UBA area exceeds device size.");
  // In 64 bits: an RBA larger than the device wraps its start around and must still fail here.
  if (u64{m_usRBAStartNo} + m_usRBABlkAmount > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile, "RBA area exceeds device size.");
  if (m_usRBAStartNo == 0) Raise(553, __LINE__, kSchemeFile, "UBA start block is in RBA area.");

  const u64 max_user = u64{m_bufBytes} * (m_dev_blocks - m_usRBABlkAmount) * m_pages_per_block;
  m_api_p->LogWrite(
      hostif::Format("Max user data size = %llu bytes", static_cast<unsigned long long>(max_user))
          .c_str());
  return UserDataSizeCheck(max_user);
}

u32 BBMgrFS::NumBlocksProgGet() { return std::min(m_img_blocks, m_dev_blocks - m_usRBABlkAmount); }

u32 BBMgrFS::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgrFS::BlockNumTranslate(u32 logical, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (const auto* e = bbm::kit::BadList::Of(*this, s).Find(logical))
      phys[s] = e->replBlock;
    else
      phys[s] = logical < m_usRBAStartNo ? logical : logical + m_usRBABlkAmount;
  }
}

int BBMgrFS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != 0 || page != 0) {
    mode = common;
    return 0;
  }
  mode = per_socket;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* copy = m_page0Copy[s].get();
    std::memcpy(copy, data[s], m_bufBytes);
    std::memcpy(copy + kMapStart, m_mapPage[s].get() + kMapStart, m_bufBytes - kMapStart);
    data[s] = copy;
  }
  return 0;
}

int BBMgrFS::PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) {
  // The base's: the image page of the base PageDataGet, without the map.
  return BadBlockMgr::PageDataGetRead(blk, page, data, info);
}

bool BBMgrFS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  return BMPBufferGenerate();
}

bool BBMgrFS::BMPBufferGenerate() {
  bool stop = false;
  // 16-bit numbers are big-endian only on a 16-bit bus whose host asks for the other lane order.
  const bool big_endian = m_dev_word_size == 2 && !m_api_p->OptionGet(8);
  const u32 map_capacity = m_bufBytes > kMapStart ? (m_bufBytes - kMapStart) / kMapEntryBytes : 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 count = m_bb_count[s];
    const auto too_many = [&](u32 need) {
      m_api_p->LogWrite(hostif::Format("Reserved block array too small, too many bad blocks, "
                                       "need:%d blocks on DUT%d \n",
                                       static_cast<int>(need), static_cast<int>(s + 1))
                            .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    };
    if (m_usRBABlkAmount < count || map_capacity < count) {
      too_many(count);
      continue;
    }
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    if (list.Contains(0)) {
      m_api_p->LogWrite(
          hostif::Format("Block 0 for map table is bad on DUT%d.", static_cast<int>(s + 1))
              .c_str());
      const bool go_on = m_api_p->SocketFail(AlgorithmTypes::DEV_OP_MISC, 1u << s, 0, 0);
      if ((static_cast<u32>(go_on) & 0xFF) == 0) stop = true;
    }

    // Replacements: the good RBA blocks in ascending order. Bad blocks inside the RBA are
    // listed too and receive replacements of their own.
    bbm::kit::ReplacementArea rba(list, m_usRBAStartNo, m_dev_blocks - 1);
    bool fits = true;
    for (u32 j = 0; j < count && fits; ++j) fits = rba.TakeBottom(&m_bb_table_p[s][j].replBlock);
    if (!fits) {
      // The replacements would run past the device.
      too_many(count + list.CountInRange(m_usRBAStartNo, 0xFFFFFFFFu));
      continue;
    }

    u8* map = m_mapPage[s].get();
    std::memset(map + kMapStart, 0xFF, m_bufBytes - kMapStart);
    for (u32 j = 0; j < count; ++j) {
      u8* entry = map + kMapStart + kMapEntryBytes * j;
      const u16 bad = static_cast<u16>(m_bb_table_p[s][j].blockNum);
      const u16 repl = static_cast<u16>(m_bb_table_p[s][j].replBlock);
      if (big_endian) {
        store_be16(entry, bad);
        store_be16(entry + 2, repl);
      } else {
        store_le16(entry, bad);
        store_le16(entry + 2, repl);
      }
    }
  }
  return stop;
}

BBM_SCHEME(BBMgrFS, "File System style", 11, "BBMgr_FS");

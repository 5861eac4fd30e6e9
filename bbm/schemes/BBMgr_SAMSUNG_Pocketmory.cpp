#include "bbm/schemes/BBMgr_SAMSUNG_Pocketmory.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/ecc/pocketmory_ecc.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr bbm::kit::PartitionFormat kFormat{.start = {"PocketMory %d Start"},
                                            .end = {"PocketMory %d End"},
                                            .length = {"PocketMory %d Length"},
                                            .extra = {"PocketMory %d Option"}};
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kPlaneFlagPage = 126;
// The largest block number a 16-bit list entry holds: 0xFFFF marks a bad reserve block.
constexpr u32 kLargestEntry = 0xFFFE;

int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

}  // namespace

BBMgr_SAMSUNG_Pocketmory::BBMgr_SAMSUNG_Pocketmory(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS), m_parts(kFormat, kParts) {
  LM_Phapi::fc_printf("BBMgr_SAMSUNG_Pocketmory: ctor\n");
}

BBMgr_SAMSUNG_Pocketmory::~BBMgr_SAMSUNG_Pocketmory() {
  LM_Phapi::fc_printf("BBMgr_SAMSUNG_Pocketmory: dtor\n");
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_block_map_p[s].reset();
    for (auto& r : m_vfl_ctx_p[s]) r.reset();
  }
}

u32 BBMgr_SAMSUNG_Pocketmory::NumBlocksProgGet() { return m_img_blocks; }

u32 BBMgr_SAMSUNG_Pocketmory::NumBlocksReadGet() { return m_img_blocks; }

u32 BBMgr_SAMSUNG_Pocketmory::Initialize() {
  LM_Phapi::fc_printf("BBMgr_SAMSUNG_Pocketmory: Initialize\n");
  BadBlockMgr::Initialize();
  m_parts.Read(*this, kParts, 1, kSchemeFile);
  // The rules walk a partition's blocks from Start to End and to Start + Length: both must lie
  // on the device (an End or a Length of all ones would have them walk billions of blocks).
  for (u32 i = 0; i < kParts; ++i) {
    if (Start(i) == kNone) continue;
    const char* field = End(i) >= m_dev_blocks || End(i) < Start(i) ? "End"
                        : Length(i) > End(i) - Start(i) + 1         ? "Length"
                                                                    : nullptr;
    if (field)
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("the value of 'PocketMory %d %s' is over range!", AsInt(i + 1), field)
                .c_str());
  }

  m_dwTotBankNum = 1;
  if (Option(0) & 0x0F000000u) m_dwTotBankNum *= 2;
  if (Option(0) & 0xF0000000u) m_dwTotBankNum *= 2;
  LM_Phapi::fc_printf("m_dwTotBankNum = %d\n", AsInt(m_dwTotBankNum));
  // Every record names the ten blocks from partition 7's start on in 16-bit entries.
  if (Start(6) != kNone && Start(6) / Planes() + 9 > kLargestEntry)
    Raise(553, __LINE__, kSchemeFile, "the value of 'PocketMory 7 Start' is over range!");
  for (u32 b = 0; b < kMaxBanks; ++b) {
    m_bank_start[b] = b < m_dwTotBankNum ? b * (m_dev_blocks / m_dwTotBankNum) : 0;
    m_bank_logical[b] = b < m_dwTotBankNum ? b * (End(6) + 1) : 0;
  }

  // The context page holds the record in its main area, and the spare code its bytes.
  const u32 main = m_mainarea_sz_bytes;
  const u32 spare_need = main == 2048 ? 64 : main == 4096 ? 104 : 4;
  if (main < kRecordBytes || m_spare_sz_bytes < spare_need)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("PocketMory context page does not fit a page of %d main and %d spare "
                         "bytes",
                         AsInt(main), AsInt(m_spare_sz_bytes))
              .c_str());

  // The pads below each partition's data (and behind the last one's) are not programmed; the
  // context block and block 0 are.
  for (u32 i = kParts; i-- > 0;) {
    u32 pad;
    if (i == 6)
      pad = End(6) - (Start(6) + Length(6)) + 1;
    else if (i == 0)
      pad = Start(0);
    else
      pad = Start(i) - (Start(i - 1) + Length(i - 1));
    m_dwPad[i] = pad;
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      LM_Phapi::fc_printf("dwBankCnt = %d, dwStart = %d, m_dwPad[%d] = %d\n", AsInt(b),
                          AsInt(m_bank_start[b]), AsInt(i), AsInt(pad));
      // A negative pad (overlapping or descending partitions) deselects nothing; nothing
      // beyond the device is named.
      u64 lo, hi;
      if (i == 6) {
        lo = u64{m_bank_start[b]} + Start(6) + Length(6);
        hi = u64{m_bank_start[b]} + End(6) + 1;
      } else {
        const u64 below = u64{m_bank_start[b]} + Start(i);
        const u64 data_end =
            i == 0 ? m_bank_start[b] : u64{m_bank_start[b]} + Start(i - 1) + Length(i - 1);
        lo = data_end;
        hi = below;
      }
      hi = std::min<u64>(hi, m_dev_blocks);
      if (lo < hi)
        bbm::kit::SelectAscending(m_api_p, 1, static_cast<u32>(lo), static_cast<u32>(hi), 0);
      m_api_p->BlockSelect(1, m_bank_start[b] + Start(4), 1);
    }
  }
  m_api_p->BlockSelect(1, 0, 1);
  m_api_p->BlockSelectDone();

  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_block_map_p[s].empty()) {
      if (!m_block_map_p[s].Alloc(m_api_p, m_dev_blocks))
        Raise(553, __LINE__, kSchemeFile, "PocketMory: no memory for the block maps");
      m_block_map_p[s].FillBytes(0xFF);
    }
    m_page_buf_p[s].assign(m_page_bytes, 0xFF);
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      auto& r = m_vfl_ctx_p[s][b];
      if (!r.empty()) continue;
      if (!r.Alloc(m_api_p, kRecordBytes))
        Raise(553, __LINE__, kSchemeFile, "PocketMory: no memory for the context records");
      r.FillBytes(0xFF);
    }
  }
  m_blankPage.assign(m_page_sz_bytes, 0xFF);
  return 0;
}

u32 BBMgr_SAMSUNG_Pocketmory::CheckInitialBad(u32 block, u32 socket) const {
  return Bad(socket, block) ? 0 : 1;
}

bool BBMgr_SAMSUNG_Pocketmory::Bad(u32 s, u64 block) const {
  return block < m_bad[s].size() && m_bad[s][block];
}

void BBMgr_SAMSUNG_Pocketmory::SetMap(u32 s, u64 logical, u64 phys) {
  if (logical < m_block_map_p[s].size())
    m_block_map_p[s][static_cast<u32>(logical)] = static_cast<u32>(phys);
}

void BBMgr_SAMSUNG_Pocketmory::MakeVFLCxtLs() {
  const u32 planes = Planes();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      m_no_entry[s][b] = false;
      m_unnamed[s][b] = false;
      u8* r = RecordOf(s, b);
      if (!r) continue;
      const u64 bs = m_bank_start[b];
      // Each set of devices gets a record of its own, never one holding a former set's list.
      std::memset(r, 0xFF, kRecordBytes);
      store_le32(r, b);
      for (u32 k = 0; k < 65; ++k)
        store_le16(r + 4 + 2 * k, k < 10 ? static_cast<u16>(Start(6) / planes + k) : 0xFFFF);
      store_le16(r + 134, 0);
      store_le32(r + 136, 0xFFFFFFFFu);
      store_le32(r + kSelectorAt, 3);
      u32 count = 0;
      u8* list = r + kListAt;
      // The reserve: 0xFFFF for a bad reserve block, 0 for a free one. Past the device and past
      // the list there is nothing to mark (a data partition not given starts at all ones).
      const u64 reserve_end =
          std::min<u64>(Start(6), std::max<u64>(m_dev_blocks, u64{Start(5)} + kListEntries));
      for (u64 u = Start(5); u < reserve_end; ++u) {
        const bool bad = Bad(s, u + bs);
        if (bad) ++count;
        const u64 e = u - Start(5);
        if (e < kListEntries) store_le16(list + 2 * e, bad ? 0xFFFF : 0);
      }
      // The data areas' bad blocks take the free reserve entries in turn. An entry of a bad
      // reserve block is passed over (its block cannot replace anything), and no entry lies
      // past the reserve.
      const u64 reserve =
          Start(6) > Start(5) ? std::min<u64>(Start(6) - Start(5), kListEntries) : 0;
      u64 j = 0;
      // A block number above the largest entry is never stored cut to 16 bits (it would name
      // another block): it gets no entry, and neither does a bad block past the free entries.
      // Either fails the socket when the block holds data of partition 4 or 7, which the map
      // sends to the reserve block of its entry.
      const auto data = [&](u64 u) {
        return (u >= Start(3) && u - Start(3) < Length(3)) ||
               (u >= Start(6) && u - Start(6) < Length(6));
      };
      const auto listed = [&](u64 u) {
        if (!Bad(s, u + bs)) return;
        ++count;
        while (j < reserve && load_le16(list + 2 * j) == 0xFFFF) ++j;
        if (u > kLargestEntry)
          m_unnamed[s][b] = m_unnamed[s][b] || data(u);
        else if (j < reserve)
          store_le16(list + 2 * j++, static_cast<u16>(u));
        else
          m_no_entry[s][b] = m_no_entry[s][b] || data(u);
        const u64 byte = u >> 6;
        if (byte < kBitmapBytes)
          r[kBitmapAt + byte] =
              static_cast<u8>(r[kBitmapAt + byte] & ~(1u << (7 - ((u >> 3) & 7))));
      };
      // The walks stop at the device's end: a partition not given starts at all ones.
      for (u64 u = Start(3); u < std::min<u64>(Start(4), m_dev_blocks); ++u) listed(u);
      for (u64 u = Start(6); u < m_dev_blocks; ++u) listed(u);
      // The plane flags of the context area.
      for (u64 u = Start(4); u < std::min<u64>(Start(5), m_dev_blocks); u += planes) {
        const bool bad = Bad(s, u + bs);
        const u64 flag = (u - Start(4)) >> 1;
        if (flag < 4) r[kPlaneFlagsAt + flag] = bad ? 1 : 0;
        if (bad) ++count;
      }
      // A count the 16-bit fields cannot hold fails the socket; its record is never written.
      if (count > 0xFFFF) {
        m_unnamed[s][b] = true;
        count = 0xFFFF;
      }
      store_le16(r + 144, static_cast<u16>(count));
      store_le16(r + 146, 0);
      store_le16(r + 148, 0);
      store_le16(r + 150, static_cast<u16>(planes == 2 ? count - count / 2 : count));
    }
  }
}

bool BBMgr_SAMSUNG_Pocketmory::FailSocket(u32 s, const char* format) {
  m_api_p->LogWrite(hostif::Format(format, AsInt(SocketNumChange(s + 1))).c_str());
  m_failed[s] = true;
  return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
}

bool BBMgr_SAMSUNG_Pocketmory::MapPairs(u32 s, u32 b) {
  const u64 bs = m_bank_start[b], bl = m_bank_logical[b];
  const u64 want = u64{Start(2)} + Length(2);
  u64 dest = Start(2);
  for (u64 x = Start(2); dest < want && x + 1 <= End(2); x += 2) {
    if (Bad(s, x + bs) || Bad(s, x + 1 + bs)) continue;
    SetMap(s, bl + dest, bs + x);
    SetMap(s, bl + dest + 1, bs + x + 1);
    dest += 2;
  }
  return dest >= want;
}

bool BBMgr_SAMSUNG_Pocketmory::Redirect(u32 s, u32 i) {
  // Blocks past the device have no map entry: a partition not given (Start all ones) with a
  // Length of billions is not walked.
  const u64 data_end = u64{Start(i)} + Length(i);
  const u64 end = std::min<u64>(data_end, m_dev_blocks);
  for (u64 x = Start(i); x < end; x += 2) {
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      const u64 bs = m_bank_start[b], bl = m_bank_logical[b];
      for (u64 u : {x, x + 1}) {
        u64 p = u + bs;
        if (Bad(s, p)) {
          // The reserve block of the bank's list entry that names this block; a number no
          // entry can hold has none.
          const u8* list = Record(s, b) + kListAt;
          u32 j = 0;
          while (u <= kLargestEntry && j < kListEntries && load_le16(list + 2 * j) != u) ++j;
          if (u > kLargestEntry || j == kListEntries) {
            // The block behind the data of an odd Length is not the partition's: it stays in
            // place (the final pass gives it no block). A data block without an entry fails
            // the socket; a failed socket's map is not used.
            if (m_failed[s] || u >= data_end) continue;
            m_api_p->LogWrite(hostif::Format("PocketMory context list of bank %d holds no entry "
                                             "for bad block %d on DUT%d \n",
                                             AsInt(b), AsInt(p), AsInt(SocketNumChange(s + 1)))
                                  .c_str());
            m_failed[s] = true;
            if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1))
              return true;
            continue;
          }
          p = u64{Start(5)} + bs + j;
        }
        SetMap(s, u + bl, p);
      }
    }
  }
  return false;
}

bool BBMgr_SAMSUNG_Pocketmory::MapBlocks() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_bad[s].assign(m_dev_blocks, 0);
    for (const auto& e : bbm::kit::BadList::Of(*this, s))
      if (e.blockNum < m_dev_blocks) m_bad[s][e.blockNum] = 1;
    m_failed[s] = false;
  }
  MakeVFLCxtLs();
  bool stop = false;
  const u32 per_bank = m_dev_blocks / m_dwTotBankNum;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_block_map_p[s].empty()) continue;
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    for (u32 b = 0; b < m_dwTotBankNum; ++b)
      for (u32 k = 0; k < per_bank; ++k)
        SetMap(s, u64{m_bank_logical[b]} + k, u64{m_bank_start[b]} + k);

    const u32 toc_bad = list.CountInRange(Start(1), End(1));
    if (toc_bad > End(1) - Start(1) - Length(1) + 1 &&
        FailSocket(s, "Not enough blocks in TOC on DUT%d \n"))
      stop = true;
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      const u64 bs = m_bank_start[b];
      u32 n = 0;
      for (const auto& e : list) {
        const u64 x = e.blockNum;
        if (x < bs) continue;
        if ((x - bs >= Start(3) && x - bs <= End(3)) || (x - bs >= Start(6) && x - bs <= End(6)))
          ++n;
      }
      // Bad reserve blocks replace nothing: the bank's bad data blocks that found no free
      // entry count as a shortage too.
      if ((n > End(5) - Start(5) || m_no_entry[s][b]) &&
          FailSocket(s, "Not enough blocks in VFS reserved area on DUT%d \n"))
        stop = true;
      if (m_unnamed[s][b] &&
          FailSocket(s, "PocketMory context list cannot name the bad blocks of DUT%d \n"))
        stop = true;
    }
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      const u64 bs = m_bank_start[b];
      u64 x = Start(1);
      while (Bad(s, x + bs)) ++x;
      SetMap(s, u64{m_bank_logical[b]} + Start(1), bs + x);
    }
    for (u32 b = 0; b < m_dwTotBankNum; ++b)
      if (!MapPairs(s, b) && FailSocket(s, "Not enough blocks in partition 3 on DUT%d \n"))
        stop = true;
    if (Redirect(s, 3)) stop = true;
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      u8* r = RecordOf(s, b);
      if (!r) continue;
      u32 p = 0;
      while (p < 4 && r[kPlaneFlagsAt + p] != 0) ++p;
      store_le32(r + kSelectorAt, (p + 3) & 3);
      const u64 context = u64{m_bank_start[b]} + Start(4) + p;
      SetMap(s, u64{m_bank_logical[b]} + Start(4), context);
      // The plane flags can name a bad block (one plane: each flag holds the second block of
      // its pair); the context page never goes into one.
      if (Bad(s, context) && FailSocket(s, "No good VFL context block on DUT%d \n")) stop = true;
    }
    if (Redirect(s, 6)) stop = true;
    // What the rules leave in place (the first partition, the pads of the pairs, a redirection
    // onto a bad reserve block, partitions not given) may still name a bad block of the socket:
    // such an image block gets no block there and is left out instead of going into it.
    for (u32 l = 0; l < m_block_map_p[s].size(); ++l) {
      const u32 p = m_block_map_p[s][l];
      if (p < m_dev_blocks && m_bad[s][p]) m_block_map_p[s][l] = kNone;
    }
  }
  return stop;
}

bool BBMgr_SAMSUNG_Pocketmory::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      if (!list.Contains(m_bank_start[b])) continue;
      m_api_p->LogWrite(hostif::Format("System block is bad, %d bad block in socket %d \n",
                                       AsInt(m_bank_start[b]), AsInt(SocketNumChange(s + 1)))
                            .c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    }
  }
  if (stop) return true;
  return MapBlocks();
}

void BBMgr_SAMSUNG_Pocketmory::BlockNumTranslate(u32 logical, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const auto& map = m_block_map_p[s];
    if (logical >= map.size() || (map[logical] >= m_dev_blocks && map[logical] != kNone))
      Raise(40, __LINE__, kSchemeFile);
    phys[s] = map[logical];
  }
}

void BBMgr_SAMSUNG_Pocketmory::MakeSpareData(const u8* main, u8* spare, u8 kind) const {
  u8 w[512];
  std::memset(w, 0xFF, sizeof w);
  if (kind == 1) w[4] = 0x00;
  spare[0] = 0xFF;
  spare[1] = 0x00;
  spare[2] = 0xFF;
  spare[3] = 0xFF;
  const u32 main_bytes = m_mainarea_sz_bytes;
  if (main_bytes != 2048 && main_bytes != 4096) return;
  const u32 sectors = main_bytes / 512;
  const u32 first = main_bytes == 2048 ? 12 : 20;  // where the sector codes begin in w
  for (u32 j = 0; j < sectors; ++j) {
    enc_reg(512, main + 512 * j, w + first + 8 * j);
    w[first + 8 * j + 7] = 0;
  }
  const u32 copied = first + 8 * sectors;  // 44 or 84 bytes of w from spare byte 4 on
  std::memcpy(spare + 4, w, copied);
  u8* code = spare + 4 + copied;
  enc_reg(512, w, code);
  code[7] = 0;
  std::memcpy(code + 8, code, 8);
}

int BBMgr_SAMSUNG_Pocketmory::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                          ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const u32 main = m_mainarea_sz_bytes;
  for (u32 b = 0; b < m_dwTotBankNum; ++b) {
    const bool flags = blk == m_bank_logical[b] && page == kPlaneFlagPage;
    const bool context = blk == u64{m_bank_logical[b]} + Start(4) && page == 0;
    if (!flags && !context) continue;
    mode = per_socket;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* buf = m_page_buf_p[s].data();
      const u8* r = Record(s, b);
      if (!r || m_page_buf_p[s].size() < m_page_bytes) continue;
      if (flags) {
        std::memset(buf, 0xFF, m_page_bytes);
        std::memcpy(buf, r + kPlaneFlagsAt, 4);
      } else {
        std::memset(buf, 0x00, main);
        std::memset(buf + main, 0xFF, m_page_bytes - main);
        std::memcpy(buf, r, kRecordBytes);
      }
      MakeSpareData(buf, buf + main, context ? 1 : 0);
      data[s] = buf;
    }
  }
  if (mode == common && data[0] &&
      std::memcmp(data[0], m_blankPage.data(), m_blankPage.size()) == 0)
    data[0] = nullptr;
  return 0;
}

BBM_SCHEME(BBMgr_SAMSUNG_Pocketmory, "Samsung PocketMory Filesystem", 111, "BBMgr_SAM_PocketMory");

#include "bbm/schemes/BBMgr_Datalight_v33.h"

#include <cstring>
#include <utility>

#include "bbm/ecc/crc32.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr const char* kNoMemory = "NO enough memory gotten\n";
constexpr u32 kKindHeader = 1;

}  // namespace

BBMgrDatalight_v33::BBMgrDatalight_v33(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_HeaderPhyBlock[s] = m_dev_blocks - 2;
    m_HeaderPhyBlockNext[s] = m_dev_blocks - 1;
  }
}

BBMgrDatalight_v33::~BBMgrDatalight_v33() {
  LM_Phapi::fc_printf("BBMgrDatalight_v33: dtor\n");
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_pBmpBuffer[s].reset();
    m_pPageBuffer[s].reset();
  }
}

u32 BBMgrDatalight_v33::Initialize() {
  m_blk_bad_max = (m_dev_blocks * 24) >> 10;
  u32 value = 0;
  if (m_api_p->ParamValueGet("BB: max allowed", &value) && value < m_dev_blocks)
    m_blk_bad_max = value;
  m_ReservedAreaBlocks = m_blk_bad_max + 2;
  LM_Phapi::fc_printf("m_blk_bad_max = 0x%X m_ReservedAreaBlocks = 0x%X\n", m_blk_bad_max,
                      m_ReservedAreaBlocks);
  m_SerialNumber = 0;
  if (m_api_p->ParamValueGet("Serial Number", &value)) m_SerialNumber = value;
  LM_Phapi::fc_printf("Serial Number = 0x%X\n", m_SerialNumber);
  BadBlockMgr::Initialize();

  // The header pages are the first pages of one block: a header longer than the block would be
  // cut short.
  if (m_img_blocks < 2)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("An image of %u blocks has no header image block", m_img_blocks).c_str());
  // The two header blocks lie in the reserved area, above the image blocks programmed in place:
  // with fewer reserved blocks the header would land on one of those.
  if (m_blk_bad_max < 2)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("BB: max allowed = %u: the reserved area cannot hold the two header "
                         "blocks",
                         m_blk_bad_max)
              .c_str());
  const u64 header_bytes = u64{m_ReservedAreaBlocks} * 4 + 48;
  if (header_bytes > u64{m_pages_per_block} * m_mainarea_sz_bytes)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("BB: max allowed = %u: the block-map header of %llu bytes does not fit "
                         "a block",
                         m_blk_bad_max, static_cast<unsigned long long>(header_bytes))
              .c_str());
  m_BmpBufferSize = static_cast<u32>(header_bytes);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if ((m_pBmpBuffer[s].empty() &&
         !m_pBmpBuffer[s].Alloc(m_api_p, m_BmpBufferSize + m_page_sz_bytes)) ||
        (m_pPageBuffer[s].empty() && !m_pPageBuffer[s].Alloc(m_api_p, m_page_sz_bytes)))
      Raise(553, __LINE__, kSchemeFile, kNoMemory);
    m_pBmpBuffer[s].FillBytes(0xFF);
    m_pPageBuffer[s].FillBytes(0xFF);
  }

  if (m_img_blocks < m_dev_blocks)
    m_api_p->LogWrite(
        hostif::Format("WARNNING!!!!Only #%d blocks had been supported by the algo while this "
                       "chips has #%d blocks, Please note the block#%dth within your data file "
                       "have to be empty, otherwise this BBM CANNOT work properly!\n",
                       static_cast<int>(m_img_blocks), static_cast<int>(m_dev_blocks),
                       static_cast<int>(m_img_blocks - 2))
            .c_str());
  m_api_p->LogWrite(hostif::Format("Please note the blocks from #%d to #%d of data file will be "
                                   "truncated as this is bad block reserved area!\n",
                                   static_cast<int>(m_dev_blocks - m_blk_bad_max),
                                   static_cast<int>(m_dev_blocks - 1))
                        .c_str());
  const u32 header_image_block = m_img_blocks - 2;
  for (u32 i = 0; i < m_blk_bad_max; ++i) {
    const u32 blk = m_dev_blocks - 1 - i;
    if (blk < m_img_blocks && blk != header_image_block) m_api_p->BlockSelect(1, blk, 0);
  }
  m_api_p->BlockSelect(1, header_image_block, 1);
  m_api_p->BlockSelectDone();
  m_api_p->LogWrite("Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n");
  return 0;
}

bool BBMgrDatalight_v33::FailSocket(u32 s, const std::string& text) {
  m_api_p->LogWrite(text.c_str());
  return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
}

bool BBMgrDatalight_v33::PlaceSocket(u32 s) {
  const s64 n_dev = m_dev_blocks;
  const s64 floor = n_dev - m_blk_bad_max;  // the lowest block of the reserved area
  BadBlkTable* list = m_bb_table_p[s];
  const u32 n = m_bb_count[s];
  // Every pass over the list lowers `cand` for each entry equal to it; the search ends after a
  // pass without a match, and fails once a match brings it out of the area (`ok`).
  auto search = [&](s64 cand, auto ok) {
    for (;;) {
      bool matched = false;
      for (u32 j = 0; j < n; ++j)
        if (list[j].blockNum == cand) --cand, matched = true;
      if (!matched) return std::pair{cand, true};
      if (!ok(cand)) return std::pair{cand, false};
    }
  };
  // A failed socket goes on with its next step unless the host asked to stop; it is failed
  // once.
  bool failed = false;
  auto fail = [&](const char* what) {
    if (failed) return false;
    failed = true;
    return FailSocket(s, hostif::Format("FAILED to found %s at dut%d", what, static_cast<int>(s)));
  };
  const auto [next, next_ok] = search(n_dev - 1, [&](s64 c) { return c > floor; });
  m_HeaderPhyBlockNext[s] = static_cast<u32>(next);
  if (!next_ok && fail("m_HeaderPhyBlockNext")) return false;
  const auto [header, header_ok] = search(next - 1, [&](s64 c) { return c >= floor; });
  m_HeaderPhyBlock[s] = static_cast<u32>(header);
  if (!header_ok && fail("m_HeaderPhyBlock")) return false;

  // Replacements from the top of the device down, past both header blocks and every listed
  // block.
  s64 c = n_dev;
  for (u32 j = 0; j < n; ++j) {
    list[j].replBlock = list[j].blockNum;
    if (s64{list[j].blockNum} > floor) continue;
    --c;
    for (bool changed = true; changed && c >= floor;) {
      changed = false;
      if (c == next) --c, changed = true;
      if (c == header) --c, changed = true;
      for (u32 k = n; k-- > 0;)
        if (list[k].blockNum == c) --c, changed = true;
    }
    // Below the reserved area lie image blocks programmed at their own numbers: a replacement
    // there would overwrite one of them. The block keeps its own number.
    if (c < floor) {
      if (fail(hostif::Format("a replacement of block #%d", static_cast<int>(list[j].blockNum))
                   .c_str()))
        return false;
      break;
    }
    list[j].replBlock = static_cast<u32>(c);
  }
  return true;
}

bool BBMgrDatalight_v33::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  // A listed block keeps its own number until it gets a replacement.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 j = 0; j < m_bb_count[s]; ++j)
      m_bb_table_p[s][j].replBlock = m_bb_table_p[s][j].blockNum;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!PlaceSocket(s)) return true;
  return BMPBufferGenerate() != 0;
}

int BBMgrDatalight_v33::BMPBufferGenerate() {
  const u32 n_dev = m_dev_blocks;
  u32 shift = 1;
  while (shift < 31 && (1u << shift) < m_mainarea_sz_bytes) ++shift;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_pBmpBuffer[s].empty()) Raise(553, __LINE__, kSchemeFile, kNoMemory);
    u8* h = m_pBmpBuffer[s].get();
    std::memset(h, 0xFF, m_BmpBufferSize);
    std::memcpy(h, "dBBM5.00", 8);
    store_le32(h + 8, m_SerialNumber);
    store_le32(h + 12, 12);
    store_le16(h + 16, static_cast<u16>(m_pages_per_block));
    h[18] = static_cast<u8>(shift);
    h[19] = 0;
    store_le16(h + 20, static_cast<u16>(m_ReservedAreaBlocks));
    store_le16(h + 22, 0);
    store_le32(h + 24, n_dev - m_ReservedAreaBlocks);
    store_le32(h + 28, m_ReservedAreaBlocks);
    store_le32(h + 32, 1);
    store_le32(h + 36, m_HeaderPhyBlockNext[s] & 0x00FFFFFFu);  // byte 39 is 0
    store_le32(h + 40, 0);
    store_le32(h + 44, 0);
    // The entry of block b is at 44 + 4 (N - b): the map covers N - R .. N - 1.
    auto entry = [&](u32 b, u32 value) {
      if (b < n_dev && n_dev - b <= m_ReservedAreaBlocks)
        store_le32(h + 44 + 4 * (n_dev - b), value);
    };
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    for (const auto& e : list) entry(e.replBlock, e.blockNum & 0x0FFFFFFFu);
    entry(m_HeaderPhyBlock[s], (m_HeaderPhyBlock[s] & 0x0FFFFFFFu) | kKindHeader << 28);
    entry(m_HeaderPhyBlockNext[s], (m_HeaderPhyBlockNext[s] & 0x0FFFFFFFu) | kKindHeader << 28);
    store_le32(h + 44, ecc::Crc32(h, m_BmpBufferSize));
    BBMgr_SwapEndian(h, m_BmpBufferSize, nullptr, 0);
  }
  return 0;
}

void BBMgrDatalight_v33::BlockNumTranslate(u32 logical, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = logical;
  if (logical == m_img_blocks - 2) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_HeaderPhyBlock[s];
    LM_Phapi::fc_printf("HEADER was programmed to phical block for [0~3]: #%d, #%d, #%d, #%d\n",
                        static_cast<int>(phys[0]), static_cast<int>(phys[1]),
                        static_cast<int>(phys[2]), static_cast<int>(phys[3]));
    return;
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (const auto* e = bbm::kit::BadList::Of(*this, s).Find(logical)) phys[s] = e->replBlock;
}

bool BBMgrDatalight_v33::IsHeaderPage(u32 blk, u32 page) const {
  return blk == m_img_blocks - 2 && m_mainarea_sz_bytes != 0 &&
         page <= m_BmpBufferSize / m_mainarea_sz_bytes;
}

int BBMgrDatalight_v33::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                    ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (!IsHeaderPage(blk, page)) return 0;
  mode = per_socket;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* out = m_pPageBuffer[s].get();
    std::memcpy(out, data[s], m_page_sz_bytes);
    std::memcpy(out, m_pBmpBuffer[s].get() + u64{page} * m_mainarea_sz_bytes, m_mainarea_sz_bytes);
    data[s] = out;
  }
  return 0;
}

BBM_SCHEME(BBMgrDatalight_v33, "Datalight FlashFX Pro 3.3", 206, "BBMgr_Datalight_v33");

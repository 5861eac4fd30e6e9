#include "bbm/schemes/BBMgr_Datalight_FlashFX_Tera.h"

#include <algorithm>
#include <functional>

#include "bbm/ecc/bcm5892_ecc.h"
#include "bbm/ecc/crc32.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"

namespace {

constexpr const char* kMaxAllowed = "BB: max allowed";
constexpr const char* kEccFrom = "ECC store from";
constexpr u32 kFlagOwn = 0x10000000u;  // the header and next blocks: their own number, flag 1
constexpr u32 kCrcAt = 44;

void PutLe(u8* p, u32 v, u32 bytes) {
  for (u32 i = 0; i < bytes; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

BBMgr_Datalight_FlashFX_Tera::BBMgr_Datalight_FlashFX_Tera(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS) {
  m_HeaderPhyBlock.fill(m_dev_blocks - 1);
  m_HeaderPhyBlockNext.fill(m_dev_blocks - 1);
}

BBM_SCHEME_DTOR(BBMgr_Datalight_FlashFX_Tera)

u32 BBMgr_Datalight_FlashFX_Tera::Initialize() {
  const u32 d = m_dev_blocks;
  m_blk_bad_max = (d * 20) >> 10;
  u32 allowed = 0;
  if (m_api_p->ParamValueGet(kMaxAllowed, &allowed) && allowed < d) m_blk_bad_max = allowed;
  m_ReservedAreaBlocks = m_blk_bad_max + 2;
  LM_Phapi::fc_printf("m_blk_bad_max = 0x%X m_ReservedAreaBlocks = 0x%X\n", m_blk_bad_max,
                      m_ReservedAreaBlocks);
  // The table's CRC counts its bytes in 16 bits.
  if (u64{m_ReservedAreaBlocks} * 4 + 48 >= 0x10000)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u makes a table of 64 KiB or more", kMaxAllowed, m_blk_bad_max)
              .c_str());
  if (!m_api_p->ParamValueGet("Serial Number", &m_dwSerialNumber)) m_dwSerialNumber = 0;
  if (!m_api_p->ParamValueGet(kEccFrom, &m_ECCStoreFrom_Byte))
    Raise(545, __LINE__, kSchemeFile, "<<ECC store from>> missed, check Database !!!");
  LM_Phapi::fc_printf("m_ECCStoreFrom_Byte = %x\n", m_ECCStoreFrom_Byte);
  LM_Phapi::fc_printf("Serial Number = 0x%X\n", m_dwSerialNumber);
  // The sector codes and the marks of a table page must lie in its spare area.
  const u32 main = m_page_size * m_dev_word_size;
  const u32 spare = m_spare_size * m_dev_word_size;
  if (u64{m_ECCStoreFrom_Byte} + 3 * (main / 512) > spare)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("%s = %u: the codes of %u sectors do not fit %u spare bytes", kEccFrom,
                         m_ECCStoreFrom_Byte, main / 512, spare)
              .c_str());
  if ((main == 2048 && spare < 46) || (main == 512 && spare < 13))
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  BadBlockMgr::Initialize();

  m_dwBBMTableBytes = 4 * m_ReservedAreaBlocks + 48;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (m_pBBMTable[s].empty()) m_pBBMTable[s].assign(m_dwBBMTableBytes + m_page_sz_bytes, 0xFF);
    if (m_pPageBuf[s].empty()) m_pPageBuf[s].assign(m_page_sz_bytes, 0xFF);
    std::fill(m_pBBMTable[s].begin(), m_pBBMTable[s].end(), 0xFF);
    std::fill(m_pPageBuf[s].begin(), m_pPageBuf[s].end(), 0xFF);
  }
  if (m_img_blocks < d)
    m_api_p->LogWrite(
        hostif::Format("WARNNING!!!!Only #%d blocks had been supported by the algo while this "
                       "chips has #%d blocks, Please note the block#%dth within your data file "
                       "have to be empty, otherwise this BBM CANNOT work properly!\n",
                       static_cast<int>(m_img_blocks), static_cast<int>(d),
                       static_cast<int>(m_img_blocks - 1))
            .c_str());
  m_api_p->LogWrite(hostif::Format("Please note the blocks from #%d to #%d of data file will be "
                                   "truncated as this is bad block reserved area!\n",
                                   static_cast<int>(d - m_blk_bad_max), static_cast<int>(d - 1))
                        .c_str());
  for (u32 i = 0; i < m_blk_bad_max; ++i) {
    const u32 b = d - 1 - i;
    if (b < m_img_blocks && b != m_img_blocks - 1) m_api_p->BlockSelect(1, b, 0);
  }
  m_api_p->BlockSelect(1, m_img_blocks - 1, 1);
  m_api_p->BlockSelectDone();
  m_api_p->LogWrite("Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n");
  return 0;
}

void BBMgr_Datalight_FlashFX_Tera::BlockNumTranslate(u32 logical, u32* phys) {
  for (u32 s = 0; s < kMaxSockets; ++s) phys[s] = logical;
  if (logical == m_img_blocks - 1) {
    for (u32 s = 0; s < kMaxSockets; ++s) phys[s] = m_HeaderPhyBlock[s];
    LM_Phapi::fc_printf("HEADER was programmed to phical block for [0~3]: #%d, #%d, #%d, #%d\n",
                        static_cast<int>(phys[0]), static_cast<int>(phys[1]),
                        static_cast<int>(phys[2]), static_cast<int>(phys[3]));
    return;
  }
  for (u32 s = 0; s < kMaxSockets; ++s)
    if (const auto* e = bbm::kit::BadList::Of(*this, s).Find(logical)) phys[s] = e->replBlock;
}

int BBMgr_Datalight_FlashFX_Tera::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data,
                                              ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const u32 b_main = m_mainarea_sz_bytes;
  if (block != m_img_blocks - 1 || b_main == 0 || page > m_dwBBMTableBytes / b_main ||
      m_pPageBuf[0].empty())
    return 0;
  const u8* image = data[0];
  mode = per_socket;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    u8* p = m_pPageBuf[s].data();
    std::fill(p, p + m_page_sz_bytes, 0xFF);
    if (image) std::copy(image, image + m_page_sz_bytes, p);
    const u8* t = m_pBBMTable[s].data() + u64{page} * b_main;
    std::copy(t, t + b_main, p);
    u8* spare = p + b_main;
    if (b_main == 2048) {
      const u8 marks[6] = {0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12};
      std::copy(marks, marks + 6, spare);
      spare[44] = spare[45] = 0xC2;
    } else if (b_main == 512) {
      const u8 marks[6] = {0x42, 0x64, 0xD9, 0x12, 0x0F, 0xFF};
      std::copy(marks, marks + 6, spare);
      spare[11] = spare[12] = 0xC2;
    } else {
      Raise(545, __LINE__, kSchemeFile);
    }
    for (u32 j = 0; j < b_main / 512; ++j) {
      const u32 v = NANDCalcSwEcc(p + 512 * j, 512);
      for (u32 k = 0; k < 3; ++k)
        spare[m_ECCStoreFrom_Byte + 3 * j + k] = static_cast<u8>(~(v >> (8 * k)));
    }
    BBMgr_SwapEndian(p, m_page_sz_bytes, nullptr, 0);
    data[s] = p;
  }
  return 0;
}

bool BBMgr_Datalight_FlashFX_Tera::LowerPast(u32 s, u32& b,
                                             const std::function<bool()>& more) const {
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
  for (;;) {
    bool lowered = false;
    for (u32 k = list.size(); k > 0; --k)
      if (list[k - 1].blockNum == b) {
        --b;
        lowered = true;
      }
    if (!lowered) return true;
    if (more && !more()) return false;
  }
}

bool BBMgr_Datalight_FlashFX_Tera::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  const u32 d = m_dev_blocks;
  const u32 floor = d - m_blk_bad_max;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    bool stop = false;
    const auto fail = [&](const char* text) {
      m_api_p->LogWrite(hostif::Format(text, static_cast<int>(s)).c_str());
      if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
    };
    u32 t = d - 1;
    if (!LowerPast(s, t, [&] { return t > floor; }))
      fail("FAILED to found m_HeaderPhyBlockNext at dut%d");
    m_HeaderPhyBlock[s] = t;
    if (stop) return true;
    u32 n = t - 1;
    if (!LowerPast(s, n, [&] { return t >= floor; }))
      fail("FAILED to found m_HeaderPhyBlock at dut%d");
    m_HeaderPhyBlockNext[s] = n;
    if (stop) return true;

    u32 c = d;
    bool short_of_blocks = false;
    BadBlockMgr::BadBlkTable* list = m_bb_table_p[s];
    for (u32 k = 0; k < m_bb_count[s] && list; ++k) {
      const u32 b = list[k].blockNum;
      if (b > floor) {
        list[k].replBlock = b;
        continue;
      }
      --c;
      for (u32 before = c + 1; before != c;) {
        before = c;
        if (c == m_HeaderPhyBlockNext[s]) --c;
        if (c == m_HeaderPhyBlock[s]) --c;
        const bbm::kit::BadList l = bbm::kit::BadList::Of(*this, s);
        for (u32 i = l.size(); i > 0; --i)
          if (l[i - 1].blockNum == c) --c;
      }
      list[k].replBlock = c;
      // Below the top max blocks the image programs every block itself: a replacement there
      // would take a second image block. The bad block gets no block and the socket fails.
      if (c < floor && c < m_img_blocks - 1) {
        list[k].replBlock = 0xFFFFFFFFu;
        if (!short_of_blocks)
          m_api_p->LogWrite(hostif::Format("No free block in the reserved area for bad block %d "
                                           "at dut%d\n",
                                           static_cast<int>(b), static_cast<int>(s))
                                .c_str());
        short_of_blocks = true;
      }
    }
    if (short_of_blocks && bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1))
      return true;
  }
  return BMPBufferGenerate() != 0;
}

u32 BBMgr_Datalight_FlashFX_Tera::BMPBufferGenerate() {
  const u32 d = m_dev_blocks;
  const u32 ra = m_ReservedAreaBlocks;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (m_pBBMTable[s].size() < m_dwBBMTableBytes) {
      Raise(553, __LINE__, kSchemeFile, "NO enough memory gotten\n");
    }
    u8* t = m_pBBMTable[s].data();
    std::fill(t, t + m_dwBBMTableBytes, 0xFF);
    const char head[] = "dBBM5.00";
    std::copy(head, head + 8, t);
    PutLe(t + 8, m_dwSerialNumber, 4);
    PutLe(t + 12, 12, 4);
    PutLe(t + 16, m_pages_per_block, 2);
    u32 n = 1;
    while (n < 31 && (1u << n) < m_mainarea_sz_bytes) ++n;
    t[18] = static_cast<u8>(n);
    t[19] = 0;
    PutLe(t + 20, ra & 0xFFFF, 2);
    PutLe(t + 22, 0, 2);
    PutLe(t + 24, d - ra, 4);
    PutLe(t + 28, ra, 4);
    PutLe(t + 32, 1, 4);
    PutLe(t + 36, m_HeaderPhyBlockNext[s] & 0xFFFFFF, 3);
    std::fill(t + 39, t + 48, 0);
    // The entry of reserved block D - k, k = 1 to RA.
    const auto entry = [&](u32 block, u32 value) {
      const u32 k = d - block;
      if (block < d && k >= 1 && k <= ra) PutLe(t + 44 + 4 * k, value, 4);
    };
    for (const auto& e : bbm::kit::BadList::Of(*this, s)) entry(e.replBlock, e.blockNum);
    entry(m_HeaderPhyBlock[s], m_HeaderPhyBlock[s] | kFlagOwn);
    entry(m_HeaderPhyBlockNext[s], m_HeaderPhyBlockNext[s] | kFlagOwn);
    PutLe(t + kCrcAt, ecc::Crc32(t, m_dwBBMTableBytes), 4);
    BBMgr_SwapEndian(t, m_dwBBMTableBytes, nullptr, 0);
  }
  return 0;
}

BBM_SCHEME(BBMgr_Datalight_FlashFX_Tera, "Datalight FlashFX Tera", 263,
           "BBMgr_Datalight_FlashFX_Tera");

#include "bbm/schemes/BBMgr_HiFFS_ADI.h"

#include <algorithm>
#include <cstring>

#include "bbm/ecc/position_parity.h"
#include "bbm/ecc/spare_gen.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/gbbm.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr u32 kBootBlocks = 8;
constexpr u32 kSectorBytes = 512;
constexpr u32 kSpareBytes = 16;
constexpr u32 kNone = 0xFFFFFFFFu;

void Put32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// Obtains `entries` elements 0xFF-filled unless the array already holds that many.
template <class T>
bool Keep(hostif::HostArray<T>& a, FlashProgAPI* api, u32 entries) {
  if (a.size() != entries && !a.Alloc(api, entries)) return false;
  a.FillBytes(0xFF);
  return true;
}

}  // namespace

BBMgr_ADI_HiFFS::BBMgr_ADI_HiFFS(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_ADI_HiFFS::ctor\n");
}

BBMgr_ADI_HiFFS::~BBMgr_ADI_HiFFS() {
  LM_Phapi::fc_printf("BBMgr_ADI_HiFFS: dtor\n");
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_pdwMapTable[s].reset();
    m_pdwBootMap[s].reset();
    m_pMapPage[s].reset();
    m_pdwMapBlocks[s].reset();
  }
  m_pBlankPage.reset();
}

u32 BBMgr_ADI_HiFFS::Initialize() {
  LM_Phapi::fc_printf("BBMgr_ADI_HiFFS::Initialize\n");
  BadBlockMgr::Initialize();
  SFValueGetPrivate("HiFFS Version", &m_MapTableNumBlocks, __LINE__, kSchemeFile);
  if (m_MapTableNumBlocks == 0) m_MapTableNumBlocks = 2;
  SFValueGetPrivate("BootCode SizeBlock", &m_dwBootCodeBlocks, __LINE__, kSchemeFile);
  m_dwBootMapEntries = kBootBlocks;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) m_bb_count[s] = 0;

  // The checks come before the tables are sized from these values.
  const u32 d = m_dev_blocks;
  const u32 k = m_MapTableNumBlocks;
  if (m_img_blocks > d) Raise(553, __LINE__, kSchemeFile, "Image blks exceed device blks");
  if (u64{m_blk_bad_max} + k > d)
    Raise(553, __LINE__, kSchemeFile, "RBA area exceeds device size.");
  // The RBA (spare blocks and map copies) must begin past the boot blocks: one that begins
  // inside them gives a boot block and a map copy the same physical block.
  if (u64{m_blk_bad_max} + k + kBootBlocks > d)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("HiFFS Version = %u puts the RBA start inside the %u boot blocks", k,
                         kBootBlocks)
              .c_str());
  // The map copies are counted from the image's end and placed from the RBA's start: the two
  // agree only for an image of the device's size.
  if (m_img_blocks != d)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Image blks %u differ from device blks %u", m_img_blocks, d).c_str());
  // Block 7 has no entry in the boot map.
  if (m_dwBootCodeBlocks > kBootBlocks - 1)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("BootCode SizeBlock = %u exceeds the 7 boot blocks", m_dwBootCodeBlocks)
              .c_str());
  if (m_mainarea_sz_bytes < kSectorBytes || m_spare_sz_bytes < kSpareBytes)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");

  m_dwPageBytes = m_page_bytes;
  m_dwMapEntries = m_blk_bad_max + k;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!Keep(m_pdwMapTable[s], m_api_p, m_dwMapEntries) ||
        !Keep(m_pdwBootMap[s], m_api_p, kBootBlocks) ||
        !Keep(m_pMapPage[s], m_api_p, m_dwPageBytes) || !Keep(m_pdwMapBlocks[s], m_api_p, k))
      Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
  }
  if (!m_pBlankPage.Alloc(m_api_p, m_dwPageBytes))
    Raise(553, __LINE__, kSchemeFile, "Malloc is not successful.");
  m_pBlankPage.FillBytes(0xFF);

  m_dwRBABlocks = m_blk_bad_max + k;
  m_dwRBAStartBlk = d - m_dwRBABlocks;
  m_dwDataBlocks = m_img_blocks - m_dwRBABlocks;
  for (u32 i = m_dwBootCodeBlocks; i < kBootBlocks; ++i) m_api_p->BlockSelect(1, i, 0);
  m_api_p->BlockSelectDone();
  for (u32 j = m_dwRBAStartBlk; j < m_dwRBAStartBlk + k; ++j) {
    m_api_p->BlockSelect(1, j, 1);
    m_api_p->BlockSelect(0, j, 1);
    LM_Phapi::fc_printf("%d block of Map Blocks sets enabled for program\n", j);
  }
  m_api_p->BlockSelectDone();
  return 0;
}

void BBMgr_ADI_HiFFS::BlockNumTranslate(u32 logical, u32* phys) {
  const u32 r = m_dwRBAStartBlk;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (logical < kBootBlocks) {
      phys[s] = logical < m_pdwBootMap[s].size() ? m_pdwBootMap[s][logical] : kNone;
    } else if (logical >= r && logical - r < m_pdwMapBlocks[s].size()) {
      phys[s] = m_pdwMapBlocks[s][logical - r];
      LM_Phapi::fc_printf("map blk = %d, translated_block_nums = %d\n", logical, phys[s]);
    } else {
      phys[s] = logical;
      if (const auto* e = bbm::kit::BadList::Of(*this, s).Find(logical)) {
        // A listed block without a replacement has no place on this socket.
        phys[s] = e->replBlock ? e->replBlock : kNone;
        LM_Phapi::fc_printf("skt : %d bad blk = %d, translated_block_nums = %d\n", s, logical,
                            phys[s]);
      }
    }
  }
}

u32 BBMgr_ADI_HiFFS::NumWordsProgPerPageGet(u32 block, u32 page) {
  (void)page;
  return m_prog_spare != 0 || block >= m_dwDataBlocks ? m_page_size + m_spare_size : m_page_size;
}

bool BBMgr_ADI_HiFFS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  const u32 padding = kBootBlocks - m_dwBootCodeBlocks;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (bbm::kit::BadList::Of(*this, s).CountInRange(1, kBootBlocks - 1) <= padding) continue;
    m_api_p->LogWrite(hostif::Format("There are too many bad blocks in boot partition on the "
                                     "device need:%d blocks of padding on DUT%d \n",
                                     static_cast<int>(padding),
                                     static_cast<int>(SocketNumChange(s + 1)))
                          .c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  if (stop) return true;
  BootLoaderBlockMapGenerate();
  return BMPBufferGenerate() != 0;
}

void BBMgr_ADI_HiFFS::BootLoaderBlockMapGenerate() {
  LM_Phapi::fc_printf("BBMgr_ADI_HiFFS::BootLoaderBlockMapGenerate()\n");
  if (m_dev_blocks == 0) Raise(32, __LINE__, kSchemeFile, "assert failed: endPart<m_dev_blocks");
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_pdwBootMap[s].get();
    for (u32 i = 0; i < kBootBlocks; ++i) map[i] = kNone;
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    for (u32 i = 0; i < kBootBlocks - 1; ++i) {
      const u64 v = list.SkipUp(i, 0);
      map[i] = v < m_dev_blocks ? static_cast<u32>(v) : kNone;
    }
  }
}

int BBMgr_ADI_HiFFS::BMPBufferGenerate() {
  LM_Phapi::fc_printf("BBMgr_ADI_HiFFS::BMPBufferGenerate()\n");
  const u32 d = m_dev_blocks;
  const u32 r = m_dwRBAStartBlk;
  const u32 k = m_MapTableNumBlocks;
  const u32 top = d - m_blk_bad_max;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* table = m_pdwMapTable[s].get();
    u32* blocks = m_pdwMapBlocks[s].get();
    BadBlkTable* list = m_bb_table_p[s];
    const u32 n = m_bb_count[s];
    const bbm::kit::BadList bad = bbm::kit::BadList::Of(*this, s);
    for (u32 i = 0; i < m_dwMapEntries; ++i) table[i] = kFree;
    // The map copies on the first K good blocks from the RBA's start; each bad block passed
    // over is marked bad. (Moving every later copy up by one for each bad copy block, the
    // copies would land on the second of two adjacent bad blocks.)
    u32 b = r;
    for (u32 i = 0; i < k; ++i, ++b) {
      while (b < d && bad.Contains(b)) table[b - r] = kBad, ++b;
      blocks[i] = b < d ? b : kNone;
    }
    for (u32 i = 0; i < k; ++i)
      if (blocks[i] != kNone) table[blocks[i] - r] = kMapBlock;
    // Replacements from the top, the bad blocks met at the top passed over.
    u32 replaced = 0;
    u32 passed = 0;
    u32 t = m_dwMapEntries - 1;
    const auto isCopy = [&](u32 c) { return std::find(blocks, blocks + k, c) != blocks + k; };
    for (u32 j = 0; j < n && list[j].blockNum <= top; ++j) {
      if (list[j].blockNum < kBootBlocks) continue;
      // The candidate moves down past the bad blocks at the top (marked bad) and past the map
      // copies (which keep their entries): a copy moved up by bad blocks in its area must not
      // be handed out as a replacement as well.
      bool none = false;
      for (;;) {
        const u32 c = d - 1 - replaced - passed;
        // Below the RBA there is nothing left to hand out (only RBA blocks can be left over
        // here: the data blocks' bad blocks come first in the list).
        if (c < r) {
          none = true;
          break;
        }
        if (bad.Contains(c)) {
          if (t < m_dwMapEntries) table[t] = kBad;
        } else if (!isCopy(c)) {
          break;
        }
        --t;
        ++passed;
      }
      if (none) break;
      list[j].replBlock = d - 1 - replaced - passed;
      if (list[j].blockNum < top) {
        if (t < m_dwMapEntries) table[t] = list[j].blockNum;
        --t;
      }
      ++replaced;
    }
  }
  return 0;
}

u32 BBMgr_ADI_HiFFS::calc_checksum(const u8* words, u32 length) {
  u32 sum = 0;
  for (u32 i = 0; i < length; ++i) sum += load_le32(words + 4 * i);
  return sum;
}

void BBMgr_ADI_HiFFS::WriteMapSector(u32 s, u32 copy, u32 page, u8* p) const {
  const u32 pagesPerCopy = (m_dwMapEntries + kEntriesPerPage - 1) / kEntriesPerPage;
  Put32(p, kMagic);
  Put32(p + 4, page + copy * pagesPerCopy);
  Put32(p + 8, page);
  for (u32 j = 0; j < kEntriesPerPage; ++j) {
    const u64 e = u64{page} * kEntriesPerPage + j;
    Put32(p + 12 + 4 * j, e < m_dwMapEntries ? m_pdwMapTable[s][static_cast<u32>(e)] : kNone);
  }
  std::memset(p + 492, 0, 16);
  Put32(p + 508, calc_checksum(p, 127));
}

void BBMgr_ADI_HiFFS::SetSpareAreaValues(const u8* main, u8* spare) const {
  std::memset(spare, 0xFF, kSpareBytes);
  XsrEcc512(main, spare + 8, static_cast<u32>(m_dev_word_size));
  u8 code[3];
  ECC_SpareGen(spare + 2, code);
  spare[11] = code[0];
  spare[12] = code[1];
  spare[14] = code[2];
}

int BBMgr_ADI_HiFFS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                 ImagePageInfo& info) {
  if (blk < m_dwDataBlocks) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const u32 copy = blk - m_dwDataBlocks;
  if (copy >= m_MapTableNumBlocks)
    Raise(32, __LINE__, kSchemeFile,
          "assert failed: bmp_copy < MAP_TABLE_NUM_BLOCKS && bmp_copy >= 0");
  if (u64{page} * kEntriesPerPage >= m_dwMapEntries) {
    mode = common;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_pBlankPage.get();
    return 0;
  }
  const u32 pagesPerCopy = (m_dwMapEntries + kEntriesPerPage - 1) / kEntriesPerPage;
  LM_Phapi::fc_printf("map blk = %d, dwSequence = %d\n", blk, page + copy * pagesPerCopy);
  mode = per_socket;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_pMapPage[s].get();
    std::memset(p, 0xFF, m_dwPageBytes);
    WriteMapSector(s, copy, page, p);
    SetSpareAreaValues(p, p + m_mainarea_sz_bytes);
    bbm::kit::GbbmLaneOrder(*this, p, m_dwPageBytes);
    data[s] = p;
  }
  return 0;
}

BBM_SCHEME(BBMgr_ADI_HiFFS, "ADI With HiFFS System", 163, "BBMgr_HiFFS_ADI");

#include "bbm/schemes/BBMgr_Motorola_NAND.h"

#include <algorithm>
#include <cstring>

#include "bbm/ecc/position_parity.h"
#include "bbm/kit/bad_list.h"
#include "bbm/kit/mark_codes.h"
#include "hostif/format.h"

const char* const BBMgr_Motorola_NAND::NFI_MARKER = "fN0i";
const char* const BBMgr_Motorola_NAND::BBT0_MARKER = "bB0t";
const char* const BBMgr_Motorola_NAND::BBT1_MARKER = "t1Bb";
const char* const BBMgr_Motorola_NAND::BBM0_MARKER = "bB0m";
const char* const BBMgr_Motorola_NAND::BBM1_MARKER = "m1Bb";

namespace {

constexpr u32 kNoBlock = 0xFFFFFFFFu;
constexpr u32 kTableBlocks = 5;
constexpr u32 kCodeStart = 40;  // spare byte of the first chunk's code

constexpr bbm::kit::MarkCodeRules kMarks{
    .entries = 64,
    .widthError = "device data width specified niether 16 nor 8!?",
    .allocError = "Unable to allocate the special bad block mark table"};

}  // namespace

BBMgr_Motorola_NAND::BBMgr_Motorola_NAND(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS),
      markerLength(static_cast<u16>(std::strlen(BBM1_MARKER))),
      reserveLimit(m_dev_blocks - m_blk_bad_max - 1) {}

BBMgr_Motorola_NAND::~BBMgr_Motorola_NAND() = default;

u32 BBMgr_Motorola_NAND::BbmPages() const {
  const u32 q = 2 * m_dev_blocks / (m_dev_word_size * m_page_size);
  return q + (q < 1024 && m_page_size > 512 ? 1 : 0);
}

void BBMgr_Motorola_NAND::ECC_Hamming_3BYTE(const u8* data, u8* code, u8 wordBytes) {
  ::ECC_Hamming_3BYTE(data, code, wordBytes);
}

u32 BBMgr_Motorola_NAND::Initialize() {
  BadBlockMgr::Initialize();
  bbtPages =
      (m_dev_blocks + 4 * m_dev_word_size * m_page_size - 1) / (4 * m_dev_word_size * m_page_size);
  // The layouts must fit before anything is built for them: the map of every device block,
  // the codes of every chunk in the spare area, chunk pairs on a 16-bit bus, and the table
  // blocks inside the image.
  const u32 chunks = m_mainarea_sz_bytes / 512;
  if (u64{BbmPages()} * (m_mainarea_sz_bytes / 2) < m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The block map of %u pages does not cover the %u blocks of the device",
                         BbmPages(), m_dev_blocks)
              .c_str());
  if (m_spare_sz_bytes < kCodeStart + 3 * chunks || m_spare_sz_bytes < 4)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The table codes of %u chunks do not fit a spare area of %u bytes", chunks,
                         m_spare_sz_bytes)
              .c_str());
  if (m_dev_word_size == 2 && chunks % 2)
    Raise(
        553, __LINE__, kSchemeFile,
        hostif::Format("The table codes of a 16-bit bus need chunk pairs; a page holds %u", chunks)
            .c_str());
  if (m_img_blocks < m_blk_bad_max + kTableBlocks || m_dev_blocks < m_blk_bad_max + kTableBlocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("An image of %u blocks does not hold the %u table blocks below the %u "
                         "reserved blocks",
                         m_img_blocks, kTableBlocks, m_blk_bad_max)
              .c_str());

  if (blankPage.empty() && !blankPage.Alloc(m_api_p, m_page_sz_bytes))
    Raise(553, __LINE__, kSchemeFile, "Unable to allocate Blank Page memory");
  blankPage.FillBytes(0xFF);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (bbmImage[s].empty() && !bbmImage[s].Alloc(m_api_p, BbmPages() * m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "Unable to allocate BBM table memory");
    if (bbtImage[s].empty() && !bbtImage[s].Alloc(m_api_p, bbtPages * m_page_sz_bytes))
      Raise(553, __LINE__, kSchemeFile, "Unable to allocate BBT table memory");
  }
  if (m_dev_blocks < m_img_blocks)
    Raise(553, __LINE__, kSchemeFile, "Image blks exceed device blks");
  if (specialMarkTable.empty())
    bbm::kit::BuildMarkCodes(*this, specialMarkTable, kMarks, kSchemeFile);
  return 0;
}

u32 BBMgr_Motorola_NAND::NumBlocksProgGet() {
  return std::min(m_img_blocks, m_dev_blocks - m_blk_bad_max);
}

bool BBMgr_Motorola_NAND::BadBlocksReadNotify() {
  const bool r = BadBlockMgr::BadBlocksReadNotify();
  if (!r) {
    for (u32 b = TableEnd() - kTableBlocks; b < TableEnd(); ++b) m_api_p->BlockSelect(1, b, 1);
    for (u32 b = reserveLimit + 1; b < m_dev_blocks; ++b) {
      m_api_p->BlockSelect(0, b, 1);
      m_api_p->BlockSelect(1, b, 0);
    }
    // An image shorter than the device keeps its own last m_blk_bad_max blocks (from tableEnd)
    // below the tail: they get no block, so they come off the program list as the tail does.
    for (u32 b = TableEnd(); b < std::min(m_img_blocks, reserveLimit + 1); ++b)
      m_api_p->BlockSelect(1, b, 0);
    MapTableGenerate();
  }
  m_api_p->BlockSelectDone();
  return r;
}

void BBMgr_Motorola_NAND::MapTableGenerate() {
  if (m_dev_blocks > 8192) Raise(553, __LINE__, kSchemeFile, "BBM table is larger than one block");
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    bbmImage[s].FillBytes(0xFF);
    bbtImage[s].FillBytes(0xFF);
    for (u32 j = 0; j < m_bb_count[s]; ++j) {
      BadBlkTable& e = m_bb_table_p[s][j];
      UPDATE_BBT(e.blockNum, bbtImage[s].get());
      if (u64{e.blockNum} + 5 <= reserveLimit) {
        e.replBlock = FindReplacement(e.blockNum, static_cast<u16>(j), static_cast<int>(s));
        UPDATE_BBM(e.blockNum, bbmImage[s].get(), e.replBlock);
      }
    }
  }
}

u32 BBMgr_Motorola_NAND::FindReplacement(u32 block, u16 index, int socket) {
  (void)block;
  const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, static_cast<u32>(socket));
  u32 count = 0;
  for (u32 c = reserveLimit - 4;; ++c) {
    if (list.Contains(c)) continue;
    if (++count == u32{index} + 1) return c;
  }
}

void BBMgr_Motorola_NAND::UPDATE_BBT(u32 block, u8* image) {
  const u32 page = block / (4 * m_mainarea_sz_bytes);
  if (page >= bbtPages) Raise(553, __LINE__, kSchemeFile, "Bad BBT table");
  const u32 at = page * m_page_sz_bytes + (block / 4) % m_mainarea_sz_bytes;
  if (m_dev_word_size == 2) {
    // Bits 2(b mod 8) and 2(b mod 8) + 1 of the bus word, stored high byte first.
    const u32 bit = 2 * (block % 8);
    const u32 word = at & ~1u;
    image[word + (bit < 8 ? 1 : 0)] &= static_cast<u8>(~(3u << (bit % 8)));
  } else {
    image[at] &= static_cast<u8>(~(3u << (2 * (block % 4))));
  }
}

void BBMgr_Motorola_NAND::UPDATE_BBM(u32 block, u8* image, u32 replacement) {
  const u16 v = static_cast<u16>(replacement - reserveLimit + 4);
  const u32 page = block / (m_mainarea_sz_bytes / 2);
  u8* at = image + page * m_page_sz_bytes + (2 * block) % m_mainarea_sz_bytes;
  if (m_dev_word_size == 2)
    store_be16(at, v);
  else
    store_le16(at, v);
}

void BBMgr_Motorola_NAND::InsertTableMarker(u32 block, u8* page) {
  const char* const markers[kTableBlocks] = {NFI_MARKER, BBT0_MARKER, BBT1_MARKER, BBM0_MARKER,
                                             BBM1_MARKER};
  page[m_mainarea_sz_bytes + 1] = 0x00;
  std::memcpy(page + m_page_sz_bytes - markerLength, markers[block - (TableEnd() - kTableBlocks)],
              markerLength);
}

void BBMgr_Motorola_NAND::WriteCodes(u8* page) const {
  u8* spare = page + m_mainarea_sz_bytes + kCodeStart;
  const u32 chunks = m_mainarea_sz_bytes / 512;
  if (m_dev_word_size == 2) {
    for (u32 p = 0; p < chunks / 2; ++p) {
      u8 e[3], f[3];
      ECC_Hamming_3BYTE(page + 1024 * p, e, 2);
      ECC_Hamming_3BYTE(page + 1024 * p + 512, f, 2);
      const u8 laid[6] = {e[1], e[0], f[0], e[2], f[2], f[1]};
      std::memcpy(spare + 6 * p, laid, sizeof laid);
    }
    return;
  }
  for (u32 j = 0; j < chunks; ++j) ECC_Hamming_3BYTE(page + 512 * j, spare + 3 * j, 1);
}

void BBMgr_Motorola_NAND::BlockNumTranslate(u32 blk, u32* phys) {
  const u32 first = TableEnd() - kTableBlocks;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    if (blk < first) {
      const BadBlkTable* e = list.Find(blk);
      phys[s] = e ? e->replBlock : blk;
    } else if (blk < TableEnd()) {
      // The (k + 1)-th good block from the top.
      s64 b = s64{m_dev_blocks};
      for (u32 k = 0; k <= blk - first && b >= 0; ++k) b = list.NextGoodDown(b - 1);
      phys[s] = b < 0 ? kNoBlock : static_cast<u32>(b);
    } else {
      // Past the table blocks (an image shorter than the device): nothing of it is written.
      phys[s] = kNoBlock;
    }
  }
}

int BBMgr_Motorola_NAND::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                     ImagePageInfo& info) {
  const u32 first = TableEnd() - kTableBlocks;
  if (blk < first || blk >= TableEnd())
    return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const bool map = blk >= TableEnd() - 2;  // BBM0, BBM1
  const u32 pages = map ? BbmPages() : bbtPages;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (page < pages) {
      data[s] = (map ? bbmImage[s] : bbtImage[s]).get() + page * m_page_sz_bytes;
      WriteCodes(data[s]);
    } else {
      data[s] = blankPage.get();
    }
    if (page == 0) InsertTableMarker(blk, data[s]);
  }
  mode = per_socket;
  return 0;
}

BBM_SCHEME(BBMgr_Motorola_NAND, "Motorola NAND", 174, "BBMgr_Motorola_NAND");

#include "bbm/schemes/BBMgr_IP8855E_MICRON_UBI.h"

#include <cstring>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/image_read.h"
#include "bbm/kit/spare_layout.h"
#include "hostif/format.h"

BBMgr_IP8855E_MICRON_UBI::~BBMgr_IP8855E_MICRON_UBI() {
  LM_Phapi::fc_printf("BBMgr_HUMAXUBI: dtor\n");
}

namespace {

// The fixed bytes of the boot record; bytes 24 to 31 are the two page addresses.
constexpr u8 kBootRecord[BBMgr_IP8855E_MICRON_UBI::kBootRecordBytes] = {
    0x53, 0x34, 0x35, 0x33, 0x1F, 0x0B, 0x0E, 0x0E, 0x0F, 0x0E, 0x00, 0x00, 0x33, 0x00, 0x00,
    0x00, 0x05, 0x03, 0x03, 0x01, 0x40, 0x40, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

u32 BBMgr_IP8855E_MICRON_UBI::Initialize() {
  LM_Phapi::fc_printf("BBMgr_IP8855E_MICRON_UBI::Initialize\n");
  if (m_page_sz_bytes != kPageBytes || m_mainarea_sz_bytes != kMainBytes)
    Raise(553, __LINE__, kSchemeFile, "Page Size is not supported");
  if (m_pages_per_block != kPagesPerBlock)
    Raise(553, __LINE__, kSchemeFile, "Only blocks of 64 pages are supported");
  m_zero_blk = 0;
  InitializeLayout({.headerBlocksOff = 2, .deselectTail = false});
  m_api_p->BlockSelect(1, m_zero_blk, 1);
  m_api_p->BlockSelectDone();
  // Block 0 holds the boot record on every socket. A partition whose physical range starts there
  // puts its first data block on it: when the host programs that block, it would be lost.
  for (u32 i = 0; i < m_ubi.used(); ++i) {
    const bbm::kit::UbiPartition& p = m_ubi.m_partitions[i];
    if (p.PStart == m_zero_blk && m_api_p->BlockSelected(1, p.LStart + m_ubi.m_hdr_blks))
      Raise(553, __LINE__, kSchemeFile,
            hostif::Format("Image Error: Partition %u PStart 0 lies on the boot record block.", i)
                .c_str());
  }
  if (!bbm::kit::AllocPageBuffers(m_blk0_page, m_api_p, kPageBytes, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the boot record pages failed.");
  for (u32 i = 0; i < m_ubi.used(); ++i) {
    if (!m_ubi.IsUbi(i)) continue;
    u8 seq[4];
    if (!bbm::kit::ReadImage(*this, m_ubi.DataOffset(i, u64{kPagesPerBlock} * kPageBytes) + 24, seq,
                             4))
      Raise(553, __LINE__, kSchemeFile, "ImageBufGet failed");
    const auto [page, fresh] = HeaderPage(i, kPageBytes);
    if (!fresh) continue;
    bbm::kit::WriteUbiEcHeader(page, seq, false);
    CalculateSpareData(page, page + kMainBytes);
    if (m_dev_word_size == 2) bbm::kit::SwapPairs(page, m_page_sz_bytes);
  }
  LM_Phapi::fc_printf("UBI Loading complite\n");
  return 0;
}

void BBMgr_IP8855E_MICRON_UBI::CalculateSpareData(const u8* main, u8* spare) {
  for (u32 s = 0; s < kMainBytes / 512; ++s)
    m_bch.BCHx_ECCx(main + 512 * s, 512, 13, spare + 12 + 13 * s);
}

bool BBMgr_IP8855E_MICRON_UBI::MapBlocks() {
  const bool stop = UbiLayout::MapBlocks();
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const bbm::kit::BadList bad = bbm::kit::BadList::Of(*this, s);
    std::array<u8, kBootRecordBytes>& rec = m_boot_rec[s];
    std::memcpy(rec.data(), kBootRecord, kBootRecordBytes);
    // Each entry's PStart moved up by the socket's bad blocks below it, in pages.
    for (u32 k = 1; k <= 2; ++k) {
      const u32 start = m_ubi.m_partitions[k].PStart;
      const u32 below = start ? bad.CountInRange(0, start - 1) : 0;
      store_le32(rec.data() + 24 + 4 * (k - 1), kPagesPerBlock * (start + below));
    }
    if (u8* page = m_blk0_page[s].get()) {
      std::memset(page, 0xFF, kPageBytes);
      std::memcpy(page, rec.data(), kBootRecordBytes);
      CalculateSpareData(page, page + kMainBytes);
    }
    // Block 0 holds the boot record: a partition's block mapped onto it (one the host does not
    // program, Initialize refuses the others) gives it up.
    bbm::kit::BlockMap& map = m_dwBlockMap[s];
    for (u32 l = 0; l < map.size(); ++l)
      if (map[l] == 0) map[l] = bbm::kit::kNoBlock;
    if (!map.empty()) map[m_zero_blk] = 0;
  }
  return stop;
}

int BBMgr_IP8855E_MICRON_UBI::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                          ImagePageInfo& info) {
  if (blk != m_zero_blk) return UbiLayout::PageDataGet(blk, page, mode, data, info);
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = common;
  if (page != 0) {
    data[0] = nullptr;
    return 0;
  }
  mode = per_socket;
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = m_blk0_page[s].get();
  return 0;
}

BBM_SCHEME(BBMgr_IP8855E_MICRON_UBI, "HUMAX IP8855E Ubi Style", 253, "BBMgr_IP8850E_MICRON_UBI");

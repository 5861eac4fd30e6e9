#include "bbm/schemes/BBMgr_NFC_GMPF_LinBBT.h"

#include <cstring>

#include "bbm/ecc/reed_solomon.h"
#include "bbm/kit/data_select.h"
#include "bbm/kit/mark_record.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/kit/partition_checks.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

constexpr u32 kSignature = 512;
constexpr u32 kParity = 519;
constexpr u8 kPairMask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
// Bytes 512 to 518: "Bbt0", version 1, 0xFF 0xFF; on a 16-bit bus each pair of bytes exchanged.
constexpr u8 kHeader8[7] = {'B', 'b', 't', '0', 0x01, 0xFF, 0xFF};
constexpr u8 kHeader16[7] = {'b', 'B', '0', 't', 0xFF, 0x01, 0xFF};

}  // namespace

BBMgr_NFC_GMPF_LinBBT::BBMgr_NFC_GMPF_LinBBT(BBM_CTOR_PARAMS) : PartitionMapLayout(BBM_CTOR_ARGS) {
  // 8-bit bus: words 0 and 53 test the mark, word 54 ends it; 16-bit bus: words 0 and 5, 6.
  bbm::kit::BuildMarkRecord(*this, m_special_mark_p, 64, {{0, 53}, 54}, {{0, 5}, 6}, kSchemeFile);
}

BBM_SCHEME_DTOR(BBMgr_NFC_GMPF_LinBBT)

u32 BBMgr_NFC_GMPF_LinBBT::Initialize() {
  BadBlockMgr::Initialize();
  // The table has two bits for each of 2048 blocks; the bits of a higher block would land on
  // the signature and the parity.
  if (m_dev_blocks > kTableBlocks)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The bad block table holds %u blocks; the device has %u", kTableBlocks,
                         m_dev_blocks)
              .c_str());
  if (m_page_sz_bytes < kTableBytes)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("The bad block table page of %u bytes does not fit a page of %u bytes",
                         kTableBytes, m_page_sz_bytes)
              .c_str());
  m_parts.Read(*this, kPartitions, 1, kSchemeFile);
  const u32 last = bbm::kit::SelectPartitionData(*this, m_parts, kSchemeFile);
  // The table goes into page 0 of every block from the last used partition's Start up: with the
  // partitions in any other order that run would take page 0 of other partitions' data.
  for (u32 i = 0; i < kPartitions; ++i)
    bbm::kit::RefuseNotAscending(*this, m_parts, i, kSchemeFile);
  m_bbt_block = last < kPartitions ? m_parts[last].start : m_dev_blocks;
  // A single partition has no table.
  if (m_parts[0].used() && m_bbt_block == m_parts[0].start) m_bbt_block = m_dev_blocks;
  if (!m_block_map_p.Alloc(m_api_p, m_dev_blocks))
    Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
  if (!bbm::kit::AllocPageBuffers(m_bbt_page_p, m_api_p, m_page_sz_bytes, 0xFF))
    Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
  return 0;
}

void BBMgr_NFC_GMPF_LinBBT::BlockNumTranslate(u32 logical, u32* phys, u32 first) {
  (void)first;
  m_block_map_p.Translate(logical, phys);
  // A block outside the partitions' data is never programmed; when it has no device block (no
  // window holds it, or bad blocks pushed it past the device) it is handed back as such, and
  // the algorithm leaves it out, so a read of the whole device passes over it.
  if (!IsDataBlock(logical)) return;
  // Only the sockets in use: a socket failed for a short window (its last data blocks pushed
  // past the window's End) sits the block out instead of stopping every other socket.
  const u32 active = ActiveSockets();
  for (u32 s = 0; s < kMaxSockets; ++s)
    if (((active >> s) & 1u) && phys[s] >= m_dev_blocks) Raise(40, __LINE__, kSchemeFile);
}

bool BBMgr_NFC_GMPF_LinBBT::IsDataBlock(u32 logical) const {
  for (u32 i = 0; i < kPartitions; ++i) {
    const bbm::kit::Window& w = m_parts[i];
    if (w.used() && logical >= w.start && logical - w.start < w.length) return true;
  }
  return false;
}

int BBMgr_NFC_GMPF_LinBBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                       ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_block) Raise(40, __LINE__, kSchemeFile);
  mode = common;
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk < m_bbt_block || page != 0) return 0;
  LM_Phapi::fc_printf("\n Location of BBT is Block# %d; page %d\n", static_cast<int>(blk),
                      static_cast<int>(page));
  mode = per_socket;
  for (u32 s = 0; s < kMaxSockets; ++s) data[s] = m_bbt_page_p[s].get();
  return 0;
}

bool BBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify() {
  LM_Phapi::fc_printf("\nBBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify()\n");
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  LM_Phapi::fc_printf("\nBBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify(); Build BBT\n");
  for (u32 s = 0; s < kMaxSockets; ++s) BuildTablePage(s);
  LM_Phapi::fc_printf("\nCall:  BBMgr_NFC_GMPF_LinBBT::MapBlocks()\n");
  return MapBlocks();
}

void BBMgr_NFC_GMPF_LinBBT::BuildTablePage(u32 socket) {
  u8* page = m_bbt_page_p[socket].get();
  std::memset(page, 0xFF, m_page_sz_bytes);
  std::memcpy(page + kSignature, m_dev_word_size == 2 ? kHeader16 : kHeader8, sizeof kHeader8);
  for (const auto& entry : bbm::kit::BadList::Of(*this, socket))
    if (entry.blockNum < kTableBlocks) page[entry.blockNum / 4] &= kPairMask[entry.blockNum % 4];
  ecc::NfcRsParity(page, kParity, page + kParity);
  std::string line = hostif::Format("\n ECC for Socket# %d: ", static_cast<int>(4 - socket));
  for (u32 k = 0; k < 9; ++k) line += hostif::Format("%02X ", page[kParity + k]);
  LM_Phapi::fc_printf("%s\n", line.c_str());
}

bool BBMgr_NFC_GMPF_LinBBT::MapBlocks() {
  LM_Phapi::fc_printf("BBMgr_NFC_GMPF_LinBBT::MapBlocks()\n");
  bbm::kit::MapRules rules;
  rules.shortage = bbm::kit::Shortage::kLengthOrOverSpare;
  return BuildMaps(m_parts, rules, "Not enough blocks in partition %d on DUT%d \n");
}

BBM_SCHEME(BBMgr_NFC_GMPF_LinBBT, "Multi-Partition w NFC an BBT", 160, "BBMgr_NFC_GMPF_LinBBT");

#include "bbm/schemes/BBMgr_TI_XL_FFX3.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/param.h"
#include "bbm/kit/socket_fail.h"

namespace {

// The skip walk from physical block `from` for `count` logical blocks: each takes the first
// block at or above the walk's position that is not listed. Writes the blocks into `out` when
// given; returns the position after the last one.
u64 SkipWalk(const bbm::kit::BadList& list, u32 from, u32 count, u32* out) {
  u32 i = 0;
  while (i < list.size() && list[i].blockNum < from) ++i;
  u64 p = from;
  for (u32 l = 0; l < count; ++l) {
    while (i < list.size() && list[i].blockNum == p) ++i, ++p;
    if (out) out[l] = static_cast<u32>(p);
    ++p;
  }
  return p;
}

// A bad file-system block's entry: its number from the file system's start, odd parity in bit 31.
u32 FsEntry(u32 block, u32 fsStart) {
  u32 v = block - fsStart;
  bbm::kit::InsertParity(v, 1, 31);
  return v;
}

constexpr u32 kTableEntries = 1024;

}  // namespace

BBMgr_TI_XL_FFX3::BBMgr_TI_XL_FFX3(BBM_CTOR_PARAMS)
    : FlashFxLayout(BBM_CTOR_ARGS),
      m_img1_start_name("TI Parition: 1st Image Start Block"),
      m_img2_start_name("TI Partition: 2nd Image Start Block"),
      m_fs_start_name("TI Partition: FS Image Start Block"),
      m_img1_blocks_name("TI Partition: 1st Image Code Size (blocks)"),
      m_img2_blocks_name("TI Partition: 2nd Image Code Size (blocks)"),
      m_last_block(m_dev_blocks - 1) {}

BBM_SCHEME_DTOR(BBMgr_TI_XL_FFX3)

u32 BBMgr_TI_XL_FFX3::Initialize() {
  BadBlockMgr::Initialize();
  m_img1_start = 0;
  m_img2_start = 53;
  m_fs_start = 165;
  m_img1_blocks = 52;
  m_img2_blocks = 56;
  bbm::kit::ReadParam(m_api_p, m_img1_start_name, m_img1_start);
  bbm::kit::ReadParam(m_api_p, m_img2_start_name, m_img2_start);
  bbm::kit::ReadParam(m_api_p, m_fs_start_name, m_fs_start);
  bbm::kit::ReadParam(m_api_p, m_img1_blocks_name, m_img1_blocks);
  bbm::kit::ReadParam(m_api_p, m_img2_blocks_name, m_img2_blocks);
  m_api_p->LogWrite(hostif::Format("1st ptn, start at blk #%d, total #%d blks\n",
                                   static_cast<int>(m_img1_start), static_cast<int>(m_img1_blocks))
                        .c_str());
  m_api_p->LogWrite(hostif::Format("2nd ptn, start at blk #%d, total #%d blks\n",
                                   static_cast<int>(m_img2_start), static_cast<int>(m_img2_blocks))
                        .c_str());
  m_api_p->LogWrite(
      hostif::Format("FFX ptn, start at blk #%d\n", static_cast<int>(m_fs_start)).c_str());
  if (!(m_img1_start < m_img2_start && m_img2_start < m_fs_start))
    Raise(553, __LINE__, kSchemeFile, "Image 1 followed by 2 then File System");
  // Each image must end before the next area starts (its padding would wrap around), and the
  // file system must start on the device.
  if (u64{m_img1_start} + m_img1_blocks > m_img2_start)
    Raise(553, __LINE__, kSchemeFile,
          "the value of 'TI Partition: 1st Image Code Size (blocks)' is over range!");
  if (u64{m_img2_start} + m_img2_blocks > m_fs_start)
    Raise(553, __LINE__, kSchemeFile,
          "the value of 'TI Partition: 2nd Image Code Size (blocks)' is over range!");
  if (m_fs_start > m_dev_blocks)
    Raise(553, __LINE__, kSchemeFile,
          "the value of 'TI Partition: FS Image Start Block' is over range!");
  m_img1_padding = m_img2_start - m_img1_start - m_img1_blocks;
  m_img2_padding = m_fs_start - m_img2_start - m_img2_blocks;

  for (auto& map : m_block_map_p) {
    if (!map.empty()) continue;
    if (!map.Alloc(m_api_p, m_dev_blocks))
      Raise(553, __LINE__, kSchemeFile, "No Enough memory allocated\n");
    // In place until the first scan's maps.
    std::iota(map.get(), map.get() + m_dev_blocks, 0u);
  }
  bbm::kit::SelectAscending(m_api_p, 1, m_img1_start + m_img1_blocks, m_img2_start, 0);
  bbm::kit::SelectAscending(m_api_p, 1, m_img2_start + m_img2_blocks, m_fs_start, 0);
  for (auto& c : m_bb_count) c = 0;
  AllocMapPages();
  SetUpAreas();
  // The map copies are the image blocks after the user data: below the file system they would
  // take the place of boot-image blocks.
  if (m_dataBlocks < m_fs_start)
    Raise(553, __LINE__, kSchemeFile, "Image blks fewer than the FS start and RBA blks");
  return 0;
}

void BBMgr_TI_XL_FFX3::BlockNumTranslate(u32 logical, u32* phys) {
  if (logical < m_fs_start) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      const u32 p = m_block_map_p[s][logical];
      phys[s] = p != 0xFFFFFFFFu ? p : m_block_map_p[s][m_fs_start - 1];
    }
    return;
  }
  if (!TranslateMapCopy(logical, phys)) TranslateUser(logical, phys);
}

bool BBMgr_TI_XL_FFX3::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = m_bb_count[s];
    const int dut = static_cast<int>(SocketNumChange(s + 1));
    std::string text;
    if (n > m_blk_bad_max) {
      text = hostif::Format("Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                            static_cast<int>(n), dut, static_cast<int>(m_blk_bad_max));
    } else {
      const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
      const u32 first = list.CountInRange(0, m_img2_start);
      const u32 second =
          m_fs_start > m_img2_start ? list.CountInRange(m_img2_start + 1, m_fs_start) : 0;
      // A walk that runs into the next area would program one block twice.
      const bool spill1 = SkipWalk(list, 0, m_img1_start, nullptr) > m_img1_start ||
                          SkipWalk(list, m_img1_start, m_img1_blocks, nullptr) > m_img2_start;
      const bool spill2 = SkipWalk(list, m_img2_start, m_img2_blocks, nullptr) > m_fs_start;
      if (first > m_img1_padding || spill1)
        text = hostif::Format(
            "There are too many bad blocks in Image 1 on the device need:%d blocks of padding on "
            "DUT%d \n",
            static_cast<int>(m_img1_padding), dut);
      else if (second > m_img2_padding || spill2)
        text = hostif::Format(
            "There are too many bad blocks in Image 2 on the device need:%d blocks of padding on "
            "DUT%d \n",
            static_cast<int>(m_img2_padding), dut);
    }
    if (text.empty()) continue;
    m_api_p->LogWrite(text.c_str());
    if (bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  if (stop) return true;
  MapBlocks();
  return BMPBufferGenerate() != 0;
}

void BBMgr_TI_XL_FFX3::MapBlocks() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    u32* map = m_block_map_p[s].get();
    SkipWalk(list, 0, m_img1_start, map);
    SkipWalk(list, m_img1_start, m_img1_blocks, map + m_img1_start);
    std::fill(map + m_img1_start + m_img1_blocks, map + m_img2_start, 0u);
    SkipWalk(list, m_img2_start, m_img2_blocks, map + m_img2_start);
    std::fill(map + m_img2_start + m_img2_blocks, map + m_fs_start, 0u);
  }
}

int BBMgr_TI_XL_FFX3::BMPBufferGenerate() {
  const u32 entries = std::max(kTableEntries, bbm::kit::FfxMapEntries(m_mainarea_sz_bytes));
  const auto table = std::make_unique<u32[]>(entries);
  bbm::kit::FfxEntries e(table.get(), entries);
  // The header describes the file-system partition: U blocks, a reserve of 3U / 128.
  const u32 fs_blocks = m_dev_blocks - m_fs_start;
  const u32 fs_reserve = (3 * fs_blocks) >> 7;
  u32 uba = fs_blocks - fs_reserve;
  InsertParityBit(uba, 1, 31);
  u16 code = static_cast<u16>(m_page_size * m_pages_per_block);
  InsertParityBit(code, 1, 15);
  u16 rba = static_cast<u16>(fs_reserve);
  InsertParityBit(rba, 1, 15);
  const bbm::kit::FfxHeader header{uba, code, rba};

  int result = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (BuildDownwardMap(s, header, e, m_fs_start, FsEntry)) result = 1;
  return result;
}

BBM_SCHEME(BBMgr_TI_XL_FFX3, "TI X-Loader and FFX3.0", 141, "BBMgr_TI_XL_FFX3");

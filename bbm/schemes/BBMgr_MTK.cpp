/*
 * Lays a multi-partition image onto each socket's good blocks and rebuilds the few pages whose
 * content depends on where the blocks landed. Initialize reads the settings and takes the first
 * partition with code flag 0 as the file-system area. After the bad-block scan BadBlocksReadNotify
 * fails the sockets over a limit and has MapBlocks fill m_maps and the bad counts per region.
 * BlockNumTranslate and PageDataGet work from these, so a socket's placement is known only once
 * the scan has run. m_failed carries the sockets already failed from one step to the next.
 */
#include "bbm/schemes/BBMgr_MTK.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/block_select.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

namespace {

// Stands both for a partition start left unset and for a map entry without a block.
constexpr u32 kNone = 0xFFFFFFFFu;

// Keeps the low 32 bits and reads them as signed for the %d formats, so 0xFFFFFFFF prints as -1.
int AsInt(u64 v) { return static_cast<int>(static_cast<u32>(v)); }

}  // namespace

BBMgr_MTK::BBMgr_MTK(BBM_CTOR_PARAMS) : BBMgr_Qualcomm(BBM_CTOR_ARGS) {
  LM_Phapi::fc_printf("BBMgr_MTK: ctor\n");
}

BBMgr_MTK::~BBMgr_MTK() {
  LM_Phapi::fc_printf("BBMgr_MTK: dtor\n");
  for (auto& counts : m_BadBlksInRegion) counts.clear();
}

// The blocks held back leave room for the shift bad blocks cause: 1024 blocks with 20 allowed bad
// give 1004.
u32 BBMgr_MTK::NumBlocksProgGet() { return m_dev_blocks - m_blk_bad_max; }

// The gap begins where the last code partition ends: start 100 and size 50 give 150. The 64-bit
// sum keeps an unset start of 0xFFFFFFFF from wrapping round to a low block number before the cut
// to the device size.
u32 BBMgr_MTK::GapStart() const {
  if (m_Codepart_num == 0) return 0;
  const u64 end = u64{m_part_start[m_Codepart_num - 1]} + m_part_size[m_Codepart_num - 1];
  return static_cast<u32>(std::min<u64>(end, m_dev_blocks));
}

// With code ending at 150, the file system at 200, 500 data blocks and 2 regions, blocks 0 to 149
// and 200 to 701 are programmed and 150 to 199 are not.
bool BBMgr_MTK::Programmed(u32 logical) const {
  if (!m_fs_present) return true;
  const u64 fs_end = u64{m_FS_Start} + m_logical_blk_num + m_region_num;
  return logical < std::min(GapStart(), m_FS_Start) || (logical >= m_FS_Start && logical < fs_end);
}

u32 BBMgr_MTK::Initialize() {
  // Calls BadBlockMgr directly, bypassing any override in BBMgr_Qualcomm, since the partitions are
  // read below.
  BadBlockMgr::Initialize();
  bool found = false;
  for (u32 i = 0; i < kParts; ++i) {
    SFValueGetPrivate(m_start_names[i], &m_part_start[i], __LINE__, kSchemeFile);
    SFValueGetPrivate(m_size_names[i], &m_part_size[i], __LINE__, kSchemeFile);
    SFValueGetPrivate(m_code_names[i], &m_part_code_flag[i], __LINE__, kSchemeFile);
    SFValueGetPrivate(m_mflag_names[i], &m_part_mflag[i], __LINE__, kSchemeFile);
    // A start equal to the device size passes here; the selection loop further down leaves such a
    // partition out.
    if (m_part_start[i] > m_dev_blocks && m_part_start[i] != kNone)
      Raise(553, __LINE__, kSchemeFile, "Partition Address exceeds device size.");
    // Later partitions are still read and range-checked, but only the first with code flag 0
    // decides. If its start is unset there is no file-system area, and the search ends all the
    // same.
    if (found || m_part_code_flag[i] != 0) continue;
    found = true;
    m_fs_present = m_part_start[i] != kNone;
    m_FS_Start = m_fs_present ? m_part_start[i] : m_dev_blocks;
    if (m_fs_present) {
      // A region is 256 blocks, so a size of 1000 gives 3 regions and the last 232 blocks count
      // for none.
      m_region_num = m_part_size[i] >> 8;
      m_Codepart_num = i;
      // For this partition the MFlag setting is taken as the number of data blocks, not as a flag.
      m_logical_blk_num = m_part_mflag[i];
    }
  }
  // Without a file-system partition every block is a code block.
  if (!found) m_FS_Start = m_dev_blocks;
  LM_Phapi::fc_printf("m_region_num = %d, m_logical_blk_num = %d, m_Codepart_num = %d\n",
                      AsInt(m_region_num), AsInt(m_logical_blk_num), AsInt(m_Codepart_num));
  if (m_fs_present) {
    const std::string fs = hostif::Format("MTK Partition %d", AsInt(m_Codepart_num + 1));
    if (m_Codepart_num == 0)
      Raise(553, __LINE__, kSchemeFile,
            (fs + " is the FS partition: a code partition must come before it").c_str());
    bbm::kit::CheckMtkFsArea(*this, Area(), fs.c_str(), kSchemeFile);
  }
  bbm::kit::CheckMtkPage(*this, false, kSchemeFile);

  m_maps.Alloc(*this, "MTK: no memory for the block maps", kSchemeFile);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_fs_present && m_BadBlksInRegion[s].empty()) m_BadBlksInRegion[s].assign(m_region_num, 0);
  }

  // The first blocks of the code partitions carry built pages; the gap before the FS area and
  // everything after its pattern blocks are not programmed.
  bool selected = false;
  for (u32 j = 0; j < m_Codepart_num; ++j) {
    // This also drops unset starts, as 0xFFFFFFFF is above the device size.
    if (m_part_start[j] >= m_dev_blocks) continue;
    m_api_p->BlockSelect(1, m_part_start[j], 1);
    selected = true;
  }
  if (m_fs_present) {
    const u32 fs_data_end = m_FS_Start + m_logical_blk_num;
    for (u32 r = 0; r < m_region_num; ++r)
      if (u64{fs_data_end} + r < m_dev_blocks) m_api_p->BlockSelect(1, fs_data_end + r, 1);
    const u32 gap = GapStart();
    bbm::kit::SelectAscending(m_api_p, 1, gap, m_FS_Start, 0);
    LM_Phapi::fc_printf("nBlk = %d, m_FS_Start = %d\n", AsInt(gap), AsInt(m_FS_Start));
    const u64 after = u64{fs_data_end} + m_region_num;
    bbm::kit::SelectAscending(m_api_p, 1, static_cast<u32>(std::min<u64>(after, m_dev_blocks)),
                              m_dev_blocks, 0);
    LM_Phapi::fc_printf("nBlk = %d, m_dev_blocks = %d\n", AsInt(after), AsInt(m_dev_blocks));
    selected = true;
  }
  // Every series of selections ends with BlockSelectDone, so the host applies it.
  if (selected) m_api_p->BlockSelectDone();
  return 0;
}

void BBMgr_MTK::BlockNumTranslate(u32 logical, u32* phys) {
  m_maps.Translate(*this, logical, phys);
}

// The device-wide maximum is tested first and the file-system allowance only for a socket within
// it, so a socket is failed here for one reason at most. Failed sockets are still mapped unless
// the host asks to stop.
bool BBMgr_MTK::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  m_failed = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = m_bb_count[s];
    if (n > m_blk_bad_max) {
      m_failed |= 1u << s;
      if (bbm::kit::MtkFailSocket(
              *this, s,
              hostif::Format("Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                             AsInt(n), AsInt(SocketNumChange(s + 1)), AsInt(m_blk_bad_max))))
        stop = true;
    } else if (m_fs_present && bbm::kit::MtkFsAllowance(*this, s, Area(), stop)) {
      m_failed |= 1u << s;
    }
  }
  if (stop) return true;
  return MapBlocks();
}

bool BBMgr_MTK::MapBlocks() {
  // Read once before the loop, as the table does not depend on the socket.
  const std::vector<u32> table =
      m_fs_present ? bbm::kit::ReadMtkFsTable(*this, Area(), kSchemeFile) : std::vector<u32>{};
  bool stop = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    auto& map = m_maps.map(s);
    if (map.empty()) continue;
    // Clears what an earlier scan left, so an entry that neither pass below sets reads as
    // unmapped.
    map.FillBytes(0xFF);
    const bbm::kit::BadList list = bbm::kit::BadList::Of(*this, s);
    // Plain skip: with block 3 bad, image blocks 0 to 2 stay in place and 3 goes to 4. The
    // unprogrammed gap gets entries too, which is why the clash check is given Programmed as its
    // filter.
    for (u32 b = 0; b < m_FS_Start && b < map.size(); ++b) {
      const u64 p = list.SkipUp(b, 0);
      map[b] = p < m_dev_blocks ? static_cast<u32>(p) : kNone;
    }
    if (!m_fs_present) continue;
    // A unit of this socket's file system short of good blocks fails the socket only.
    const std::string fault =
        bbm::kit::MapMtkFsArea(*this, s, map.get(), Area(), table, m_BadBlksInRegion[s], true);
    // A socket failed already keeps what could be placed and is not failed again.
    if (fault.empty() || ((m_failed >> s) & 1u)) continue;
    m_failed |= 1u << s;
    if (bbm::kit::MtkFailSocket(*this, s, fault)) stop = true;
  }
  if (stop) return true;
  // Code blocks pushed past the gap by bad blocks would share blocks with the FS area.
  return m_maps.FailClashes(
      *this, NumBlocksProgGet(), [this](u32 l) { return Programmed(l); }, m_failed);
}

void BBMgr_MTK::SetSpareAreaValues(u8* page, bool pattern, int value) {
  bbm::kit::MtkSpareV1(*this, page, pattern, static_cast<u32>(value));
}

// The base call supplies the image page first, then at most one case below rebuilds it per socket,
// because physical block numbers differ between sockets.
int BBMgr_MTK::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const auto build = [&](const bbm::kit::MtkMaps::Fields& fields) {
    m_maps.Build(*this, data, mode, fields);
  };
  if (block == 0 && page == 0) {
    build([&](u32, u8* buf, const bbm::kit::MtkMap& map) {
      bbm::kit::MtkBootHeader(buf, map, m_part_size[0]);
      SetSpareAreaValues(buf, false, 0);
      return true;
    });
  } else if (block < m_FS_Start) {
    // Tested before the block lists, so this page holds the partition table even if partition 2
    // also qualifies for a list.
    if (block == m_part_start[1] && page == m_pages_per_block - 1) {
      build([&](u32, u8* buf, const bbm::kit::MtkMap& map) {
        bbm::kit::MtkPartitionRecords(buf, map, m_part_start, m_part_mflag, 1, 10, m_Codepart_num,
                                      false);
        // Counts the partitions from the second up to the one before the file system: with that at
        // index 5 the value is 4.
        store_le16(buf + 160, static_cast<u16>(m_Codepart_num - 1));
        SetSpareAreaValues(buf, false, 0);
        return true;
      });
    } else {
      for (u32 j = 0; j < m_Codepart_num; ++j) {
        if (m_part_start[j] != block || m_part_mflag[j] != 1 || m_part_code_flag[j] != 1) continue;
        build([&](u32, u8* buf, const bbm::kit::MtkMap& map) {
          if (!bbm::kit::MtkBlockList(buf, map, m_part_start[j], m_part_size[j], page,
                                      m_page_size / 4))
            return false;
          SetSpareAreaValues(buf, false, 0);
          return true;
        });
        break;
      }
    }
  } else if (m_fs_present && page == 0 && block >= m_FS_Start + m_logical_blk_num &&
             block - (m_FS_Start + m_logical_blk_num) < m_region_num) {
    const u32 region = block - (m_FS_Start + m_logical_blk_num);
    build([&](u32 s, u8* buf, const bbm::kit::MtkMap&) {
      // A region without a recorded count is taken as having no bad blocks. The stored value is
      // the count plus 12, so 3 bad blocks give 15, written twice in the page and passed on to the
      // spare values.
      const u32 count = m_BadBlksInRegion[s].size() > region ? m_BadBlksInRegion[s][region] : 0;
      const u32 value = count + 12;
      LM_Phapi::fc_printf("m_BadBlksInRegion[%d][%d] = %d (%d)\n", AsInt(s), AsInt(region),
                          AsInt(count), AsInt(value));
      store_le32(buf + 64, value);
      store_le32(buf + 320, value);
      SetSpareAreaValues(buf, true, static_cast<int>(value));
      return true;
    });
  }
  return 0;
}

BBM_SCHEME(BBMgr_MTK, "MTK File Trans format", 99, "BBMgr_MTK");

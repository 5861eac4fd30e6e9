/*
 * Lays an image into three fixed areas and puts a generated system block in front of it that tells
 * each socket's bad blocks. Initialize checks the sizes and the geometry and creates empty maps.
 * On BadBlocksReadNotify each socket gets a fresh parameter area, which the mapping walk completes
 * with the bad blocks it meets before it is encoded into eight device pages. BlockNumTranslate
 * then reads the maps, and PageDataGet hands out the encoded pages in place of the first pages of
 * block 0. Both depend on that notification having run.
 */
#include "bbm/schemes/BBMgr_PantechH9_Skip.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bbm/ecc/pantech_rs.h"
#include "bbm/kit/socket_fail.h"
#include "hostif/format.h"
#include "hw/lm_phapi.h"

BBM_SCHEME_DTOR(BBMgr_PantechH9_Skip)

namespace {

constexpr char kSysVer[] = "OKNFS_SYS_FAT_100S";  // stored with its terminating zero
constexpr u8 kNfsId[8] = {'O', 'K', 'N', 'F', 'S', '1', 'S', '0'};
// Equals a map entry whose four bytes are 0xFF, so FillBytes(0xFF) marks a whole map as unmapped.
constexpr u32 kNone = 0xFFFFFFFFu;

// Writes the low byte first whatever the host's byte order: 0x00010001 is stored as 01 00 01 00.
void StoreLe32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
u32 LoadLe32(const u8* p) { return p[0] | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24; }
// Lists start at 2560, 4608 and 6656. Within a list the id takes bytes 0-7, the entry count bytes
// 8-11, the entries start at 12 and the end marker is at 2040.
u32 ListAt(u32 partition) { return 2560 + 2048 * partition; }

}  // namespace

u32 BBMgr_PantechH9_Skip::Initialize() {
  SFValueGetPrivate("Pantech_Skip: Boot and DMSS Size (in blocks)", &m_bootSize, __LINE__,
                    kSchemeFile);
  SFValueGetPrivate("Pantech_Skip: Data 1 Size (in blocks)", &m_data1Size, __LINE__, kSchemeFile);
  SFValueGetPrivate("Pantech_Skip: Data 2 Size (in blocks)", &m_data2Size, __LINE__, kSchemeFile);
  // The three limits keep the areas apart: 384 blocks before the first data area, 1024 - 384 = 640
  // in it, and 1023 from block 1024, which ends at 2046.
  if (m_bootSize > 384) Raise(553, __LINE__, kSchemeFile, "Too many bytes in Boot and DMSS Code");
  if (m_data1Size > 640) Raise(553, __LINE__, kSchemeFile, "Data 1 Size too large");
  if (m_data2Size > 1023) Raise(553, __LINE__, kSchemeFile, "Data 2 Size too large");
  // The system block pages are 2112 bytes and the partition description covers blocks 0-2047.
  if (m_mainarea_sz_bytes != 2048 || m_spare_sz_bytes != 64 || m_dev_blocks != 2048)
    Raise(553, __LINE__, kSchemeFile,
          hostif::Format("Pantech Bad Block Management needs 2048 blocks of 2112-byte pages, "
                         "the device has %u blocks of %u bytes",
                         m_dev_blocks, m_mainarea_sz_bytes + m_spare_sz_bytes)
              .c_str());
  m_data1Start = 384;
  m_data2Start = 1024;
  m_data2End = 2047;
  if (!bbm::kit::AllocEmptyMaps(m_blockMap, m_api_p, m_dev_blocks))
    Raise(553, __LINE__, kSchemeFile, "Allocation of the block maps failed.");
  // Until the bad blocks are read, no block has a device block, and translating anything but
  // padding raises 553.
  for (auto& m : m_blockMap) m.FillBytes(0xFF);
  for (u32 b = m_bootSize; b < 384; ++b) m_api_p->BlockSelect(1, b, 0);
  for (u32 b = 384 + m_data1Size; b < 1024; ++b) m_api_p->BlockSelect(1, b, 0);
  for (u32 b = 1024 + m_data2Size; b < 2047; ++b) m_api_p->BlockSelect(1, b, 0);
  // Block 0 stays selected even with a boot size of 0, where the first loop has just deselected
  // it, because its first pages hold the system block.
  m_api_p->BlockSelect(1, 0, 1);
  m_api_p->BlockSelectDone();
  BadBlockMgr::Initialize();
  LM_Phapi::fc_printf("Initialize Function Out\n");
  return 0;
}

u32 BBMgr_PantechH9_Skip::NumBlocksProgGet() {
  return std::min(m_img_blocks, m_dev_blocks - m_blk_bad_max);
}

void BBMgr_PantechH9_Skip::BlockNumTranslate(u32 block, u32* phys) {
  // The tails of areas 1 and 2 past their sizes are padding: the host does not select them for
  // programming, but the read covers the whole range. They have no device block on any socket,
  // which every path of the engine leaves out; any other unmapped block (block 0 with no boot
  // area among them: the system block needs it) is refused.
  const bool padding = block != 0 && (block < 384 ? block >= m_bootSize
                                                  : block < 1024 && block >= 384 + m_data1Size);
  for (u32 s = 0; s < kMaxSockets; ++s) {
    phys[s] = block < m_blockMap[s].size() ? m_blockMap[s][block] : kNone;
    if (phys[s] == kNone && !padding)
      Raise(553, __LINE__, kSchemeFile, "A bad block (unused) padding sector is being translated.");
  }
}

bool BBMgr_PantechH9_Skip::BadBlocksReadNotify() {
  if (const bool failed = BadBlockMgr::BadBlocksReadNotify()) return failed;
  bool stop = false;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    // The buffers are allocated at the first notification and reused later. Refilling them with
    // 0xFF each time removes the lists of the previous device.
    if (m_sysParam[s].empty() && m_sysImage[s].empty() &&
        !(m_sysParam[s].Alloc(m_api_p, kSysParamBytes) &&
          m_sysImage[s].Alloc(m_api_p, kSysImageBytes)))
      Raise(553, __LINE__, kSchemeFile, "Allocation of the system block buffers failed.");
    m_sysParam[s].FillBytes(0xFF);
    m_sysImage[s].FillBytes(0xFF);
    // The order matters: this step writes the list headers with zero counts, MapBlocks appends to
    // those lists, and GenSystemBlockImage encodes the finished bytes. An entry added after the
    // encoding would not reach the device pages.
    FillSystemParameters(s);
    if (MapBlocks(s)) stop = true;
    GenSystemBlockImage(s);
  }
  return stop;
}

void BBMgr_PantechH9_Skip::FillSystemParameters(u32 s) {
  u8* p = m_sysParam[s].get();
  std::memcpy(p, kSysVer, sizeof kSysVer);
  StoreLe32(p + 512, 3);
  StoreLe32(p + 516, 13);
  StoreLe32(p + 520, 11);
  // Starts and sizes in 1/16 block: blocks 1-383, 384-1023, 1024-2047.
  const u32 parts[3][3] = {{528, 16, 6128}, {692, 6144, 10240}, {856, 16384, 16384}};
  // The first entry leaves out block 0: 16 / 16 = 1 is the start and 6128 / 16 = 383 the length in
  // blocks.
  for (const auto& part : parts) {
    StoreLe32(p + part[0], 0x00010001u);
    StoreLe32(p + part[0] + 4, part[1]);
    StoreLe32(p + part[0] + 8, part[2]);
  }
  for (u32 d = 0; d < 3; ++d) {
    std::memcpy(p + ListAt(d), kNfsId, 8);
    // The buffer was filled with 0xFF, so without this zero the count would read as 0xFFFFFFFF and
    // AddBadBlock would take the list for full.
    StoreLe32(p + ListAt(d) + 8, 0);
    std::memcpy(p + ListAt(d) + 2040, kNfsId, 8);  // the end marker at 4600 + 2048 d
  }
  // 15872 is 31 * 512, so this second copy begins the last 512-byte sector of the parameter area.
  std::memcpy(p + 15872, kSysVer, sizeof kSysVer);
}

// Appends one block to a partition's list and returns true only when the host wants to stop. The
// caller's failed flag spans all three partitions of a socket, so an overflow is reported once per
// socket, and entries that do not fit are dropped.
bool BBMgr_PantechH9_Skip::AddBadBlock(u32 s, u32 partition, u32 block, bool& failed) {
  u8* list = m_sysParam[s].get() + ListAt(partition);
  const u32 n = LoadLe32(list + 8);
  LM_Phapi::fc_printf("add_bad_block drive = %d, bad_block = %d\n", static_cast<int>(partition),
                      static_cast<int>(block));
  if (n < kListEntries) {
    // Entries use the same 1/16 block unit as the partition starts, so block 400 is stored as
    // 6400. The last entry, number 506, ends at byte 2039, right before the end marker.
    StoreLe32(list + 12 + 4 * n, block * 16);
    StoreLe32(list + 8, n + 1);
    return false;
  }
  // One more entry would overwrite the list's end marker: the socket fails once.
  if (failed) return false;
  failed = true;
  m_api_p->LogWrite(hostif::Format("Too many bad blocks in partition %u of SKT%u",
                                   static_cast<unsigned>(partition),
                                   static_cast<unsigned>(bbm::kit::SktNumber(s)))
                        .c_str());
  return bbm::kit::SocketFailStops(m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1);
}

// Builds the socket's map in one pass with a single cursor over the bad-block list, which
// therefore has to be in ascending order. The cursor carries over from area to area, and listed
// blocks lying between two areas are passed without being recorded.
bool BBMgr_PantechH9_Skip::MapBlocks(u32 s) {
  LM_Phapi::fc_printf("MapBlocks Function In Socket Count = %d\n", static_cast<int>(s));
  const u32 count = m_bb_count[s];
  const BadBlkTable* list = m_bb_table_p[s];
  u32* map = m_blockMap[s].get();
  m_blockMap[s].FillBytes(0xFF);
  u32 a = 0;
  bool stop = false;
  bool failed = false;
  // Lays image blocks [first, end) from device block `first` up, skipping and recording the
  // listed blocks met; returns the next device block.
  const auto area = [&](u32 first, u32 end) {
    u32 j = first;
    for (u32 i = first; i < end; ++i) {
      while (a < count && list[a].blockNum < j) ++a;
      // A run of neighbouring bad blocks is passed in one go: with 385 and 386 bad, image block
      // 385 goes to 387.
      while (a < count && list[a].blockNum == j) {
        if (AddBadBlock(s, LogicalPartition(j), j, failed)) stop = true;
        ++a;
        ++j;
      }
      // The walk stays on the device: what lies past it is left unmapped.
      if (j >= m_dev_blocks) break;
      map[i] = j++;
    }
    return j;
  };
  // The result is the next free device block, so 384 still fits. A boot size of 380 leaves room
  // for 4 skipped blocks; a fifth pushes the area into the next one and raises 553.
  if (area(0, m_bootSize) > 384)
    Raise(553, __LINE__, kSchemeFile, "Device Block in block map exceeds device FS start.");
  if (area(384, 384 + m_data1Size) > 1024)
    Raise(553, __LINE__, kSchemeFile, "Device Block in block map exceeds device FS start.");
  // A programmed count below 1024 is raised to 1024, which makes the range empty.
  area(1024, std::max(NumBlocksProgGet(), 1024u));
  return stop;
}

// Turns 8 pages of four 512-byte sectors into 8 device pages of four 528-byte units: 520 coded
// bytes and 8 bytes for parity, 4 * 528 = 2112 in all.
void BBMgr_PantechH9_Skip::GenSystemBlockImage(u32 s) {
  const u8* param = m_sysParam[s].get();
  u8* image = m_sysImage[s].get();
  for (u32 k = 0; k < 8; ++k) {
    const u8* src = param + 2048 * k;
    for (u32 j = 0; j < 4; ++j) {
      u8 unit[ecc::kPantechUnitBytes];
      std::memcpy(unit, src + 512 * j, 512);
      std::memset(unit + 512, 0xFF, 8);
      // Pages 0 and 1 carry their bytes 2000-2003 in sector 0's unit tail, not in sector 3.
      if (k < 2 && j == 0) std::memcpy(unit + 512, src + 2000, 4);
      // Sector 3 starts at byte 1536 of the page, so page byte 2000 is its byte 464.
      if (k < 2 && j == 3) std::memset(unit + 464, 0xFF, 4);
      u8* out = image + kSysPageBytes * k + 528 * j;
      // Bytes 0 1 2 3 of each group become 3 2 1 0. The parity below is computed over the reversed
      // bytes, so the reversal has to come first.
      for (u32 g = 0; g < ecc::kPantechUnitBytes; g += 4)
        for (u32 b = 0; b < 4; ++b) out[g + b] = unit[g + 3 - b];
      ecc::PantechUnitParity(out, out + ecc::kPantechUnitBytes);
    }
  }
}

int BBMgr_PantechH9_Skip::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data,
                                      ImagePageInfo& info) {
  mode = common;
  const u64 at = (u64{blk} * m_pages_per_block + page) * m_page_sz_bytes;
  if (at >= u64{m_img_blocks} * m_pages_per_block * m_page_sz_bytes || blk > NumBlocksProgGet() ||
      page >= m_pages_per_block)
    Raise(40, __LINE__, kSchemeFile);
  LM_Phapi::fc_printf("PageDataGet Function Out BlockNum = %d, PageNum = %d\n",
                      static_cast<int>(blk), static_cast<int>(page));
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  // The base call received mode by reference, so it is set again here before the system pages
  // switch to per_socket.
  mode = common;
  if (blk != 0 || page >= 8) return 0;
  mode = per_socket;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    // The pointer leads into this object's own buffer, which the next notification overwrites. A
    // socket without a buffer gets a null pointer.
    data[s] = m_sysImage[s].empty() ? nullptr : m_sysImage[s].get() + kSysPageBytes * page;
    if (!data[s]) continue;
    // The page as a hex dump on the debug console, in one write.
    std::string dump = hostif::Format("\n\n\n SKT num = %d\n\n", static_cast<int>(s));
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (u32 i = 0; i < kSysPageBytes; ++i) {
      if (i % 16 == 0) dump += hostif::Format("\n%08X :", i);
      const char byte[3] = {kHex[data[s][i] >> 4], kHex[data[s][i] & 15], ' '};
      dump.append(byte, 3);
    }
    dump += "\n";
    LM_Phapi::fc_puts(dump.c_str());
  }
  return 0;
}

BBM_SCHEME(BBMgr_PantechH9_Skip, "Pantech Bad Block Management", 118, "BBMgr_PantechH9_Skip");

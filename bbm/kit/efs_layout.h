// The layout of the Qualcomm EFS schemes: the image holds a boot/code partition (image blocks 0
// to boot - 1), then image blocks that carry no data up to the image's file-system start, then
// the file system. The boot/code partition goes into the good blocks from device block 0, the
// file system into the good blocks from a fixed device block; each socket's logical-to-physical
// map is built once the bad blocks are known.
//
// EfsLayout holds what the schemes share step for step: the members, Initialize, the
// translation with its fallback, and the walks of the two mapped regions. Each scheme keeps its
// checks after the scan, its treatment of the image blocks between the regions (the gap) and
// its texts:
//
//   class BBMgr_QualcommEFS : public bbm::kit::EfsLayout<BBMgr_QualcommEFS, BBMgr_Qualcomm> {
//    public:
//     using EfsLayout::EfsLayout;
//     BBM_SCHEME_MEMBERS;
//     bool BadBlocksReadNotify() override;  // checks, then MapBlocks()
//     ...
//   };
//
// The mixin adds no destructor line: the class chain stays Self on Base.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "bbm/kit/bad_list.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/raise.h"

namespace bbm::kit {

// Walks a socket's list upward from block `p`: Next() is the next good block at or above the
// cursor, which then moves one past it. Each list entry is looked at once over a whole walk.
class GoodBlockCursor {
 public:
  GoodBlockCursor(const BadList& list, u64 p) : list_(list), p_(p) {}
  u64 Next() {
    while (k_ < list_.size() && list_[k_].blockNum < p_) ++k_;
    while (k_ < list_.size() && list_[k_].blockNum == p_) {
      ++p_;
      ++k_;
    }
    return p_++;
  }
  u64 position() const { return p_; }

 private:
  const BadList& list_;
  u32 k_ = 0;
  u64 p_;
};

// The EFS parameter names.
inline constexpr const char* kEfsDeviceStart = "EFS: Device Start block";
inline constexpr const char* kEfsImageStart = "EFS: Image Start block";
inline constexpr const char* kEfsBootSize = "EFS: Boot/Code Partition Size";

// Reads the three EFS parameters (absent ones keep the values given), raises the layout errors,
// obtains each empty map and deselects the gap (image blocks boot .. imgFsStart - 1 below the
// device's block count), committed with BlockSelectDone. Returns m_fs_pad_max.
u32 EfsInitialize(BadBlockMgr& m, u32& devFsStart, u32& imgFsStart, u32& bootSize,
                  PerSocket<BlockMap>& maps, const char* file);
// Boot/code partition of one socket: map[L] = the (L + 1)-th good block from block 0, for
// L < bootSize. Returns the cursor for what follows.
void EfsMapBoot(BlockMap& map, GoodBlockCursor& cursor, u32 bootSize);
// File system of one socket: map[L] = the good blocks from devFsStart in order, for L from
// `first` while L < progBlocks() (asked for each L).
template <class Count>
void EfsMapFileSystem(BlockMap& map, const BadList& list, u32 first, u32 devFsStart,
                      Count&& progBlocks) {
  GoodBlockCursor fs(list, devFsStart);
  for (u32 l = first; l < progBlocks() && l < map.size(); ++l)
    map[l] = static_cast<u32>(std::min<u64>(fs.Next(), 0xFFFFFFFEu));
}
// Error 553 naming "EFS: Boot/Code Partition Size" when a boot/code partition block at or past
// the `progBlocks` image blocks programmed (the device's last m_blk_bad_max are kept for bad
// blocks) holds data in the host's image: that boot code would be lost on every socket. Blocks
// past the image file read as erased and are not refused.
void EfsRefuseBootPastProgrammed(const BadBlockMgr& m, u32 bootSize, u32 progBlocks,
                                 const char* file);
// Error 553 naming "EFS: Device Start block" when the file system's `fsBlocks` image blocks,
// laid from devFsStart with no bad block at all, already run past the device: no socket could
// hold them.
void EfsRefuseFsPastDevice(const BadBlockMgr& m, u32 devFsStart, u32 fsBlocks, const char* file);
// The device block that the last of `fsBlocks` (> 0) file-system blocks lands on in the socket
// with `list`: the fsBlocks-th good block from devFsStart.
u64 EfsFsLastBlock(const BadList& list, u32 devFsStart, u32 fsBlocks);
// "The file system's last block %llu lies beyond the device's %u blocks on DUT%d \n"
std::string EfsPastDeviceText(u64 last, u32 devBlocks, int shown);
// phys[s] = map[logical], or, when that is 0xFFFFFFFF, the entry at imgFsStart - 1 (0xFFFFFFFF
// when there is none). A block beyond the device names no block (0xFFFFFFFF) on a socket in
// `failed` (the checks after the scan failed it, its file system running past the device); on
// any other socket it raises error 40 (no text), which those checks leave no way to reach.
void EfsTranslate(const BadBlockMgr& m, const PerSocket<BlockMap>& maps, u32 imgFsStart, u32 failed,
                  u32 logical, u32* phys, const char* file);
// The checks after the scan: for each socket s (0-3), `check(s, count, shown)` gives the text of
// the first test the socket fails ("" when it passes; count = m_bb_count[s], shown = the
// socket's displayed number 4 - s). A failing socket's text goes to the event log and the socket
// is failed (SocketFail 6, data 1); `failed` gets the mask of those sockets. Returns true when
// the host asked to stop.
bool EfsFailSockets(BadBlockMgr& m, u32& failed,
                    const std::function<std::string(u32 socket, u32 count, int shown)>& check);
// "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n"
std::string EfsTooManyText(u32 count, int shown, u32 max);
// "There are too many bad blocks before the FS start on the device need:%d blocks of padding
// on DUT%d \n"
std::string EfsPaddingText(u32 padMax, int shown);
// Listed bad blocks b <= block on socket s.
inline u32 EfsBadUpTo(const BadBlockMgr& m, u32 socket, u32 block) {
  return BadList::Of(m, socket).CountInRange(0, block);
}

template <class Self, class Base>
class EfsLayout : public Base {
 public:
  using Base::Base;

  // BadBlockMgr::Initialize, then the EFS parameters, padding, maps and gap selection; a
  // boot/code partition past the blocks programmed, or a file system that runs past the device
  // without any bad block, is refused.
  u32 Initialize() override {
    BadBlockMgr::Initialize();
    m_fs_pad_max = EfsInitialize(*this, m_dev_fs_start, m_img_fs_start, m_boot_size, m_block_map_p,
                                 Self::kSchemeFile);
    EfsRefuseBootPastProgrammed(*this, m_boot_size, this->NumBlocksProgGet(), Self::kSchemeFile);
    EfsRefuseFsPastDevice(*this, m_dev_fs_start, FsBlocks(), Self::kSchemeFile);
    return 0;
  }
  // The socket's map entry; an unmapped entry falls back to that of image block imgFsStart - 1.
  void BlockNumTranslate(u32 logical, u32* phys) override {
    EfsTranslate(*this, m_block_map_p, m_img_fs_start, m_failed_sockets, logical, phys,
                 Self::kSchemeFile);
  }
  using Base::BlockNumTranslate;

  // The first image block of the file system: the image's file-system start, or the end of the
  // boot/code partition where that lies higher (unless Self lays the file system from the image
  // start regardless).
  u32 FsFirst() const {
    return Self::kFsFromImageStart ? m_img_fs_start : std::max(m_boot_size, m_img_fs_start);
  }
  // The image blocks the file system programs: from FsFirst() up to NumBlocksProgGet().
  u32 FsBlocks() {
    const u32 n = this->NumBlocksProgGet();
    return n > FsFirst() ? n - FsFirst() : 0;
  }
  // The last of the checks after the scan: the text for socket s when its bad blocks push the
  // file system's last block past the device ("" otherwise).
  std::string FsPastDevice(u32 s, int shown) {
    if (FsBlocks() == 0) return std::string();
    const u64 last = EfsFsLastBlock(BadList::Of(*this, s), m_dev_fs_start, FsBlocks());
    return last < this->m_dev_blocks ? std::string()
                                     : EfsPastDeviceText(last, this->m_dev_blocks, shown);
  }

  u32 m_img_fs_start = 1023;  // "EFS: Image Start block"
  u32 m_dev_fs_start = 1023;  // "EFS: Device Start block"
  u32 m_fs_pad_max = 0;       // bad blocks allowed at or below m_dev_fs_start
  u32 m_boot_size = 900;      // "EFS: Boot/Code Partition Size"
  const char* m_dev_fs_start_name = kEfsDeviceStart;
  const char* m_img_fs_start_name = kEfsImageStart;
  const char* m_boot_size_name = kEfsBootSize;
  PerSocket<BlockMap> m_block_map_p;  // per socket: logical -> physical, 0xFFFFFFFF unmapped
  u32 m_failed_sockets = 0;           // the sockets the checks after the last scan failed
};

}  // namespace bbm::kit

#include "bbm/kit/efs_layout.h"

#include <algorithm>

#include "bbm/kit/block_select.h"
#include "bbm/kit/socket_fail.h"
#include "bbm/kit/top_blocks.h"
#include "hostif/format.h"

namespace bbm::kit {

u32 EfsInitialize(BadBlockMgr& m, u32& devFsStart, u32& imgFsStart, u32& bootSize,
                  PerSocket<BlockMap>& maps, const char* file) {
  FlashProgAPI* api = m.m_api_p;
  u32 v = 0;
  if (api->ParamValueGet(kEfsDeviceStart, &v)) devFsStart = v;
  if (api->ParamValueGet(kEfsImageStart, &v)) imgFsStart = v;
  if (api->ParamValueGet(kEfsBootSize, &v)) bootSize = v;
  if (devFsStart < imgFsStart)
    RaiseFor(m, 553, __LINE__, file, "Device FS start is less than the Image FS start.");
  // The padding dev FS start - boot would wrap around: the boot/code partition's blocks would
  // run into the file system's.
  if (bootSize > devFsStart)
    RaiseFor(m, 553, __LINE__, file,
             "EFS: Boot/Code Partition Size exceeds EFS: Device Start block.");
  for (auto& map : maps) {
    if (!map.empty()) continue;
    if (!map.Alloc(api, m.m_dev_blocks))
      RaiseFor(m, 553, __LINE__, file, "Allocation of the block maps failed.");
    map.FillBytes(0xFF);
  }
  const u32 gap_end = std::min(imgFsStart, m.m_dev_blocks);
  if (bootSize < gap_end) {
    SelectAscending(api, 1, bootSize, gap_end, 0);
    api->BlockSelectDone();
  }
  return devFsStart - bootSize;
}

void EfsMapBoot(BlockMap& map, GoodBlockCursor& cursor, u32 bootSize) {
  for (u32 l = 0; l < bootSize && l < map.size(); ++l)
    map[l] = static_cast<u32>(std::min<u64>(cursor.Next(), 0xFFFFFFFEu));
}

void EfsRefuseBootPastProgrammed(const BadBlockMgr& m, u32 bootSize, u32 progBlocks,
                                 const char* file) {
  const u32 end = std::min(bootSize, m.m_img_blocks);
  if (progBlocks >= end) return;
  const u32 b = FirstImageBlockWithData(m, progBlocks, end, file);
  if (b >= end) return;
  RaiseFor(m, 553, __LINE__, file,
           hostif::Format("%s = %u: image block %u holds boot code past the %u blocks programmed "
                          "(the device's last %u are kept for bad blocks)",
                          kEfsBootSize, bootSize, b, progBlocks, m.m_blk_bad_max)
               .c_str());
}

void EfsRefuseFsPastDevice(const BadBlockMgr& m, u32 devFsStart, u32 fsBlocks, const char* file) {
  if (fsBlocks == 0 || u64{devFsStart} + fsBlocks <= m.m_dev_blocks) return;
  RaiseFor(m, 553, __LINE__, file,
           hostif::Format("%s = %u: the file system's %u blocks run past the device's %u blocks",
                          kEfsDeviceStart, devFsStart, fsBlocks, m.m_dev_blocks)
               .c_str());
}

u64 EfsFsLastBlock(const BadList& list, u32 devFsStart, u32 fsBlocks) {
  GoodBlockCursor fs(list, devFsStart);
  u64 last = devFsStart;
  for (u32 i = 0; i < fsBlocks; ++i) last = fs.Next();
  return last;
}

std::string EfsPastDeviceText(u64 last, u32 devBlocks, int shown) {
  return hostif::Format(
      "The file system's last block %llu lies beyond the device's %u blocks on "
      "DUT%d \n",
      static_cast<unsigned long long>(last), devBlocks, shown);
}

void EfsTranslate(const BadBlockMgr& m, const PerSocket<BlockMap>& maps, u32 imgFsStart, u32 failed,
                  u32 logical, u32* phys, const char* file) {
  constexpr u32 kUnmapped = 0xFFFFFFFFu;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const BlockMap& map = maps[s];
    u32 p = logical < map.size() ? map[logical] : kUnmapped;
    if (p == kUnmapped) {
      const u32 fallback = imgFsStart - 1;
      p = imgFsStart != 0 && fallback < map.size() ? map[fallback] : kUnmapped;
    }
    phys[s] = p;
  }
  for (u32 s = 0; s < kMaxSockets; ++s) {
    if (phys[s] == kUnmapped || phys[s] < m.m_dev_blocks) continue;
    if (!((failed >> s) & 1u)) RaiseFor(m, 40, __LINE__, file);
    phys[s] = kUnmapped;
  }
}

bool EfsFailSockets(BadBlockMgr& m, u32& failed,
                    const std::function<std::string(u32 socket, u32 count, int shown)>& check) {
  bool stop = false;
  failed = 0;
  for (u32 s = 0; s < kMaxSockets; ++s) {
    const std::string text =
        check(s, m.m_bb_count[s], static_cast<int>(BadBlockMgr::SocketNumChange(s + 1)));
    if (text.empty()) continue;
    m.m_api_p->LogWrite(text.c_str());
    failed |= 1u << s;
    if (SocketFailStops(m.m_api_p, AlgorithmTypes::DEV_OP_MISC, s, 0, 1)) stop = true;
  }
  return stop;
}

std::string EfsTooManyText(u32 count, int shown, u32 max) {
  return hostif::Format("Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                        static_cast<int>(count), shown, static_cast<int>(max));
}

std::string EfsPaddingText(u32 padMax, int shown) {
  return hostif::Format(
      "There are too many bad blocks before the FS start on the device need:%d blocks of "
      "padding on DUT%d \n",
      static_cast<int>(padMax), shown);
}

}  // namespace bbm::kit

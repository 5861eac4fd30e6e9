// BBMgr_BH200_Broadcom ("BroadCom XOR Remapping"): the sixteen-partition layout in a remapped
// block space. The device's data bytes (the spare area not counted) are addressed through
// (address XOR 0x1FC00000) - the start offset, which on devices of 128 or 256 MiB reverses the
// order of the 4 MiB groups of blocks; partitions ("QMP Partition <n> Start", "... End", "...
// Length"), image blocks and the skipping of bad blocks live in that remapped space, and each
// data block is written to the device block the remapping gives back. Pages come from the
// image unchanged; there is no special bad-block mark list.
#pragma once

#include "bbm/kit/sixteen_partitions.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_BH200_Broadcom
    : public bbm::kit::SixteenPartitionLayout<BBMgr_BH200_Broadcom, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kXorMask = 0x1FC00000;
  // Partitions must start below this byte address of the remapped space.
  static constexpr u32 kRemappedTop = 0x20000000;

  using SixteenPartitionLayout::SixteenPartitionLayout;
  BBM_SCHEME_MEMBERS;

  // Reads the 48 partition parameters, sets the start offset from the device size, refuses
  // what the remapping cannot hold, deselects what lies outside the partitions' data (one
  // BlockSelectDone per partition index, from 15 down to 0) and obtains the maps and lists.
  u32 Initialize() override;
  // The base checks; then each socket's bad blocks as remapped numbers, in ascending order, and
  // the maps. True when either asked to stop.
  bool BadBlocksReadNotify() override;
  // The base defaults: no special mark list.
  bool HasSpecialBBmark() override { return false; }
  u16* GetSpecialBBmark() override { return nullptr; }
  ~BBMgr_BH200_Broadcom() override;

  // Rebuilds the four maps from the remapped lists; a window with too few good blocks fails its
  // socket ("Not enough blocks in partition %d on DUT%d \n").
  bool MapBlocks();

  // The remapping, in 32-bit arithmetic: device block -> remapped block and back.
  u32 ToRemapped(u32 deviceBlock) const;
  u32 ToDevice(u32 remappedBlock) const;

  // Per socket, the listed bad blocks as remapped numbers, ascending.
  bbm::kit::PerSocket<bbm::kit::HostArray<BadBlkTable>> m_xorBadList;
  u32 m_xorBadCount[MAX_SOCKET_NUM] = {};
  u32 m_dwStartOffset = 0;

 private:
  u32 BlockBytes() const;
  void SetStartOffset();
};

// BBMgr_PhoenixSkipType ("Mixed style Multiple Partition"): two fixed partitions, each filled by
// skipping its own bad blocks: image blocks 0-3 in the good blocks of blocks 0-7, image blocks 4
// to L + 3 in the good blocks from block 8 on (L = "Phoenix FileSystem Partition Length"). The
// image blocks behind them are taken out of the host's program list. One translation table per
// socket, built after the scan; pages come from the image unchanged.
#pragma once

#include "bbm/kit/host_mem.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_PhoenixSkipType : public BBMgr_Skip {
 public:
  // Prints "BBMgr_PhoenixSkipType: construct\n".
  BBMgr_PhoenixSkipType(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;
  using BBMgr_Skip::BlockNumTranslate;

  // The partitions (L required, at most N - 8), the host's program list, the tables.
  u32 Initialize() override;
  // phys[s] = the socket's table entry; 0xFFFFFFFF for a block beyond the table.
  void BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_dev_blocks, m_img_blocks)
  // The base checks, then per socket each partition's bad blocks and table entries; a
  // partition with too few good blocks for its image blocks fails the socket.
  bool BadBlocksReadNotify() override;
  ~BBMgr_PhoenixSkipType() override;

  u32 m_partStart[2] = {};
  u32 m_partEnd[2] = {};
  u32 m_partLength[2] = {};
  u32 m_partMaxBad[2] = {};
  u32 m_partBadCount[MAX_SOCKET_NUM][2] = {};
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_blockMap;
};

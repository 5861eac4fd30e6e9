// BBMgr_PantechH9_Skip ("Pantech Bad Block Management", 118): three fixed areas, each laid by
// skipping bad blocks within it (blocks 0-383 boot code, DMSS code and the system block; 384-1023
// the first data partition; 1024 on the second). Block 0's first eight pages are each socket's
// system block: a system parameter area with a fixed partition description and the bad blocks
// met in each partition, cut into 520-byte units with their group-reversed bytes and a
// GF(2^10) Reed-Solomon parity (bbm/ecc/pantech_rs.h). Pages of 2048 + 64 bytes, 2048 blocks.
#pragma once

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgr_PantechH9_Skip : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  BBM_SCHEME_MEMBERS;

  static constexpr u32 kSysParamBytes = 16384;  // 8 pages of 2048
  static constexpr u32 kSysPageBytes = 2112;
  static constexpr u32 kSysImageBytes = 8 * kSysPageBytes;
  static constexpr u32 kListEntries = (4600 - 2572) / 4;  // 507 per partition

  u32 Initialize() override;
  // phys[s] = m_blockMap[s][block]; the padding past areas 1 and 2 gives 0xFFFFFFFF (no device
  // block, so the read leaves it out), any other unmapped entry raises 553.
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // Block 0 pages 0-7 from each socket's system block, else the image page.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, then each socket's system block and map; true when either asked to stop.
  bool BadBlocksReadNotify() override;
  ~BBMgr_PantechH9_Skip() override;

  u32 m_data1Start = 0;
  u32 m_data2Start = 0;
  u32 m_data2End = 0;
  u32 m_bootSize = 0;
  u32 m_data1Size = 0;
  u32 m_data2Size = 0;
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_blockMap;
  bbm::kit::PerSocket<hostif::HostArray<u8>> m_sysParam;
  bbm::kit::PerSocket<hostif::HostArray<u8>> m_sysImage;

 private:
  // Each returns true when the host answered "stop" to a socket failure.
  bool MapBlocks(u32 s);
  void FillSystemParameters(u32 s);
  void GenSystemBlockImage(u32 s);
  bool AddBadBlock(u32 s, u32 partition, u32 block, bool& failed);
  static u32 LogicalPartition(u32 block) { return block >= 1024 ? 2 : block >= 384 ? 1 : 0; }
};

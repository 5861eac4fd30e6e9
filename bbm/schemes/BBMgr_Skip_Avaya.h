// BBMgr_Skip_Avaya ("Skip Avaya"): the plain skip translation over up to sixteen partitions
// ("QMP Partition %d Start/End/Length", optional), the gaps between and behind the partitions
// taken out of the program selection (block 0 always selected), partitions that must follow
// each other without a hole, and a per-socket partition header of nine entries that replaces
// block 0, page 0, with an 8-bit BCH code over GF(2^13) per quarter page in its spare area.
#pragma once

#include "bbm/kit/page_buffers.h"
#include "bbm/kit/partition.h"
#include "bbm/schemes/BBMgr_Skip.h"

class BBMgr_Skip_Avaya : public BBMgr_Skip {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr u32 kHeaderBytes = 428;
  static constexpr u32 kHeaderEntries = 9;

  using BBMgr_Skip::BBMgr_Skip;
  BBM_SCHEME_MEMBERS;

  // The keys, the gap deselection, block 0 selected, the contiguity check (two log lines and
  // error 40), the buffers. Error 553 for a page other than at least 2048 main and 64 spare
  // bytes, and when partitions 1 to 9 are not all set (the header describes nine).
  u32 Initialize() override;
  // The base checks; when they pass, the four headers.
  bool BadBlocksReadNotify() override;
  // Block 0, page 0: the socket's header page (mode per_socket); any other page the image's.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_Skip_Avaya() override;

  // Builds the four headers into m_head_buf (428 bytes per socket, little-endian words).
  int GenerateHead();

  bbm::kit::PartitionSet m_parts{kKeys, kPartitions};
  bbm::kit::PageBuffers m_page_buf;
  u32 m_blocksize = 0;
  std::vector<u32> m_dwPad = std::vector<u32>(kPartitions, 0);
  hostif::HostArray<u8> m_head_buf;

 private:
  static constexpr bbm::kit::PartitionFormat kKeys{
      {"QMP Partition %d Start", bbm::kit::Round::kNone, true, 0xFFFFFFFFu},
      {"QMP Partition %d End", bbm::kit::Round::kNone, true, 0xFFFFFFFFu},
      {"QMP Partition %d Length", bbm::kit::Round::kNone, true, 0},
      {},
      1,
      false};
};

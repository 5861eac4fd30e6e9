// BBMgr_Mixed_MM2012 ("BBM Mixed MM2012"): a product image of typed partitions ("MM2012
// Partition %d Attribute", the top byte the type): up to three boot loaders in blocks 1 to 3,
// each with a generated 128-word header on its page 0 and its image one page down; a RAW
// persistence window of three blocks that slides past bad blocks; RSC partitions (25-block
// areas) and ARM DSP instance partitions (80-block areas) whose blocks skip bad blocks inside
// their area; and per socket a descriptor page, in the last page of block 0 and page 0 of the
// RAW start block, telling the product where each partition landed. Every other block is
// programmed one to one; the last R blocks ("MON: Number of Reserved blocks") are reserved.
// Large-page devices (64 spare bytes).
#pragma once

#include <array>
#include <vector>

#include "bbm/kit/host_mem.h"
#include "bbm/scheme_registration.h"

class BBMgr_Mixed_MM2012 : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  BBM_SCHEME_MEMBERS;

  static constexpr u32 kPartitions = 256;
  static constexpr u32 kBootLoaders = 3;
  static constexpr u32 kRscExtras = 48;
  static constexpr u32 kHeaderWords = 128;

  // A partition's values as its settings give them, with what is derived from them.
  struct Part {
    u32 start_blk = 0;
    u32 start_page = 0;
    u32 size_byte = 0;
    u32 pages = 0;
    u32 end_blk = 0;  // the first block after the data
    u32 attr = 0;     // attribute bits 0-23 (RSC)
  };

  u32 Initialize() override;
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) override;
  // The framework's checks, the per-socket checks, the maps, the boot loader headers and the
  // descriptor pages.
  bool BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override { return true; }
  ~BBMgr_Mixed_MM2012() override = default;

  u32 m_num_reserved_blks = 16;
  u32 m_dwBootHeaderVersion = 0;
  u32 m_dwStartBootAddr = 0;
  u32 m_dwRawStartBlk = 0;
  u32 m_startRaw[MAX_SOCKET_NUM] = {};
  u32 m_endRaw[MAX_SOCKET_NUM] = {};
  u32 m_instAreaEnd[MAX_SOCKET_NUM] = {};
  u32 m_lastBlk[MAX_SOCKET_NUM] = {};
  std::vector<Part> m_bootLoaders, m_rsc, m_rscExtra, m_instances, m_instImages;
  std::vector<u32> m_checksums;
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_dwBlockMap;
  bbm::kit::PerSocket<hostif::HostArray<u8>> m_pDescPage;
  std::array<hostif::HostArray<u8>, kBootLoaders> m_pBLPage;
  u32 m_rsc_area_blks = 25;
  u32 m_inst_area_blks = 80;

 private:
  // The partitions' settings; error 553 for one the arrays or pages cannot hold.
  void ReadPartitions();
  // The maps of every socket; 553 when a sliding window runs out of its area.
  void MapBlocks();
  // Socket s's blocks c .. c + area - 1 skip-laid from c; those pushed past the area get no
  // block.
  void MapArea(u32 s, u32 c, u32 area);
  void BuildBootHeader(u32 j);
  void BuildDescPage(u32 s);
};

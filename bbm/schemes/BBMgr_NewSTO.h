// BBMgr_NewSTO ("NewSTO MP With BBT"): an image of up to sixteen partitions ("QMP Partition
// <j+1> Start", "... End", "... Length", "... Attribute"). A partition's data either starts at
// its first block and runs upward (Attribute all ones) or sits at the top of its range and runs
// downward (any other Attribute), bad blocks skipped either way; the blocks outside the data
// are told to the host as carrying none. Every device gets a table page of its own in page 0 of
// the last two logical blocks (main copy "Bbt0", mirror "1tbB"): two bits per block (11 good,
// 10 bad), the marker and the "Version Number" byte in the spare area, and a three-byte
// Hamming code per 512-byte sector. The tables are read back by the table scan: a page with
// either marker gives its socket's bad blocks; a socket without one among sockets with one is
// failed as a fresh device in a reprogrammed set. A layout that leaves a table block unwritten
// on every socket is refused at Initialize; a socket whose bad blocks leave one without a block
// of its own fails.
#pragma once

#include <array>
#include <vector>

#include "bbm/kit/flash_bbt.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/mark_list.h"
#include "bbm/kit/page_buffers.h"
#include "bbm/kit/partition.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_NewSTO : public BBMgr_Qualcomm {
 public:
  static constexpr u32 kPartitions = 16;
  static constexpr u32 kForward = 0xFFFFFFFFu;  // Attribute: data from the first block upward
  static constexpr bbm::kit::PartitionFormat kFormat{.start = {"QMP Partition %d Start"},
                                                     .end = {"QMP Partition %d End"},
                                                     .length = {"QMP Partition %d Length"},
                                                     .extra = {"QMP Partition %d Attribute"}};

  using BBMgr_Qualcomm::BBMgr_Qualcomm;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  // Socket maps; 0xFFFFFFFF for a block outside every partition (or past the maps).
  void BlockNumTranslate(u32 logical, u32* phys) override;
  using BBMgr_Qualcomm::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  u16* GetSpecialBBmark() override { return m_special_bbmark.get(); }
  u32 GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32* phys) override;
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  bool BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override { return static_cast<int>(m_blk_bad_max); }
  bool BB_GetBadBlockInfo(u8* info) override;
  ~BBMgr_NewSTO() override;

  bool IsPartitionUsed(u32 j) const { return j < kPartitions && m_parts[j].used(); }
  // First block of partition j's data and the block behind its last one.
  u32 DataStart(u32 j) const;
  u32 DataEnd(u32 j) const;

  bbm::kit::PartitionSet m_parts{kFormat, kPartitions};  // start, end, length, attribute
  std::array<u32, kPartitions> m_part_size{};
  std::array<std::array<u32, kPartitions>, MAX_SOCKET_NUM> m_part_bad{};
  std::vector<u32> m_part_gap_blocks = std::vector<u32>(kPartitions, 0);
  u32 m_version = 1;
  bbm::kit::PageBuffers m_bbt_page;       // per socket: main + spare bytes of the table page
  bbm::kit::PageBuffers m_bbt_read_page;  // per socket: a table page as read back
  bbm::kit::PerSocket<bbm::kit::BlockMap> m_block_map;
  // The read-back: per block bit s = bad on socket s by its table (m_bb_flags), and which
  // sockets showed a table; a fresh socket among reprogrammed ones is failed.
  bbm::kit::FlashBbtReader m_read;
  bbm::kit::MarkList m_special_bbmark;

 private:
  // Main-area bytes of a page; the table's sectors and blocks follow from it.
  u32 MainBytes() const { return static_cast<u32>(m_dev_word_size) * m_page_size; }
  // Each socket's map and per-partition counts; true when the host asked to stop.
  bool MapBlocks();
  // The image's size in bytes as the host gives it (EnvStringGet(18)).
  u64 ImageBytes() const;
  // Error 553 when a table block lies in no partition, or outside the data while the image
  // covers it (taken out of the selection, the pre-program step would not write it).
  void RefuseUnwrittenTables();
  // Fails socket s when a table block has no device block on it, or shares one with the other
  // table; true when the host asked to stop.
  bool FailUnplacedTables(u32 s);
  void CreateBBT();
  // The table blocks that lie beyond the image's end, out of the main pass (see the unit).
  void KeepTablesFromTheMainPass();
  // The marker, the version and the sector codes of socket s's page.
  void CompleteTable(u32 s, bool mirror);
  [[noreturn]] void Refuse16Bit() const;
};

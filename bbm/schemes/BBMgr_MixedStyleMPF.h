// BBMgr_MixedStyleMPF ("Mixed style Multiple Partition", 156): up to 16 partitions, each with
// its own bad-block style:
//
//   0 None         no remapping; a block bad on a socket is not programmed there
//   1 skip bb      image blocks in the good blocks from the partition's first block upwards
//   2 BB map skip  the bad-block table blocks, in the good blocks from the last block downwards
//   3 BB map none  the bad-block table blocks without remapping
//
// The table partitions (styles 2 and 3) receive each socket's bad-block table: two bits per
// device block (11 good, 00 bad), 2048 blocks per 528-byte sector, the signature "Bbt0" (the
// table in the device's last block) or "1tbB" in sector 0 and a Reed-Solomon parity of 10
// bytes per sector (bbm/ecc/bbt_rs.h). A later power-up reads the table back instead of the
// factory marks.
//
// A partition with the no-padding flag (Attribute bit 7) contributes only its Length blocks to
// the image, so the image blocks of the partitions above it are lower by its spare blocks. The
// table blocks of a style 2 partition are the image blocks of its window's last Length blocks
// (its only image blocks when it has the no-padding flag itself).
//
// A layout whose programmed image blocks lie outside their partition's window before any bad
// block is counted is refused (553); a socket whose bad blocks push a programmed block of a
// skip or reverse walk out of its window fails at the scan, and the other sockets go on.
// While the host programs, image blocks 0 and the table block trade places, so the table goes
// first (unless block 0 is not programmed: the table block then keeps its own turn).
#pragma once

#include <optional>
#include <vector>

#include "bbm/ecc/bbt_rs.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/partition.h"
#include "bbm/kit/partition_formats.h"
#include "bbm/kit/window.h"
#include "bbm/scheme_registration.h"

class BBMgr_MixedStyleMPF : public BadBlockMgr {
 public:
  static constexpr u32 kMaxParts = 16;

  BBMgr_MixedStyleMPF(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // Partitions, selection, the table geometry.
  u32 Initialize() override;
  // The partition's style; no device block (0xFFFFFFFF) for a block in no partition or for a
  // socket on which the walk leaves the partition's window; error 40 for another style.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  u32 NumBlocksProgGet() override;  // min(m_dev_blocks, m_img_blocks)
  u32 NumBlocksReadGet() override;  // NumBlocksProgGet()
  // The image page; no page on a socket where a style 0 or 3 block is bad; each socket's table
  // page in the table partitions.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, u8*& data, ImagePageInfo& info) override;
  // The base checks, then each partition's allowance (fail code 7), then per socket whether the
  // walk of every programmed block keeps to its window (fail code 7).
  bool BadBlocksReadNotify() override;
  // Whether some partition has style 0 or 3; decided at the first call and kept by the object.
  bool BBMDisturbBlankCheck() override;
  int BB_QueryStyle() override;  // BBMARK_TABLE with a table partition, else BBMARK_DEFAULT
  bool BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  bool BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override;  // m_BBTablepages
  // The bad blocks read back, when every page of every active socket's table was read whole
  // (every sector passed) from one of the table blocks.
  bool BB_GetBadBlockInfo(u8* info) override;
  ~BBMgr_MixedStyleMPF() override;

  // The reverse walk inside [.., end] for every socket; error 40 when an active socket's result
  // lies beyond the device (or below block 0).
  virtual void Skip_Rev(u32 phys, u32* out, u32 end);

  // The first used partition holding image block `block` (16 when none): style 2 by the last
  // Length blocks of its window, the others by their data-file blocks alone (both lie below
  // the window when an earlier partition leaves out its padding).
  u32 FindPartition(int block) const;
  // Device block (before remapping) of image block `block` of partition i.
  u32 DeviceBlock(u32 i, u32 block) const { return block - m_part_file_start[i] + m_part_base[i]; }
  bool IsPartitionUsed(u32 i) const;

  // The table page of a table block at device block `blockP` (before remapping), built in
  // socket `s`'s buffer from `image`.
  void BuildTablePage(u32 s, u32 blockP, u32 page, const u8* image);

  u32 m_part_file_start[kMaxParts] = {};
  u32 m_part_start[kMaxParts] = {};
  u32 m_part_end[kMaxParts] = {};
  u32 m_part_len[kMaxParts] = {};
  u32 m_part_style[kMaxParts] = {};
  u32 m_part_max_bb[kMaxParts] = {};
  bbm::kit::PerSocket<bbm::kit::HostArray<u8>> m_table_page_p;
  u32 m_BBTablepages = 0;
  u32 m_BBTablepagesPerBlock = 0;
  s32 m_last_table_pages[MAX_SOCKET_NUM];
  bbm::kit::HostArray<u8> m_BadBlockInfo_p;
  bbm::ecc::bbt_rs::ReedSolomonCode m_rs;
  s32 m_bbmarklocation = 0;
  u16 m_bbmarkmask = 0;
  s32 m_table_block = -1;
  bbm::kit::HostArray<u8> m_table_src_p;

 private:
  // The host's programming job (3) or program-and-verify job (10) with a table block and image
  // block 0 programmed: image blocks 0 and m_table_block trade places.
  u32 Swapped(u32 block) const;
  u32 Sectors() const { return m_page_bytes / 528; }
  // First block described by sector j of table page p.
  u64 SectorFirstBlock(u32 page, u32 j) const;

  // Per partition, the lowest and highest device block (before remapping) of the image blocks
  // the host programs; lo > hi when it programs none.
  struct Reach {
    u32 lo, hi;
  };
  void ProgrammedReach(Reach (&reach)[kMaxParts]) const;
  // Last device block of partition i's window (End, or the device's last block).
  u32 WindowEnd(u32 i) const;
  // Refuses (553) a layout whose programmed blocks lie outside their window on every device.
  void RefuseDataOutsideWindows();
  // Fails each socket (of those not in `failed`) on which the walk of a programmed block leaves
  // its window; true when the host asked to stop.
  bool FailShortWindows(u32 failed);

  // Device block of partition i's image block m_part_file_start[i]: its Start, or for a style 2
  // partition without padding the first of its window's last Length blocks.
  u32 m_part_base[kMaxParts] = {};
  std::optional<bool> m_disturb;  // BBMDisturbBlankCheck, once decided
  // Per socket: the table pages (index within a table block) read whole in this scan.
  bbm::kit::PerSocket<std::vector<bool>> m_pages_read;
  // The Start, End and Length names, and each used partition's window for the overlap check.
  bbm::kit::PartitionSet m_windows{bbm::kit::kQmpPartitions, kMaxParts};
  bbm::kit::NumberedNames m_style_names{"QMP Partition %d Style", 1, kMaxParts};
  bbm::kit::NumberedNames m_attr_names{"QMP Partition %d Attribute", 1, kMaxParts};
  bbm::kit::NumberedNames m_maxbb_names{"QMP Partition %d maxBB", 1, kMaxParts};
};

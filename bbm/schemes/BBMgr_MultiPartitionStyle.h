// BBMgr_MultiPartitionStyle ("Multiple Partition Style"): the image's logical blocks divided
// into up to 256 partitions ("QMP Partition <j+1> Start", "... End", "... Length", "...
// Attribute", all optional), each with a style: 0 ("None") keeps every block in place and leaves
// a block that is bad on a socket unprogrammed there; 1 ("skip bb", the default) moves the
// partition's blocks on past the socket's bad blocks from the partition's first block. Blocks in
// no partition are told to the host as not programmed. No maps: each translation is worked out
// from the bad-block lists. The pages are the image's.
#pragma once

#include <array>
#include <optional>

#include "bbm/BadBlockMgr.h"
#include "bbm/scheme_registration.h"

class BBMgr_MultiPartitionStyle : public BadBlockMgr {
 public:
  static constexpr u32 kPartitions = 256;
  static constexpr u32 kStyleNone = 0;
  static constexpr u32 kStyleSkip = 1;

  explicit BBMgr_MultiPartitionStyle(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The build line, the partitions (logged, End checked), the blocks in no partition
  // deselected (one BlockSelect and BlockSelectDone each), the mark location logged.
  u32 Initialize() override;
  // Error 40 for a block in no partition or of an unknown style; style 0 keeps the block's
  // number, style 1 skips from the partition's Start (a socket whose walk passes the partition's
  // End gets no block there).
  void BlockNumTranslate(u32 logical, u32* phys) override;
  using BadBlockMgr::BlockNumTranslate;
  u32 NumBlocksProgGet() override {
    return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks;
  }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The image page; for a style 0 block per socket, none where the socket lists it bad.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks; then a socket whose good blocks in a style 1 partition's window are fewer
  // than the partition's blocks fails ("Not enough blocks in partition %d on SKT %d \n"), and
  // so does one on which two programmed blocks go to one device block ("Blocks %u and %u of
  // DUT%u both go to block %u").
  bool BadBlocksReadNotify() override;
  // True when a partition in use has style 0; worked out once per Initialize.
  bool BBMDisturbBlankCheck() override;
  ~BBMgr_MultiPartitionStyle() override;

  bool IsPartitionUsed(u32 j) const;
  // The lowest partition holding logical block `block`; kPartitions when none does.
  u32 FindPartition(u32 block) const;

  std::array<u32, kPartitions> m_part_start{}, m_part_end{}, m_part_len{}, m_part_style{};
  u32 m_bbmark_location = 0;
  u16 m_bbmarkmask = 0xFF00;

 private:
  std::optional<bool> m_disturb_blank_check;
};

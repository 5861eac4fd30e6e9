// BBMgr_PalmMP ("Palm MultiPartition"): three partitions fixed by host parameters: boot code
// from block 0, tokens, and the OS image to the end of the device. A whole-device image: image
// block L belongs to the partition that holds block L and is laid into that partition's good
// blocks by the skip rule, counting bad blocks from the partition's first block only. The boot
// and tokens partitions end in a reserve that the image does not fill (deselected at the host);
// the reserve absorbs the partition's bad blocks, at most its size.
#pragma once

#include "bbm/scheme_registration.h"

class BBMgr_PalmMP : public BadBlockMgr {
 public:
  BBMgr_PalmMP(BBM_CTOR_PARAMS);
  BBM_SCHEME_MEMBERS;

  // The base Initialize, the four parameters and their checks (boot-code or tokens data past
  // the blocks programmed are refused), the reserves deselected.
  u32 Initialize() override;
  // A reserve block goes to the highest block good in every socket; other blocks by the skip
  // rule within their partition.
  void BlockNumTranslate(u32 logical, u32* phys) override;
  // min(m_img_blocks, m_dev_blocks - m_blk_bad_max + both reserves), unsigned.
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;  // NumBlocksProgGet()
  // The base checks, then each socket's bad blocks per partition against its reserve.
  bool BadBlocksReadNotify() override;
  ~BBMgr_PalmMP() override;

  u32 m_dwBootCodeMaxBB;         // "PMP: BootCode Parition MaxBB"
  u32 m_dwTokensMaxBB;           // "PMP: Tokens Parition MaxBB"
  u32 m_dwTokensPhyStartBlock;   // "PMP: Tokens Parition Physical Block starts"
  u32 m_dwOSImagePhyStartBlock;  // "PMP: OS Image Parition Physical Block starts"

 private:
  bool InReserve(u32 logical) const;
  // Error 553 naming the parameter when the image holds boot-code or tokens data at or past
  // the blocks programmed.
  void RefusePastProgrammed();
};

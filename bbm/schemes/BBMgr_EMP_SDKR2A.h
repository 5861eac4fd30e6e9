// BBMgr_EMP_SDKR2A ("EMP File System for SDKR2A"): plain skipping from block 0 (image block n
// on the n-th good block), the image's pages unchanged. Blocks 0 and 1 hold the file system's
// MBBS and IFBS blocks: a device on which either is bad fails. The scan tests spare bus words 0,
// 1 and 5 for a bad-block mark. CompareSpareValue checks a 2048-byte page's four sector codes
// against its spare area (spare bytes 11-13, 14-16, 17-19, 20-22).
#pragma once

#include "bbm/kit/skip.h"
#include "bbm/scheme_registration.h"
#include "hostif/host_mem.h"

class BBMgr_EMP_SDKR2A : public bbm::kit::SkipRules<BBMgr_EMP_SDKR2A> {
 public:
  using SkipRules::SkipRules;
  BBM_SCHEME_MEMBERS;

  // The base's Initialize, then the mark list (once per object).
  u32 Initialize() override;
  // Mode common, the image page as it is.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The base checks, then each socket whose block 0 or 1 is listed fails.
  bool BadBlocksReadNotify() override;
  // True while the scheme holds its list (without one the scan tests its ordinary mark).
  bool HasSpecialBBmark() override { return !m_special_bb_mark.empty(); }
  u16* GetSpecialBBmark() override { return m_special_bb_mark.get(); }
  ~BBMgr_EMP_SDKR2A() override;

  // 1 when the codes of the four 512-byte sectors of the 2048 bytes at `data` equal the codes
  // the 64 spare bytes at `spare` hold (on a 16-bit bus both are compared with their byte pairs
  // exchanged); else 0. The caller's buffers are left as they are.
  int CompareSpareValue(const u8* data, const u8* spare) const;
  // The SmartMedia-order Hamming code of 512 bytes, every bit inverted, into code[0..2].
  static void LLCalculateECC512(const u8* data, u8* code);
  // Exchanges buf[i] and buf[i + 1] for i = 0, 2, ... below `count`.
  static void SwapBuff(u8* buf, u32 count);

 private:
  hostif::HostArray<u16> m_special_bb_mark;  // nine codes
};

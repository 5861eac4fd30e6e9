// BBMgr_MPF_DaVinci_BBT ("MPF DavinCi with Bbt"): up to sixteen "QMP Partition" windows laid
// skip-style into each device. Unless "BBT Enabled" is set, the last used partition holds the
// bad-block table: its data sit at its top end, laid from the top down onto the socket's good
// blocks, and page 0 of the device's last two logical blocks becomes, per socket, the image's
// page with the socket's bad blocks cleared in a two-bit bitmap (11 good, 00 bad) and the
// Reed-Solomon parity of each 512-byte row in the spare area (bytes 6 .. 15 of the row's 16).
// The table page needs 2048 main bytes and 64 spare bytes; a device of more than 8192 blocks
// does not fit it and is refused.
#pragma once

#include "bbm/kit/page_buffers.h"
#include "bbm/kit/qmp_core.h"
#include "bbm/schemes/BBMgr_Qualcomm.h"

class BBMgr_MPF_DaVinci_BBT : public bbm::kit::QmpCore<BBMgr_MPF_DaVinci_BBT, BBMgr_Qualcomm> {
 public:
  static constexpr u32 kMainBytes = 2048;
  static constexpr u32 kSpareBytes = 64;
  static constexpr u32 kTableBlocks = 4 * kMainBytes;

  using QmpCore::QmpCore;
  BBM_SCHEME_MEMBERS;

  u32 Initialize() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  u32 GetNumBlocksPreProg() override { return 0; }
  u32 GetPreProgBlock(u32 index, u32* phys) override;
  int BB_TableGetNumPages() override { return 4; }
  int BB_TableQueryPage(int index, int& block, int& page) override;
  // The pages are not looked at: the scan ends after the first and hands over nothing.
  bool BB_TableAnalyzeResult(int, u16**) override { return false; }
  bool BB_GetBadBlockInfo(u8*) override { return false; }
  ~BBMgr_MPF_DaVinci_BBT() override;

  // The ten parity bytes of a 512-byte row.
  static void Compute512_ReedSolomon(const u8* data, u8* ecc);
  bool MapBlocks();

  u32 m_bbt_enabled = 0;  // "BBT Enabled": absent 0, any other value 1
  u32 m_debug_msgs = 1;   // "Debug Messages in Eventlog"
  bbm::kit::PageBuffers m_table_page;

 private:
  bool MapTablePartition(u32 s, bbm::kit::BlockMap& map);
  void BuildTablePage(u32 s, u32 blk, const u8* image);
  void Log(const std::string& text) const { m_api_p->LogWrite(text.c_str()); }
};

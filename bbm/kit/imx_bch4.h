// The shared body of the i.MX DBBT schemes with BCH-4 boot tables, and the mixin that gives a
// scheme its operations from it.
//
// Per socket: the FCB copies (blocks 0 .. "iMX FCB Copies" - 1) receive the image's pages, block
// 0 page 0 verified as an FCB page; the blocks from there up to "iMX FW Starting Block #"
// receive at page 0 a DBBT page and at page 4 a bad-block list page built here and encoded in
// the BCH-4 raw layout (bbm/ecc/bch4_imx.h); a block below the firmware that a socket lists bad
// gets nothing on that socket. Up to sixteen partitions are mapped, the first two block for
// block (bad blocks included: the list page names them), the later ones skipping the socket's
// bad blocks inside their window (never past its End). Tables these schemes wrote are found
// on programmed devices (table style). The marker position of the raw layout comes from image
// page 0 at the scheme's offset.
//
//   class BBMgr_Skip_DBBT_MPF_BCH4_iMX6
//       : public bbm::kit::ImxBch4Layout<BBMgr_Skip_DBBT_MPF_BCH4_iMX6, BBMgr_Qualcomm> {
//    public:
//     using ImxBch4Layout::ImxBch4Layout;
//     BBM_SCHEME_MEMBERS;
//     static constexpr u32 kMarkerOffset = 156;   // bytes 156 (low) and 157 (high) of page 0
//     ~BBMgr_Skip_DBBT_MPF_BCH4_iMX6() override;
//   };
//
// The mixin adds no destructor line; its destructor gives the buffers back and writes "IMX6
// dtor 0" to the event log. A scheme reaches the state as m_imx.
#pragma once

#include "bbm/kit/imx_boot.h"
#include "bbm/kit/imx_partitions.h"
#include "bbm/kit/imx_table_read.h"
#include "bbm/kit/page_buffers.h"

namespace bbm::kit {

class ImxBch4Dbbt {
 public:
  ImxBch4Dbbt(BadBlockMgr& owner, u32 markerOffset, const char* file);
  ImxBch4Dbbt(const ImxBch4Dbbt&) = delete;
  ImxBch4Dbbt& operator=(const ImxBch4Dbbt&) = delete;

  void Initialize();
  void BlockNumTranslate(u32 logBlock, u32* phys) const { m_block_map.Translate(logBlock, phys); }
  int PageDataGet(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                  ImagePageInfo& info);
  bool BadBlocksReadNotify();
  bool BB_InitialHandleBBMark() {
    m_search.Reset();
    return true;
  }
  int BB_TableQueryPage(int index, int& block, int& page);
  bool BB_TableAnalyzeResult(int index, u16** pages);
  bool BB_GetBadBlockInfo(u8* info);
  void Release();

  bool MapBlocks();
  void CreateDBBTPage();

  u32 m_fw_start_block = 8;
  u32 m_fcb_copies = 4;
  u32 m_dbbt_last_part = 0;
  u32 m_dbbt_last_end = 0;
  u32 m_bbm_byte_pos = 0;
  u32 m_trace_level = 0;  // no parameter sets it: the search stays quiet
  ImxPartitionTable m_parts{false, ImxPartitionTable::Checks::kAfterAll};
  ImxBlockMaps m_block_map;
  PageBuffers m_page_data, m_dbbt_page, m_bbt_page;
  HostArray<u8> m_DBBT_ImagePage0;
  ImxTableSearch m_search;

 private:
  void LoadImagePage0();
  void BuildPages(u32 socket, u32 n);
  [[noreturn]] void Fail(u32 line, const std::string& text) const;

  BadBlockMgr& m_;
  u32 marker_offset_;
  const char* file_;
  bool stop_ = false;
};

template <class Self, class Base>
class ImxBch4Layout : public ImxBodyOps<ImxBch4Layout<Self, Base>, Base> {
 public:
  using ImxBodyOps<ImxBch4Layout<Self, Base>, Base>::ImxBodyOps;

  u32 NumBlocksProgGet() override { return this->m_dev_blocks; }
  ~ImxBch4Layout() override { m_imx.Release(); }

  ImxBch4Dbbt m_imx{*this, Self::kMarkerOffset, Self::kSchemeFile};
};

}  // namespace bbm::kit

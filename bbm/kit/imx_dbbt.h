// The shared body of the i.MX DBBT multi-partition schemes (the reference scheme and its
// checksummed twin), and the mixin that gives a scheme its operations from it.
//
// Per socket the body lays each of sixteen partitions into the same block range of the device
// (the first partition, and the second when DBBT pages are made, block for block, bad blocks
// included; the later ones skipping the socket's bad blocks inside their window), verifies the
// image's FCB page, builds a DBBT page and a bad-block list page from the image's DBBT page and
// the socket's bad blocks and hands them out in the DBBT blocks, writes a chip-ID page at a
// block of its own, finds such tables on programmed devices (table style) and gives the scan a
// special mark list. The pages are those of bbm/kit/imx_boot.h, encoded with the BCH-8 chunk
// encoder. What tells the schemes apart is their ImxDbbtFormat.
//
//   class BBMgr_Skip_DBBT_MPF_BCH8_iMX6
//       : public bbm::kit::ImxDbbtLayout<BBMgr_Skip_DBBT_MPF_BCH8_iMX6, BBMgr_Qualcomm> {
//    public:
//     using ImxDbbtLayout::ImxDbbtLayout;
//     BBM_SCHEME_MEMBERS;
//     static constexpr bbm::kit::ImxDbbtFormat kImxFormat{...};
//     ~BBMgr_Skip_DBBT_MPF_BCH8_iMX6() override;
//   };
//
// The mixin adds no destructor line; its destructor gives the body's buffers back and writes
// the format's destructor line (with the encoder's buffer bits) to the event log before the
// base's destructor runs. A scheme reaches the state as m_imx (m_imx.m_fw_start_block, ...).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "bbm/ecc/bch_imx.h"
#include "bbm/ecc/bch_imx_pages.h"
#include "bbm/kit/imx_boot.h"
#include "bbm/kit/imx_partitions.h"
#include "bbm/kit/imx_table_read.h"
#include "bbm/kit/mark_list.h"
#include "bbm/kit/page_buffers.h"

namespace bbm::kit {

// The parameter names the body reads.
struct ImxParamNames {
  const char* bbtEnabled = "BBT Enabled";
  const char* trace = "Debug Messages in Eventlog";
  const char* fwStart = "iMX FW Starting Block #";
  const char* dbbtCreate = "iMX DBBT Create?";
  const char* fcbCopies = "iMX FCB Copies";
  const char* dbbtCopies = "iMX DBBT Copies (if enabled)";
  const char* dbbtStartPage = "iMX DBBT Starting Page #";
  const char* dbbtLastPart = "iMX DBBT last partition included in DBBT";
  const char* chipIdProg = "ChipID-Programming";
  const char* chipIdBlock = "ChipID-Sector";
  const char* etfsStart = "iMX ETFS Partition - Erased Block Start #";  // kD3 only
  const char* etfsScan = "iMX ETFS Partition - Scan";                   // kD3 only
  const char* signature = "SIGNATURE";
  const char* markValid = "Special BB Mark Valid";
  const char* markOffset = "Bad Block Marker Offset";
  const char* markMasks = "Bad Block Mark Masks";
};

// The body's own texts (the pages' and the search's are ImxTexts).
struct ImxSchemeTexts {
  const char* signatureFound = "BBMgr_CHIP_ID Signature found blk#: %d  %x %x %x...%x";
  const char* loading = "::Initialize: loading %d bytes from offset %08X\n";  // after the name
  const char* imageBufGet = "ImageBufGet failed";
  const char* imageSignature = "Image: DBBT signature incorrect";
  const char* malloc = "Malloc is not successful.";
  const char* chipIdEnabled = "iMX28 - Enabled CHIP_ID Block: %d";
  const char* width = "device data width specified nither 16 nor 8!?";
  const char* wrongBlock = "Wrong Block # Passed In";
  const char* badIgnored = "PageDataGet-Device bad block igored DUT %x block: %x";
  const char* chipIdBlk = "CHIP-ID - blk: %d %d %x %x %x";  // null: no line
  const char* pageSize = "assert failed: img_page_sz <= m_page_sz_bytes";
  const char* sectors = "assert failed: img_page_info.num_sectors == 1";
  const char* noGood = "Not enough good blocks in partition %d on DUT%d \n";
  const char* notEnough = "Not enough blocks in partition %d on DUT%d \n";
  // A bad block the walk keeps in place (null: no line); every bad block it meets (null: none).
  const char* bbIgnored = "BB found & ignored for Skt: %d P: %d i:%d LogB:%5d Map2:%5d EndP:%5d";
  const char* bbFound = nullptr;
  const char* took = "::CreateDBBTPage() took %04d ms\n";  // after the name
  const char* tableHead = "Skt P StartB EndB Size BB";
  const char* tableRow = "%3X %1X %4d %4d %4d %4d";
  const char* mapped = "SKT:%d, Blocks mapped %d --> %d";
  const char* notUsed = "SKT:%d, Blocks mapped %d --> Not used";
  const char* flexmemcpy = "Flexmemcpy Error\n";
};

struct ImxDbbtFormat {
  enum class Pages {
    kImx28,  // DBBT page with version and list-page count; list page 0xFF-based, at pages 0 and 4
             // of the blocks between the FCB copies and the firmware
    kImx6,   // checksummed DBBT page with the count; list page always encoded; pages "iMX DBBT
             // Starting Page #" and + 4 of every boot block; the FCB checked in every FCB block
    kD3,     // the layout's metadata (12 bytes) in front of every field; DBBT page with its
             // list-page count at 28, no fingerprint test; no chip-ID page; the last partition
             // with its erased tail (marker page "iwlufmbp") and never short
  };
  Pages pages = Pages::kImx28;
  // kImx28's places (the FCB of block 0, pages 0 and 4 of the DBBT blocks) with kImx6's page
  // contents: the checksummed DBBT page with its count and floor(4n / 2048) + 1, the list page
  // always encoded.
  bool checksummed = false;
  // "SIGNATURE" read as a text parameter into a buffer of 33 bytes (its first 32 the chip ID)
  // instead of as a data block.
  bool signatureText = false;
  // The partitions below this index fail a socket only when they hold no good block (0: the
  // partitions that keep their blocks in place).
  u32 noGoodEntries = 0;
  // The pages the scheme encodes: null, the BCH-8 chunk encoder in the layout of
  // EncodeBch8Layout (set up at Initialize); else one of the raw layouts on a BCH_ECC_IMX codec
  // that lives as long as the scheme.
  const ImxRawLayout* raw = nullptr;
  bool attributes = true;  // "QMP Partition %d Attribute" read (and kept unused)
  ImxPartitionTable::Checks checks = ImxPartitionTable::Checks::kAfterEach;
  // Defaults of "iMX FW Starting Block #", "iMX FCB Copies" and "iMX DBBT Copies (if enabled)".
  u32 fwDefault = 8, fcbDefault = 4, dbbtCopiesDefault = 4;
  const char* name = nullptr;    // the class, in the console lines
  const char* banner = nullptr;  // (date, time, FW, FCB, DBBT copies, create, chip-ID, block, dbg)
  const char* ctorLine = nullptr;  // to the event log at construction, or none
  const char* dtorLine = nullptr;  // (the encoder's freed-buffer bits)
  ImxParamNames params{};
  ImxSchemeTexts texts{};
  ImxTexts pageTexts{};
  ImxPartitionTexts partitionTexts{};
};

class ImxDbbt {
 public:
  ImxDbbt(BadBlockMgr& owner, const ImxDbbtFormat& format, const char* file);
  ImxDbbt(const ImxDbbt&) = delete;
  ImxDbbt& operator=(const ImxDbbt&) = delete;

  // ---- the scheme's operations ----------------------------------------------------------
  void Initialize();
  void BlockNumTranslate(u32 logBlock, u32* phys);
  u32 NumBlocksProgGet() const;
  int PageDataGet(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                  ImagePageInfo& info);
  // The base's notification, then (when it failed no socket) the maps by `map` (MapBlocks when
  // empty), the pages and the trace tables. True when a socket check was answered "stop".
  bool BadBlocksReadNotify(const std::function<bool()>& map = {});
  u16* GetSpecialBBmark() const { return m_special_bbmark.get(); }
  bool BB_InitialHandleBBMark();
  int BB_TableQueryPage(int index, int& block, int& page);
  bool BB_TableAnalyzeResult(int index, u16** pages);
  bool BB_GetBadBlockInfo(u8* info);
  // Gives every buffer back and writes the destructor line.
  void Release();

  // ---- helpers of the format --------------------------------------------------------------
  // The pages of a block below the firmware: the FCB check, the DBBT and list pages, nothing
  // for a socket that lists the block bad.
  void BootBlockPages(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data);
  // The erased tail of the last partition (kD3): from the first block whose page 0 is the
  // marker page (or the block the parameters name) on, only page 0 of each block is given out;
  // a socket whose map has no block for it gets nothing.
  void LastPartitionPages(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data);
  // The maps; `afterCheck` as ImxMapRules's (it fails a socket through FailSocket). Then a
  // socket the checks did not fail whose walk leaves an image block of a partition's data (its
  // window's first Length blocks) without a block, while the image holds bytes the scheme would
  // program there, is logged with the shortage line and failed: its data would be lost. The
  // erased-tail partition laid out as far as the device goes is the case the spare-block test
  // does not cover; a block that would receive nothing (erased, or only erased pages past the
  // tail's first page) costs nothing and passes. True when the host asked to stop.
  bool MapBlocks(const std::function<bool(u32, u32, u32)>& afterCheck = {});
  // Fails socket `socket` (SocketFail(6, 1 << socket, 0, 1)) and remembers it for the loss
  // check of MapBlocks; true when the host answers that the operation must stop.
  bool FailSocket(u32 socket);
  void CreateDBBTPage();
  void PrintPartitionTable(u32 socket, u32 j);
  void PrintMappedBlocks(u32 socket);
  bool IsPartitionUsed(u32 j) const { return m_parts.used(j); }
  void SwapEndianBuff(u8* buf, u32 count) const;
  // The file the errors name (a derived scheme names its own).
  void SetFile(const char* file) { file_ = file; }
  u32 meta() const { return f_.raw ? f_.raw->meta : kImxMeta; }
  // n bus words of a table page into bytes: width 8 (dst[i] = src[2i + 1]) or 16 (2n bytes);
  // width 0 is the bus width, n 0 a whole page.
  void Flexmemcpy(u8* dst, const u8* src, u32 n, u8 width);
  // The page in the scheme's layout; the last chunk's parity into lastParity (13 or 26 bytes,
  // kMaxParity at most).
  void EncodePage(u8* page, u8* lastParity);
  // The last chunk's parity again by bit-serial division: true when it equals lastParity.
  bool LastChunkAgrees(const u8* page, const u8* lastParity) const;
  static constexpr u32 kMaxParity = 26;

  // ---- state, as the schemes name it ----------------------------------------------------------
  u32 m_bbt_enabled = 0;
  u32 m_trace_level = 1;
  u32 m_fw_start_block = 8;
  u32 m_dbbt_create = 0;
  u32 m_fcb_copies = 4;
  u32 m_dbbt_copies = 4;
  u32 m_dbbt_start_page = 256;
  u32 m_dbbt_last_part = 0;
  u32 m_dbbt_last_end = 0;
  u32 m_chipid_prog = 0;
  u32 m_chipid_block = 4096;
  u32 m_ETFS_Erased_Block_Start = 0xFFFFFFFFu;
  u32 m_ETFS_Scan_Block = 0xFFFFFFFFu;
  u32 m_last_part_start = 0;
  HostArray<u8> m_erased_marker_page;
  std::array<u8, 32> m_chipid_sig{};
  ImxPartitionTable m_parts;
  ImxBlockMaps m_block_map;
  MarkList m_special_bbmark;
  PageBuffers m_page_data, m_dbbt_page, m_bbt_page;
  HostArray<u8> m_DBBT_ImagePage0;
  u32 m_log_once = 0;
  u32 m_fcb_verified = 0;
  ImxTableSearch m_search;
  BchImx28Encoder m_bch8;
  std::unique_ptr<BCH_ECC_IMX> m_bch;  // the codec of a raw layout

 private:
  void ReadParameters();
  void ReadSignature();
  void LoadImageDbbt();
  void BuildChipIdPages(u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                        const u8* source, u32 sourceBytes);
  u32 TableCount(u32 socket) const;
  // The loss check of MapBlocks for the sockets not in `failed`.
  bool FailLostData(u32 failed);
  // True when the image holds bytes other than 0xFF that PageDataGet would give out for
  // `block` (page 0 only from the erased tail on).
  bool ProgramsData(u32 block);
  // The first block of the erased tail as PageDataGet finds it, looked for up to `upTo` in the
  // image when no parameter names it (kNone: none). The image's first pages are read once per
  // loss check: the scan goes on from where the last call stopped.
  u32 ErasedTailStart(u32 upTo);
  // Page 0 of image block `block` (553 "ImageBufGet failed" when the host does not deliver it).
  std::vector<u8> FirstPage(u32 block) const;
  void BuildPages(u32 socket, u32 n);
  void Log(const std::string& line) const;
  [[noreturn]] void Fail(u32 error, u32 line, const char* text) const;

  BadBlockMgr& m_;
  const ImxDbbtFormat& f_;
  const char* file_;
  bool stop_ = false;  // a shortage report was answered "stop"
  u32 failed_ = 0;     // the sockets FailSocket failed since MapBlocks began
  // ErasedTailStart's scan in this loss check: the next block to read, the marker block found.
  u32 tail_next_ = 0;
  u32 tail_found_ = 0xFFFFFFFFu;
};

template <class Self, class Base>
class ImxDbbtLayout : public ImxBodyOps<ImxDbbtLayout<Self, Base>, Base> {
 public:
  using ImxBodyOps<ImxDbbtLayout<Self, Base>, Base>::ImxBodyOps;

  u32 NumBlocksProgGet() override { return m_imx.NumBlocksProgGet(); }
  bool HasSpecialBBmark() override { return true; }
  u16* GetSpecialBBmark() override { return m_imx.GetSpecialBBmark(); }
  ~ImxDbbtLayout() override { m_imx.Release(); }

  ImxDbbt m_imx{*this, Self::kImxFormat, Self::kSchemeFile};
};

}  // namespace bbm::kit

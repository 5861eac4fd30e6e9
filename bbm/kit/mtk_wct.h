// The MTK WCT/SE2/CS5 layout (feature phones): a boot area, up to 16 code partitions and an
// optional file-system area, laid per socket into a block map built after the bad-block scan,
// and the pages that carry block numbers patched with that socket's map.
//
// Two table formats: FMD5 ("FMD Version" 0x500: the file system is a run of regions, each with a
// 48-byte header and a block table in its first image block, the code partitions placed by the
// image's block-data table) and FMD4 (regions of 256 physical blocks with a pattern block each,
// the file-system blocks placed by the image's map table). The feature mode ("Feature set" & 3)
// says where the partition tables and fixed blocks are.
//
// Numbers read from the image are 32-bit little-endian, taken after the two bytes of every 16-bit
// word are exchanged on a 16-bit bus. Pages built for a socket are copies of the image page,
// exchanged likewise before the patch and back after it, so the patched values sit at the same
// byte offsets on both bus widths; every patched number is little-endian.
//
// WctLayout holds the members and rules; a scheme class owns one and forwards its operations.
// The V306 revision differs in the points its flag names.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/host_mem.h"
#include "bbm/kit/page_buffers.h"
#include "hostif/image_page_info.h"

namespace bbm::kit {

// A 32-bit number of the image at `p`: little-endian, after the two bytes of each 16-bit word
// are exchanged on a 16-bit bus.
inline u32 WctImageWord(const u8* p, bool bus16) {
  if (bus16) return u32{p[1]} | u32{p[0]} << 8 | u32{p[3]} << 16 | u32{p[2]} << 24;
  return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24;
}

// The 48-byte header of an FS region (words 0, 1, 2, 3, 5 and 7), followed in the image by
// its block table of PhysicalBlkNum words (physical block << 8 | group).
struct WctRegionHeader {
  u32 h0 = 0, groups = 0, phys = 0, data = 0, rvd = 0, size = 0;
};
// The header at `h` of the region starting at image block `start`. Error 553 naming the region
// and the field when GroupNum is not 1 to 256, PhysicalBlkNum passes the device's blocks, or
// DataBlknum or RvdBlkStartAddr pass the block table.
WctRegionHeader ReadWctRegionHeader(const BadBlockMgr& m, const u8* h, u32 start, const char* file);
// The region's block table from the words at `raw`. Error 553 for an entry that names a block
// past the device or a group past GroupNum.
std::vector<u32> ReadWctRegionTable(const BadBlockMgr& m, const u8* raw, const WctRegionHeader& hdr,
                                    u32 start, const char* file);

class WctLayout {
 public:
  static constexpr u32 kParts = 16;
  static constexpr u32 kExHeaderBytes = 128;
  static constexpr u32 kFmd5 = 0x500;
  static constexpr u32 kRecordBytes = 10;

  // `v306`: the V306 revision (B-image partitions, rotated partitions, the ex-header patched in
  // place, the replacement records refilled for each new set of devices).
  WctLayout(BadBlockMgr& m, const char* file, bool v306) : m_(m), file_(file), v306_(v306) {}

  // The scheme's operations.
  void Initialize();
  bool BadBlocksReadNotify();  // true when the host asked to stop
  void NewDevicesNotify();
  void Translate(u32 blk, u32* phys) const;
  void PageData(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8** data);

  u32 FeatureMode() const { return m_Feature & 3; }
  bool Fmd5() const { return m_FMDVersion == kFmd5; }
  // M[x]: the remap index (FMD5) or the physical block of image block x in socket s.
  u32 M(u32 s, u32 x) const;

  // A file-system region of FMD5, as its header gives it.
  struct Region : WctRegionHeader {
    u32 start = 0;           // image block of the header
    u32 disk = 0;            // the file system (disk) it belongs to
    std::vector<u32> table;  // physical block << 8 | group
    u32 MapBlock() const { return start + h0; }
  };
  struct RemapBlk {
    u32 log_blk_num;
    u32 mapping_table_size;
  };

  u32 m_dwPartitionStartBlock[kParts] = {};
  u32 m_dwPartitionSize[kParts] = {};
  u32 m_dwPartitionAttribute[kParts] = {};
  u32 m_dwPartitionMaxblocks[kParts] = {};
  u32 m_ECCVersion = 0;
  u32 m_FMDVersion = 0;
  u32 m_Feature = 0;
  u32 m_num_code_partitions = 0;
  u32 m_num_fs_partitions = 0;
  u32 m_MapTableOffset = 0;
  PerSocket<HostArray<u32>> m_dwBlockMap;
  PerSocket<HostArray<u32>> m_dwBlockRemapIdx;
  PageBuffers m_PageBuf;
  std::vector<u8> m_pattern_data;
  PerSocket<std::array<u8, kExHeaderBytes>> m_ExHeaderData{};
  std::array<u8, kExHeaderBytes> m_ExHeaderBuf{};  // V306: one copy for every socket
  u32 m_FS_Start_L = 0;
  u32 m_FS_Start_P = 0;
  u32 m_FS_PhysBlocks = 0;
  u16 m_region_num = 0;
  u32 m_logical_blk_num = 0;
  u32 m_HeaderBlocks = 0;
  PerSocket<std::vector<u32>> m_BadBlksInRegion;
  u8 m_HasFS = 0;
  u16 m_ex_header0 = 0;
  u16 m_ex_header1 = 0;
  u32 m_ex_addr = 0;
  PageBuffers m_RemapRecords;
  u32 m_records[kMaxSockets] = {};  // records made per socket
  std::vector<RemapBlk> m_logical_remap_blk;
  std::vector<Region> m_regions;  // FMD5: every region of every disk, in order
  struct Disk {
    u32 start, blocks;
  };
  std::vector<Disk> m_disks;    // FMD5: the file systems the regions fill
  std::vector<u32> m_blkData;   // FMD5: the image's block-data table
  std::vector<u32> m_mapTable;  // FMD4: map-table words 1 .. m_logical_blk_num
  s32 m_UImageIndex = -1;       // V306

 private:
  u32 Word(const u8* p) const;
  u32 ReadWord(u64 offset) const;  // at a raw image offset
  void ReadRaw(u64 offset, u8* dst, u32 length, const char* what) const;
  void ReadData(u64 dataOffset, u8* dst, u32 length, const char* what) const;
  [[noreturn]] void Fail553(const std::string& text) const;
  // The image blocks the algorithm programs (those below NumBlocksProgGet): the device's last
  // m_blk_bad_max blocks are kept for bad blocks. Data the parameters place at or past them
  // would be lost on every socket: error 553 naming the parameter (`what`).
  u32 ProgBlocks() const;
  [[noreturn]] void FailPastProgrammed(const std::string& what) const;
  void ReadPartitions();
  void Select(u32 lo, u32 hiExcl, u32 value) const;
  void MakeFSData();
  void ReadBlockData();
  bool FailSocket(u32 s, const std::string& text) const;  // true: stop
  bool FMD4MapBlocks();
  bool FMD5MapBlocks();
  bool MapFmd5Regions(u32 s, bool& stop);
  void MakeExHeaderPage();
  void GetExtBlkData(u8* dest) const;
  void PatchExHeader(u8* buf, u32 s) const;
  // Socket s's block for image block `blk`: its map entry; unmapped, the device's last block,
  // or none past the file system. Translate and the clash check both go by it.
  u32 Target(u32 s, u32 blk) const;
  // Whether image block `logical` is programmed on socket s: selected, and given a block.
  bool Programmed(u32 s, u32 logical) const;
  bool PastFileSystem(u32 logical) const;
  bool InCodePartition(u32 logical) const;
  // Pages.
  void BootPage(u32 s, u8* buf) const;
  bool ExHeaderPage(u32 s, u32 page, u8* buf) const;
  void MakeListHeaderPage(u8* buf) const;
  void MakeSpacePage(u8* buf, u32 s) const;
  void MakeListPage(u8* buf, u32 s) const;
  bool BlockTablePage(u32 s, u32 i, u32 page, u8* buf) const;
  void MakeMappingTablePage(u8* buf, u32 s, u32 page, u32 region) const;
  void SpareValues(u8* page, bool special, u32 value) const;
  bool UImageLast() const;
  bool BImageLast() const;

  BadBlockMgr& m_;
  const char* file_;
  bool v306_;
  mutable u32 failed_ = 0;  // the sockets failed since the bad-block scan, as bits
};

// The scheme operations of the WCT layout over the scheme's stated base (BBMgr_Qualcomm): no
// destructor line and no data beyond the layout.
template <class Self, class Base, bool V306>
class WctRules : public Base {
 public:
  using Base::Base;
  using DATA_MODE_E = BadBlockMgr::DATA_MODE_E;

  // Features, partitions, buffers and the host's program list.
  u32 Initialize() override {
    m_wct.Initialize();
    return 0;
  }
  // The socket's map; an image block without a place goes to the device's last block.
  void BlockNumTranslate(u32 blk, u32* phys) override { m_wct.Translate(blk, phys); }
  using Base::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return this->m_dev_blocks - this->m_blk_bad_max; }
  // The patched pages per socket; every other page is the image's.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    m_wct.PageData(blk, page, mode, data);
    return 0;
  }
  // The base's notification; V306 then erases the replacement records (FMD5).
  void NewDevicesNotify() override {
    BadBlockMgr::NewDevicesNotify();
    m_wct.NewDevicesNotify();
  }
  // The base checks, the file-system allowance, then the maps.
  bool BadBlocksReadNotify() override { return m_wct.BadBlocksReadNotify(); }

  WctLayout m_wct{*this, Self::kSchemeFile, V306};
};

}  // namespace bbm::kit

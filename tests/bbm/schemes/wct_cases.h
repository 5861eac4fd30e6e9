// Helpers of the MTK WCT scheme tests: the partition parameters, image offsets, the spare values
// of a built page from the format (with the sector code of the reference), and a small FMD5
// image of feature mode 1 with its region headers, tables and block-data table.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "support/bbm/scheme_harness.h"

namespace wctcases {

// 320 blocks of 4 pages of 512 + 16 bytes (FMD4: room for one region of 256 blocks).
inline const bbmtest::Geometry kSmall{
    .dev_blocks = 320, .img_blocks = 320, .pages_per_block = 4, .max_bad = 16};
// 128 blocks of the same pages (FMD5).
inline const bbmtest::Geometry kSmall5{
    .dev_blocks = 128, .img_blocks = 128, .pages_per_block = 4, .max_bad = 8};

struct Part {
  u32 start = 0xFFFFFFFFu, size = 0, attr = 0, max = 0;
};

// "Max Partitions" and "MTK Partition %d Start/Size/Attribute/Max Blks" (from 0).
inline std::vector<std::pair<std::string, u32>> PartValues(const std::vector<Part>& parts) {
  std::vector<std::pair<std::string, u32>> v = {{"Max Partitions", static_cast<u32>(parts.size())}};
  for (u32 i = 0; i < parts.size(); ++i) {
    const std::string n = "MTK Partition " + std::to_string(i) + " ";
    v.insert(v.end(), {{n + "Start", parts[i].start},
                       {n + "Size", parts[i].size},
                       {n + "Attribute", parts[i].attr},
                       {n + "Max Blks", parts[i].max}});
  }
  return v;
}
inline void SetParts(bbmtest::SchemeHarness& h, const std::vector<Part>& parts) {
  for (const auto& [name, v] : PartValues(parts)) h.host().set_param(name, v);
}

// Exchanges the two bytes of every 16-bit word of n bytes.
inline void SwapPairs(u8* p, u32 n) {
  for (u32 i = 0; i + 1 < n; i += 2) std::swap(p[i], p[i + 1]);
}

// The raw image offset of byte `byte` of page (block, page).
inline u32 Raw(const bbmtest::Geometry& g, u32 block, u32 page, u32 byte) {
  return (block * g.pages_per_block + page) * g.page_bytes() + byte;
}

// The spare values of a built page of 512 + 16 bytes (8-bit bus, ECC version 1): a normal page
// has the sector code at spare 8 and the sum of the first seven spare halfwords at 14; a special
// page the code at spare 0 and, with FMD4, `value` at 12.
inline void Spare(std::vector<u8>& page, u32 main, bool special, bool fmd5, u32 value) {
  u8* spare = &page[main];
  const auto code = ecc_ref::mtk_sector_code(page.data());
  std::memcpy(spare + (special ? 0 : 8), code.data(), 4);
  if (special) {
    if (!fmd5) store_le32(spare + 12, value);
    return;
  }
  u32 sum = 0;
  for (u32 i = 0; i < 14; i += 2) sum += spare[i] | spare[i + 1] << 8;
  store_le16(spare + 14, static_cast<u16>(sum));
}

// Zeroes the space page's bytes 192-267 and puts the sum of its 67 words at 268.
inline void SpaceSum(std::vector<u8>& page) {
  std::memset(&page[192], 0, 76);
  u32 sum = 0;
  for (u32 w = 0; w < 67; ++w) sum += load_le32(&page[4 * w]);
  store_le32(&page[268], sum);
}

// Code partitions 0-5 (4 an MFlash partition whose table starts on page 1, 5 the U-image), the
// file-system partition 6 of blocks 20-59 holding three regions.
inline const std::vector<Part> kFmd5Parts = {{2, 2, 0, 0},  {4, 3, 0, 0},     {7, 2, 0, 0},
                                             {9, 2, 0, 0},  {11, 3, 0x21, 0}, {14, 2, 0x10, 0},
                                             {20, 40, 4, 0}};

struct Region {
  u32 start, h0, groups, phys, data, rvd, size, first;  // first: the table's first block
};
// A: data blocks 22-31 in groups 0 and 1 (blocks 60-75); B: data 35-40 (76-87); C: data 43-59
// (88-109).
inline const std::vector<Region> kRegions = {
    {20, 1, 2, 16, 10, 12, 600, 60}, {32, 2, 1, 12, 6, 8, 100, 76}, {41, 1, 1, 22, 17, 18, 64, 88}};

// An FS region's 48-byte header and block table at `p`: entry j = (first + j) << 8 | j % groups.
inline void PutRegion(u8* p, u32 h0, u32 groups, u32 phys, u32 data, u32 rvd, u32 size, u32 first) {
  std::memset(p, 0, 48);
  store_le32(p, h0);
  store_le32(p + 4, groups);
  store_le32(p + 8, phys);
  store_le32(p + 12, data);
  store_le32(p + 20, rvd);
  store_le32(p + 28, size);
  for (u32 j = 0; j < phys; ++j) store_le32(p + 48 + 4 * j, (first + j) << 8 | j % groups);
}

// The V306 tests' partitions: those above with partition 1 rotated (0x40), a U-image at 3 and a
// B-image last.
inline const std::vector<Part> kV306Parts = {{2, 2, 0, 0},    {4, 3, 0x40, 0},  {7, 2, 0, 0},
                                             {9, 2, 0x10, 0}, {11, 3, 0x21, 0}, {14, 2, 0x80, 0},
                                             {20, 40, 4, 0}};

// FMD5 in feature mode 1 with partitions `parts`: the ex-header from byte `ex_addr` of block 3,
// the block-data table in page data of block 16 on.
inline std::vector<std::pair<std::string, u32>> Fmd5Values(const bbmtest::Geometry& g,
                                                           const std::vector<Part>& parts,
                                                           u32 ex_addr) {
  std::vector<std::pair<std::string, u32>> v = PartValues(parts);
  v.insert(v.end(), {{"FMD Version", 0x500},
                     {"ECC Version", 1},
                     {"Feature set", 1},
                     {"Ex-Header Block", 3 | 3u << 16},
                     {"Ex-Header Addr", ex_addr},
                     {"Map Table Offset", 16 * g.pages_per_block * g.main_words}});
  return v;
}

// The block-data table (the identity) and the regions' headers and tables in `img`.
inline void Fmd5Image(std::vector<u8>& img, const bbmtest::Geometry& g) {
  const u32 data_offset = 16 * g.pages_per_block * g.main_words;
  for (u32 j = 0; j <= g.dev_blocks; ++j) {
    const u32 d = data_offset + 4 * j;  // word 0 is the map table's count, then entry j - 1
    store_le32(&img[d + d / g.main_words * (g.page_bytes() - g.main_words)], j == 0 ? 0 : j - 1);
  }
  for (const Region& r : kRegions)
    PutRegion(&img[Raw(g, r.start, 0, 0)], r.h0, r.groups, r.phys, r.data, r.rvd, r.size, r.first);
}

// FMD5 in feature mode 1 with the code partitions above, the ex-header from byte 500.
inline void Fmd5(bbmtest::SchemeHarness& h) {
  for (const auto& [name, v] : Fmd5Values(h.geometry(), kFmd5Parts, 500))
    h.host().set_param(name, v);
  std::vector<u8> img = h.image();
  Fmd5Image(img, h.geometry());
  h.SetImage(img);
}

// The IM layout of the V310 tests on 80 blocks of 4 pages of 512 + 16 bytes.
inline constexpr u32 kImPage = 528, kImBlock = 4 * kImPage;

struct ImEntry {
  u32 start, blocks, attribute, reserve;
};
// Boot entries 1-2 and 3 (reserving 2 blocks); code images: the CBR image at 5 (6 blocks, 2
// normal CBR blocks), a rotated image at 11, an image with its block table at 14, a U-image at
// 16, the B-image at 17; the file-system image of blocks 20-39 with two regions.
inline const std::vector<ImEntry> kImBoot = {{1, 2, 0, 0}, {3, 1, 0, 2}};
inline const std::vector<ImEntry> kImImages = {{5, 6, 0, 0},     {11, 3, 0x40, 0},
                                               {14, 2, 0x01, 0}, {16, 1, 0x10, 0},
                                               {17, 1, 0x80, 0}, {20, 20, 0x04, 0}};

inline void PutImEntries(std::vector<u8>& img, u32 at, const std::vector<ImEntry>& e) {
  for (std::size_t i = 0; i < e.size(); ++i) {
    store_le32(&img[at + 16 * i], e[i].start);
    store_le32(&img[at + 16 * i + 4], e[i].blocks);
    store_le32(&img[at + 16 * i + 8], e[i].attribute);
    store_le32(&img[at + 16 * i + 12], e[i].reserve);
  }
}

// The IM header in block 0 page 0, the boot and image tables in page 1, the control table (the
// identity over 40 blocks) in page 2, the normal CBR count in image 0's first page, the region
// headers and tables.
inline void ImTables(std::vector<u8>& img) {
  u8* m = img.data();
  std::memset(m, 0, 48);
  store_le16(m, 512);
  store_le16(m + 2, 2);
  m[8] = 8;
  store_le16(m + 12, 0x500);
  store_le16(m + 14, 3);
  store_le32(m + 16, 1);
  store_le32(m + 32, kImPage);
  store_le32(m + 36, kImPage + 32);
  store_le32(m + 40, 2 * kImPage);
  store_le16(m + 44, static_cast<u16>(kImBoot.size()));
  store_le16(m + 46, static_cast<u16>(kImImages.size()));
  PutImEntries(img, kImPage, kImBoot);
  PutImEntries(img, kImPage + 32, kImImages);
  store_le32(&img[2 * kImPage], 40);
  for (u32 k = 0; k < 40; ++k) store_le32(&img[2 * kImPage + 4 + 4 * k], k);
  store_le32(&img[5 * kImBlock + 20], 2);
  const struct {
    u32 start, groups, phys, data, rvd, size, first;
  } regions[] = {{20, 2, 16, 8, 12, 600, 40}, {30, 1, 12, 8, 9, 64, 56}};
  for (const auto& r : regions)
    PutRegion(&img[r.start * kImBlock], 1, r.groups, r.phys, r.data, r.rvd, r.size, r.first);
}

}  // namespace wctcases

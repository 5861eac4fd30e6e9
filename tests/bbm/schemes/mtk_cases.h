// Helpers of the MTK scheme tests: the partition parameters, the placement table in the image,
// and the spare values of a built page computed from the format (layout 1) with the sector code
// of the reference.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "support/bbm/scheme_harness.h"

namespace mtkcases {

// 640 blocks of 4 pages of 2048 + 64 bytes: room for a file system of two units from block 100.
inline const bbmtest::Geometry kGeometry{.dev_blocks = 640,
                                         .img_blocks = 640,
                                         .pages_per_block = 4,
                                         .max_bad = 16,
                                         .main_words = 2048,
                                         .spare_words = 64};

struct Part {
  u32 start = 0xFFFFFFFFu, size = 0, code = 1, flag = 0, max = 0;
};

// "MTK Partition %d Start/Size/CodeFlag/<flag>" (and "Max blocks" when `max_blocks`) for all 16.
inline void SetParts(bbmtest::SchemeHarness& h, std::vector<Part> parts, const char* flag,
                     bool max_blocks) {
  parts.resize(16);
  for (u32 i = 0; i < 16; ++i) {
    const std::string n = "MTK Partition " + std::to_string(i + 1) + " ";
    h.host().set_param(n + "Start", parts[i].start);
    h.host().set_param(n + "Size", parts[i].size);
    h.host().set_param(n + "CodeFlag", parts[i].code);
    h.host().set_param(n + flag, parts[i].flag);
    if (max_blocks) h.host().set_param(n + "Max blocks", parts[i].max);
  }
}

// The placement table: `values` as 32-bit little-endian words from image block `block` on.
inline void PutTable(std::vector<u8>& img, const bbmtest::Geometry& g, u32 block,
                     const std::vector<u32>& values) {
  const std::size_t at = std::size_t{block} * g.page_bytes() * g.pages_per_block;
  for (std::size_t k = 0; k < values.size(); ++k) store_le32(&img[at + 4 * k], values[k]);
}
inline std::vector<u32> Iota(u32 n) {
  std::vector<u32> v(n);
  for (u32 i = 0; i < n; ++i) v[i] = i;
  return v;
}

// Layout 1's spare values on a page of `main` + `spare` bytes (8-bit bus): the sector codes, and
// the checksum of the spare's halfwords but the last in the last, or the header value.
inline void SpareV1(std::vector<u8>& page, u32 main, bool header, u32 value) {
  u8* spare = &page[main];
  const u32 spare_bytes = static_cast<u32>(page.size()) - main;
  const bool large = main == 2048;
  const u32 sectors = large ? (header ? 2 : 4) : 1;
  for (u32 i = 0; i < sectors; ++i) {
    const auto code = ecc_ref::mtk_sector_code(&page[512 * i]);
    const u32 at = header ? (large ? 8 + 16 * i : 0) : (large ? 44 + 4 * i : 8);
    std::memcpy(spare + at, code.data(), 4);
  }
  if (header) {
    store_le32(spare + (large ? 4 : 12), value);
    return;
  }
  u32 sum = 0;
  for (u32 i = 0; i + 2 < spare_bytes; i += 2) sum += spare[i] | spare[i + 1] << 8;
  store_le16(spare + spare_bytes - 2, static_cast<u16>(sum));
}

// Layout 2: per 512-byte sector i a chunk at spare 16i, the ECC2 codes of the sector's halves
// at 8 and 11 and, on a header page, the 8-byte code of the chunk's first 8 bytes at 14.
inline void SpareV2(std::vector<u8>& page, u32 main, bool header) {
  u8* spare = &page[main];
  const u32 sectors = main == 2048 ? (header ? 2 : 4) : 1;
  for (u32 i = 0; i < sectors; ++i) {
    u8* chunk = spare + 16 * i;
    const auto a = ecc_ref::mtk_ecc2(&page[512 * i], 256, 11, 12);
    const auto b = ecc_ref::mtk_ecc2(&page[512 * i + 256], 256, 11, 12);
    std::memcpy(chunk + 8, a.data(), 3);
    std::memcpy(chunk + 11, b.data(), 3);
    if (header) {
      const auto c = ecc_ref::mtk_ecc2(chunk, 8, 7, 8);
      std::memcpy(chunk + 14, c.data(), 2);
    }
  }
}

// One socket's bad blocks leave its file system (from block 100, two units) short: that socket
// alone fails with its event-log line, the host's answer decides whether the job goes on, and
// the other sockets are programmed. `create` sets up the scheme with `logical` data blocks
// and their placement table. 1024 blocks, so that a whole unit may be bad.
inline void ExpectFsShortagesFailOneSocket(
    const std::function<void(bbmtest::SchemeHarness&, u32 logical, const std::vector<u32>& table)>&
        create) {
  const bbmtest::Geometry g{.dev_blocks = 1024,
                            .img_blocks = 1024,
                            .pages_per_block = 4,
                            .max_bad = 300,
                            .main_words = 2048,
                            .spare_words = 64};
  struct Case {
    const char* what;
    u32 logical;
    std::vector<u32> table;
    std::vector<u32> bad;  // socket 1's (DUT3)
    bool answer;           // the host's answer to the socket failure
    const char* log;
  };
  std::vector<u32> unit1;
  for (u32 b = 356; b < 612; ++b) unit1.push_back(b);
  std::vector<u32> last_at_487 = Iota(100);
  last_at_487[99] = 487;  // the last usable block of a clean area
  const std::vector<Case> cases = {
      {"no good block for unit 1's header", 100, Iota(100), unit1, true,
       "No good block for the header of file-system unit 1 on DUT3 \n"},
      {"the same, the host stops", 100, Iota(100), unit1, false,
       "No good block for the header of file-system unit 1 on DUT3 \n"},
      {"a value past the socket's capacity",
       100,
       last_at_487,
       {200},
       true,
       "File-system placement table entry 99 = 487 fits no unit on DUT3 \n"},
      {"255 blocks for unit 0, one of them bad",
       255,
       std::vector<u32>(255, 0),
       {200},
       true,
       "File-system unit 0 holds no good block for data block 254 on DUT3 \n"},
      {"failed for its allowance, not failed again", 300, Iota(300), unit1, true,
       "Found too many bad blocks in FS area: 256, on DUT3, max allowed is 188 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bbmtest::SchemeHarness h(g);
    h.host().socket_fail_answer = c.answer;
    create(h, c.logical, c.table);
    EXPECT_EQ(h.Scan({{{}, c.bad, {}, {}}}), !c.answer);
    ASSERT_EQ(h.host().socket_fails().size(), 1u);
    EXPECT_EQ(h.host().socket_fails()[0].mask, 2u);
    EXPECT_EQ(h.host().socket_fails()[0].op, AlgorithmTypes::DEV_OP_MISC);
    EXPECT_TRUE(h.host().log_contains(c.log));
    if (c.answer) h.Program();  // the strict checks on the sockets that go on
  }
}

}  // namespace mtkcases

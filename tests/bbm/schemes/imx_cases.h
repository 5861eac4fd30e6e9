// Shared by the tests of the i.MX DBBT schemes: the host parameters of their sixteen
// partitions, and an image whose block 0 page 0 is a valid FCB page and whose DBBT page
// carries the fingerprint.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/kit/bad_list.h"
#include "imx_pages.h"
#include "support/bbm/scheme_harness.h"

namespace imxdbbt {

constexpr u32 kNone = 0xFFFFFFFFu;

struct Part {
  u32 start, end, length;
};

// 64 blocks of 8 pages of 2048 + 64 bytes (and the same page in 16-bit words).
inline const bbmtest::Geometry kGeo{.dev_blocks = 64,
                                    .img_blocks = 64,
                                    .pages_per_block = 8,
                                    .max_bad = 16,
                                    .main_words = 2048,
                                    .spare_words = 64};
inline const bbmtest::Geometry kGeo16{.dev_blocks = 64,
                                      .img_blocks = 64,
                                      .pages_per_block = 8,
                                      .max_bad = 16,
                                      .main_words = 1024,
                                      .spare_words = 32,
                                      .bus_width = 16};
// Partition 1 holds the FCB blocks 0..3, the DBBT blocks 4..7 and the firmware from block 8.
inline const std::vector<Part> kParts = {{0, 15, 16}, {16, 31, 14}, {32, 63, 28}};
inline const std::string kKeptInPlace =
    "the first partitions keep their bad blocks in place; the boot ROM learns them from the DBBT";

// Partitions 1 .. parts.size() as given, the others not used (Start and End all ones); with
// `attributes` also "QMP Partition %d Attribute" = 0.
inline void SetParts(bbmtest::SchemeHarness& h, const std::vector<Part>& parts, bool attributes) {
  for (u32 n = 1; n <= 16; ++n) {
    const Part p = n <= parts.size() ? parts[n - 1] : Part{kNone, kNone, 0};
    const std::string name = "QMP Partition " + std::to_string(n) + " ";
    h.host().set_param(name + "Start", p.start);
    h.host().set_param(name + "End", p.end);
    h.host().set_param(name + "Length", p.length);
    if (attributes) h.host().set_param(name + "Attribute", 0);
  }
}

// The harness's pattern image with a valid FCB page at block 0 page 0 and the fingerprint in
// image page `dbbt_page` at byte `at` (16 for the 12-byte metadata layout).
inline void PrepareImage(bbmtest::SchemeHarness& h, u64 dbbt_page, u32 at = 14) {
  std::vector<u8>& img = h.image();
  const u32 pb = h.geometry().page_bytes();
  imxpages::Bytes fcb(img.begin(), img.begin() + pb);
  imxpages::MakeFcb(fcb);
  std::copy(fcb.begin(), fcb.end(), img.begin());
  std::memcpy(&img[dbbt_page * pb + at], "DBBT", 4);
}

// Every socket's list of bad blocks as the scheme holds it equals `bad`.
inline void ExpectLists(BadBlockMgr& x, const bbmtest::SocketLists& bad) {
  for (u32 s = 0; s < 4; ++s) {
    std::vector<u32> got;
    for (const auto& e : bbm::kit::BadList::Of(x, s)) got.push_back(e.blockNum);
    EXPECT_EQ(got, bad[s]) << "socket " << s;
  }
}

}  // namespace imxdbbt

// The two tables of "ST Skip Bad Blocks" on a job's devices, byte for byte: the coded bitmap
// on page 0 and the signature on page 3 of the main and the mirror block, the main block's
// pages between them erased.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bbm/schemes/sg_bbt_v2_cases.h"
#include "tools/nandprog/job.h"

namespace e2e {

// `tables`: per host socket the device blocks of the main and the mirror table; `bad`: per host
// socket the factory bad blocks the bitmap lists.
inline void ExpectStSkipBbtTables(nandprog::Job& job,
                                  const std::map<u32, std::pair<u32, u32>>& tables,
                                  const std::map<u32, std::set<u32>>& bad) {
  for (const auto& [s, at] : tables) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    const std::vector<u32> list(bad.at(s).begin(), bad.at(s).end());
    const sgv2cases::Bytes bitmap = sgv2cases::Coded(sgv2cases::Bitmap(list));
    EXPECT_EQ(dev.page(at.first, 0), bitmap);
    EXPECT_EQ(dev.page(at.second, 0), bitmap);
    const sgv2cases::Bytes main = dev.page(at.first, 3), mirror = dev.page(at.second, 3);
    EXPECT_EQ(sgv2cases::Bytes(main.begin(), main.begin() + 6),
              (sgv2cases::Bytes{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF}));
    EXPECT_EQ(sgv2cases::Bytes(mirror.begin(), mirror.begin() + 4),
              (sgv2cases::Bytes{0x31, 0x74, 0x62, 0x42}));
    for (u32 p : {1u, 2u}) EXPECT_EQ(dev.page(at.first, p), sgv2cases::Bytes(main.size(), 0xFF));
  }
}

}  // namespace e2e

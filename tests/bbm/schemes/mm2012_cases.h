// The MM2012 partition settings the scheme's test and its job share: three boot loaders, RAW at
// 10, an RSC partition of two blocks at 100 with its extra record, an instance at 200 with its
// image record, then the end of the list.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hostif/types.h"

namespace mm2012 {

struct Part {
  u32 attr, start, page, size;
};

inline const std::vector<Part> kParts = {
    {0x20000000, 1, 0, 5 * 2048},   {0x21000000, 2, 0, 2048},    {0x22000000, 3, 0, 2048},
    {0x30000000, 10, 0, 0},         {0x40000123, 100, 0, 16384}, {0x70000000, 7, 1, 99},
    {0xA0000000, 200, 2, 3 * 8192}, {0xB0000000, 210, 0, 8192},  {0xFFFFFFFF, 0, 0, 0}};

// The answers: 256 partitions (those past `parts` with attribute 0), 30 reserved blocks, header
// version `version`, boot address 0x80000100, instance 0's checksum 0xCAFE.
inline std::vector<std::pair<std::string, u32>> Settings(const std::vector<Part>& parts = kParts,
                                                         u32 version = 0) {
  std::vector<std::pair<std::string, u32>> out;
  for (u32 n = 1; n <= 256; ++n) {
    const std::string k = "MM2012 Partition " + std::to_string(n) + " ";
    const Part p = n <= parts.size() ? parts[n - 1] : Part{0, 0, 0, 0};
    out.emplace_back(k + "Attribute", p.attr);
    out.emplace_back(k + "StartBlk", p.start);
    out.emplace_back(k + "StartPage", p.page);
    out.emplace_back(k + "SizeByte", p.size);
  }
  out.emplace_back("MON: Number of Reserved blocks", 30);
  out.emplace_back("bootHeaderVersion", version);
  out.emplace_back("StartBootAddr", 0x80000100);
  out.emplace_back("ARMDSP Checksum 0 ", 0xCAFE);
  return out;
}

}  // namespace mm2012

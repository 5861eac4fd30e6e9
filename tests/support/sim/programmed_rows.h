// Which pages a simulated device was asked to program, read from its command trace.
#pragma once

#include <vector>

#include "platform/sim/nand_device.h"

namespace testing_support {

// The rows (block x pages per block + page) that a device received a 0x80 for, in order.
inline std::vector<u32> ProgrammedRows(const sim::NandDevice& d) {
  std::vector<u32> rows;
  const u32 columns = d.config().column_cycles;
  const u32 rowCycles = d.config().row_cycles;
  bool inProgram = false;
  u32 cycle = 0;
  u32 row = 0;
  for (const sim::NandTraceEvent& e : d.trace()) {
    if (e.kind == sim::NandTraceEvent::Command) {
      inProgram = e.value == 0x80;
      cycle = 0;
      row = 0;
      continue;
    }
    if (!inProgram || e.kind != sim::NandTraceEvent::Address) continue;
    if (cycle >= columns) row |= e.value << (8 * (cycle - columns));
    if (++cycle == columns + rowCycles) rows.push_back(row);
  }
  return rows;
}

}  // namespace testing_support

// Special bad-block-mark records of fixed shape: for each bus width, the entries that test the
// mark and the entry that ends the record.
#pragma once

#include <initializer_list>

#include "bbm/BadBlockMgr.h"
#include "bbm/kit/mark_list.h"

namespace bbm::kit {

// The entries of a fixed record on one bus width: `marked` get the mark code, `end` the end
// code; end 0 means the record has no form for that bus.
struct MarkRecordForm {
  std::initializer_list<u32> marked;
  u32 end = 0;
};

// Obtains `entries` codes (all "skip") and writes the form of the device's bus width: the low
// byte tested (3) on an 8-bit bus, the whole word (1) on a 16-bit bus. Error 553 "Allocation of
// the special bad block mark failed." when the host has no memory, "device data width specified
// niether 16 nor 8!?" for a bus without a form.
void BuildMarkRecord(const BadBlockMgr& m, MarkList& list, u32 entries, MarkRecordForm byteBus,
                     MarkRecordForm wordBus, const char* file);

}  // namespace bbm::kit

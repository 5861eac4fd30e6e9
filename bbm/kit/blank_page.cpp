#include "bbm/kit/blank_page.h"

#include <cstring>

#include "bbm/kit/skip.h"
#include "hw/lm_phapi.h"

namespace bbm::kit {

namespace {
constexpr u32 kJobProgram = 3;  // the host's operation code of a program job
}  // namespace

bool BlankPageRule::Apply(FlashProgAPI* api, u32 blk, u32 page, u8** data) const {
  const u32* op = api ? api->JobOpGet() : nullptr;
  if (!op || *op != kJobProgram || !data[0]) return false;
  if (std::memcmp(data[0], blank_.data(), blank_.size()) != 0) return false;
  NoPage(data);
  LM_Phapi::fc_printf("Page Skip on Blk = %d, Page = %d\n", static_cast<int>(blk),
                      static_cast<int>(page));
  return true;
}

}  // namespace bbm::kit

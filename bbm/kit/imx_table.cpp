/*
 * Composes an i.MX35 bad-block table page, clearing bits in an all-0xFF page before coding its
 * chunks, and stores two ECC codes behind a table page's header, low byte first.
 */
#include "bbm/kit/imx_table.h"

#include <cstring>

#include "bbm/ecc/ecc_mx31.h"
#include "bbm/ecc/nfc_rs9.h"

namespace bbm::kit {

void Imx35ChunkCode(const u8* page, u32 c, u8* code) {
  u8 message[nfc_rs9::kMessageBytes];
  std::memcpy(message, page + c * kImx35ChunkBytes, kImx35CodeAt);
  // A fixed byte here keeps the code independent of what the page holds at the code's own place.
  message[kImx35CodeAt] = 0xFF;
  ComputeNFC_ECC_IMX35(message, code);
}

void StoreImxTableCodes(u8* page, u32 header) {
  const u32 e = make_ecc_512byte(page);
  page[header + 6] = static_cast<u8>(e);
  page[header + 7] = static_cast<u8>(e >> 8);
  page[header + 8] = static_cast<u8>(e >> 16);
  const u32 f = make_ecc_3byte(page + header);
  page[header + 9] = static_cast<u8>(f);
  page[header + 10] = static_cast<u8>(f >> 8);
}

void ComposeImx35TablePage(u8* page, bool mirror, const BadList& list) {
  std::memset(page, 0xFF, kImx35PageBytes);
  std::memcpy(page + 512, mirror ? kImx35MirrorSpare : kImx35MainSpare, 7);
  for (const auto& e : list) {
    if (e.blockNum >= kImx35TableBlocks) continue;
    u8& byte = page[Imx35TableOffset(e.blockNum / 4)];
    byte = static_cast<u8>(byte & kTwoBitBadMask[e.blockNum % 4]);
  }
  // Has to come last, since the codes cover the table bits cleared above.
  for (u32 c = 0; c < kImx35Chunks; ++c)
    Imx35ChunkCode(page, c, page + c * kImx35ChunkBytes + kImx35CodeAt);
}

}  // namespace bbm::kit

/*
 * Builds the raw i.MX boot page as a stream of nibbles. Bch4EncodePage copies the logical page to
 * one work buffer, takes each chunk's parity there with CalcBCH4ECC7, and appends data and parity
 * to a second buffer through NibbleWriter. The caller's page is overwritten only by the final
 * copy.
 */
#include "bbm/ecc/bch4_imx.h"

#include <cstring>

#include "hostif/host_mem.h"

namespace {

constexpr u32 kParityBits = 52;
constexpr u64 kMask = (u64{1} << kParityBits) - 1;
// The generator's coefficients, x^0 first (the leading x^52 implied by the register's width).
constexpr char kGenerator[] = "11010101011000011101010111000010000011000100101000101";
constexpr u32 kWork = 8192;
constexpr u32 kMeta = 10;
constexpr u32 kChunk = 512;

constexpr u64 GeneratorLow() {
  u64 g = 0;
  for (u32 i = 0; i < kParityBits; ++i)
    if (kGenerator[i] == '1') g |= u64{1} << i;
  return g;
}
constexpr u64 kGenLow = GeneratorLow();
static_assert(sizeof kGenerator == kParityBits + 2 && kGenerator[kParityBits] == '1');

// Writes a stream four bits at a time, from bit 0 of byte 0 on.
class NibbleWriter {
 public:
  explicit NibbleWriter(u8* out) : out_(out) {}
  void Nibble(u8 v) {
    u8& b = out_[at_ / 2];
    b = at_ % 2 ? static_cast<u8>((b & 0x0F) | (v << 4)) : static_cast<u8>((b & 0xF0) | (v & 0x0F));
    ++at_;
  }
  void Bytes(const u8* p, u32 n) {
    for (u32 i = 0; i < n; ++i) {
      Nibble(p[i] & 0x0F);
      Nibble(p[i] >> 4);
    }
  }
  // The 52 parity bits: 13 nibbles from ecc[0] on.
  void Parity(const u8* ecc) {
    // The upper half of ecc[6] is left out, so a chunk advances the stream by 518.5 bytes and the
    // next one starts on the other half of a byte.
    for (u32 k = 0; k < kParityBits / 4; ++k) Nibble(k % 2 ? ecc[k / 2] >> 4 : ecc[k / 2] & 0x0F);
  }
  u32 bytes() const { return (at_ + 1) / 2; }

 private:
  u8* out_;
  u32 at_ = 0;
};

}  // namespace

void CalcBCH4ECC7(u32 nbits, const u8* data, u8* ecc) {
  u64 r = 0;  // bit i: the coefficient of x^i
  for (u32 n = 0; n < nbits; ++n) {
    // Adding the message bit at the top of the register multiplies by x^52 while dividing, so no
    // 52 zero bits need to follow the message.
    const u64 f = ((data[n / 8] >> (n % 8)) & 1u) ^ (r >> (kParityBits - 1));
    r = (r << 1) & kMask;
    if (f) r ^= kGenLow;
  }
  std::memset(ecc, 0, 8);
  for (u32 k = 0; k < kParityBits; ++k)
    if ((r >> (kParityBits - 1 - k)) & 1u) ecc[k / 8] |= static_cast<u8>(1u << (k % 8));
}

void Bch4EncodePage(FlashProgAPI* api, u8* page, u32 mainBytes, u32 pageBytes, u32 b,
                    const char* file) {
  hostif::HostArray<u8> logical, raw;
  if (!logical.Alloc(api, kWork) || !raw.Alloc(api, kWork))
    api->ErrorRaise(553, __LINE__, file, "malloc rawBuffer failed.\n");
  u8* in = logical.get();
  std::memcpy(in, page, kMeta + mainBytes);
  u8* data = in + kMeta;
  // Must precede the loop, because chunk 0's parity covers this byte. With data[b] = 0xA5 and
  // data[b + 1] = 0x3C it becomes 0xCA.
  in[0] = static_cast<u8>(((data[b + 1] & 0x0F) << 4) | (data[b] >> 4));
  NibbleWriter w(raw.get());
  u8 ecc[8];
  const u32 chunks = mainBytes / kChunk;
  w.Bytes(in, kMeta);
  for (u32 c = 0; c < chunks; ++c) {
    const u8* chunk = data + kChunk * c;
    w.Bytes(chunk, kChunk);
    if (c == 0) {
      CalcBCH4ECC7(8 * (kMeta + kChunk), in, ecc);
    } else if (c + 1 == chunks) {
      // The marker's nibbles count as ones.
      u8 copy[kChunk];
      std::memcpy(copy, chunk, kChunk);
      // With 2048 main bytes and b = 2018 from Bch4MarkerPos, the last chunk starts at 1536 and at
      // is 482.
      const u32 at = b - kChunk * c;
      copy[at] |= 0xF0;
      copy[at + 1] |= 0x0F;
      CalcBCH4ECC7(8 * kChunk, copy, ecc);
    } else {
      CalcBCH4ECC7(8 * kChunk, chunk, ecc);
    }
    w.Parity(ecc);
  }
  // The loop has put two data nibbles here; replacing them with ones matches what the last parity
  // assumed.
  raw[mainBytes] = 0xFF;
  std::memset(raw.get() + w.bytes(), 0xFF, pageBytes - w.bytes());
  std::memcpy(page, raw.get(), pageBytes);
}

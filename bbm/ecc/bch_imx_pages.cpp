#include "bbm/ecc/bch_imx_pages.h"

#include <bitset>
#include <cstring>
#include <vector>

#include "bbm/ecc/bch_imx.h"
#include "hostif/host_mem.h"

namespace {

constexpr u32 kChunk = 512;
constexpr u32 kMessageBytes = 1024;  // chunk 0 with its metadata and the lead zeros

constexpr u32 kFieldPoly = 0x201B;  // x^13 + x^4 + x^3 + x + 1
constexpr u32 kFieldOrder = 8191;
constexpr u32 kMaxParityBits = 208;
using Register = std::bitset<kMaxParityBits + 1>;

// The binary generator of the t-error code (bit i the coefficient of x^i) and its degree.
struct Generator {
  Register g;
  u32 degree = 0;
};

Generator BuildGenerator(u32 t) {
  std::vector<u32> exp(2 * kFieldOrder);
  for (u32 i = 0, x = 1; i < 2 * kFieldOrder; ++i) {
    exp[i] = x;
    x <<= 1;
    if (x & 0x2000u) x ^= kFieldPoly;
  }
  std::vector<u32> log(kFieldOrder + 1, 0);
  for (u32 i = 0; i < kFieldOrder; ++i) log[exp[i]] = i;
  const auto mul = [&](u32 a, u32 b) { return a && b ? exp[log[a] + log[b]] : 0u; };
  std::vector<u32> poly = {1};  // coefficients in GF(2^13), index = power
  std::vector<bool> done(kFieldOrder, false);
  for (u32 i = 1; i <= 2 * t; ++i) {
    for (u32 j = i; !done[j]; j = 2 * j % kFieldOrder) {  // the coset of i: its roots
      done[j] = true;
      std::vector<u32> next(poly.size() + 1, 0);  // poly * (x + alpha^j)
      for (std::size_t k = 0; k < poly.size(); ++k) {
        next[k + 1] ^= poly[k];
        next[k] ^= mul(poly[k], exp[j]);
      }
      poly.swap(next);
    }
  }
  Generator gen;
  gen.degree = static_cast<u32>(poly.size() - 1);
  for (u32 k = 0; k <= gen.degree; ++k) gen.g[k] = poly[k] != 0;
  return gen;
}

const Generator& GeneratorFor(u32 parityBytes) {
  static const Generator kT8 = BuildGenerator(8);
  static const Generator kT16 = BuildGenerator(16);
  return parityBytes == 26 ? kT16 : kT8;
}

}  // namespace

void ImxSerialParity(const u8* message, u32 len, u32 parityBytes, u8* parity) {
  const Generator& gen = GeneratorFor(parityBytes);
  const u32 d = gen.degree;
  Register low = gen.g;
  low[d] = false;
  Register r;
  for (u32 n = 0; n < 8 * len; ++n) {
    const bool f = ((message[n / 8] >> (n % 8)) & 1u) != r[d - 1];
    r <<= 1;
    r[d] = false;
    if (f) r ^= low;
  }
  std::memset(parity, 0, parityBytes);
  for (u32 k = 0; k < d; ++k)
    if (r[d - 1 - k]) parity[k / 8] |= static_cast<u8>(1u << (k % 8));
}

bool ImxRawLastChunkAgrees(const ImxRawLayout& l, const u8* page, u32 pageBytes,
                           const u8* lastParity) {
  const u32 last = ImxRawChunks(pageBytes) - 1;
  u8 serial[26];
  if (last == 0)
    ImxSerialParity(page, l.meta + kChunk, l.parity, serial);
  else
    ImxSerialParity(page + ImxRawChunkAt(l, last), kChunk, l.parity, serial);
  return std::memcmp(serial, lastParity, l.parity) == 0;
}

void EncodeImxRawPage(BCH_ECC_IMX& codec, FlashProgAPI* api, const ImxRawLayout& l, u8* page,
                      u32 pageBytes, u8* lastParity, const char* file) {
  const u32 work = l.workBytes ? l.workBytes : pageBytes;
  hostif::HostArray<u8> w;
  if (!w.Alloc(api, work))
    api->ErrorRaise(553, __LINE__, file, "Malloc of the BCH page buffer failed.");
  std::memcpy(w.get(), page, pageBytes);
  // The message buffer: page-sized from the host for a page-sized working buffer, else of its own.
  hostif::HostArray<u8> s_host;
  u8 s_own[kMessageBytes];
  u8* s = s_own;
  if (l.workBytes == 0) {
    if (!s_host.Alloc(api, pageBytes))
      api->ErrorRaise(553, __LINE__, file, "Malloc of the BCH message buffer failed.");
    s = s_host.get();
  }
  const u32 head = l.meta + kChunk;  // chunk 0's message: the metadata and chunk 0
  // Zero bytes in front leave the parity as it is; they make the message a multiple of 4 bytes.
  const u32 lead = (4 - head % 4) % 4;
  std::memset(s, 0, lead);
  std::memcpy(s + lead, w.get(), head);
  codec.BCHx_ECCx(s, lead + head, l.parity, lastParity);
  std::memcpy(page, w.get(), head);
  std::memcpy(page + head, lastParity, l.parity);
  for (u32 c = 1; c < ImxRawChunks(pageBytes); ++c) {
    const u32 o = ImxRawChunkAt(l, c);
    std::memcpy(s, w.get() + o, kChunk);
    codec.BCHx_ECCx(s, kChunk, l.parity, lastParity);
    std::memcpy(page + o, w.get() + o, kChunk);
    std::memcpy(page + o + kChunk, lastParity, l.parity);
  }
  if (l.tailBytes)
    std::memset(page + ImxRawChunkAt(l, ImxRawChunks(pageBytes)), l.tailValue, l.tailBytes);
}

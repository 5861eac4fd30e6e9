// The i.MX28-style BCH-8 chunk encoder: 13 parity bytes per 512-byte chunk of a boot control
// page, computed eight message bits per step through a 104 x 104 transition matrix.
//
// The code: binary BCH over GF(2^13), p(x) = x^13 + x^4 + x^3 + x + 1, t = 8. The generator is
// the product of the distinct minimal polynomials of alpha^1 .. alpha^16, degree 104:
// g = 0x115F914E07B0C138741C5C4FB23 (bit i the coefficient of x^i). Message bytes are read in
// address order, each from bit 0 to bit 7, the first bit being the highest power; the parity
// r(x) = x^104 * m(x) mod g(x) continues that bit stream: bit b of parity byte i is the
// coefficient of x^(103 - 8i - b). Worked example: 512 bytes 0xFF give
// 08 75 8B 6F 48 36 A6 BC 16 61 58 DB 52; the same chunk behind 10 metadata bytes 0xFF (chunk 0,
// 522 message bytes) gives D4 9D 8B 30 8A 8E 08 A2 72 32 BF 3C A4. BCH_ECC_IMX with 13 parity
// bytes is the same code and gives the same bytes.
//
// The encoder lives in the scheme object that uses it. Its tables and working buffers come from
// the host's MemAlloc, each obtained only while still missing, and each failure raises error 553
// with the text naming the buffer (the scheme's file). After set-up the power table and the two
// construction matrices go back to the host; Release() gives back the rest and answers which
// buffers it freed (dataBits 0x01, alpha_to 0x02, index_of 0x04, TG 0x08, TGR_Temp 0x10,
// TGR 0x20, any dataP 0x40), the bits a scheme's destructor line shows.
//
//   BchImx28Encoder enc(m_api_p, kSchemeFile);
//   enc.generate_gf_imx28(); enc.gen_poly_imx28(); enc.AllocMessage();   // at Initialize
//   enc.BCH_8bits_m13(page + 10, parity, 0);       // chunk 0: also the 10 bytes before it
//   enc.BCH_8bits_m13(page + 535, parity, 512);    // chunk 1
#pragma once

#include <array>

#include "hostif/host_mem.h"

class BchImx28Encoder {
 public:
  static constexpr u32 kM = 13;
  static constexpr u32 kN = 8191;  // 2^13 - 1
  static constexpr u32 kT = 8;
  static constexpr u32 kParityBits = 104;
  static constexpr u32 kParityBytes = 13;
  static constexpr u32 kStep = 8;  // message bits per register step
  static constexpr u32 kWordsPerRow = 4;
  static constexpr u32 kMatrixEntries = kParityBits * kParityBits + 1;  // 43268 bytes
  // Bits of Release()'s answer.
  enum Freed : u32 {
    kDataBits = 0x01,
    kAlphaTo = 0x02,
    kIndexOf = 0x04,
    kTG = 0x08,
    kTGRTemp = 0x10,
    kTGR = 0x20,
    kDataP = 0x40,
  };

  BchImx28Encoder(FlashProgAPI* api, const char* file) : m_api_p(api), m_file(file) {}
  BchImx28Encoder(const BchImx28Encoder&) = delete;
  BchImx28Encoder& operator=(const BchImx28Encoder&) = delete;
  ~BchImx28Encoder() { Release(); }

  // The field: p[], alpha_to (power table) and index_of (its inverse, index_of[0] = -1).
  void generate_gf_imx28();
  // The roots, the generator g, k, the one-step matrix TG, TGR = TG^8 and its packed rows; gives
  // alpha_to, TG and TGR_Temp back to the host when done (and the two root arrays it used).
  void gen_poly_imx28();
  // Obtains dataBits and dataP[0..7] where missing.
  void AllocMessage();
  // generate_gf_imx28, gen_poly_imx28 and AllocMessage.
  void Setup() {
    generate_gf_imx28();
    gen_poly_imx28();
    AllocMessage();
  }
  // Runs the register over the K message bits in dataBits; the remainder is left in state().
  void parallel_encode_bch(u32 K);
  // The 13 parity bytes of one chunk into parity[0..12]. chunkOffset 0 marks chunk 0, whose
  // message also takes the 10 bytes before `data` (522 bytes); any other value encodes the 512
  // bytes at data. Raises 553 "Malloc for dataBits/dataP/TGR was not successful." when one of
  // those is missing (no Setup yet).
  void BCH_8bits_m13(const u8* data, u8* parity, int chunkOffset);
  // Does nothing (the set-up is Setup's).
  void Init_BCH_8bits_m13() {}

  // Gives every buffer back; the bits of those that existed.
  u32 Release();

  // ---- read-only views (tests, diagnostics) --------------------------------------------------
  u32 redundancy() const { return m_redundancy; }
  u32 k() const { return m_k; }
  const std::array<s32, kParityBits + 1>& generator() const { return m_g; }
  const std::array<u32, kParityBits>& state() const { return m_s; }
  bool ready() const { return !m_TGR.empty() && !m_dataBits.empty() && !m_dataP[0].empty(); }

 private:
  template <class T>
  void Obtain(hostif::HostArray<T>& a, u32 count, const char* text);

  FlashProgAPI* m_api_p;
  const char* m_file;
  std::array<s32, kM + 1> m_p{};
  hostif::HostArray<s32> m_alpha_to;  // 8192 entries
  hostif::HostArray<s32> m_index_of;  // 8192 entries
  std::array<s32, kParityBits + 1> m_g{};
  u32 m_redundancy = 0;
  u32 m_k = 0;
  hostif::HostArray<u32> m_TG, m_TGR_Temp, m_TGR;  // 104 x 104 entries 0/1, row stride 104
  std::array<std::array<u32, kWordsPerRow>, kParityBits> m_rows{};  // TGR packed
  std::array<u32, kParityBits> m_s{};                               // the register
  hostif::HostArray<u32> m_dataBits;                                // 8191 entries
  std::array<hostif::HostArray<u32>, kStep> m_dataP;                // 8192 entries each
};

// The same parity by bit-serial division with the generator constant above: 13 bytes of the
// len message bytes (any length), in the bit order above. Takes no memory.
void BchImx28SerialParity(const u8* message, u32 len, u8* parity);

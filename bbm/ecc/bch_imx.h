// BCH parity in the bit order of the i.MX NAND controller.
//
// A binary BCH code over GF(2^13) with p(x) = x^13 + x^4 + x^3 + x + 1: 13 parity bytes correct
// 8 bit errors, 26 parity bytes 16. The generator is the product of the distinct minimal
// polynomials of alpha^1, alpha^3, ..., alpha^(2t-1) (degree P = 13t). The message takes the data
// bytes in address order and each byte from bit 0 to bit 7, the first bit being the highest
// power: bit k of data[i] is the coefficient of x^(P + 8 * dataLen - 1 - 8i - k). The parity is
// the remainder of that polynomial modulo g(x), with the coefficient of x^(P - 1 - 8j - k) in bit k
// of ecc[j]: read in order, each byte from bit 0 to bit 7, the parity continues the data's bit
// stream. Every call starts from a cleared register, so zero bytes in front of a message do not
// change its parity.
//
// A scheme owns one instance, created with plain new and its host interface, and deletes it in its
// destructor. All memory comes from the host's MemAlloc: the code's field and remainder tables and
// its registers, built on the first chunk of each code and kept until the instance is deleted.
// After that a call takes no memory and copies nothing: the data is read where it lies, at any
// alignment. Failures raise host error 553.
#pragma once

#include "hostif/types.h"

class FlashProgAPI;

// Codec state of one (m, t) code.
struct bch_control {
  u32 m;           // field degree, 5..15
  u32 n;           // 2^m - 1
  u32 t;           // correctable bits
  u32 ecc_bits;    // parity bits: the degree of g(x)
  u32 ecc_bytes;   // ceil(m * t / 8)
  u16* a_pow_tab;  // n + 1 entries: alpha^i; entry n is 1
  u16* a_log_tab;  // n + 1 entries: log of v; entry 0 is 0
  u32* mod8_tab;   // 4 lanes x 256 rows of ceil(m * t / 32) words: remainder tables
  u32* ecc_buf;    // parity register (left-aligned: x^(ecc_bits - 1) in bit 31 of word 0)
  u32* ecc_buf2;   // a second register of the same size: the working register of a call
};

class BCH_ECC_IMX {
 public:
  explicit BCH_ECC_IMX(FlashProgAPI* api) : m_api_p(api) {}
  ~BCH_ECC_IMX();  // releases the tables built for the codes used
  BCH_ECC_IMX(const BCH_ECC_IMX&) = delete;
  BCH_ECC_IMX& operator=(const BCH_ECC_IMX&) = delete;

  // Writes eccLen parity bytes of dataLen data bytes to ecc: eccLen 13 selects t = 8, 26 t = 16.
  // A dataLen that is not a multiple of 4 is encoded as dataLen bytes all the same (as if padded
  // with zero bytes; nothing past the data is read). Raises 553 with "init_bch failed!." for
  // another eccLen or when the tables cannot be built, and "Malloc pDatBigEn failed!." for a
  // dataLen above 0xFFFFFFFC (no chunk is that long); ecc is not written then.
  void BCHx_ECCx(const u8* data, u32 dataLen, u32 eccLen, u8* ecc);

  // Builds the state of the (m, t) code, or returns null: needs 5 <= m <= 15, t >= 1 and
  // m * t < 2^m - 1; primPoly 0 takes the default primitive polynomial of m. Release with free_bch.
  bch_control* init_bch(int m, int t, u32 primPoly);
  // Releases every table of the state and the state itself; null is ignored.
  void free_bch(bch_control* bch);
  // Runs the shift register over len message bytes prepared as BCHx_ECCx prepares them: every
  // 4-byte group in reverse byte order, the last group (when len is not a multiple of 4) padded
  // with zero bytes at the data's end before reversing; it reads len rounded up to 4 bytes, at any
  // alignment. With ecc, the register starts from the parity bytes in ecc (as stored here) and
  // the result goes back to ecc; without, it starts from zero and the result stays in
  // bch->ecc_buf. It takes no memory.
  void encode_bch_imx(bch_control* bch, const u8* data, u32 len, u8* ecc);
  // The parity of len data bytes of the code `bch` (from init_bch) in the bit order above,
  // ceil(bch->ecc_bits / 8) bytes to ecc: the data is taken where it lies, in address order, as
  // BCHx_ECCx takes it. Uses the code's second register; takes no memory.
  static void Parity(const bch_control* bch, const u8* data, u32 len, u8* ecc);

 private:
  void* bch_alloc(u32 size, int* err);
  bool build_gf_tables(bch_control* bch, u32 poly);
  bool compute_generator_polynomial(bch_control* bch, u32* gen_low);
  static void encode_bch_unaligned(const bch_control* bch, const u8* data, u32 len, u32* reg);
  static void load_ecc8(const bch_control* bch, u32* dst, const u8* src);
  static void store_ecc8(const bch_control* bch, u8* dst, const u32* src);
  static u32 a_log(const bch_control* bch, u32 x) { return bch->a_log_tab[x]; }
  static u8 reverse_bit(u8 b);
  static u32 swap_data(u32 w);
  static u32 register_words(const bch_control* bch);
  bch_control* code_for(u32 t);

  FlashProgAPI* m_api_p;
  bch_control* m_code8 = nullptr;   // t = 8, built on first use
  bch_control* m_code16 = nullptr;  // t = 16, built on first use
};

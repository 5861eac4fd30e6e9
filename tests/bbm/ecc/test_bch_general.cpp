// General BCH encoder over GF(2^13) / GF(2^14), checked against the textbook code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/ecc/bch_general.h"
#include "ecc_reference.h"
#include "ecc_test_support.h"

namespace {

using Bytes = std::vector<u8>;

ecc_ref::Field field(int m) {
  return m == 13 ? ecc_ref::Field{13, 0x201b} : ecc_ref::Field{14, 0x5803};
}

struct Code {
  int m, n, k, t, dataLen, eccLen;
};

// The general-entry code of t: 528-byte codeword over GF(2^14).
Code general_code(int t) {
  const int k = 4224 - 14 * t;
  return {14, 4224, k, t, k / 8, 528 - k / 8};
}

// BRCM_bch's output, with a guard byte behind the parity area.
Bytes encode(const Code& c, const Bytes& data) {
  Bytes ecc(static_cast<std::size_t>(c.eccLen) + 1, 0x5C);
  BRCM_bch(data.data(), ecc.data(), c.m, c.n, c.k, c.t, c.dataLen, c.eccLen);
  EXPECT_EQ(ecc.back(), 0x5C) << "wrote past the parity area";
  ecc.pop_back();
  return ecc;
}

// The codeword as bits, highest power first: the data, the zero bits below it, the parity.
ecc_ref::Bits reference_codeword(const Code& c, const Bytes& data) {
  ecc_ref::Bits msg;
  ecc_ref::append_msb_first(msg, data.data(), data.size());
  msg.resize(static_cast<std::size_t>(c.k), 0);
  const ecc_ref::Bits parity =
      ecc_ref::high_first(ecc_ref::remainder(msg, ecc_ref::bch_generator(field(c.m), c.t)));
  msg.insert(msg.end(), parity.begin(), parity.end());
  return msg;
}

// What ecc must hold: the codeword's last 8 * eccLen bits, most significant bit first.
Bytes reference_ecc(const Code& c, const Bytes& data) {
  const ecc_ref::Bits word = reference_codeword(c, data);
  return ecc_ref::pack_msb_first(ecc_ref::Bits(word.end() - 8 * c.eccLen, word.end()));
}

TEST(GeneralBch, GeneratorTablesAreProductsOfMinimalPolynomials) {
  for (int m : {13, 14}) {
    for (int t = 1; t <= 40; ++t) {
      const s32* table = BCH_GeneratorTable(m, t);
      ASSERT_NE(table, nullptr);
      const ecc_ref::Poly g = ecc_ref::bch_generator(field(m), t);
      ASSERT_EQ(g.size(), static_cast<std::size_t>(m * t + 1)) << "m " << m << " t " << t;
      for (int i = 0; i <= m * t; ++i) {
        ASSERT_EQ(table[i], g[static_cast<std::size_t>(i)])
            << "m " << m << " t " << t << " x^" << i;
      }
    }
  }
  auto set_powers = [](int m, int t) {
    std::vector<int> powers;
    for (int i = 0; i <= m * t; ++i)
      if (BCH_GeneratorTable(m, t)[i]) powers.push_back(i);
    return powers;
  };
  EXPECT_EQ(set_powers(13, 1), (std::vector<int>{0, 1, 3, 4, 13}));
  EXPECT_EQ(set_powers(14, 1), (std::vector<int>{0, 1, 11, 12, 14}));
  // The 4-bit code over GF(2^14) has a well-known generator, bit i for x^i.
  const u64 t4 = 0x1B98B3A06375B75u;
  for (int i = 0; i <= 56; ++i)
    EXPECT_EQ(BCH_GeneratorTable(14, 4)[i], static_cast<s32>((t4 >> i) & 1));

  EXPECT_EQ(BCH_GeneratorTable(12, 8), nullptr);
  EXPECT_EQ(BCH_GeneratorTable(14, 0), nullptr);
  EXPECT_EQ(BCH_GeneratorTable(13, 41), nullptr);
}

TEST(GeneralBch, EntryPointSizesAndTheBytesItReads) {
  ecc_test::RegisteredHost reg;
  const struct {
    int t, data_bytes, ecc_bytes;
  } cases[] = {{1, 526, 2}, {4, 521, 7}, {8, 514, 14}, {40, 458, 70}};
  for (const auto& c : cases) {
    Bytes data = ecc_ref::random_bytes(528, static_cast<u32>(c.t));
    Bytes ecc(71, 0x5C);
    u8 len = 0;
    BCH_ECC_General(data.data(), ecc.data(), c.t, &len);
    EXPECT_EQ(len, c.ecc_bytes) << "t " << c.t;
    EXPECT_EQ(ecc[static_cast<std::size_t>(c.ecc_bytes)], 0x5C)
        << "t " << c.t << ": wrote past eccLen";
    if (const int zero_bits = (2 * c.t) % 8) {
      EXPECT_EQ(ecc[0] >> (8 - zero_bits), 0) << "t " << c.t << ": the zero bits before the parity";
    }
    const Bytes first(ecc.begin(), ecc.begin() + c.ecc_bytes);

    data[static_cast<std::size_t>(c.data_bytes)] ^= 0xFF;  // beyond the data: ignored
    BCH_ECC_General(data.data(), ecc.data(), c.t, &len);
    EXPECT_EQ(Bytes(ecc.begin(), ecc.begin() + c.ecc_bytes), first) << "t " << c.t;
    data[static_cast<std::size_t>(c.data_bytes - 1)] ^= 0x01;  // the last data byte counts
    BCH_ECC_General(data.data(), ecc.data(), c.t, &len);
    EXPECT_NE(Bytes(ecc.begin(), ecc.begin() + c.ecc_bytes), first) << "t " << c.t;
  }
}

TEST(GeneralBch, ZeroDataAndTheLowestMessageBit) {
  for (int t = 1; t <= 40; ++t) {
    const Code c = general_code(t);
    EXPECT_EQ(encode(c, Bytes(static_cast<std::size_t>(c.dataLen), 0)),
              Bytes(static_cast<std::size_t>(c.eccLen), 0))
        << "t " << t;
  }
  // For t = 8 the lowest message coefficient is bit 0 of data[513]: the parity is g's low part.
  const Code c = general_code(8);
  Bytes data(514, 0);
  data[513] = 0x01;
  const s32* g = BCH_GeneratorTable(14, 8);
  ecc_ref::Bits low;
  for (int i = 111; i >= 0; --i) low.push_back(static_cast<u8>(g[i]));
  EXPECT_EQ(encode(c, data), ecc_ref::pack_msb_first(low));
}

TEST(GeneralBch, CodewordsOfRandomDataHaveZeroSyndromes) {
  std::vector<Code> codes;
  for (int t : {1, 8, 16, 40}) codes.push_back(general_code(t));
  codes.push_back({13, 4200, 4096, 8, 512, 13});
  for (const Code& c : codes) {
    for (u32 seed = 1; seed <= 2; ++seed) {
      const Bytes data = ecc_ref::random_bytes(static_cast<std::size_t>(c.dataLen),
                                               seed * 100 + static_cast<u32>(c.t));
      const Bytes ecc = encode(c, data);
      // data then ecc is the whole n-bit codeword, most significant bit first.
      ecc_ref::Bits word;
      ecc_ref::append_msb_first(word, data.data(), data.size());
      ecc_ref::append_msb_first(word, ecc.data(), ecc.size());
      ASSERT_EQ(word.size(), static_cast<std::size_t>(c.n));
      EXPECT_TRUE(ecc_ref::syndromes_zero(field(c.m), word, c.t)) << "m " << c.m << " t " << c.t;
    }
  }
}

TEST(GeneralBch, AgreesWithLongDivision) {
  std::vector<Code> codes;
  for (int t : {2, 3, 5, 12, 24, 33}) codes.push_back(general_code(t));
  codes.push_back({13, 1000, 961, 3, 100, 5});        // many zero bytes below the data
  codes.push_back({14, 2000, 1930, 5, 241, 20});      // ecc area reaching into the data
  codes.push_back({14, 16384, 15824, 40, 1978, 70});  // the longest codeword
  codes.push_back({13, 200, 187, 1, 0, 2});           // no data at all
  for (const Code& c : codes) {
    for (u32 seed = 1; seed <= 2; ++seed) {
      const Bytes data = ecc_ref::random_bytes(static_cast<std::size_t>(c.dataLen),
                                               seed + 7 * static_cast<u32>(c.t));
      EXPECT_EQ(encode(c, data), reference_ecc(c, data))
          << "m " << c.m << " n " << c.n << " t " << c.t << " dataLen " << c.dataLen;
    }
  }
}

TEST(GeneralBch, UnsupportedParametersRaise553AndWriteNothing) {
  ecc_test::RegisteredHost reg;
  const Bytes data(2048, 0xA5);
  const struct {
    Code c;
    const char* text;
  } cases[] = {
      {{12, 4224, 4128, 8, 512, 12}, "BRCM_bch: m or t not supported."},
      {{15, 4224, 4104, 8, 512, 15}, "BRCM_bch: m or t not supported."},
      {{14, 4224, 4224, 0, 528, 0}, "BRCM_bch: m or t not supported."},
      {{14, 4224, 3650, 41, 456, 72}, "BRCM_bch: m or t not supported."},
      {{14, 4224, 4100, 8, 512, 14}, "BRCM_bch: code lengths do not fit."},    // n - k != m t
      {{14, 4224, 4112, 8, 515, 14}, "BRCM_bch: code lengths do not fit."},    // data beyond k
      {{14, 4224, 4112, 8, 514, 13}, "BRCM_bch: code lengths do not fit."},    // ecc area too small
      {{14, 200, 88, 8, 10, 26}, "BRCM_bch: code lengths do not fit."},        // ecc area beyond n
      {{14, 16400, 16288, 8, 512, 14}, "BRCM_bch: code lengths do not fit."},  // n too long
      {{14, 4224, 4112, 8, -1, 14}, "BRCM_bch: code lengths do not fit."},
  };
  for (const auto& [c, text] : cases) {
    Bytes ecc(80, 0x5C);
    const host::HostError e = ecc_test::raised([&, &c = c] {
      BRCM_bch(data.data(), ecc.data(), c.m, c.n, c.k, c.t, c.dataLen, c.eccLen);
    });
    EXPECT_EQ(e.number, 553u) << "m " << c.m << " n " << c.n << " k " << c.k << " t " << c.t;
    EXPECT_EQ(e.text, text);
    EXPECT_EQ(ecc, Bytes(80, 0x5C));
  }
  for (int t : {0, 41, -3}) {
    Bytes ecc(80, 0x5C);
    u8 len = 0x5C;
    const host::HostError e =
        ecc_test::raised([&] { BCH_ECC_General(data.data(), ecc.data(), t, &len); });
    EXPECT_EQ(e.number, 553u) << "t " << t;
    EXPECT_EQ(e.text, "BRCM_bch: m or t not supported.");
    EXPECT_EQ(len, 0x5C);
    EXPECT_EQ(ecc, Bytes(80, 0x5C));
  }
}

TEST(Swap4Byte, SwapsWholeGroupsOnly) {
  Bytes src = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes dst(8, 0);
  EXPECT_EQ(Swap4Byte(src.data(), 6, dst.data()), 0);
  EXPECT_EQ(dst, (Bytes{1, 2, 3, 4, 5, 6, 0, 0}));  // copied, not swapped
  EXPECT_EQ(src, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

  EXPECT_EQ(Swap4Byte(src.data(), 8, dst.data()), 1);
  EXPECT_EQ(dst, (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));
  EXPECT_EQ(src, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

  EXPECT_EQ(Swap4Byte(src.data(), 8, nullptr), 1);
  EXPECT_EQ(src, (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));
  EXPECT_EQ(Swap4Byte(src.data(), 5, nullptr), 0);
  EXPECT_EQ(src, (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));

  EXPECT_EQ(Swap4Byte(nullptr, 8, dst.data()), 0);
}

}  // namespace

// "EMP File System for SDKR2A": the skip layout, the MBBS and IFBS block checks, the mark list,
// the page data, and the sector code check of a page.
#include "bbm/schemes/BBMgr_EMP_SDKR2A.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbm/ecc/ecc_reference.h"
#include "skip_cases.h"

namespace {

using bbmtest::SchemeHarness;
using Bytes = std::vector<u8>;
using Fail = host::SocketFailRecord;
constexpr u32 kId = 146;
constexpr auto kMisc = AlgorithmTypes::DEV_OP_MISC;

TEST(EmpSdkr2aScheme, SkipLayoutAndCounts) {
  SchemeHarness h({.dev_blocks = 40, .img_blocks = 40, .max_bad = 5});
  h.Create(kId);
  // The second argument is the number of leading blocks kept good: the skip checks must not list
  // block 0 or 1 as bad, since either one ends the socket instead of being skipped.
  skipcases::ExpectSkipLayout(h, 2);  // bad blocks 0 and 1 fail their socket (below)
  skipcases::ExpectSkipCounts(kId, {.dev_blocks = 40, .max_bad = 5});
}

TEST(EmpSdkr2aScheme, BadMbbsOrIfbsBlockFailsTheSocket) {
  SchemeHarness h;
  h.Create(kId);
  h.host().clear_log();
  // Socket index 2 lists the IFBS block and block 5; index 0 the MBBS block (the base fails it
  // first, naming socket number 4).
  ASSERT_FALSE(h.Scan({{{0}, {}, {1, 5}, {}}}));
  const auto& log = h.host().log();
  // Stops the test before `log.end() - 3` could point ahead of the vector's start.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"Block 0 is bad on Skt4", "\tMBBS block of DUT1\tis bad\n",
                                      "\tIFBS block of DUT3\tis bad\n"}));
  // The second field is a mask with one bit per socket: 1 is index 0, 4 is index 2. Index 0 is
  // failed twice, with data 1 from the base and then data 0 from the scheme; index 2 has a good
  // block 0 and is failed once.
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<Fail>{{kMisc, 1, 0, 1}, {kMisc, 1, 0, 0}, {kMisc, 4, 0, 0}}));
  u32 phys[4] = {};
  // Socket 2 skips blocks 1 and 5, so its good blocks run 0, 2, 3, 4, 6: image block 1 lands on 2
  // and image block 4 on 6. Socket 3 has no bad block and maps each number to itself.
  for (auto [blk, want] : {std::pair{0u, 0u}, {1u, 2u}, {4u, 6u}}) {
    h.scheme().BlockNumTranslate(blk, phys);
    EXPECT_EQ(phys[2], want) << blk;
    EXPECT_EQ(phys[3], blk);
  }

  // The host's stop answer fails the power-up.
  SchemeHarness h2;
  h2.Create(kId);
  h2.host().socket_fail_answer = false;
  // Scan returns true when the power-up fails, so one bad IFBS block is enough once the host
  // answers false.
  EXPECT_TRUE(h2.Scan({{{}, {1}, {}, {}}}));
  SchemeHarness h3;
  h3.Create(kId);
  // Blocks 2 and 3 are ordinary blocks and are only skipped, so no socket failure is recorded.
  EXPECT_FALSE(h3.Scan({{{2, 3}, {}, {}, {}}}));
  EXPECT_TRUE(h3.host().socket_fails().empty());
}

TEST(EmpSdkr2aScheme, MarkListOnBothBusesOnceAndWithoutMemory) {
  for (u8 bus : {8, 16}) {
    SchemeHarness h({.bus_width = bus});
    h.Create(kId);
    EXPECT_EQ(h.SpecialMarks(), (std::vector<u16>{3, 3, 0, 0, 0, 3, 15})) << int{bus};
    const u16* list = h.scheme().GetSpecialBBmark();
    h.scheme().Initialize();
    EXPECT_EQ(h.scheme().GetSpecialBBmark(), list) << "made once per object";
  }
  // Without memory for the list the scan tests the ordinary mark instead.
  SchemeHarness h;
  h.Construct(kId);
  // Construct leaves Initialize to the test, so the difference in the counter is the number of
  // allocations made by Initialize alone.
  const u32 before = h.host().mem_alloc_calls();
  h.scheme().Initialize();
  const u32 last = h.host().mem_alloc_calls() - before;  // the list is the last one
  SchemeHarness h2;
  h2.Construct(kId);
  // Makes the allocation with the number `last` fail, counted from here; the earlier ones succeed
  // and only the mark list is missing.
  h2.host().fail_alloc_after(last);
  h2.scheme().Initialize();
  EXPECT_FALSE(h2.scheme().HasSpecialBBmark());
  EXPECT_EQ(h2.scheme().GetSpecialBBmark(), nullptr);
}

TEST(EmpSdkr2aScheme, PagesPassThroughUnchanged) {
  SchemeHarness h({.dev_blocks = 16, .img_blocks = 16, .pages_per_block = 2, .max_bad = 3});
  h.Create(kId);
  // The bad blocks stay clear of 0 and 1, so all four sockets remain in use and can be compared.
  ASSERT_FALSE(h.Scan({{{}, {4}, {}, {2, 3}}}));
  const auto map = h.Translation();
  const auto dev = h.Program();
  for (u32 s = 0; s < 4; ++s)
    for (u32 blk = 0; blk < map[s].size(); ++blk)
      for (u32 page = 0; page < 2; ++page)
        EXPECT_EQ(dev[s].at({map[s][blk], page}), h.ImagePage(blk, page)) << s << " " << blk;
}

// The stored code of 512 bytes: the SmartMedia parities, complemented.
Bytes StoredCode(const u8* d) {
  Bytes b = ecc_ref::hamming512_bytes(ecc_ref::hamming_parities(d, 512));
  // The complement makes zero parities read 0xFF, the same as erased spare bytes.
  for (u8& x : b) x = static_cast<u8>(~x);
  return b;
}

TEST(EmpSdkr2aScheme, SectorCodesAndTheirCheck) {
  const auto code = [](const Bytes& d) {
    Bytes c(3);
    BBMgr_EMP_SDKR2A::LLCalculateECC512(d.data(), c.data());
    return c;
  };
  Bytes d(512, 0x00);
  EXPECT_EQ(code(d), (Bytes{0xFF, 0xFF, 0xFF}));
  // Each parity group covers an even number of bits, so all ones cancel just as all zeros do, and
  // an erased sector matches an erased code.
  EXPECT_EQ(code(Bytes(512, 0xFF)), (Bytes{0xFF, 0xFF, 0xFF}));
  d[0] = 0x01;
  // The lowest bit of byte 0 has address zero throughout, so it flips one parity of each pair: raw
  // 0x55, stored 0xAA. The highest bit of byte 511 flips the other of each pair, which gives 0x55.
  EXPECT_EQ(code(d), (Bytes{0xAA, 0xAA, 0xAA}));
  d[0] = 0x00;
  d[511] = 0x80;
  EXPECT_EQ(code(d), (Bytes{0x55, 0x55, 0x55}));
  d[511] = 0x00;
  std::copy_n("abc", 3, d.begin());
  // Bytes 'a' and 'b' have odd parity and 'c' even, so only the line pair of address bit 0 is set:
  // 03 00. The XOR of the three is 0x60, bits 5 and 6, which sets two column pairs: 3C.
  // Complemented, this is FC FF C3.
  EXPECT_EQ(code(d), (Bytes{0xFC, 0xFF, 0xC3}));

  for (u8 bus : {8, 16}) {
    SCOPED_TRACE(int{bus});
    // Sizes are in bus words, so both buses get 2048 main and 64 spare bytes.
    SchemeHarness h({.main_words = bus == 8 ? 2048u : 1024u,
                     .spare_words = bus == 8 ? 64u : 32u,
                     .bus_width = bus});
    auto& x = h.Create(kId);
    auto& emp = dynamic_cast<BBMgr_EMP_SDKR2A&>(x);
    const Bytes data = ecc_ref::random_bytes(2048, bus);
    Bytes spare(64, 0xFF);
    for (u32 i = 0; i < 4; ++i) {
      Bytes sector(data.begin() + 512 * i, data.begin() + 512 * (i + 1));
      // On the 16-bit bus the code is taken over the swapped sector. The spare is swapped once,
      // after all four codes are in place at offsets 11 to 22; swapping it inside the loop would
      // disturb codes already stored.
      if (bus == 16) BBMgr_EMP_SDKR2A::SwapBuff(sector.data(), 512);
      const Bytes c = StoredCode(sector.data());
      std::copy(c.begin(), c.end(), spare.begin() + 11 + 3 * i);
    }
    if (bus == 16) BBMgr_EMP_SDKR2A::SwapBuff(spare.data(), 64);
    const Bytes data_before = data, spare_before = spare;
    EXPECT_EQ(emp.CompareSpareValue(data.data(), spare.data()), 1);
    EXPECT_EQ(data, data_before);
    EXPECT_EQ(spare, spare_before);
    // The offsets fall in sectors 0, 2 and 3 (1500 / 512 = 2), so a check that stopped after the
    // first sector would not pass.
    for (u32 at : {0u, 1500u, 2047u}) {
      Bytes bad = data;
      bad[at] ^= 0x10;
      EXPECT_EQ(emp.CompareSpareValue(bad.data(), spare.data()), 0) << at;
    }
    Bytes bad_spare = spare;
    // Damages the stored code and not the data: a single differing code bit must also be reported
    // as a mismatch.
    bad_spare[13] ^= 0x01;
    EXPECT_EQ(emp.CompareSpareValue(data.data(), bad_spare.data()), 0);
  }
}

}  // namespace

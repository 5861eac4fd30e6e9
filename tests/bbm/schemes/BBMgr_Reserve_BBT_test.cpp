// The reserved-area relocation scheme: its table page on a 4096-block device (entries of the
// reserved area written as FFFF), the block-4015 check, the table ECC, and the checks that
// refuse devices whose block numbers do not fit the table and reserves under the image.
#include "bbm/schemes/BBMgr_Reserve_BBT.h"

#include <gtest/gtest.h>

#include "relocation_cases.h"

namespace {

using bbmtest::Geometry;
using bbmtest::Layout;
using bbmtest::SchemeHarness;
using relocation::Moved;
using Bytes = std::vector<u8>;

constexpr u32 kId = 286;

Geometry Device(u32 blocks) {
  Geometry g = relocation::kGeo;
  g.dev_blocks = blocks;
  return g;
}

TEST(ReserveBbtScheme, TablePagesAndTheBlock4015Check) {
  const Geometry g = Device(4096);
  SchemeHarness h(g);
  h.host().set_param("MON: Number of Reserved blocks", 16);
  h.Create(kId);
  // Socket 0: 10 takes 4095, 4090 lies in the reserved area; socket 1: 4095 is bad, so 10 and
  // 20 take 4094 and 4093; socket 2: block 4015 is bad (failed, still given its table).
  h.ExpectLayout({{{{10, 4090}, {10, 20, 4095}, {3, 4015}, {}}},
                  {{Moved({}), Moved({}), Moved({{3, 4095}}), Moved({})}},
                  Layout::kTranslates});
  EXPECT_TRUE(h.host().log_contains("Block 4015 is bad on Skt2 \n"));
  EXPECT_EQ(h.host().socket_fails(),
            (std::vector<host::SocketFailRecord>{{AlgorithmTypes::DEV_OP_MISC, 0x4, 0, 1}}));
  h.SetActiveSockets(0xF);
  const auto dev = h.Program();
  const Bytes image = h.ImagePage(0, 63);
  const Bytes t0 = dev[0].at({0, 63});
  EXPECT_EQ(Bytes(t0.begin(), t0.begin() + 12),
            (Bytes{0x4E, 0x52, 0x02, 0x00, 0x0A, 0x00, 0xFF, 0x0F, 0xFA, 0x0F, 0xFF, 0xFF}));
  EXPECT_EQ(Bytes(t0.begin() + 12, t0.begin() + 68), Bytes(56, 0xFF));
  EXPECT_EQ(Bytes(t0.begin() + 68, t0.end()), Bytes(image.begin() + 68, image.end()));
  EXPECT_EQ(dev[1].at({0, 63}),
            relocation::TablePage(g, image, 16, {{10, 4094}, {20, 4093}, {4095, 0xFFFF}}));
  EXPECT_EQ(dev[2].at({0, 63}), relocation::TablePage(g, image, 16, {{3, 4095}, {4015, 4094}}));

  // The host's stop answer to the block-4015 failure is returned.
  h.host().socket_fail_answer = false;
  EXPECT_TRUE(h.Scan({{{}, {4015}, {}, {}}}));
}

TEST(ReserveBbtScheme, TableEccOnBothBusWidths) {
  for (const Geometry& g : {Device(1024), relocation::Wide(Device(1024))}) {
    SCOPED_TRACE(int{g.bus_width});
    SchemeHarness h(g);
    h.host().set_param("MON: Number of Reserved blocks", 16);
    h.host().set_param("Spare area", 1);
    h.Create(kId);
    ASSERT_FALSE(h.Scan({{{}, {}, {6}, {}}}));
    const auto dev = h.Program();
    EXPECT_EQ(dev[2].at({0, 63}),
              relocation::WithMonahansEcc(
                  g, relocation::TablePage(g, h.ImagePage(0, 63), 16, {{6, 1023}})));
  }
}

TEST(ReserveBbtScheme, DevicesAndReservesItRefuses) {
  struct Case {
    u32 blocks;
    u32 next;  // 0: not set
    const char* text;
  };
  for (const Case& c :
       {Case{65537, 0,
             "Device of 65537 blocks: the relocation table holds block numbers up to "
             "65535"},
        Case{1024, 23, "the value of 'MON: Next Block of Reserved Area' is over range!"},
        Case{1024, 1025, "the value of 'MON: Next Block of Reserved Area' is over range!"}}) {
    SCOPED_TRACE(c.text);
    Geometry g = Device(c.blocks);
    g.pages_per_block = 2;
    SchemeHarness h(g);
    h.host().set_param("MON: Number of Reserved blocks", 16);
    if (c.next) h.host().set_param("MON: Next Block of Reserved Area", c.next);
    h.ExpectError([&] { h.Create(kId); }, 553, c.text);
  }
  Geometry g = Device(65536);
  g.pages_per_block = 2;
  SchemeHarness h(g);
  h.host().set_param("MON: Number of Reserved blocks", 16);
  EXPECT_EQ(h.Create(kId).NumBlocksProgGet(), 8u);
}

}  // namespace

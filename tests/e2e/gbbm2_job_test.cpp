// Whole jobs through "Samsung GBBM2": four sockets with bad blocks in the locked, unlocked and
// reserved areas. Every device holds the harness's layout, and the PCB and map pages with their
// spare values are checked against the format written out here, their Hamming codes from the
// parity definition.
#include <gtest/gtest.h>

#include "bbm/schemes/gbbm_cases.h"
#include "e2e/layout_check.h"

namespace {

using gbbmcases::Bytes;

constexpr u32 kGbbm2 = 33;

std::filesystem::path DeviceFile(const std::string& name) {
  return std::filesystem::path(nandprog::DefaultParamsFile()).parent_path() / "devices" /
         (name + ".device");
}

std::vector<nandprog::Param> AreaParams(const gbbmcases::Areas& a) {
  return {{"UBA area: Start block", a.uba, ""},
          {"Unlocked area: Start block", a.unlocked, ""},
          {"RBA area: Start block", a.rbaStart, ""},
          {"RBA area: Number of blocks", a.rbaAmount, ""},
          {"OS: Start block", 0, ""},
          {"OS: Number of blocks", 1, ""}};
}

// Per host socket: the PCB blocks and the map entries (bad block, replacement).
struct Socket {
  std::set<u32> bad;
  u32 upcb1, upcb2, lpcb;
  std::vector<std::pair<u32, u32>> ubmp, lbmp;
};

struct Control {
  Bytes upcb, lpcb, ubmp, lbmp;
};
Control ControlPages(const nandprog::Geometry& g, const gbbmcases::Areas& a, const Socket& s) {
  const u32 main = g.main_bytes();
  Control c{Bytes(g.page_bytes(), 0xFF), Bytes(g.page_bytes(), 0xFF), Bytes(g.page_bytes(), 0xFF),
            Bytes(g.page_bytes(), 0xFF)};
  gbbmcases::PutPcb(c.upcb, "ULOCKPCH", s.upcb2);
  gbbmcases::PutPcb(c.lpcb, "LOCKPCHD", s.lpcb);
  gbbmcases::PutMap(c.ubmp, 0, s.ubmp, a.rbaStart);
  gbbmcases::PutMap(c.lbmp, 0, s.lbmp, a.rbaStart);
  if (g.main_words == 512) {
    const u32 ppb = g.pages_per_block;
    gbbmcases::PutSmallSpare(c.upcb, main, a.rbaStart * ppb);
    gbbmcases::PutSmallSpare(c.lpcb, main, (g.blocks - 1) * ppb);
    gbbmcases::PutSmallSpare(c.ubmp, main, a.rbaStart * ppb + 2);
    gbbmcases::PutSmallSpare(c.lbmp, main, std::nullopt);
  } else {
    for (Bytes* b : {&c.upcb, &c.lpcb, &c.ubmp, &c.lbmp}) gbbmcases::PutLargeSpare(*b, main);
  }
  return c;
}

TEST(Gbbm2JobTest, SmallPagesInFourSockets) {
  nandprog::Geometry g = nandprog::ReadDeviceFile(DeviceFile("sp512x8"));
  g.blocks = g.image_blocks = 256;
  // Locked area 2..99, unlocked area 100..231, RBA 232..255: 230 image blocks.
  const gbbmcases::Areas a{2, 100, 232, 24};
  const std::map<u32, Socket> sockets = {
      {1, {{}, 232, 233, 255, {}, {}}},
      // The first RBA block is bad; a locked and an unlocked bad block.
      {2, {{5, 150, 232}, 233, 234, 255, {{150, 235}}, {{5, 254}}}},
      // The last block is bad: the LPCB and the locked replacements move down.
      {3, {{10, 11, 240, 255}, 232, 233, 254, {}, {{10, 253}, {11, 252}}}},
      // Bad RBA blocks where the UPCBs and the replacements would go.
      {4, {{3, 4, 120, 233, 254}, 232, 234, 255, {{120, 235}}, {{3, 253}, {4, 252}}}},
  };
  std::map<u32, std::set<u32>> bad;
  for (const auto& [s, x] : sockets) bad[s] = x.bad;
  const nandprog::JobConfig cfg = e2e::SchemeJob(kGbbm2, g, 230, bad, AreaParams(a));
  nandprog::Job job(cfg);
  const nandprog::JobResult r = job.Run();
  ASSERT_EQ(r.exit_status(), 0) << r.stop_reason;

  // Every device holds the layout the harness computes, factory marks included.
  std::array<std::set<u32>, 4> factory;
  for (u32 s = 1; s <= 4; ++s) factory[s - 1] = job.factory_bad(s);
  const auto h = e2e::HarnessFor(cfg, factory);
  const bbmtest::Devices written = h->Program();
  const Bytes blank(g.page_bytes(), 0xFF);
  for (const auto& [s, x] : sockets) {
    SCOPED_TRACE("socket " + std::to_string(s));
    const sim::NandDevice& dev = job.board().dut(nandprog::Dut(s));
    EXPECT_EQ(e2e::DeviceMismatch(g, x.bad, {}, written[nandprog::Dut(s)], e2e::DevicePages(dev)),
              "");
    EXPECT_FALSE(r.sockets[s - 1].failed);
    // The image blocks and the three PCB blocks, each page read back after it is programmed.
    EXPECT_EQ(r.sockets[s - 1].pages_verified, u64{233} * g.pages_per_block);
    // The control blocks, byte for byte.
    const Control c = ControlPages(g, a, x);
    for (u32 p = 0; p < g.pages_per_block; ++p) {
      SCOPED_TRACE("page " + std::to_string(p));
      EXPECT_EQ(dev.page(x.upcb1, p), p < 2 ? c.upcb : p < 4 ? blank : c.ubmp);
      EXPECT_EQ(dev.page(x.upcb2, p), blank);
      if (p < 2 || p >= 4) {
        EXPECT_EQ(dev.page(x.lpcb, p), p < 2 ? c.lpcb : c.lbmp);
      }
    }
    // An image block of the unlocked area whose block is bad lies in its replacement.
    for (auto [blk, repl] : x.ubmp) {
      const auto at =
          cfg.image.begin() +
          static_cast<std::ptrdiff_t>((u64{blk - a.uba} * g.pages_per_block + 3) * g.page_bytes());
      EXPECT_EQ(dev.page(repl, 3), Bytes(at, at + g.page_bytes()));
    }
  }
}

TEST(Gbbm2JobTest, LargePagesOnASixteenBitBus) {
  nandprog::Geometry g = nandprog::ReadDeviceFile(DeviceFile("lp2048x16"));
  g.blocks = g.image_blocks = 128;
  g.pages_per_block = 8;
  // Locked area 1..49, unlocked area 50..111, RBA 112..127: 111 image blocks.
  const gbbmcases::Areas a{1, 50, 112, 16};
  const std::map<u32, std::set<u32>> bad = {
      {1, {}}, {2, {7, 60, 112}}, {3, {20, 127}}, {4, {55, 113, 126}}};
  std::vector<nandprog::Param> params = AreaParams(a);
  const nandprog::JobConfig cfg = e2e::SchemeJob(kGbbm2, g, 30, bad, params);
  e2e::ExpectJobLayout(cfg);
}

}  // namespace

// The simulated FPGA seen from the bus: register semantics, the socket bus, and the repeated-port
// transfers, which must have exactly the effect of their loops of single accesses.
#include "platform/sim/fpga.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/host/sim_host.h"
#include "platform/sim/board.h"

namespace {

using namespace sim::map;

constexpr u32 kPinAle = 1u << 28, kPinCle = 1u << 29;  // pins 188 and 189

// Drives one board's bus directly (no install), as the module's register code would.
struct Bus {
  sim::Board& b;
  void w16(u32 a, u16 v) { b.router().write(a, v, 2); }
  void w32(u32 a, u32 v) { b.router().write(a, v, 4); }
  u32 r(u32 a, unsigned width = 2) { return b.router().read(a, width); }
  void cmd(u8 c) {
    w32(kPinCtrl, kPinCle);
    w16(kGangPort, c);
    w32(kPinCtrl, 0);
  }
  void addr(u8 a) {
    w32(kPinCtrl, kPinAle);
    w16(kGangPort, a);
    w32(kPinCtrl, 0);
  }
  void page_address(u32 row) {
    addr(0);
    addr(0);
    for (int k = 0; k < 3; ++k) addr(static_cast<u8>(row >> (8 * k)));
  }
  void wait_ready() {
    w16(kComparePort, 0x40);
    w16(kCompareMask, static_cast<u16>(~0x40));
    cmd(0x70);
    for (int i = 0; i < 100 && r(kGangPort); ++i) {
    }
  }
  void read_setup(u32 row) {
    cmd(0x00);
    page_address(row);
    cmd(0x30);
    wait_ready();
    cmd(0x00);
  }
};

std::vector<u8> Pattern(std::size_t n, u32 seed) {
  std::vector<u8> v(n);
  for (auto& b : v) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<u8>(seed >> 16);
  }
  return v;
}

sim::NandConfig Geometry(u32 width) {
  sim::NandConfig c;
  c.bus_width = width;
  c.main_words = width == 8 ? 2048 : 1024;
  c.spare_words = width == 8 ? 64 : 32;
  return c;
}

void PowerAll(sim::Board& b, const sim::NandConfig& cfg) {
  b.insert_all(cfg);
  b.supply(host::HostHardware::Supply::Vcc, 33, 0);
  b.host_pin(8, 0);
}

// ---- repeated-port transfers against their single-access loops
// ------------------------------------

struct Transfer {
  const char* name;
  u32 width;      // device bus width
  bool mismatch;  // socket 2 holds a flipped bit before the compare
  // Runs the transfer on a board, in bulk or as single accesses; returns its result (the
  // compare flags or a hash of the bytes read).
  std::function<u32(sim::Board&, bool bulk, const std::vector<u8>& data)> run;
};

void PrintTo(const Transfer& t, std::ostream* os) { *os << t.name; }

u32 Hash(const std::vector<u8>& v) {
  u32 h = 2166136261u;
  for (u8 b : v) h = (h ^ b) * 16777619u;
  return h;
}

class BulkTransferTest : public ::testing::TestWithParam<Transfer> {};

TEST_P(BulkTransferTest, SameEffectAsSingleAccesses) {
  const Transfer& t = GetParam();
  const u32 words = t.width == 8 ? 2048 + 64 : 1024 + 32;
  const std::vector<u8> data = Pattern(2 * words, 7);
  u32 result[2];
  std::vector<std::vector<u8>> pages[2];
  u32 latched[2][5];
  std::size_t published[2];
  for (int bulk = 0; bulk < 2; ++bulk) {
    sim::Board board;
    PowerAll(board, Geometry(t.width));
    Bus bus{board};
    bus.w16(kCompareMask, t.width == 8 ? 0xFF00 : 0);
    // A programmed page to read and compare against; socket 2 may differ in one bit.
    bus.cmd(0x80);
    bus.page_address(3);
    for (u32 i = 0; i < words; ++i) bus.w16(kGangPort, load_be16(&data[2 * i]));
    bus.cmd(0x10);
    bus.wait_ready();
    if (t.mismatch) board.dut(2).flip_bits_at(0, 3, {8 * 777 + 2}, true);
    bus.read_setup(3);
    bus.w16(kCompareMask, t.width == 8 ? 0xFF00 : 0);
    result[bulk] = t.run(board, bulk != 0, data);
    for (int s = 0; s < 4; ++s) {
      pages[bulk].push_back(board.dut(s).page(0, 5));
      latched[bulk][s] = bus.r(kDutRead0 + 2 * s);
    }
    latched[bulk][4] = bus.r(kComparePort);
    // The sockets share their page store: the same contents take the same memory either way.
    published[bulk] = board.dut(0).store().published_pages();
  }
  EXPECT_EQ(result[0], result[1]);
  EXPECT_EQ(pages[0], pages[1]);
  EXPECT_EQ(published[0], published[1]);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(latched[0][i], latched[1][i]) << i;
}

using Data = std::vector<u8>;
using RunFn = std::function<u32(sim::Board&, bool, const Data&)>;
// Item i of the data as the single accesses carry it.
using ItemFn = std::function<u16(const Data&, u32)>;
u16 Byte(const Data& d, u32 i) { return d[i]; }
u16 Word(const Data& d, u32 i) { return load_be16(&d[2 * i]); }
u16 LowByte(const Data& d, u32 i) { return d[2 * i + 1]; }

// A page program into row 5 whose data phase is n gang writes, in bulk or one by one.
RunFn Write(u32 n, std::function<void(sim::Board&, const Data&)> bulk, ItemFn item) {
  return [=](sim::Board& b, bool fast, const Data& d) -> u32 {
    Bus bus{b};
    bus.cmd(0x80);
    bus.page_address(5);
    if (fast)
      bulk(b, d);
    else
      for (u32 i = 0; i < n; ++i) bus.w16(kGangPort, item(d, i));
    bus.cmd(0x10);
    bus.wait_ready();
    return 0;
  };
}

// n compare cycles (item to the compare port, then a gang read); the OR of the flags.
RunFn Compare(u32 n, std::function<u32(sim::Board&, const Data&)> bulk, ItemFn item) {
  return [=](sim::Board& b, bool fast, const Data& d) -> u32 {
    if (fast) return bulk(b, d);
    u32 f = 0;
    for (u32 i = 0; i < n; ++i) {
      b.router().write(kComparePort, item(d, i), 2);
      f |= b.router().read(kGangPort, 2);
    }
    return f;
  };
}

// n compare cycles that keep, for each item that differs, the four read-back registers; a hash
// of the flags and those values.
RunFn Capture(u32 n, unsigned item_bytes, std::function<Data(const Data&)> items) {
  return [=](sim::Board& b, bool fast, const Data& d) -> u32 {
    const Data src = items(d);
    const hw::Addr latched[4] = {kDutRead0, kDutRead0 + 2, kDutRead0 + 4, kDutRead0 + 6};
    std::vector<u16> flags(n, 0xDEAD), values(4 * n, 0xBEEF);
    u32 all = 0;
    if (fast) {
      all = b.router().compare_capture(kComparePort, kGangPort, latched, src.data(), n,
                                       item_bytes, flags.data(), values.data());
    } else {
      for (u32 i = 0; i < n; ++i) {
        b.router().write(kComparePort, item_bytes == 2 ? load_be16(&src[2 * i]) : src[i], 2);
        flags[i] = static_cast<u16>(b.router().read(kGangPort, 2));
        all |= flags[i];
        if (flags[i])
          for (int k = 0; k < 4; ++k)
            values[4 * i + k] = static_cast<u16>(b.router().read(latched[k], 2));
      }
    }
    Data bytes;
    for (u16 f : flags) bytes.insert(bytes.end(), {static_cast<u8>(f >> 8), static_cast<u8>(f)});
    for (u16 v : values) bytes.insert(bytes.end(), {static_cast<u8>(v >> 8), static_cast<u8>(v)});
    return Hash(bytes) ^ all;
  };
}
Data LowBytes(const Data& d) {
  Data low(d.size() / 2);
  for (std::size_t i = 0; i < low.size(); ++i) low[i] = d[2 * i + 1];
  return low;
}
Data Same(const Data& d) { return d; }

// n reads of DUT `dut` through the single port, `bytes` bytes each; a hash of what came.
RunFn Read(u32 n, int dut, unsigned bytes, std::function<void(sim::Board&, u8*)> bulk) {
  return [=](sim::Board& b, bool fast, const Data&) -> u32 {
    b.router().write(kCtrl, 0xF000 | (dut << 8), 2);
    Data got(n * bytes);
    if (fast) bulk(b, got.data());
    for (u32 i = 0; i < n && !fast; ++i) {
      const u16 w = static_cast<u16>(b.router().read(kSinglePort, 2));
      if (bytes == 1)
        got[i] = static_cast<u8>(w);
      else
        store_be16(&got[2 * i], w);
    }
    return Hash(got);
  };
}

const Transfer kTransfers[] = {
    {"write8_x8", 8, false,
     Write(
         2112,
         [](sim::Board& b, const Data& d) {
           b.router().write_repeat8(kGangPort, d.data(), 2112, 2);
         },
         Byte)},
    {"write16be_x16", 16, false,
     Write(
         1056,
         [](sim::Board& b, const Data& d) {
           b.router().write_repeat16_be(kGangPort, d.data(), 1056);
         },
         Word)},
    {"write16be_x8", 8, false,
     Write(
         2112,
         [](sim::Board& b, const Data& d) {
           b.router().write_repeat16_be(kGangPort, d.data(), 2112);
         },
         Word)},
    {"write8_x16", 16, false,
     Write(
         1056,
         [](sim::Board& b, const Data& d) {
           b.router().write_repeat8(kGangPort, d.data(), 1056, 2);
         },
         Byte)},
    // The x8 page holds the low bytes of the words programmed.
    {"compare8_x8", 8, true,
     Compare(
         2112,
         [](sim::Board& b, const Data& d) {
           Data low(2112);
           for (u32 i = 0; i < 2112; ++i) low[i] = d[2 * i + 1];
           return b.router().compare_repeat8(kComparePort, kGangPort, low.data(), 2112, 2);
         },
         LowByte)},
    {"compare16be_x16", 16, true,
     Compare(
         1056,
         [](sim::Board& b, const Data& d) {
           return b.router().compare_repeat16_be(kComparePort, kGangPort, d.data(), 1056);
         },
         Word)},
    {"compare8_x16", 16, true,
     Compare(
         1056,
         [](sim::Board& b, const Data& d) {
           return b.router().compare_repeat8(kComparePort, kGangPort, d.data(), 1056, 2);
         },
         Byte)},
    {"capture8_x8", 8, true, Capture(2112, 1, LowBytes)},
    {"capture8_x8_equal", 8, false, Capture(2112, 1, LowBytes)},
    {"capture16be_x16", 16, true, Capture(1056, 2, Same)},
    {"capture8_x16", 16, true, Capture(1056, 1, Same)},
    {"read8_x8", 8, true,
     Read(2112, 2, 1,
          [](sim::Board& b, u8* got) { b.router().read_repeat8(kSinglePort, got, 2112, 2); })},
    {"read16be_x16", 16, true,
     Read(1056, 2, 2,
          [](sim::Board& b, u8* got) { b.router().read_repeat16_be(kSinglePort, got, 1056); })},
    {"read16be_x8", 8, false,
     Read(2112, 1, 2,
          [](sim::Board& b, u8* got) { b.router().read_repeat16_be(kSinglePort, got, 2112); })},
};

INSTANTIATE_TEST_SUITE_P(Fpga, BulkTransferTest, ::testing::ValuesIn(kTransfers),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- registers and the socket bus -------------------------------------------------------------

class FpgaTest : public ::testing::Test {
 protected:
  sim::Board board;
  Bus bus{board};
};

TEST_F(FpgaTest, InstalledBoardIsTheRegisterLayersBus) {
  board.install();
  EXPECT_EQ(hw::current_bus(), &board.router());
  hw::RegPtr<u16> ctrl(kCtrl);
  EXPECT_EQ(*ctrl, 0xF000);  // all four DUTs active
  board.uninstall();
  EXPECT_EQ(hw::current_bus(), nullptr);
}

TEST_F(FpgaTest, VersionCounterAndPlainRegisters) {
  board.set_fpga_version(0xF117, 3);
  EXPECT_EQ(bus.r(kVersion, 2), 0xF117u);
  EXPECT_EQ(bus.r(kVersion, 4), 0x0300F117u);
  bus.w16(kVersion, 0x1234);  // read only
  EXPECT_EQ(bus.r(kVersion, 2), 0xF117u);
  const u32 c = bus.r(kCounter);
  EXPECT_EQ(bus.r(kCounter), (c + 1) & 0xFFFF);
  // A read-back register written reaches the socket's data register.
  bus.w16(kDutRead0 + 4, 0xABCD);
  EXPECT_EQ(bus.r(kDutData0 + 4), 0xABCDu);
  for (u32 a : {kSmConfig, kSmSwitch0, kSmPinMap, kSmBusyWait, kSmXferLen}) {
    bus.w32(kFpgaBase + a, 0xA5A5000F ^ a);
    EXPECT_EQ(bus.r(kFpgaBase + a, 4), 0xA5A5000F ^ a);
  }
  bus.w32(0xFA800240, 0x55AA);  // further fixed registers
  EXPECT_EQ(bus.r(0xFA800240, 4), 0x55AAu);
}

TEST_F(FpgaTest, StrobeGivesEachSocketItsOwnDataAndCompare) {
  PowerAll(board, Geometry(8));
  for (int s = 0; s < 4; ++s) board.dut(s).clear_trace();
  for (int s = 0; s < 4; ++s) bus.w16(kDutData0 + 2 * s, static_cast<u16>(0x90 + s));
  bus.w16(kStrobe, 0xFFFF);
  bus.cmd(0x55);  // the command byte of each socket's own register
  bus.w16(kStrobe, 0);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(board.dut(s).count_commands(static_cast<u8>(0x90 + s)), 1u);
  // Read ID: 0x98 from every socket; per-socket compare against 0x98, 0x98, 0x00, 0x98.
  bus.cmd(0x90);
  bus.addr(0);
  const u16 expect[4] = {0x98, 0x98, 0x00, 0x98};
  for (int s = 0; s < 4; ++s) bus.w16(kDutData0 + 2 * s, expect[s]);
  bus.w16(kCompareMask, 0xFF00);
  bus.w16(kStrobe, 0x8);
  EXPECT_EQ(bus.r(kGangPort), 0x4u);
}

TEST_F(FpgaTest, ByteSwapTurnsDataWords) {
  sim::NandConfig x16 = Geometry(16);
  PowerAll(board, x16);
  bus.w16(kCtrl, 0xF000 | 0x0800);
  bus.cmd(0x80);
  bus.page_address(0);
  bus.w16(kGangPort, 0x1234);
  bus.w16(kCtrl, 0xF000);
  for (u32 i = 1; i < 1056; ++i) bus.w16(kGangPort, 0xFFFF);
  bus.cmd(0x10);
  bus.wait_ready();
  EXPECT_EQ(board.dut(0).page(0, 0)[0], 0x34);
  EXPECT_EQ(board.dut(0).page(0, 0)[1], 0x12);
}

TEST_F(FpgaTest, HostCallsReachTheSockets) {
  host::SimHost host;
  host.attach_hardware(&board);
  board.insert_all();
  host.VccSet(33, 1);
  for (int s = 0; s < 4; ++s) EXPECT_TRUE(board.dut(s).powered());
  host.HostPinSet(8, 0, 0, 0);
  EXPECT_TRUE(board.dut(3).selected());
  host.PinGroupSet(16, 10, 187, 178, 177);  // ALE and CLE on other pins now
  board.dut(0).clear_trace();
  bus.w32(kPinCtrl, 1u << 17);
  bus.w16(kGangPort, 0xFF);
  bus.w32(kPinCtrl, 0);
  EXPECT_EQ(board.dut(0).count_commands(0xFF), 1u);

  host.SocketStateSet(4, 2);  // host socket 2 is DUT 2
  EXPECT_EQ(board.fpga().dut_mask(), 0xBu);
  host.SocketStateSet(1, 2);
  EXPECT_EQ(board.fpga().dut_mask(), 0xFu);
  EXPECT_TRUE(host.SocketFail(AlgorithmTypes::DEV_OP_PROGRAM, 0x11, 0, 0));
  EXPECT_EQ(board.fpga().dut_mask(), 0xEu);
  host.SocketStateSet(1, 4);  // a failed socket stays out
  EXPECT_EQ(board.fpga().dut_mask(), 0xEu);
  EXPECT_EQ(board.failed_duts(), 0x1u);

  host.VccSet(0, 0);
  EXPECT_FALSE(board.dut(1).powered());
}

TEST_F(FpgaTest, LegacyAndExternalChipEnables) {
  board.insert_all();
  board.supply(host::HostHardware::Supply::Vcc, 33, 0);
  bus.w16(kNandCfg, 0x0010);  // legacy: pin-control bits 0-3, a clear bit selects
  bus.w32(kPinCtrl, 0xD);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(board.dut(s).selected(), s == 1) << s;
  bus.w16(kNandCfg, 0);
  bus.w16(kMode, 0x4004);  // external pins for pins 4 and 8
  bus.w32(kFpgaBase + kSmExtPin, 0xE0000);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(board.dut(s).selected(), s == 0) << s;
}

TEST_F(FpgaTest, MassStorageHalvesWithoutWrap) {
  std::vector<u8> stream = Pattern(20000, 3);
  std::size_t pos = 0;
  board.mass_storage().set_source([&](u8* dst, std::size_t n) {
    std::memcpy(dst, stream.data() + pos, n);
    pos += n;
    return n;
  });
  board.mass_storage().busy_polls = 2;
  bus.w32(0xFA800218, (1u << 14) | (1u << 17) | (1u << 24));  // 2 pages into the second half
  EXPECT_NE(bus.r(0xFA800218, 4) & (1u << 10), 0u);
  EXPECT_NE(bus.r(0xFA800218, 4) & (1u << 10), 0u);
  EXPECT_EQ(bus.r(0xFA800218, 4) & ((1u << 10) | (1u << 17)), 0u);
  EXPECT_EQ(std::memcmp(board.fpga().ram(kZvBram + 8192), stream.data(), 1024), 0);
  EXPECT_EQ(pos, 1024u);
}

}  // namespace

// A board with four powered sockets and a NANDHardwareAPI set up on it, plus the NAND command
// sequences the tests drive through it (page program, page read set-up, status wait).
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "hw/nand_hw_api.h"
#include "support/hw_fixture.h"

namespace testing_support {

class NandBusTest : public BoardTest {
 protected:
  static constexpr u32 kPagesPerBlock = 64;

  void SetUp() override {
    BoardTest::SetUp();
    host.attach_hardware(&board);
  }
  void TearDown() override {
    if (api) api->DeleteObj();
    api = nullptr;
    BoardTest::TearDown();
  }

  // Registers the host, builds the bus object on an FPGA of `version` and initialises it.
  void Init(u16 version = 0xF116, u8 revision = 6, bool legacy = false) {
    board.set_fpga_version(version, revision);
    RegisterHost();
    api = NANDHardwareAPI::CreateObj();
    ASSERT_NE(api, nullptr);
    ASSERT_EQ(api->Initialize(&host, legacy), 0);
  }
  // Four devices (or the given config), the device definition's pins, power, chip enable low.
  void PowerUp(const sim::NandConfig& cfg = {}) {
    board.insert_all(cfg);
    api->InitPins(8, 10, 187, 188, 189);
    host.VccSet(33, 0);
    api->PinSet(8, 0);
  }

  // Compare registers for a status wait: only the ready bit counts.
  void WaitReady(u16 ready = 0x40) {
    api->CompareValueSet(ready);
    api->CompareMaskSet(static_cast<u16>(~ready));
    api->CommandWrite(0x70);
    for (int i = 0; i < 1000 && api->DataCompareRead() != 0; ++i) {
    }
  }
  // Column 0 and the page row of each socket's block, five address cycles (style 6).
  void Address(const std::array<u32, 4>& blocks, u32 page) {
    for (int k = 0; k < 5; ++k) {
      u16 v[4];
      for (int s = 0; s < 4; ++s) {
        const u32 row = blocks[s] * kPagesPerBlock + page;
        v[s] = k < 2 ? 0 : static_cast<u16>((row >> (8 * (k - 2))) & 0xFF);
      }
      api->AddrWriteSet(v);
    }
  }
  void ProgramPage(const std::array<u32, 4>& blocks, u32 page, const u8* data, u32 n) {
    api->CommandWrite(0x80);
    Address(blocks, page);
    api->DataWriteBuff8(data, n);
    api->CommandWrite(0x10);
    WaitReady();
  }
  // 0x00, address, 0x30, wait, 0x00: the page comes out next; x8 compare mask.
  void ReadSetup(const std::array<u32, 4>& blocks, u32 page) {
    api->CommandWrite(0x00);
    Address(blocks, page);
    api->CommandWrite(0x30);
    WaitReady();
    api->CommandWrite(0x00);
    api->CompareMaskSet(0xFF00);
  }
  // The engine's address record of one page for four sockets: cycle k, socket s in byte s.
  static void Record(const std::array<u32, 4>& blocks, u32 page, u32 rec[5]) {
    rec[0] = rec[1] = 0;
    for (int k = 0; k < 3; ++k) {
      u32 w = 0;
      for (int s = 0; s < 4; ++s)
        w |= ((blocks[s] * kPagesPerBlock + page) >> (8 * k) & 0xFF) << (8 * s);
      rec[2 + k] = w;
    }
  }
  // Engine parameters of the default device: 4352-byte pages, 5 address cycles, x8.
  void InitEngine(u32 page_words = 4352, u32 width = 8) {
    NAND_API_PARMS p{page_words, 5, width, 0, 1, 0};
    api->SetFPGADefaults();
    api->SM_InitNandParameters(&p);
  }

  static std::vector<u8> Pattern(u32 n, u32 seed = 1) {
    std::vector<u8> v(n);
    u32 x = seed * 2654435761u;
    for (auto& b : v) {
      x = x * 1664525u + 1013904223u;
      b = static_cast<u8>(x >> 24);
    }
    return v;
  }

  NANDHardwareAPI* api = nullptr;
};

}  // namespace testing_support
